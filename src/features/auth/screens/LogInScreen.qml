import QtQuick
import Corvalen

// The log-in page, where the sign-in screen opens: e-mail, password, the button, and links to
// the register and forgot-password pages.
AuthPanel {
    id: page
    objectName: "logInScreen"

    signal switchToRegister()
    signal switchToForgotPassword()

    readonly property LogInScreenState formState: pageState

    LogInScreenState { id: pageState }

    AuthTitle { width: parent.width; text: "Let's get to sharing!" }
    AuthGap {}
    AuthLabel { text: "Email" }
    AuthGap { size: 8 }
    AuthField {
        id: emailField
        objectName: "logInEmail"
        controller: pageState.emailController
        maxLength: 254
        pattern: pageState.emailPattern
        onValidityChanged: (valid) => pageState.emailValid = valid
        submitAction: () => passwordField.input.forceActiveFocus(Qt.TabFocusReason)
    }
    AuthGap {}
    AuthLabel { text: "Password" }
    AuthGap { size: 8 }
    AuthField {
        id: passwordField
        objectName: "logInPassword"
        controller: pageState.passwordController
        maxLength: 128
        obscureText: true
        onValidityChanged: (valid) => pageState.passwordValid = valid
        submitAction: () => pageState.logIn()
    }
    AuthGap { size: 8 }
    AuthTextLink {
        objectName: "forgotPasswordLink"
        text: "Forgot password?"
        onActivated: page.switchToForgotPassword()
    }
    AuthGap {}
    GradientButton {
        objectName: "logInButton"
        width: parent.width
        text: "Log In"
        backgroundColour: AppTheme.outline
        buttonEnabled: pageState.canLogIn
        loading: pageState.loading
        onPressed: pageState.logIn()
    }
    AuthGap { size: 8 }
    Row {
        AuthLabel { text: "Don't have an account? " }
        AuthTextLink {
            objectName: "registerLink"
            text: "Register"
            onActivated: page.switchToRegister()
        }
    }
}
