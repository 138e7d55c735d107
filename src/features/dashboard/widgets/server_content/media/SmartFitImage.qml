pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// One picture, an application asset or a CDN image fetched with the signed Cookie header,
// fitted by itself unless told: cover when close to 16:9, contain otherwise. Nothing is
// fetched while the cookie header is missing ("").
Item {
    id: root

    property string source
    property string cookieHeader
    // Below 0: the automatic fit; else a ControlledGifImage.Fit.
    property int fit: -1
    property bool keepAnimating: false
    property GifFrameNotifier frameNotifier: null
    property var hovered: undefined
    property bool fullResolution: false
    // Rounds the picture's box.
    property real cornerRadius: 0
    // The picture's pixel size; -1 × -1 until known.
    property size pictureSize: Qt.size(-1, -1)
    // Fills what a fetched picture leaves of the box; see ControlledGifImage.backdrop.
    property color backdrop: "transparent"
    // Shown when the one retry fails as well; nothing by default.
    property Component errorView: null
    // Whether a fetched picture is drawn, over the whole box once it has a backdrop.
    readonly property bool pictureShown: network.item !== null
                                         && (network.item as ControlledGifImage).status === ControlledGifImage.Ready

    // The picture's width and height in pixels.
    signal imageSize(size size)

    readonly property bool isAsset: root.source.startsWith("assets/")
    readonly property bool isWaitingForCookie: root.cookieHeader.length === 0
    readonly property int chosenFit: MediaGridLayout.smartFit(root.fit, root.pictureSize.width, root.pictureSize.height,
                                                              root.width, root.height)

    onSourceChanged: root.pictureSize = Qt.size(-1, -1)

    function sizeArrived(size: size) {
        root.imageSize(size)
        if (size.width !== root.pictureSize.width || size.height !== root.pictureSize.height)
            root.pictureSize = size
    }

    // A change of fit reloads the asset in its new fill mode, and that reload reports again while
    // the fit is being set: a report of another picture than the one shown (the source has just
    // changed) or of the same size is not taken, or the fit would depend on itself.
    function assetSizeArrived(size: size, shown: url) {
        if (root.isAsset && String(shown) === "qrc:/" + root.source)
            root.sizeArrived(size)
    }

    // Made only for what it shows: a card of the grid is made each time its row scrolls into
    // sight, so the parts it does not use would each cost that time on every row.
    BoundLoader {
        anchors.fill: parent
        active: root.isAsset
        sourceComponent: Image {
            id: asset
            objectName: "assetImage"
            source: "qrc:/" + root.source
            asynchronous: true
            fillMode: root.chosenFit === ControlledGifImage.Cover ? Image.PreserveAspectCrop
                      : root.chosenFit === ControlledGifImage.Fill ? Image.Stretch : Image.PreserveAspectFit
            onStatusChanged: if (status === Image.Ready) root.assetSizeArrived(Qt.size(implicitWidth, implicitHeight), source)
            layer.enabled: root.cornerRadius > 0
            layer.textureSize.width: Math.ceil(asset.width * asset.WindowContentScaleScope.scale * Screen.devicePixelRatio)
            layer.textureSize.height: Math.ceil(asset.height * asset.WindowContentScaleScope.scale * Screen.devicePixelRatio)
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: asset.width; height: asset.height; radius: root.cornerRadius }
            }
        }
    }

    BoundLoader {
        anchors.centerIn: parent
        active: !root.isAsset && root.isWaitingForCookie
        sourceComponent: LoadingSpinner {
            objectName: "cookieSpinner"
            size: 28
        }
    }

    BoundLoader {
        id: network
        objectName: "networkImage"
        anchors.fill: parent
        active: !root.isAsset && !root.isWaitingForCookie && root.source.length > 0
        sourceComponent: ControlledGifImage {
            source: root.source
            cookieHeader: root.cookieHeader
            fit: root.chosenFit
            hovered: root.hovered
            ignoreIntroBudget: root.keepAnimating
            frameNotifier: root.frameNotifier
            decodeFullSize: root.fullResolution
            cornerRadius: root.cornerRadius
            backdrop: root.backdrop
            // A whole-pixel size, which the QML size type does not take as it is.
            onImageSize: size => root.sizeArrived(Qt.size(size.width, size.height))
            // The one retry: a plain load of the same picture with the same Cookie.
            errorView: Component {
                ControlledGifImage {
                    objectName: "fallbackImage"
                    errorView: root.errorView
                    source: root.source
                    cookieHeader: root.cookieHeader
                    fit: root.chosenFit
                    cornerRadius: root.cornerRadius
                }
            }
        }
    }
}
