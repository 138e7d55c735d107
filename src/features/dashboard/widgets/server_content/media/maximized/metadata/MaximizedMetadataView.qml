pragma ComponentBehavior: Bound

import QtQuick
import Corvalen

// The panel's second page: the back button, the item's core properties and its metadata as
// coloured JSON, whose lines are drawn only while they show. The options menu (Copy,
// Download) lies in the frame's overlay host and takes part in the view's one open menu.
Item {
    id: page

    required property MaximizedMetadataViewState metadata
    property Item menuEntry: null

    Component.onDestruction: page.removeOptionsMenu()

    Connections {
        target: page.metadata
        function onSuccessNotice(text) { page.showSuccessNotification(text) }
    }
    property string noticeText

    function showSuccessNotification(text: string) {
        page.noticeText = text
        bubble.showCustom(successContent, true)
    }

    MaximizedActionButton {
        id: back
        objectName: "metadataBackButton"
        backgroundColour: MaximizedMediaColours.bgCardSecondaryDarkAlpha
        iconAsset: "assets/icons/back.svg"
        iconSize: 16
        tapAction: () => page.metadata.close()
    }

    AppText {
        id: coreHeading
        y: back.height + 10
        text: "Core Properties"
        font.pixelSize: 13
    }

    Rectangle {
        id: properties
        objectName: "coreProperties"
        y: coreHeading.y + coreHeading.height + 10
        width: parent.width
        height: 100
        radius: 5
        color: MaximizedMediaColours.bgCardSecondaryDarkAlpha

        Item {
            anchors.fill: parent
            anchors.margins: 5

            PropertyLabel {
                id: typeLabel
                y: 0
                icon: page.metadata.fileTypeIcon
                label: "File Type"
            }
            MaximizedMediaOutlinedBox {
                objectName: "fileTypePill"
                anchors.right: parent.right
                anchors.verticalCenter: typeLabel.verticalCenter
                label: page.metadata.fileTypeBadge
                backgroundColour: Qt.rgba(page.metadata.pillColour.r, page.metadata.pillColour.g, page.metadata.pillColour.b, 0.12)
                textColour: page.metadata.pillColour
                textFont.family: "Lexend"
                textFont.pixelSize: 10
                textFont.weight: 325
            }

            PropertyLabel {
                id: sizeLabel
                y: (parent.height - height) / 2
                icon: "assets/icons/file-search.svg"
                label: "File Size"
            }
            AlignedTooltip {
                anchors.right: parent.right
                anchors.verticalCenter: sizeLabel.verticalCenter
                waitDuration: 300
                duration: 300
                animationType: AlignedTooltip.Fade
                targetAnchor: Qt.point(0.5, 0)
                followerAnchor: Qt.point(0.5, 1)
                offset: Qt.point(0, -8)
                content: Item {
                    implicitWidth: exact.implicitWidth + 15
                    implicitHeight: exact.implicitHeight + 15
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: AppTheme.outline
                    }
                    AppText {
                        id: exact
                        objectName: "exactSize"
                        anchors.centerIn: parent
                        text: page.metadata.exactSizeText
                        font.pixelSize: 11
                    }
                }
                AppText {
                    objectName: "fileSize"
                    text: page.metadata.fileSizeText
                    color: AppTheme.secondary
                    font.pixelSize: 11
                }
            }

            PropertyLabel {
                id: nameLabel
                y: parent.height - height
                icon: "assets/icons/file.svg"
                label: "Original Filename"
            }
            AppText {
                objectName: "originalFilename"
                anchors.right: parent.right
                anchors.verticalCenter: nameLabel.verticalCenter
                width: parent.width - nameLabel.width - 5
                horizontalAlignment: Text.AlignRight
                text: page.metadata.displayName
                color: AppTheme.secondary
                font.pixelSize: 11
            }
        }
    }

    Item {
        id: metadataHeading
        y: properties.y + properties.height + 10
        width: parent.width
        height: 16

        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Metadata"
            font.pixelSize: 13
        }

        AlignedNotification {
            id: bubble
            objectName: "metadataBubble"
            anchors.right: parent.right
            width: 16
            height: 16
            animationDuration: 300
            displayDuration: 2000

            Item {
                objectName: "metadataOptions"
                width: 16
                height: 16
                TintedSvgIcon {
                    anchors.fill: parent
                    source: "assets/icons/options.svg"
                    colour: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: (mouse) => page.showOptionsMenu(mapToItem(null, mouse.x, mouse.y), true)
                }
            }
        }
    }

    Rectangle {
        id: jsonBox
        objectName: "jsonBox"
        y: metadataHeading.y + metadataHeading.height + 10
        width: parent.width
        height: Math.max(0, parent.height - y)
        radius: 5
        color: MaximizedMediaColours.bgCardSecondaryDarkAlpha

        TapHandler {
            acceptedButtons: Qt.RightButton
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: (point) => {
                const inPage = jsonBox.mapToItem(page, point.position.x, point.position.y)
                page.showOptionsMenu(point.scenePosition, inPage.x >= page.width * 0.75)
            }
        }

        ScrollFadeContainer {
            id: fadeBox
            x: 5
            y: 6
            width: parent.width - 10
            height: parent.height - 16
            fadeFraction: 0.05

            ListView {
                id: lines
                objectName: "metadataLines"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: page.metadata.lines
                reuseItems: true
                delegate: TextEdit {
                    id: lineText
                    required property string html
                    required property int start
                    // The page's selection from this line's start; it may reach far past the lines drawn.
                    readonly property int selectedFrom: page.metadata.lines.selectionStart - start
                    readonly property int selectedTo: page.metadata.lines.selectionEnd - start
                    width: ListView.view.width
                    readOnly: true
                    selectByMouse: false
                    activeFocusOnPress: false
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    color: "white"
                    selectionColor: AppTheme.secondary
                    font.family: "JetBrainsMono"
                    font.pixelSize: 11
                    font.weight: 325
                    font.letterSpacing: 0.1
                    text: html
                    // The line height of 1.6 as room between lines rather than inside them.
                    bottomPadding: 0.6 * font.pixelSize
                    onSelectedFromChanged: showSelection()
                    onSelectedToChanged: showSelection()
                    onTextChanged: showSelection()

                    // A selection made here reports a text change of its own.
                    property bool showingSelection: false

                    function showSelection() {
                        if (lineText.showingSelection)
                            return
                        lineText.showingSelection = true
                        const from = Math.max(0, Math.min(lineText.length, lineText.selectedFrom))
                        const to = Math.max(0, Math.min(lineText.length, lineText.selectedTo))
                        if (from < to)
                            lineText.select(from, to)
                        else
                            lineText.deselect()
                        lineText.showingSelection = false
                    }
                }
            }
        }

        // The lines are separate texts: the mouse selects across them here, and a drag past
        // the top or bottom scrolls on, selecting lines that were not drawn at the press.
        MouseArea {
            id: selector
            objectName: "metadataSelector"
            anchors.fill: fadeBox
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.IBeamCursor
            preventStealing: true
            property point last
            readonly property real scrollStep: last.y < 0 ? last.y : last.y > height ? last.y - height : 0

            onPressed: (mouse) => {
                selector.forceActiveFocus()
                selector.last = Qt.point(mouse.x, mouse.y)
                const spot = selector.spotAt(mouse.x, mouse.y)
                if (mouse.modifiers & Qt.ShiftModifier)
                    page.metadata.lines.extendTo(spot[0], spot[1])
                else
                    page.metadata.lines.selectFrom(spot[0], spot[1])
            }
            onPositionChanged: (mouse) => {
                selector.last = Qt.point(mouse.x, mouse.y)
                const spot = selector.spotAt(mouse.x, mouse.y)
                page.metadata.lines.extendTo(spot[0], spot[1])
            }

            Timer {
                interval: 30
                repeat: true
                running: selector.pressed && selector.scrollStep !== 0
                onTriggered: {
                    const top = lines.originY
                    const bottom = Math.max(top, lines.originY + lines.contentHeight - lines.height)
                    lines.contentY = Math.max(top, Math.min(bottom, lines.contentY + Math.max(-120, Math.min(120, selector.scrollStep))))
                    const spot = selector.spotAt(selector.last.x, selector.last.y)
                    page.metadata.lines.extendTo(spot[0], spot[1])
                }
            }

            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Copy)) {
                    event.accepted = true
                    if (page.metadata.lines.selectionEnd > page.metadata.lines.selectionStart)
                        page.metadata.copyText(page.metadata.lines.selectedText())
                } else if (event.matches(StandardKey.SelectAll)) {
                    event.accepted = true
                    page.metadata.lines.selectAll()
                }
            }

            // The line under a point of this area and the place in it: [line, position].
            // Above the first line is its start; below the last, the end of the text.
            function spotAt(px: real, py: real): list<int> {
                const y = Math.max(0, Math.min(selector.height - 1, py))
                const index = lines.indexAt(px + lines.contentX, y + lines.contentY)
                if (index < 0)
                    return y + lines.contentY <= lines.originY ? [0, 0] : [lines.count, 0]
                const line = lines.itemAtIndex(index) as TextEdit
                if (!line)
                    return [index, 0]
                const at = line.mapFromItem(selector, px, y)
                return [index, line.positionAt(at.x, at.y)]
            }
        }
    }

    component PropertyLabel: Row {
        property string icon
        property string label
        height: 20
        spacing: 5
        TintedSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: parent.icon
            colour: "white"
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            font.pixelSize: 11
        }
    }

    function showOptionsMenu(scenePoint: point, openLeft: bool) {
        page.removeOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host)
            return
        const at = host.mapFromItem(null, scenePoint.x, scenePoint.y)
        page.menuEntry = host.insert(menuComponent, { at: at, openLeft: openLeft })
        page.metadata.optionsMenuOpened(page.removeOptionsMenu)
    }

    function removeOptionsMenu() {
        if (!page.menuEntry)
            return
        const entry = page.menuEntry
        page.menuEntry = null
        entry.destroy()
        page.metadata.optionsMenuClosed()
    }

    Component {
        id: successContent
        Row {
            spacing: 7.5
            TintedSvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                source: "assets/icons/checkmark.svg"
                colour: WidgetPalette.success
            }
            AppText {
                objectName: "metadataNotice"
                anchors.verticalCenter: parent.verticalCenter
                text: page.noticeText
                font.pixelSize: 11
            }
        }
    }

    Component {
        id: menuComponent
        Item {
            id: entry
            property point at
            property bool openLeft
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                onDismiss: page.removeOptionsMenu()
            }
            OnClickMenuTab {
                id: copyTab
                label: "Copy"
                iconPath: "assets/icons/copy.svg"
                onTap: {
                    page.removeOptionsMenu()
                    page.metadata.copyMetadata()
                }
            }
            OnClickMenuTab {
                id: downloadTab
                label: "Download"
                iconPath: "assets/icons/download.svg"
                onTap: {
                    page.removeOptionsMenu()
                    page.metadata.downloadMetadataJson(page)
                }
            }
            OnClickMenu {
                objectName: "metadataMenu"
                x: entry.openLeft ? entry.at.x - width : entry.at.x
                y: entry.at.y
                width: implicitWidth
                height: implicitHeight
                inset: 3
                tabs: [copyTab, downloadTab]
            }
        }
    }
}
