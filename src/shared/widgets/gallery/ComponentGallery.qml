pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// Development page: every shared control in its states, for looking at under Xvfb. Reached from
// tools/component_gallery only.
Rectangle {
    id: gallery

    width: 1280
    height: 1100
    color: AppTheme.window

    component Caption: AppText {
        color: AppTheme.secondary
        font.pixelSize: 11
        font.weight: 325
    }

    TextController { id: emptyText }
    TextController { id: validText; text: "corvalen_user" }
    TextController { id: invalidText; text: "no spaces allowed" }
    TextController { id: passwordText; text: "hunter22" }

    BannerNotificationState { id: banner; clearDelay: 60000 }

    // What the modal dialog blurs: everything but the overlays, edge to edge.
    Item {
        id: content
        anchors.fill: parent

        Flow {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 28

            Column {
                spacing: 10
                width: 300
                Caption { text: "GradientButton: enabled, disabled, loading, progress" }
                GradientButton { width: 300; text: "Log In" }
                GradientButton { width: 300; text: "Register"; buttonEnabled: false }
                GradientButton { width: 300; text: "Send"; loading: true }
                GradientButton { width: 300; text: "Upload"; loading: true; progress: 0.62 }
                Caption { text: "GradientButtonMini: enabled, disabled, loading" }
                Row {
                    spacing: 10
                    GradientButtonMini { icon: "assets/icons/checkmark.svg" }
                    GradientButtonMini { icon: "assets/icons/join.svg"; buttonEnabled: false }
                    GradientButtonMini { icon: "assets/icons/checkmark.svg"; loading: true; spinnerSize: 16 }
                    GradientButtonMini { icon: "assets/icons/checkmark.svg"; size: 27; iconSize: 16; loading: true; spinnerSize: 12 }
                }
            }

            Column {
                spacing: 10
                width: 300
                Row {
                    spacing: 6
                    Caption { text: "FormTextField: empty, valid, invalid, password" }
                    FormTooltip { text: "Username can \n• be between 3-32 characters\n• contain letters and numbers\n• contain dashes (-) or underscores (_)" }
                }
                FormTextField { width: 300; controller: emptyText; hintText: "Username"; pattern: "^[a-zA-Z0-9_-]{3,32}$" }
                FormTextField { width: 300; controller: validText; pattern: "^[a-zA-Z0-9_-]{3,32}$" }
                FormTextField { width: 300; controller: invalidText; pattern: "^[a-zA-Z0-9_-]{3,32}$" }
                FormTextField { width: 300; controller: passwordText; obscureText: true; validator: (text) => text.length >= 8 }
                Caption { text: "Fonts: Lexend 200 and 325, JetBrainsMono" }
                AppText { text: "Lexend weight 200 — input, links"; font.pixelSize: 16; font.weight: 200 }
                AppText { text: "Lexend weight 325 — titles, labels"; font.pixelSize: 16; font.weight: 325 }
                AppText { text: "JetBrainsMono A1B2C3D4 #00AFEF"; font.family: "JetBrainsMono"; font.pixelSize: 14 }
                GradientText { text: "Forgot password?"; font.pixelSize: 14 }
            }

            Column {
                spacing: 10
                width: 320
                Caption { text: "LoadingSpinner 10 / 16 / 28, ProgressCircle 0 / 0.3 / 1" }
                Row {
                    spacing: 16
                    LoadingSpinner { size: 10 }
                    LoadingSpinner { size: 16 }
                    LoadingSpinner { size: 28 }
                    ProgressCircle { progress: 0 }
                    ProgressCircle { progress: 0.3 }
                    ProgressCircle { progress: 1 }
                }
                Caption { text: "ShimmerLoading, with shadow" }
                ShimmerLoading { width: 300; height: 40; borderRadius: 8; boxShadow: true }
                ShimmerLoading { width: 300; height: 24; borderRadius: 5; begin: -1.65; end: 1.35 }
                Caption { text: "TransferProgressTooltipContent (0.15 and not finite)" }
                Row {
                    spacing: 12
                    Rectangle {
                        width: 126; height: 58; radius: 5; color: AppTheme.outline
                        TransferProgressTooltipContent { x: 8; y: 6; fraction: 0.15; bytesDone: 1572864; bytesTotal: 10485760; bytesPerSecond: 2048 }
                    }
                    Rectangle {
                        width: 126; height: 58; radius: 5; color: AppTheme.outline
                        TransferProgressTooltipContent { x: 8; y: 6; fraction: 0 / 0; bytesDone: 0; bytesTotal: 0; bytesPerSecond: 0 }
                    }
                }
                Caption { text: "AnimatedFireIcon: not liked, liked, popped (1.2)" }
                Row {
                    spacing: 16
                    AnimatedFireIcon { size: 22 }
                    AnimatedFireIcon { size: 22; liked: true }
                    AnimatedFireIcon { size: 22; liked: true; iconScale: 1.2 }
                }
            }

            Column {
                spacing: 10
                width: 220
                Caption { text: "ContextMenuBarrier: right-click a card" }
                Caption { text: "Escape or a click outside closes;\na right click moves on" }
                Row {
                    spacing: 10
                    Repeater {
                        model: ["Photo Club", "Film Night"]
                        Rectangle {
                            id: serverCard
                            required property string modelData
                            width: 105; height: 60; radius: 8; color: AppTheme.panel; border.color: AppTheme.outline
                            AppText { anchors.centerIn: parent; text: serverCard.modelData; font.pixelSize: 13 }
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.RightButton
                                onClicked: (mouse) => {
                                    const at = galleryOverlay.mapFromItem(parent, mouse.x, mouse.y)
                                    galleryOverlay.insert(contextMenuEntry, { title: serverCard.modelData, at: at })
                                }
                            }
                        }
                    }
                }
                Caption { text: "EyedropperOverlay: left click picks,\nright click or Escape ends" }
                Row {
                    spacing: 12
                    GradientButtonMini {
                        id: eyedropperButton
                        objectName: "eyedropperButton"
                        icon: "assets/icons/eyedropper.svg"
                        onPressed: EyedropperOverlay.start(eyedropperButton, eyedropperButton.mapToItem(null, width / 2, height / 2),
                                                           (colour) => pickedSwatch.color = colour)
                    }
                    Rectangle { id: pickedSwatch; width: 30; height: 30; radius: 5; color: AppTheme.panel; border.color: AppTheme.outline }
                    AppText { anchors.verticalCenter: parent.verticalCenter; text: EyedropperOverlay.isActive ? "active" : "idle"; font.pixelSize: 13 }
                }
            }

            Column {
                spacing: 10
                width: 300
                Caption { text: "Standard shadow under panels" }
                Row {
                    spacing: 20
                    Repeater {
                        model: [5, 12]
                        Item {
                            id: shadowSample
                            required property int modelData
                            width: 130; height: 70
                            BoxShadow { anchors.fill: parent; radius: shadowSample.modelData }
                            Rectangle { anchors.fill: parent; radius: shadowSample.modelData; color: AppTheme.panel; border.color: AppTheme.outline }
                        }
                    }
                }
                Caption { text: "ScrollFadeContainer (scrolled to the middle)" }
                Rectangle {
                    width: 300; height: 140; color: AppTheme.panel; radius: 8
                    ScrollFadeContainer {
                        anchors.fill: parent
                        ListView {
                            id: fadeList
                            anchors.fill: parent
                            model: 30
                            clip: true
                            delegate: AppText { required property int index; x: 10; text: "Row " + (index + 1); height: 22; font.pixelSize: 13; font.weight: 200 }
                            Component.onCompleted: contentY = 200
                        }
                    }
                }
                Caption { text: "AutoUnfocusInkWell: plain, focused" }
                Row {
                    spacing: 12
                    AutoUnfocusInkWell {
                        width: 120; height: 36; borderRadius: 8
                        Rectangle { anchors.fill: parent; radius: 8; color: AppTheme.panel; border.color: AppTheme.outline
                            AppText { anchors.centerIn: parent; text: "Videos"; font.pixelSize: 13 } }
                    }
                    AutoUnfocusInkWell {
                        id: focusedWell
                        width: 120; height: 36; borderRadius: 8; focusHighlightDuration: 600000
                        Rectangle { anchors.fill: parent; radius: 8; color: AppTheme.panel; border.color: AppTheme.outline
                            AppText { anchors.centerIn: parent; text: "Images"; font.pixelSize: 13 } }
                        // Once the page is in its window: focus given before that does not stick.
                        Timer { interval: 200; running: true; onTriggered: focusedWell.forceActiveFocus(Qt.TabFocusReason) }
                    }
                }
            }

            Column {
                spacing: 10
                width: 620
                Caption { text: "NotificationCard: error, success, attention; banner slot over a panel" }
                NotificationCard { message: "Invalid username or password."; type: NotificationType.Error }
                NotificationCard { message: "Password reset email sent."; type: NotificationType.Success }
                NotificationCard { message: "A long attention message that wraps inside the 617 pixel text area of the card, so the card grows in height and its lower half stays hidden behind the panel."; type: NotificationType.Attention }
                Item {
                    width: 617; height: 120
                    NotificationBannerSlot { anchors.horizontalCenter: parent.horizontalCenter; y: 40; notifications: banner }
                    Rectangle { y: 40; width: 617; height: 80; radius: 12; color: AppTheme.panel; border.color: AppTheme.outline
                        AppText { anchors.centerIn: parent; text: "Panel"; font.pixelSize: 14 } }
                    Component.onCompleted: banner.show("Registered. You can log in now.", NotificationType.Success)
                }
            }

            Column {
                spacing: 10
                Caption { text: "ConfirmationCard: buttons, loading; ConfirmationOverlay" }
                Row {
                    spacing: 20
                    ConfirmationCard { message: "Are you sure you want to delete "; highlightedMessage: "Photo Club"; endMessage: "?"; subMessage: "This action cannot be undone." }
                    ConfirmationCard { message: "Are you sure you want to leave "; highlightedMessage: "<b>Photo</b> Club"; endMessage: "?"; loading: true; confirmEnabled: false }
                    Item {
                        width: 360; height: 170
                        Rectangle { anchors.fill: parent; radius: 12; color: AppTheme.panel; border.color: AppTheme.outline
                            AppText { x: 12; y: 12; text: "Host panel"; font.pixelSize: 13 } }
                        ConfirmationOverlay { showing: true; borderRadius: 12; message: "Remove this picture?" }
                    }
                }
                Caption { text: "showGlobalConfirmationDialog (Yes runs a 2 s action); AlignedNotification" }
                Row {
                    spacing: 20
                    GradientButton {
                        objectName: "openDialog"
                        width: 200
                        text: "Delete server"
                        onPressed: GalleryConfirmationDemo.open(gallery, 2000)
                    }
                    AlignedNotification {
                        id: copied
                        displayDuration: 600000
                        GradientButtonMini { icon: "assets/icons/checkmark.svg"; onPressed: copied.show("Copied to clipboard") }
                        Component.onCompleted: copied.show("Copied to clipboard")
                    }
                }
            }
        }
    }

    // The frame's overlay host stands in for the window's here: menus, tooltips, bubbles and the
    // modal dialog open into it.
    OverlayHost {
        id: galleryOverlay
        anchors.fill: parent
        backdrop: content
        Component.onCompleted: AppFrame.overlayHost = galleryOverlay
    }

    Component {
        id: contextMenuEntry
        Item {
            id: entry
            property string title
            property point at
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                dismissOnEscape: true
                onDismiss: galleryOverlay.remove(entry)
            }
            Item {
                x: entry.at.x; y: entry.at.y
                width: 150; height: rows.height + 6
                BoxShadow { anchors.fill: parent; radius: 8 }
                Rectangle {
                    anchors.fill: parent; radius: 8; color: AppTheme.panel; border.color: AppTheme.outline
                    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
                    Column {
                        id: rows
                        x: 3; y: 3; width: parent.width - 6
                        Repeater {
                            model: [entry.title, "Server Settings", "Leave Server"]
                            AppText {
                                required property string modelData
                                required property int index
                                width: parent.width; height: 22; leftPadding: 8
                                verticalAlignment: Text.AlignVCenter
                                text: modelData; font.pixelSize: 11
                                color: index === 0 ? AppTheme.secondary : index === 2 ? DashboardTheme.destructiveText : "white"
                            }
                        }
                    }
                }
            }
        }
    }
}
