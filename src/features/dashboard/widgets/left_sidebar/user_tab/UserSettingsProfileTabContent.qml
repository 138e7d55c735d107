import QtQuick
import Corvalen

// The "Profile" tab of User Settings: the username and identifier with their cool-downs and
// the save button. It reads the dialog's inputs once and reports through the dialog's banner.
Item {
    id: profile

    // Read once, when the tab is built.
    property string username
    property string identifier
    property var usernameUpdatedAt: null
    property var identifierUpdatedAt: null
    property string profilePictureUrl
    property string assetsCookieHeader
    readonly property alias profileState: profileState

    signal notify(string message, int type)
    signal userInfoRefresh()
    // The dashboard's avatar source becomes this local path ("" for none).
    signal profilePictureChanged(string source)

    implicitHeight: column.implicitHeight

    UserSettingsProfileTabContentState {
        id: profileState
        objectName: "profileState"
        username: profile.username
        identifier: profile.identifier
        usernameUpdatedAt: profile.usernameUpdatedAt
        identifierUpdatedAt: profile.identifierUpdatedAt
        profilePictureUrl: profile.profilePictureUrl
        onNotify: (message, type) => profile.notify(message, type)
        onUserInfoRefresh: profile.userInfoRefresh()
        onProfilePictureChanged: (source) => profile.profilePictureChanged(source)
    }

    ScrollFadeContainer {
        anchors.fill: parent
        fadeFraction: 0.05

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: profile.width

                AvatarSection {
                    profileState: profile.profileState
                    assetsCookieHeader: profile.assetsCookieHeader
                }

                Item {
                    width: 1
                    height: 20
                }

                Row {
                    AppText {
                        text: "Username and Identifier "
                        color: AppTheme.secondary
                        font.pixelSize: 12
                    }
                    FormTooltip {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Username\n• Must be 3-32 characters\n• Can contain letters, numbers and . _ -\n\nIdentifier\n• Must be 4 capital letters or numbers\n\nYou can only update both once every 7 days."
                    }
                }

                Item {
                    width: 1
                    height: 10
                }

                Item {
                    width: column.width
                    height: 30

                    Item {
                        id: inputBox
                        width: parent.width - 40
                        height: 30

                        BoxShadow {
                            anchors.fill: parent
                            radius: 5
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            color: AppTheme.outline
                        }

                        Item {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 8
                            opacity: profileState.isLoading ? 0 : 1
                            Behavior on opacity {
                                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
                            }

                            CooldownTooltip {
                                width: parent.width - 92
                                height: parent.height
                                label: "Username"
                                until: profileState.usernameCooldownEnd

                                ProfileTextField {
                                    objectName: "usernameField"
                                    width: parent.width
                                    height: 30
                                    controller: profileState.usernameController
                                    locked: !profileState.isUsernameEditable
                                    enabled: !profileState.isLoading && profileState.isUsernameEditable
                                    maximumLength: 32
                                    onTextEdited: profileState.usernameController.text = text
                                    font.family: "Lexend"
                                    font.pixelSize: 14
                                    font.weight: 200
                                    onSubmitted: profileState.submit()
                                }
                            }

                            AppText {
                                x: parent.width - 82
                                anchors.verticalCenter: parent.verticalCenter
                                text: "#"
                                color: AppTheme.secondary
                                font.pixelSize: 14
                                font.weight: 200
                            }

                            CooldownTooltip {
                                x: parent.width - 36
                                width: 36
                                height: parent.height
                                label: "Identifier"
                                until: profileState.identifierCooldownEnd

                                ProfileTextField {
                                    id: identifierField
                                    objectName: "identifierField"
                                    width: 36
                                    height: 30
                                    controller: profileState.identifierController
                                    locked: !profileState.isIdentifierEditable
                                    enabled: !profileState.isLoading && profileState.isIdentifierEditable
                                    font.family: "JetBrainsMono"
                                    font.pixelSize: 14
                                    font.weight: 200
                                    onTextEdited: identifierField.showController(profileState.editIdentifier(identifierField.text, identifierField.cursorPosition))
                                    onSubmitted: profileState.submit()
                                }
                            }
                        }

                        FadingShimmer {
                            anchors.fill: parent
                            borderRadius: 5
                            begin: -1.65
                            end: 1.35
                            loading: profileState.isLoading
                        }
                    }

                    GradientButtonMini {
                        objectName: "saveButton"
                        x: parent.width - 30
                        icon: "assets/icons/edit.svg"
                        backgroundColour: AppTheme.outline
                        size: 30
                        spinnerSize: 16
                        buttonEnabled: profileState.isChanged && profileState.isValid
                        loading: profileState.isSaving
                        opacity: profileState.isLoading ? 0 : 1
                        onPressed: profileState.submit()
                    }

                    FadingShimmer {
                        x: parent.width - 30
                        width: 30
                        height: 30
                        borderRadius: 5
                        boxShadow: true
                        begin: -1.65
                        end: 1.35
                        loading: profileState.isLoading
                    }
                }
            }
        }
    }
}
