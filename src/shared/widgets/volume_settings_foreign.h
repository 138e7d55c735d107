#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "shared/services/volume_settings.h"
#include "shared/widgets/qml_service.h"

// Makes the one VolumeSettings instance the QML singleton `VolumeSettings`, so players can bind
// to its volume.
struct VolumeSettingsForeign
{
    Q_GADGET
    QML_FOREIGN(VolumeSettings)
    QML_NAMED_ELEMENT(VolumeSettings)
    QML_SINGLETON

public:
    static VolumeSettings *create(QQmlEngine *, QJSEngine *) { return qmlService(VolumeSettings::instance()); }
};
