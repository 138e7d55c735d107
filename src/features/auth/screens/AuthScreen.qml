pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The screen of a person who is not signed in: the register, log-in and forgot-password pages
// side by side over the background, on the log-in page at first. Only switchView moves the row;
// a page's notification shows on the page that raised it. The register and forgot-password
// pages are made when the row first moves to them.
AuthScreenState {
    id: screen
    objectName: "authScreen"

    // The looping background video, with the row of pages as its content.
    VideoBackground {
        objectName: "authBackground"
        anchors.fill: parent

        Item {
            id: pages
            objectName: "authPages"
            anchors.fill: parent
            clip: true

            Row {
                x: -screen.position * pages.width

                AuthPageSlot {
                    width: pages.width
                    height: pages.height
                    banner: screen.banner(AuthView.Register)
                    BoundLoader {
                        active: screen.registerMade
                        sourceComponent: RegisterScreen { onSwitchToLogIn: screen.switchView(AuthView.Login) }
                    }
                }
                AuthPageSlot {
                    width: pages.width
                    height: pages.height
                    banner: screen.banner(AuthView.Login)
                    LogInScreen {
                        onSwitchToRegister: screen.switchView(AuthView.Register)
                        onSwitchToForgotPassword: screen.switchView(AuthView.ForgotPassword)
                    }
                }
                AuthPageSlot {
                    width: pages.width
                    height: pages.height
                    banner: screen.banner(AuthView.ForgotPassword)
                    BoundLoader {
                        active: screen.forgotPasswordMade
                        sourceComponent: ForgotPasswordScreen { onSwitchToLogIn: screen.switchView(AuthView.Login) }
                    }
                }
            }
        }
    }
}
