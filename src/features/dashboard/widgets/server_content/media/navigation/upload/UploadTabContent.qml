pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Corvalen

// The upload form: title, description, the accepted formats, the drop area with the chosen
// file, and "Upload Media" with its spinner, progress ring and transfer tooltip.
Column {
    id: content

    property alias serverId: form.serverId
    property alias storageChangedAction: form.storageChangedAction
    readonly property alias form: form

    signal notificationRequested(string message, int type)
    signal uploaded(string mediaContext, string mediaId)

    objectName: "uploadTabContent"
    spacing: 0

    UploadTabContentState {
        id: form
        objectName: "uploadForm"
        onNotificationRequested: (message, type) => content.notificationRequested(message, type)
        onUploaded: (mediaContext, mediaId) => content.uploaded(mediaContext, mediaId)
    }

    // No title and no starting folder: the platform's own choices.
    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: form.nameFilters
        onAccepted: form.pickFile(fileDialog.selectedFiles)
    }

    FieldLabel {
        text: "Title "
        rules: "Between 1-128 characters."
    }
    FormTextField {
        objectName: "titleField"
        width: content.width
        height: 30
        maxLength: 128
        pattern: FormPatterns.mediaTitle
        hintText: "required"
        controller: form.titleController
    }

    Item { width: 1; height: 20 }

    FieldLabel {
        text: "Description "
        rules: "Maximum 256 characters."
    }
    FormTextField {
        objectName: "descriptionField"
        width: content.width
        height: 30
        maxLength: 256
        pattern: FormPatterns.mediaDescription
        hintText: "optional"
        controller: form.descriptionController
    }

    Item { width: 1; height: 20 }

    SupportedFormatsPills {
        categories: [SupportedFormatsCategory.Video, SupportedFormatsCategory.Image, SupportedFormatsCategory.Audio]
        sizeLimit: "500 MB"
    }

    Item { width: 1; height: 10 }

    Rectangle {
        id: dropBox
        objectName: "dropArea"
        width: content.width
        height: 100
        color: AppTheme.window
        radius: 5
        border.width: 1
        border.color: form.isDragging ? AppTheme.cyan : "transparent"
        Behavior on border.color { ColorAnimation { duration: 300 } }

        DropArea {
            anchors.fill: parent
            onEntered: form.setDragging(true)
            onExited: form.setDragging(false)
            onDropped: (drop) => form.filesDropped(drop.urls)
        }

        Item {
            anchors.fill: parent
            anchors.margins: 10

            Row {
                objectName: "browsePrompt"
                anchors.centerIn: parent
                opacity: form.hasFile ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 300 } }

                AppText {
                    text: "Drag file here or "
                    color: AppTheme.secondary
                    font.pixelSize: 12
                    font.weight: 200
                }
                GradientText {
                    objectName: "browseLink"
                    text: "browse"
                    font.pixelSize: 12

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: fileDialog.open()
                    }
                }
            }

            Column {
                objectName: "selectedFile"
                anchors.centerIn: parent
                width: parent.width
                spacing: 4
                opacity: form.hasFile ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 300 } }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6

                    TintedSvgIcon {
                        objectName: "fileIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        source: form.fileIconPath
                        colour: "white"
                    }
                    AppText {
                        objectName: "fileName"
                        width: Math.min(implicitWidth, dropBox.width - 40)
                        text: form.fileName
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 10
                    }
                }
                AppText {
                    objectName: "fileSize"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: form.hasFileSize
                    text: form.fileSizeText
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }
                Row {
                    width: parent.width
                    spacing: 10

                    GradientButton {
                        objectName: "removeButton"
                        width: (parent.width - 10) / 2
                        height: 30
                        text: "Remove"
                        textStyle: Qt.font({ family: "Lexend", pixelSize: 12, weight: 325, letterSpacing: 0.1 })
                        onPressed: form.removeFile()
                    }
                    GradientButton {
                        objectName: "changeButton"
                        width: (parent.width - 10) / 2
                        height: 30
                        text: "Change"
                        textStyle: Qt.font({ family: "Lexend", pixelSize: 12, weight: 325, letterSpacing: 0.1 })
                        onPressed: fileDialog.open()
                    }
                }
            }
        }
    }

    Item { width: 1; height: 20 }

    AlignedTooltip {
        id: progressTooltip
        width: content.width
        height: 30
        waitDuration: 0
        duration: 300
        animationType: AlignedTooltip.Fade
        targetAnchor: Qt.point(0.5, 0)
        followerAnchor: Qt.point(0.5, 1)
        offset: Qt.point(0, -8)
        tooltipEnabled: form.isTransferring

        GradientButton {
            objectName: "uploadButton"
            width: progressTooltip.width
            height: 30
            text: "Upload Media"
            backgroundColour: AppTheme.outline
            buttonEnabled: form.canUpload
            loading: form.isUploading
            progress: form.isTransferring ? form.uploadProgress : undefined
            textStyle: Qt.font({ family: "Lexend", pixelSize: 12, weight: 325, letterSpacing: 0.1 })
            onPressed: form.uploadMedia()
        }

        content: Component {
            Bubble {
                TransferProgressTooltipContent {
                    objectName: "transferProgress"
                    fraction: form.uploadProgress
                    bytesDone: form.bytesSent
                    bytesTotal: form.totalBytes
                    bytesPerSecond: form.uploadSpeed
                }
            }
        }
    }

    component FieldLabel: Row {
        property alias text: label.text
        property alias rules: tooltip.text

        height: 24
        spacing: 0

        AppText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
        }
        FormTooltip {
            id: tooltip
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
