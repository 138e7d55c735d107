#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The phase of the General tab's banner area, in order, with its button's label.
class ServerBannerPhase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")

public:
    enum Value { NoBanner = 0, BannerPreview = 1, BannerExists = 2 };
    Q_ENUM(Value)

    static QString buttonLabel(Value phase)
    {
        switch (phase) {
        case BannerPreview:
            return QStringLiteral("Upload Banner");
        case BannerExists:
            return QStringLiteral("Change Banner");
        case NoBanner:
            break;
        }
        return QStringLiteral("Choose Banner");
    }
};
