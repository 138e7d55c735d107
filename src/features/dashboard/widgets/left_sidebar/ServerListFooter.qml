import QtQuick

// The 20 below the server list's last banner. A file of its own because this Qt's list cannot
// make a footer declared in a bound file such as the sidebar's.
Component {
    Item {
        width: 1
        height: 20
    }
}
