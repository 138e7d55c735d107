import QtQuick
import Corvalen

// The body of the upload and download tooltip: percentage, amount and rate.
Column {
    property real fraction: 0
    property double bytesDone: 0
    property double bytesTotal: 0
    property real bytesPerSecond: 0

    width: 110

    AppText {
        width: parent.width
        text: TransferProgressText.percent(parent.fraction)
        font.pixelSize: 11
        font.weight: 200
    }
    AppText {
        width: parent.width
        text: TransferProgressText.amount(parent.bytesDone, parent.bytesTotal)
        color: AppTheme.secondary
        font.pixelSize: 10
        font.weight: 325
    }
    AppText {
        width: parent.width
        text: TransferProgressText.rate(parent.bytesPerSecond)
        color: AppTheme.secondary
        font.pixelSize: 10
        font.weight: 325
    }
}
