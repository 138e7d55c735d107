import QtQuick
import Corvalen

// A banned user's card menu: one red "Unban", always left of the pointer.
CardOptionsMenu {
    id: options

    signal unbanChosen()

    objectName: "bannedUserOptionsMenu"
    alwaysLeft: true
    tabs: [
        OnClickMenuTab {
            label: "Unban"
            iconPath: "assets/icons/reset.svg"
            iconSize: 10
            fontSize: 11
            height: 22
            textColour: DashboardTheme.destructiveText
            iconColour: DashboardTheme.destructiveText
            hoverColour: DashboardTheme.destructivePill
            onTap: options.unbanChosen()
        }
    ]
}
