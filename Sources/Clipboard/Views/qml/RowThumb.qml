import QtQuick
import Quillbox

// A clip's thumbnail in the list: a picture's thumbnail in a 44 × 30 frame (a grey placeholder
// while it loads), a colour's swatch, or the type's badge; the swatch and the badge are `size`
// square. A picture that cannot be read shows the picture badge.
Loader {
    id: thumb

    // The clip's type (raw value, "image") and content.
    property string type
    property string content
    property real size: 28

    sourceComponent: type === "image" ? picture : (type === "color" ? swatch : badge)

    Component {
        id: picture

        Item {
            readonly property bool unavailable: image.phase === ThumbImage.Unavailable

            implicitWidth: unavailable ? thumb.size : 44
            implicitHeight: unavailable ? thumb.size : 30

            ThumbImage {
                id: image

                anchors.fill: parent
                visible: !parent.unavailable
                path: thumb.content
                maxPixel: 132
                fillMode: ThumbImage.Crop
                radius: 7
            }

            Rectangle {
                anchors.fill: parent
                visible: image.phase === ThumbImage.Loading
                radius: 7
                color: Theme.chip
            }

            TypeBadge {
                visible: parent.unavailable
                type: ClipType.Image
                size: thumb.size
            }
        }
    }

    Component {
        id: swatch

        Rectangle {
            implicitWidth: thumb.size
            implicitHeight: thumb.size
            radius: thumb.size * 0.3
            color: PanelDisplay.swatchColor(thumb.content)
        }
    }

    Component {
        id: badge

        TypeBadge {
            type: PanelDisplay.clipType(thumb.type)
            size: thumb.size
        }
    }
}
