import QtQuick
import QtQuick.Layouts
import Quillbox

// The one-point rule between two bands of a card, as wide as it is given.
Rectangle {
    implicitHeight: 1
    color: Theme.hair
    Layout.fillWidth: true
    Layout.preferredHeight: 1
}
