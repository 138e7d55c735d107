#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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
// the chips of its accepted types, read from the supported-media table.
class SupportedFormats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Keys: "label", "mediaContext", "icon", "colour", "chipBackground", "chips".
    Q_INVOKABLE QVariantMap category(int category) const;
};
