#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/curves.h"

// Makes the curves the QML singleton `Curves`.
struct CurvesForeign
{
    Q_GADGET
    QML_FOREIGN(Curves)
    QML_NAMED_ELEMENT(Curves)
    QML_SINGLETON

public:
    static Curves *create(QQmlEngine *, QJSEngine *) { return new Curves; }
};
