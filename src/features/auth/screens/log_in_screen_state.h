#pragma once

#include <QCoroTask>
#include <memory>

#include "features/auth/screens/auth_page_state.h"
#include "shared/widgets/text_controller.h"

class LogInService;

// The log-in page: e-mail and password, valid as their fields report, and the log-in that
// stores the access token, starts the proactive refresh and replaces the screen by the
// dashboard.
class LogInScreenState : public AuthPageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController *emailController READ emailController CONSTANT)
    Q_PROPERTY(TextController *passwordController READ passwordController CONSTANT)
    Q_PROPERTY(QString emailPattern READ emailPattern CONSTANT)
    Q_PROPERTY(bool emailValid READ emailValid WRITE setEmailValid NOTIFY validityChanged)
    Q_PROPERTY(bool passwordValid READ passwordValid WRITE setPasswordValid NOTIFY validityChanged)
    Q_PROPERTY(bool canLogIn READ canLogIn NOTIFY canLogInChanged)

public:
    explicit LogInScreenState(QObject *parent = nullptr);
    ~LogInScreenState() override;

    TextController *emailController() const { return m_email; }
    TextController *passwordController() const { return m_password; }
    static QString emailPattern();
    bool emailValid() const { return m_emailValid; }
    void setEmailValid(bool valid);
    bool passwordValid() const { return m_passwordValid; }
    void setPasswordValid(bool valid);
    bool canLogIn() const { return m_emailValid && m_passwordValid; }

    // Does nothing unless both fields are valid and no log-in runs.
    Q_INVOKABLE void logIn();

signals:
    void validityChanged();
    void canLogInChanged();

private:
    QCoro::Task<void> handleLogIn();

    TextController *m_email;
    TextController *m_password;
    bool m_emailValid = false;
    bool m_passwordValid = false;
    std::shared_ptr<LogInService> m_logInService;
};
