import QtQuick
import Quillbox

// The toast's card: a check mark and the message, verbatim, sized to fit. Always dark.
Rectangle {
    id: card

    property string message

    implicitWidth: 14 + symbol.implicitWidth + 10 + label.implicitWidth + 16
    implicitHeight: 10 + Math.max(symbol.implicitHeight, label.implicitHeight) + 10
    radius: 12
    color: Theme.backdropRaised
    border.color: Theme.hair
    border.width: 1

    Symbol {
        id: symbol

        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "checkmark.circle.fill"
        size: 15
        font.weight: Font.DemiBold
        color: Theme.success
    }

    Text {
        id: label

        x: symbol.x + symbol.implicitWidth + 10
        anchors.verticalCenter: parent.verticalCenter
        text: card.message
        textFormat: Text.PlainText
        font: Theme.title
        color: Theme.text1
    }
}
