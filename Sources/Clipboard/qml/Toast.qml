import QtQuick
import Quillbox

// The toast's card: a check mark and the message, verbatim, sized to fit. Always dark.
Rectangle {
    id: card

    property string message

    implicitWidth: row.implicitWidth + 14 + 16
    implicitHeight: row.implicitHeight + 10 + 10
    radius: 12
    color: Theme.backdropRaised
    border.color: Theme.hair
    border.width: 1

    Row {
        id: row

        x: 14
        y: 10
        spacing: 10

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 15
            font.weight: Font.DemiBold
            color: Theme.success
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: card.message
            textFormat: Text.PlainText
            font: Theme.title
            color: Theme.text1
        }
    }
}
