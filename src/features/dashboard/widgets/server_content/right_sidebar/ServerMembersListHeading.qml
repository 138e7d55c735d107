import QtQuick
import Corvalen

// The member list's "Admins — N" and "Members — N" headings. A file of its own because this Qt's
// list cannot make a section delegate declared in a bound file such as the list's; it reads the
// list and its model through the item it is placed in.
Component {
    Item {
        id: heading

        required property string section
        readonly property ListView view: heading.parent ? heading.parent.parent as ListView : null
        readonly property ServerMembersListModel rows: heading.view ? heading.view.model as ServerMembersListModel : null
        readonly property bool admins: heading.section === "true"
        readonly property int count: heading.rows ? (heading.admins ? heading.rows.adminCount : heading.rows.otherCount) : 0
        // After the admins, 10 px before the members' heading.
        readonly property real gapAbove: !heading.admins && heading.rows && heading.rows.adminCount > 0 ? 10 : 0

        objectName: heading.admins ? "adminsHeading" : "membersHeading"
        width: heading.view ? heading.view.width : 0
        height: heading.gapAbove + label.height

        AppText {
            id: label
            objectName: "headingText"
            y: heading.gapAbove
            width: heading.width
            text: (heading.admins ? "Admins — " : "Members — ") + heading.count
            color: AppTheme.secondary
            font.pixelSize: 12
        }
    }
}
