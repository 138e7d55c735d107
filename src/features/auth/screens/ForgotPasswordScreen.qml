import QtQuick
import Corvalen

// The forgot-password page: one e-mail field, the button that asks for a reset e-mail and a
// link back to the log-in page.
AuthPanel {
    id: page
    objectName: "forgotPasswordScreen"

    signal switchToLogIn()

    readonly property ForgotPasswordScreenState formState: pageState

    ForgotPasswordScreenState { id: pageState }

    AuthTitle { width: parent.width; text: "Forgot Password" }
    AuthGap {}
    AuthLabel { text: "Email" }
    AuthGap { size: 8 }
    AuthField {
        objectName: "forgotPasswordEmail"
        controller: pageState.emailController
        maxLength: 254
        pattern: pageState.emailPattern
        onValidityChanged: (valid) => pageState.emailValid = valid
        submitAction: () => pageState.sendPasswordReset()
    }
    AuthGap {}
    GradientButton {
        objectName: "forgotPasswordButton"
        width: parent.width
        text: "Send Password Reset Email"
        backgroundColour: AppTheme.outline
        buttonEnabled: pageState.emailValid
        loading: pageState.loading
        onPressed: pageState.sendPasswordReset()
    }
    AuthGap { size: 8 }
    Row {
        AuthLabel { text: "Back to " }
        AuthTextLink {
            objectName: "forgotPasswordLogInLink"
            text: "Log In"
            onActivated: page.switchToLogIn()
        }
    }
}
