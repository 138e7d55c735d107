#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The kinds of banner notification, in ordinal order, and the colour of each card.
class NotificationType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Value { Error = 0, Success = 1, Attention = 2 };
    Q_ENUM(Value)

    using QObject::QObject;

    Q_INVOKABLE static QColor colour(NotificationType::Value type);
};
