#pragma once

#include <QCoroTask>
#include <memory>

#include "features/auth/screens/auth_page_state.h"
#include "shared/widgets/text_controller.h"

class RegisterService;

// The register page: e-mail, username, password and its confirmation, valid as their fields
// report, and the registration whose answer shows as a notification. The confirmation is
// checked again whenever the password changes, so it never stays valid for a password it no
// longer matches.
class RegisterScreenState : public AuthPageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController *emailController READ emailController CONSTANT)
    Q_PROPERTY(TextController *usernameController READ usernameController CONSTANT)
    Q_PROPERTY(TextController *passwordController READ passwordController CONSTANT)
    Q_PROPERTY(TextController *confirmationController READ confirmationController CONSTANT)
    Q_PROPERTY(QString emailPattern READ emailPattern CONSTANT)
    Q_PROPERTY(QString usernamePattern READ usernamePattern CONSTANT)
    Q_PROPERTY(QString passwordPattern READ passwordPattern CONSTANT)
    Q_PROPERTY(bool emailValid READ emailValid WRITE setEmailValid NOTIFY validityChanged)
    Q_PROPERTY(bool usernameValid READ usernameValid WRITE setUsernameValid NOTIFY validityChanged)
    Q_PROPERTY(bool passwordValid READ passwordValid WRITE setPasswordValid NOTIFY validityChanged)
    Q_PROPERTY(bool confirmationValid READ confirmationValid WRITE setConfirmationValid NOTIFY validityChanged)
    Q_PROPERTY(bool canRegister READ canRegister NOTIFY validityChanged)

public:
    explicit RegisterScreenState(QObject *parent = nullptr);
    ~RegisterScreenState() override;

    TextController *emailController() const { return m_email; }
    TextController *usernameController() const { return m_username; }
    TextController *passwordController() const { return m_password; }
    TextController *confirmationController() const { return m_confirmation; }
    static QString emailPattern();
    static QString usernamePattern();
    static QString passwordPattern();

    bool emailValid() const { return m_emailValid; }
    void setEmailValid(bool valid) { setFlag(m_emailValid, valid); }
    bool usernameValid() const { return m_usernameValid; }
    void setUsernameValid(bool valid) { setFlag(m_usernameValid, valid); }
    bool passwordValid() const { return m_passwordValid; }
    void setPasswordValid(bool valid) { setFlag(m_passwordValid, valid); }
    bool confirmationValid() const { return m_confirmationValid; }
    void setConfirmationValid(bool valid) { setFlag(m_confirmationValid, valid); }
    bool canRegister() const { return m_emailValid && m_usernameValid && m_passwordValid && m_confirmationValid; }

    // The confirmation's rule: the text equals the password as it is now.
    Q_INVOKABLE bool matchesPassword(const QString &confirmation) const;
    // Does nothing unless all four fields are valid and no registration runs.
    Q_INVOKABLE void registerAccount();

signals:
    void validityChanged();

private:
    void setFlag(bool &flag, bool valid);
    QCoro::Task<void> handleRegister();

    TextController *m_email;
    TextController *m_username;
    TextController *m_password;
    TextController *m_confirmation;
    bool m_emailValid = false;
    bool m_usernameValid = false;
    bool m_passwordValid = false;
    bool m_confirmationValid = false;
    std::shared_ptr<RegisterService> m_registerService;
};
