import QtQuick
import Corvalen

// The dashboard's place; its content comes with the dashboard work. Its state already drives
// the frame: visible after its first frame, hidden when it goes away.
DashboardScreenState {
    objectName: "dashboardScreen"
}
