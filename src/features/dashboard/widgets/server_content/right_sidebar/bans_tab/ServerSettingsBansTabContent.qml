import QtQuick
import Corvalen

// The content of a Server Settings tab; it reads and reports through the dialog.
Item {
    id: tab

    required property ServerSettingsDialogState dialog

    objectName: "ServerSettingsBansTabContent"
    implicitHeight: 0
}
