import QtQuick
import QtQuick.Layouts
import Quillbox

// Why the list is empty: a badge with a symbol, a title and a message, centred.
Item {
    id: emptyState

    property string symbol
    property color fill
    property string title
    property string message

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 10

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 12
            color: emptyState.fill
            Layout.alignment: Qt.AlignHCenter

            Symbol {
                anchors.centerIn: parent
                name: emptyState.symbol
                size: 18
                font.weight: Font.DemiBold
                color: "white"
            }
        }

        Text {
            objectName: "emptyTitle"
            text: emptyState.title
            textFormat: Text.PlainText
            font: Theme.title
            color: Theme.text1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Text {
            objectName: "emptyMessage"
            text: emptyState.message
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.text3
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
