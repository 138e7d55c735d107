#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/supported_formats_table.h"

class QJSEngine;
class QQmlEngine;

// The media kinds a row of format pills can show, in this order.
class SupportedFormatsCategory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")

public:
    enum Value { Video, Image, Audio };
    Q_ENUM(Value)
};

// What one pill shows for a kind: label, media context, icon, kind colour, chip background and
// the chips of its accepted types, from the table handed in at start-up.
class SupportedFormats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SupportedFormats &instance();
    static SupportedFormats *create(QQmlEngine *, QJSEngine *);

    void setTable(const SupportedFormatsTable &table) { m_table = table; }

    // Keys: "label", "mediaContext", "icon", "colour", "chipBackground", "chips".
    Q_INVOKABLE QVariantMap category(int category) const;

private:
    friend class AppServices;
    SupportedFormats() = default;
    SupportedFormatsTable m_table;
};
