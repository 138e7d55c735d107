import QtQuick
import Corvalen

// One pill per media kind; hovering a pill shows the kind's size limit and accepted types.
Item {
    id: pills

    property list<int> categories
    property string sizeLimit

    implicitWidth: row.implicitWidth
    implicitHeight: 20

    Row {
        id: row
        anchors.centerIn: parent
        height: pills.height * 0.7
        spacing: 5

        // Qt 6.4's linter flags this file's ids inside a component; they resolve in this file's context.
        // qmllint disable unqualified
        Repeater {
            model: pills.categories
            delegate: SupportedFormatsPill {
                required property int modelData
                height: row.height * 1.3
                anchors.verticalCenter: parent.verticalCenter
                kind: SupportedFormats.category(modelData)
                sizeLimit: pills.sizeLimit
            }
        }
        // qmllint enable unqualified
    }
}
