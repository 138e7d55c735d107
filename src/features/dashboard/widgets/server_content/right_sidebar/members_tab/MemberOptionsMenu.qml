import QtQuick
import Corvalen

// A member card's menu: "Promote" or "Demote", "Kick" and a red "Ban".
CardOptionsMenu {
    id: options

    property bool isAdmin

    signal actionChosen(int action)

    objectName: "memberOptionsMenu"
    tabs: [
        OnClickMenuTab {
            label: options.isAdmin ? "Demote" : "Promote"
            iconPath: options.isAdmin ? "assets/icons/demote.svg" : "assets/icons/promote.svg"
            iconSize: 10
            fontSize: 11
            height: 22
            onTap: options.actionChosen(MemberCardState.PromoteDemote)
        },
        OnClickMenuTab {
            label: "Kick"
            iconPath: "assets/icons/kick.svg"
            iconSize: 10
            fontSize: 11
            height: 22
            onTap: options.actionChosen(MemberCardState.Kick)
        },
        OnClickMenuTab {
            label: "Ban"
            iconPath: "assets/icons/ban.svg"
            iconSize: 10
            fontSize: 11
            height: 22
            textColour: DashboardTheme.destructiveText
            iconColour: DashboardTheme.destructiveText
            hoverColour: DashboardTheme.destructivePill
            onTap: options.actionChosen(MemberCardState.Ban)
        }
    ]
}
