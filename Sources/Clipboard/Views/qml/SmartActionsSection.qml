import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The last block of the preview: the selected clip's smart actions as chips that wrap onto as
// many rows as the width needs, under a header whose key cap opens the command sheet, and the QR
// code the last QR action copied. Without actions it is not shown at all.
ColumnLayout {
    id: section

    required property HistoryViewModel viewModel
    required property FocusFrames focusFrames
    // The selected clip's fields (HistoryViewModel.selectedItem); its type tints the symbols.
    property var item

    visible: viewModel.smartActionLabels.length > 0
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 2
        Layout.rightMargin: 2

        Text {
            text: qsTr("Smart Actions")
            textFormat: Text.PlainText
            font: Qt.font({ family: Theme.section.family, pixelSize: Theme.section.pixelSize,
                            weight: Theme.section.weight, capitalization: Font.AllUppercase,
                            letterSpacing: 0.8 })
            color: Theme.text3
        }

        Item {
            Layout.fillWidth: true
        }

        // The key cap is also a button for the pointer.
        Item {
            objectName: "openSheet"
            implicitWidth: cap.implicitWidth
            implicitHeight: cap.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Open command sheet")

            DarkToolTip {
                text: qsTr("Open action menu")
                visible: capHover.hovered
                delay: 500
            }

            Kbd {
                id: cap

                text: "Ctrl K"
                baseFont: Theme.caption
            }
            HoverHandler {
                id: capHover
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: section.viewModel.openCmdk()
            }
        }
    }

    Flow {
        objectName: "chipFlow"
        spacing: 6
        Layout.fillWidth: true

        // By count: another clip with as many actions reuses the chips.
        Repeater {
            model: section.viewModel.smartActionLabels.length

            ActionChip {
                id: chip

                required property int index
                readonly property string focusKey: "action:" + index

                label: section.viewModel.smartActionLabels[index] ?? ""
                symbol: section.viewModel.smartActionSymbols[index] ?? ""
                tint: section.item.tint ?? Theme.text1
                focused: section.viewModel.focusKey === focusKey
                onClicked: section.viewModel.activate(focusKey)

                FocusTarget {
                    frames: section.focusFrames
                    key: chip.focusKey
                }
            }
        }
    }

    // The QR card: the code on white, centred, every module sharp.
    Item {
        objectName: "qrCard"
        visible: section.viewModel.hasQrPreview
        implicitHeight: 184
        Layout.fillWidth: true
        Layout.topMargin: 12
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("QR code for this item")

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 184
            height: 184
            radius: 10
            color: "white"

            QrImage {
                objectName: "qrImage"
                x: 10
                y: 10
                width: 164
                height: 164
                image: section.viewModel.qrPreview
            }
        }
    }
}
