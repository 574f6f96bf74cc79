import QtQuick
import QtQuick.Controls
import Quillbox

// A menu of the editor's toolbar: one row per entry of `entries` ({ name, color, diameter }), the
// row at `markedIndex` with a check mark. The mark follows the model, never a row's own state.
// Choosing a row closes the menu. While it is open it has the keyboard focus, so Escape closes it
// and no key reaches the canvas or the text being typed, and it is modal without a dim, so a click
// outside only closes it (also a click on its own button, which thus toggles it).
Popup {
    id: menu

    property var entries: []
    property int markedIndex: -1

    signal chosen(int index)

    padding: 5
    modal: true
    dim: false
    focus: true
    // Closing on the press would let the press through to what lies under it.
    closePolicy: Popup.CloseOnReleaseOutside | Popup.CloseOnEscape

    // The keyboard focus goes back where it was, for instance to the text being typed.
    property Item focusBefore: null
    onAboutToShow: focusBefore = parent ? parent.Window.activeFocusItem : null
    onClosed: {
        if (focusBefore)
            focusBefore.forceActiveFocus();
        focusBefore = null;
    }

    background: Rectangle {
        color: EditorTheme.raised
        radius: 9
        border.color: EditorTheme.hair
        border.width: 1
    }

    contentItem: Column {
        Repeater {
            model: menu.entries

            Rectangle {
                id: row

                required property var modelData
                required property int index

                width: 150
                height: 26
                radius: 5
                color: rowHover.hovered ? EditorTheme.hoverFill : "transparent"

                Accessible.role: Accessible.MenuItem
                Accessible.name: row.modelData.name
                Accessible.checked: row.index === menu.markedIndex

                Text {
                    x: 6
                    width: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.index === menu.markedIndex ? "✓" : ""
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: EditorTheme.text1
                }

                Rectangle {
                    x: 24 + (14 - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.modelData.diameter
                    height: width
                    radius: width / 2
                    color: row.modelData.color
                    border.color: EditorTheme.hair
                    border.width: 1
                }

                Text {
                    x: 46
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: EditorTheme.text1
                }

                HoverHandler {
                    id: rowHover
                }

                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: {
                        menu.close();
                        menu.chosen(row.index);
                    }
                }
            }
        }
    }
}
