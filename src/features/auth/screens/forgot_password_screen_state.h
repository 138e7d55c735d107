#pragma once

#include <QCoroTask>
#include <memory>

#include "features/auth/screens/auth_page_state.h"
#include "shared/widgets/text_controller.h"

class ForgotPasswordService;

// The forgot-password page: one e-mail field and the request for a reset e-mail, whose answer
// shows as a notification.
class ForgotPasswordScreenState : public AuthPageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController *emailController READ emailController CONSTANT)
    Q_PROPERTY(QString emailPattern READ emailPattern CONSTANT)
    Q_PROPERTY(bool emailValid READ emailValid WRITE setEmailValid NOTIFY emailValidChanged)

public:
    explicit ForgotPasswordScreenState(QObject *parent = nullptr);
    ~ForgotPasswordScreenState() override;

    TextController *emailController() const { return m_email; }
    static QString emailPattern();
    bool emailValid() const { return m_emailValid; }
    void setEmailValid(bool valid);

    // Does nothing unless the address is valid and no request runs.
    Q_INVOKABLE void sendPasswordReset();

signals:
    void emailValidChanged();

private:
    QCoro::Task<void> handleForgotPassword();

    TextController *m_email;
    bool m_emailValid = false;
    std::shared_ptr<ForgotPasswordService> m_forgotPasswordService;
};
