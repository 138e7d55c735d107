pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One image in the media area: a box at the image's aspect, top-centred, that zooms with the
// wheel about the pointer (1× to 5×) and pans by dragging inside the image's bounds, with a
// minimap in its bottom-right corner while zoomed. Zoom and pan move only the image's
// transform: the picture itself is drawn once, at full resolution.
Item {
    id: root

    required property ServerMediaImageViewerState viewer

    objectName: "imageViewer"
    clip: true

    Binding {
        target: root.viewer
        property: "space"
        value: Qt.size(root.width, root.height)
    }

    Item {
        id: box
        objectName: "imageBox"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: root.viewer.fittedWidth
        height: root.viewer.fittedHeight
        clip: true

        Item {
            id: zoomed
            objectName: "zoomedImage"
            width: box.width
            height: box.height
            transform: [
                Scale { xScale: root.viewer.scale; yScale: root.viewer.scale },
                Translate { x: root.viewer.tx; y: root.viewer.ty }
            ]

            SmartFitImage {
                objectName: "mainImage"
                anchors.fill: parent
                source: root.viewer.imageAddress
                cookieHeader: root.viewer.mediaCookieHeader
                fit: ControlledGifImage.Fill
                keepAnimating: true
                frameNotifier: root.viewer.frameNotifier
                hovered: root.viewer.imageHovered
                fullResolution: true
                onImageSize: (size) => root.viewer.onImageSize(size)
                errorView: Component {
                    Item {
                        AppText {
                            objectName: "imageError"
                            anchors.centerIn: parent
                            text: "This image could not be shown."
                            color: AppTheme.secondary
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }

        MouseArea {
            id: pointer
            objectName: "imagePointer"
            property point last
            anchors.fill: parent
            hoverEnabled: true
            onEntered: root.viewer.setHoveringMain(true)
            onExited: root.viewer.setHoveringMain(false)
            onPressed: (mouse) => last = Qt.point(mouse.x, mouse.y)
            onPositionChanged: (mouse) => {
                if (!pressed)
                    return
                root.viewer.pan(mouse.x - last.x, mouse.y - last.y)
                last = Qt.point(mouse.x, mouse.y)
            }
            onWheel: (wheel) => root.viewer.onPointerSignal(-(wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y), wheel.x, wheel.y)
        }

        Item {
            id: minimap
            objectName: "minimap"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: root.viewer.previewSize.width
            height: root.viewer.previewSize.height
            // Not zoomed, it lets the pointer through to the image; zoomed but hidden, it still
            // takes it, so the pointer on its corner shows it again.
            enabled: root.viewer.zoomed
            opacity: root.viewer.previewShown ? 1 : 0
            visible: opacity > 0 || enabled
            Behavior on opacity {
                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
            }

            BoxShadow {
                anchors.fill: parent
                radius: 0
            }

            Rectangle {
                anchors.fill: parent
                color: AppTheme.window
            }

            // Made once zoomed, when the main image has a frame to mirror: the placeholder
            // decodes only if none has come yet. It stays while the minimap fades out, which
            // would otherwise fade an empty box.
            BoundLoader {
                anchors.fill: parent
                active: root.viewer.zoomed || minimap.opacity > 0
                clip: true
                sourceComponent: Item {
                    GifFrameMirror {
                        objectName: "minimapMirror"
                        anchors.fill: parent
                        frameNotifier: root.viewer.frameNotifier
                        fit: ControlledGifImage.Fill
                        placeholder: Component {
                            SmartFitImage {
                                source: root.viewer.imageAddress
                                cookieHeader: root.viewer.mediaCookieHeader
                                fit: ControlledGifImage.Fill
                                keepAnimating: true
                                fullResolution: false
                            }
                        }
                    }

                    ImagePreviewBoxPainter {
                        objectName: "minimapOverlay"
                        anchors.fill: parent
                        viewport: root.viewer.viewportRect
                    }
                }
            }

            MouseArea {
                objectName: "minimapPointer"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: root.viewer.previewShown ? Qt.PointingHandCursor : Qt.ArrowCursor
                onEntered: root.viewer.onPreviewEnter()
                onExited: root.viewer.onPreviewExit()
                onPressed: (mouse) => root.viewer.previewPress(mouse.x, mouse.y)
                onPositionChanged: (mouse) => pressed ? root.viewer.updatePreviewPosition(mouse.x, mouse.y) : root.viewer.onPreviewEnter()
                onReleased: root.viewer.previewRelease()
                onCanceled: root.viewer.previewRelease()
                onWheel: (wheel) => root.viewer.onPreviewPointerSignal(-(wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y),
                                                             wheel.x, wheel.y)
            }
        }
    }

    // Rounds the box's corners over the black backdrop without a mask: a black ring whose
    // inner edge is the rounded box.
    Rectangle {
        anchors.fill: box
        anchors.margins: -12
        radius: 24
        color: "transparent"
        border.width: 12
        border.color: "black"
    }
}
