pragma ComponentBehavior: Bound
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

        Repeater {
            model: pills.categories
            delegate: CategoryPill {
                required property int modelData
                height: row.height * 1.3
                y: (row.height - height) / 2
                kind: SupportedFormats.category(modelData)
                sizeLimit: pills.sizeLimit
            }
        }
    }
}
