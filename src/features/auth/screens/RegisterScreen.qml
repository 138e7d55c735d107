import QtQuick
import Corvalen

// The register page: e-mail, username, password typed twice, the button and a link back to
// the log-in page.
AuthPanel {
    id: page
    objectName: "registerScreen"

    signal switchToLogIn()

    readonly property RegisterScreenState formState: pageState

    RegisterScreenState { id: pageState }

    // The confirmation's mark and flag follow the password as well as its own text.
    Connections {
        target: pageState.passwordController
        function onTextChanged() { confirmationField.recheck() }
    }

    AuthTitle { width: parent.width; text: "Create Your Account" }
    AuthGap {}
    AuthLabel { text: "Email" }
    AuthGap { size: 8 }
    AuthField {
        objectName: "registerEmail"
        controller: pageState.emailController
        maxLength: 254
        pattern: pageState.emailPattern
        onValidityChanged: (valid) => pageState.emailValid = valid
    }
    AuthGap {}
    Row {
        AuthLabel { text: "Username " }
        FormTooltip {
            anchors.verticalCenter: parent.verticalCenter
            text: "Username can \n• be between 3-32 characters\n• contain letters and numbers\n• contain dashes (-) or underscores (_)"
        }
    }
    AuthGap { size: 8 }
    AuthField {
        objectName: "registerUsername"
        controller: pageState.usernameController
        maxLength: 32
        pattern: pageState.usernamePattern
        onValidityChanged: (valid) => pageState.usernameValid = valid
    }
    AuthGap {}
    Row {
        AuthLabel { text: "Password " }
        FormTooltip {
            anchors.verticalCenter: parent.verticalCenter
            text: "Password must\n• be between 8-128 characters\n• contain a lowercase letter\n• contain an uppercase letter\n• contain a number\n• contain a special character"
        }
    }
    AuthGap { size: 8 }
    AuthField {
        objectName: "registerPassword"
        controller: pageState.passwordController
        maxLength: 128
        obscureText: true
        pattern: pageState.passwordPattern
        onValidityChanged: (valid) => pageState.passwordValid = valid
    }
    AuthGap {}
    AuthLabel { text: "Confirm Password" }
    AuthGap { size: 8 }
    AuthField {
        id: confirmationField
        objectName: "registerConfirmation"
        controller: pageState.confirmationController
        maxLength: 128
        obscureText: true
        validator: (text) => pageState.matchesPassword(text)
        onValidityChanged: (valid) => pageState.confirmationValid = valid
        submitAction: () => pageState.registerAccount()
    }
    AuthGap {}
    GradientButton {
        objectName: "registerButton"
        width: parent.width
        text: "Register"
        backgroundColour: AppTheme.outline
        buttonEnabled: pageState.canRegister
        loading: pageState.loading
        onPressed: pageState.registerAccount()
    }
    AuthGap { size: 8 }
    Row {
        AuthLabel { text: "Back to " }
        AuthTextLink {
            objectName: "registerLogInLink"
            text: "Log In"
            onActivated: page.switchToLogIn()
        }
    }
}
