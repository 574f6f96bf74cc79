import QtQuick
import Quillbox

// A clip type's badge: its symbol in white on a rounded square of the type's tint.
Rectangle {
    id: badge

    property int type: ClipType.Text
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    radius: size * 0.3
    color: Theme.tint(type)
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: Theme.typeSymbol(badge.type)
        size: badge.size * 0.46
        color: "white"
    }
}
