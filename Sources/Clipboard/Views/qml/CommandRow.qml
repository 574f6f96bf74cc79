import QtQuick
import QtQuick.Layouts
import Quillbox

// One action of the command sheet: its symbol, its label and its key cap; the highlighted row is
// brand-filled. A click anywhere on the row runs `run`. One element for accessibility.
Item {
    id: row

    property string label
    property string symbol
    // "Ctrl 1"…, "⏎" on the highlighted row, empty for none.
    property string cap
    property bool selected

    signal run

    implicitHeight: 32

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.brand
        opacity: row.selected ? 1 : 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion

            NumberAnimation {
                duration: Theme.quickDuration
                easing: Theme.quick
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        Symbol {
            name: row.symbol
            size: 13
            font.weight: Font.Medium
            color: row.selected ? "white" : Theme.text2
            Layout.preferredWidth: 18
            Layout.alignment: Qt.AlignVCenter
        }

        Text {
            text: row.label
            textFormat: Text.PlainText
            font: Theme.body
            color: row.selected ? "white" : Theme.text1
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }

        Kbd {
            objectName: "rowCap"
            visible: row.cap !== ""
            text: row.cap
            onAccent: row.selected
            baseFont: Theme.body
            Accessible.ignored: true
            Layout.alignment: Qt.AlignVCenter
        }
    }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: row.run()
    }
}
