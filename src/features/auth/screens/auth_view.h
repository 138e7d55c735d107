#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The pages of the sign-in screen, in page order.
class AuthView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")

public:
    enum Value { Register = 0, Login = 1, ForgotPassword = 2 };
    Q_ENUM(Value)
};
