/*
 * Loads short QML snippets that import the Quillbox module and checks the resulting items against
 * the C++ side, namely Theme, TypeDisplay and ClipType. A test builds a QmlScene, loads its
 * snippet, and only then reads properties from the root or from items found by objectName. Where
 * the look matters, it grabs the rendered window and samples pixels at positions worked out from
 * the layout. Those samples rely on a black window background: translucent colours are first
 * composited over black, then compared within a tolerance that leaves room for antialiasing and
 * rounding.
 */
#include "QmlScene.h"
#include "QmlTheme.h"
#include "Theme.h"
#include "TypeDisplay.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sums the differences of the red, green and blue channels, so the result runs from 0 to 765.
// Alpha is ignored. For example, (10, 20, 30) against (13, 18, 30) gives 3 + 2 + 0 = 5.
int colorDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// `color` composited over black, as the test window's background.
QColor overBlack(QColor color)
{
    // Black adds nothing to the blend, so each channel is just multiplied by alpha, and the result
    // is opaque. White at alpha 0.10 becomes a grey of about 26 out of 255.
    return QColor::fromRgbF(
        color.redF() * color.alphaF(), color.greenF() * color.alphaF(), color.blueF() * color.alphaF());
}

// Pixels of the image (or of a rectangle of it) that are not black.
int litPixels(const QImage &image, QRect rect = {})
{
    // A default QRect has zero width and height and counts as null, which here means the whole
    // image.
    if (rect.isNull())
        rect = image.rect();
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=.
    // QRect(6, 6, 8, 8) covers 6 to 13 both ways. The rectangle must lie within the image, as
    // pixel() needs valid coordinates.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // qGray weighs the channels as (11r + 16g + 5b) / 32, so dim antialiased edges stay
            // below the threshold. So does pure blue, which comes to 39.
            if (qGray(image.pixel(x, y)) > 40)
                ++count;
        }
    }
    return count;
}

TEST(QmlModule, EveryFileOfTheModuleLoads)
{
    // The names are written out by hand, so a type added to the module is covered here only once
    // it is added to this list.
    for (const char *type : { "Backdrop", "BrandButtonStyle", "FocusRing", "Hint", "Kbd", "Seam", "Symbol",
             "Toast", "TypeBadge" }) {
        SCOPED_TRACE(type);
        // A fresh scene for each type keeps the reported errors to that type alone.
        QmlScene scene;
        const QByteArray qml = "import QtQuick\nimport Quillbox\nItem { " + QByteArray(type) + " {} }";
        // EXPECT rather than ASSERT, so that one type failing to load does not hide the result of
        // those after it.
        EXPECT_TRUE(scene.load(qml)) << scene.errors().toStdString();
    }
}

TEST(QmlModule, ThemeTokensAndClipTypesReachQml)
{
    QmlScene scene;
    // Binding each token to a typed property of the root lets the C++ side read it back with
    // QObject::property(), and proves that the QML name resolves and converts to that type.
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Item {
            property font title: Theme.title
            property font captionStrong: Theme.captionStrong
            property font mono: Theme.mono
            property color brand: Theme.brand
            property color hair: Theme.hair
            property color linkTint: Theme.tint(ClipType.Link)
            property string fileTitle: Theme.typeTitle(ClipType.File)
            property string codeSymbol: Theme.typeSymbol(ClipType.Code)
            property int fileValue: ClipType.File
            property int springDuration: Theme.springDuration
            property int quickDuration: Theme.quickDuration
        })"))
        << scene.errors().toStdString();
    QObject *root = scene.root();
    const QFont title = root->property("title").value<QFont>();
    EXPECT_EQ(title.pixelSize(), 13);
    EXPECT_EQ(title.weight(), QFont::DemiBold);
    EXPECT_EQ(root->property("captionStrong").value<QFont>().weight(), QFont::Medium);
    EXPECT_EQ(root->property("mono").value<QFont>().pixelSize(), 12);
    // Equal advances for the narrowest and widest letters show that the font really in use is
    // fixed pitch, whatever family the system supplied.
    const QFontMetricsF monoMetrics(root->property("mono").value<QFont>());
    EXPECT_EQ(monoMetrics.horizontalAdvance(QStringLiteral("iiii")),
        monoMetrics.horizontalAdvance(QStringLiteral("WWWW")));
    EXPECT_EQ(root->property("brand").value<QColor>(), Theme::brand());
    // An alpha kept in 8 bits cannot be exactly 0.10: the nearest step, 26/255, is about 0.102.
    // The tolerance allows for that.
    EXPECT_NEAR(root->property("hair").value<QColor>().alphaF(), 0.10, 0.005);
    EXPECT_EQ(root->property("linkTint").value<QColor>(), TypeDisplay::meta(ClipType::Link).tint);
    EXPECT_EQ(root->property("fileTitle").toString(), QStringLiteral("Files"));
    EXPECT_EQ(
        root->property("codeSymbol").toString(), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(root->property("fileValue").toInt(), int(ClipType::File));
    EXPECT_EQ(root->property("springDuration").toInt(), Theme::springDurationMs());
    EXPECT_EQ(root->property("quickDuration").toInt(), 140);
}

TEST(QmlModule, TypeBadgeIsATintedRoundedSquareWithItsSymbol)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        TypeBadge { objectName: "badge"; type: ClipType.Image; size: 20 })"))
        << scene.errors().toStdString();
    QQuickItem *badge = scene.item(QStringLiteral("badge"));
    EXPECT_EQ(badge->width(), 20);
    EXPECT_EQ(badge->height(), 20);
    // Both expected numbers follow from the size of 20: a radius of 6 is 0.3 of it, and the symbol
    // size of 9.2 below is 0.46 of it.
    EXPECT_DOUBLE_EQ(badge->property("radius").toDouble(), 6);
    // The symbol is found by position, so it has to stay the badge's first child item.
    // constFirst() also needs the list not to be empty.
    const QQuickItem *symbol = badge->childItems().constFirst();
    EXPECT_DOUBLE_EQ(symbol->property("size").toDouble(), 9.2);
    // One UTF-16 unit means the symbol name was turned into a single glyph character, not shown as
    // the name itself.
    EXPECT_EQ(symbol->property("text").toString().size(), 1);

    const QImage image = scene.grab();
    const QColor tint = TypeDisplay::meta(ClipType::Image).tint;
    // An edge of the square is the tint, the rounded-off corner is not, the middle has the glyph.
    EXPECT_LT(colorDistance(image.pixelColor(1, 10), tint), 12);
    EXPECT_LT(colorDistance(image.pixelColor(0, 0), Qt::black), 12);
    EXPECT_GT(litPixels(image, QRect(6, 6, 8, 8)), 0);
    // The tint may count as lit too, so near-white pixels are what prove the glyph. Of the 100
    // pixels in the middle, more than 8 must be within 60 of white; an antialiased (240, 240, 240)
    // still counts, being 45 away.
    int white = 0;
    for (int y = 5; y < 15; ++y) {
        for (int x = 5; x < 15; ++x)
            white += colorDistance(image.pixelColor(x, y), Qt::white) < 60;
    }
    EXPECT_GT(white, 8) << "the symbol is drawn in white";
}

TEST(QmlModule, SymbolDrawsItsGlyphAndNothingForAnUnknownName)
{
    struct Row
    {
        const char *name;
        bool drawn;
    };
    for (const Row row :
        { Row { "trash", true }, Row { "doc.on.doc", true }, Row { "no.such.symbol", false } }) {
        SCOPED_TRACE(row.name);
        QmlScene scene;
        ASSERT_TRUE(scene.load("import QtQuick\nimport Quillbox\nSymbol { name: \"" + QByteArray(row.name)
            + "\"; size: 20; color: \"white\" }"))
            << scene.errors().toStdString();
        // The font is 1.2 times the symbol size, 24 for 20, and this holds for the unknown name as
        // well.
        EXPECT_EQ(scene.root()->property("font").value<QFont>().pixelSize(), 24);
        // Compares two booleans, so the same line demands more than 20 lit pixels for a known name
        // and at most 20 for the unknown one.
        EXPECT_EQ(litPixels(scene.grab()) > 20, row.drawn);
    }
}

TEST(QmlModule, KbdTakesTheSurroundingFontInMediumWeight)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Row {
            Kbd { objectName: "plain"; text: "Ctrl K"; baseFont: Theme.body }
            Kbd { objectName: "accent"; text: "⏎"; onAccent: true }
        })"))
        << scene.errors().toStdString();
    const QQuickItem *plain = scene.item(QStringLiteral("plain"));
    const QFont font = plain->property("font").value<QFont>();
    // Size and family come from baseFont while the weight is replaced by Medium. The accent cap
    // below gets no baseFont and falls back to 11 pixels.
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Medium);
    EXPECT_EQ(font.family(), Theme::body().family());
    // rgba() reduces both colours to 8 bits per channel, so finer differences in how QColor stores
    // them cannot fail the comparison.
    EXPECT_EQ(plain->property("color").value<QColor>().rgba(), Theme::text3().rgba());
    // With plain text, characters that look like markup are shown as they are.
    EXPECT_EQ(plain->property("textFormat").toInt(), int(Qt::PlainText));
    const QQuickItem *accent = scene.item(QStringLiteral("accent"));
    EXPECT_EQ(accent->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_NEAR(accent->property("color").value<QColor>().alphaF(), 0.85, 0.005);
}

TEST(QmlModule, HintStaysOnOneLineAndElidesItsLabel)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Item {
            Hint { objectName: "short"; k: "Ctrl K"; label: "Actions" }
            Hint { objectName: "long"; y: 30; width: 90; k: "Ctrl K"; label: "A label far too long for this row" }
        })",
        QSize(300, 100)))
        << scene.errors().toStdString();
    const QQuickItem *shortHint = scene.item(QStringLiteral("short"));
    const QQuickItem *longHint = scene.item(QStringLiteral("long"));
    // The short hint serves as the one-line reference: had the long label wrapped, its row would
    // be taller.
    EXPECT_EQ(longHint->height(), shortHint->height());
    const auto children = longHint->childItems();
    // The children are told apart by order, key cap first and label second. The ASSERT stops the
    // test before an index could run past the list.
    ASSERT_EQ(children.size(), 2);
    const QQuickItem *cap = children[0];
    const QQuickItem *label = children[1];
    EXPECT_TRUE(label->property("truncated").toBool());
    // When 90 points are too few, the label alone gives way: the cap keeps its implicit width, the
    // label starts 4 points after it and must end within the row.
    EXPECT_GE(cap->width(), cap->implicitWidth()) << "the key cap is never cut";
    EXPECT_EQ(label->x(), cap->width() + 4);
    EXPECT_LE(label->x() + label->width(), 90.0);
}

TEST(QmlModule, FocusRingLiesOutsideTheControlWithoutTakingSpace)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Item {
            Rectangle {
                objectName: "control"; x: 20; y: 20; width: 100; height: 30; radius: 12; color: "#333333"
                FocusRing { objectName: "ring"; active: true; cornerRadius: 12 }
            }
            Rectangle {
                objectName: "idle"; x: 20; y: 60; width: 100; height: 30; color: "#333333"
                FocusRing { active: false; cornerRadius: 12 }
            }
        })"))
        << scene.errors().toStdString();
    const QQuickItem *control = scene.item(QStringLiteral("control"));
    const QQuickItem *ring = scene.item(QStringLiteral("ring"));
    EXPECT_EQ(control->implicitWidth(), 0) << "the ring adds nothing to the control's size";
    // The ring reaches 4 points beyond each side, seen from the control: it starts at -4 and
    // measures 100 + 8 by 30 + 8.
    EXPECT_EQ(
        ring->mapRectToItem(control, QRectF(0, 0, ring->width(), ring->height())), QRectF(-4, -4, 108, 38));
    EXPECT_EQ(ring->property("radius").toDouble(), 13);

    const QImage image = scene.grab();
    const QColor ring90 = overBlack(Theme::focusRing());
    // The line covers 2 to 4 points outside the control; 1 point outside is background.
    EXPECT_LT(colorDistance(image.pixelColor(70, 20 - 3), ring90), 30);
    EXPECT_LT(colorDistance(image.pixelColor(70, 20 + 30 + 2), ring90), 30);
    EXPECT_LT(colorDistance(image.pixelColor(70, 20 - 1), Qt::black), 12);
    // Row 57 is above the idle control at 60 and clear of the active ring, which ends at 54, so
    // any light here would come from the idle ring.
    EXPECT_LT(colorDistance(image.pixelColor(70, 60 - 3), Qt::black), 12) << "an inactive ring draws nothing";
}

TEST(QmlModule, BrandButtonSizes)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Column {
            BrandButtonStyle { objectName: "square"; square: true; symbol: "trash" }
            BrandButtonStyle { objectName: "text"; text: "Copy" }
            BrandButtonStyle { objectName: "paste"; prominent: true; text: "Paste"; symbol: "arrow.down.doc" }
            Text { objectName: "copyLabel"; text: "Copy"; font: Theme.title }
        })",
        QSize(200, 200)))
        << scene.errors().toStdString();
    const QQuickItem *square = scene.item(QStringLiteral("square"));
    EXPECT_EQ(square->width(), 34);
    EXPECT_EQ(square->height(), 34);
    const QQuickItem *text = scene.item(QStringLiteral("text"));
    EXPECT_EQ(text->height(), 34);
    // A plain Text with the same string and font measures the label, so the check does not depend
    // on the installed font. The remaining 26 points are the button's own space around it.
    EXPECT_DOUBLE_EQ(text->width(), scene.item(QStringLiteral("copyLabel"))->implicitWidth() + 26);

    const QImage image = scene.grab();
    // The paste button (third row) is filled with the brand colour, the copy button with chip.
    EXPECT_LT(colorDistance(image.pixelColor(3, 68 + 17), Theme::brand()), 12);
    EXPECT_LT(colorDistance(image.pixelColor(3, 34 + 17), overBlack(Theme::chip())), 6);
}

// A click counts when it is released on the control's rounded shape, also after the pointer moved
// past the drag distance while pressed; outside the shape (a corner of the frame, or a release
// off the control) nothing reacts.
TEST(QmlModule, ButtonsAndChipsClickWhenReleasedOnTheirShape)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        Column {
            x: 10; y: 10; spacing: 10
            FilterChip { objectName: "chip"; label: "Links"; count: 3; property int clicks; onClicked: clicks++ }
            BrandButtonStyle { objectName: "text"; text: "Copy"; property int clicks; onClicked: clicks++ }
            BrandButtonStyle { objectName: "square"; square: true; symbol: "trash"; property int clicks; onClicked: clicks++ }
        })",
        QSize(200, 200)))
        << scene.errors().toStdString();
    QQuickWindow *window = &scene.window();
    // Two points more than the platform's drag distance, so the move below surely counts as a
    // drag.
    const int drag = QGuiApplication::styleHints()->startDragDistance() + 2;
    for (const char *name : { "chip", "text", "square" }) {
        SCOPED_TRACE(name);
        QQuickItem *control = scene.item(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        // The drag starts at the centre and goes right, so it must be shorter than half the width
        // for the release to land on the control.
        ASSERT_GT(control->width() / 2, drag);
        // Mouse events take window coordinates, while the control's own start at 0, 0 inside an
        // offset column.
        const QRectF frame = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        const QPoint centre = frame.center().toPoint();
        // Reads the counter anew on each call. It is never reset, so the expected values build on
        // the steps before: 1, then 2, and still 2 after both misses.
        const auto clicks = [&] { return control->property("clicks").toInt(); };

        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        EXPECT_EQ(clicks(), 1);

        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // Moves one point at a time with a slight vertical wobble, so the control sees a run of
        // move events rather than one jump.
        for (int step = 1; step <= drag; ++step)
            QTest::mouseMove(window, centre + QPoint(step, step % 2));
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre + QPoint(drag, 0));
        EXPECT_EQ(clicks(), 2) << "moved while pressed, released on the control";

        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // A full width from the centre is half a width past the right edge.
        QTest::mouseMove(window, centre + QPoint(int(frame.width()), 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre + QPoint(int(frame.width()), 0));
        EXPECT_EQ(clicks(), 2) << "released off the control";

        // One point in from the top left is still inside the bounding frame but outside the
        // rounded corner.
        const QPoint corner = frame.topLeft().toPoint() + QPoint(1, 1);
        QTest::mouseMove(window, corner);
        EXPECT_FALSE(control->property("hovering").toBool()) << "the corner lies outside the rounded shape";
        QTest::mouseClick(window, Qt::LeftButton, {}, corner);
        EXPECT_EQ(clicks(), 2) << "pressed and released outside the rounded shape";
        QTest::mouseMove(window, centre);
        EXPECT_TRUE(control->property("hovering").toBool());
        // Takes the pointer off the controls, so that no hover carries over to the next one in the
        // loop.
        QTest::mouseMove(window, QPoint(195, 195));
    }
}

TEST(QmlModule, SeamIsOnePointOfHair)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import QtQuick.Layouts
        import Quillbox
        ColumnLayout {
            width: 120
            spacing: 0
            Item { implicitHeight: 10 }
            Seam { objectName: "seam" }
        })"))
        << scene.errors().toStdString();
    const QQuickItem *seam = scene.item(QStringLiteral("seam"));
    EXPECT_EQ(seam->height(), 1);
    // The seam is given no width in the snippet, so 120 shows that it fills the layout by itself.
    EXPECT_EQ(seam->width(), 120);
    const QImage image = scene.grab();
    // The item above is 10 high and spacing is 0, so the seam is exactly pixel row 10 and row 11
    // is background again.
    EXPECT_LT(colorDistance(image.pixelColor(60, 10), overBlack(Theme::hair())), 6);
    EXPECT_LT(colorDistance(image.pixelColor(60, 11), Qt::black), 3);
}

TEST(QmlModule, BackdropIsOpaqueUnlessTheWindowIsTranslucent)
{
    for (const bool translucent : { false, true }) {
        SCOPED_TRACE(translucent);
        QmlScene scene;
        // Set before the load, so the backdrop comes up in a window that is already translucent.
        if (translucent)
            scene.window().setColor(Qt::transparent);
        ASSERT_TRUE(
            scene.load("import QtQuick\nimport Quillbox\nBackdrop { width: 50; height: 50; radius: 13 }"))
            << scene.errors().toStdString();
        // Only the item's opacity differs between the two cases; the colour stays
        // Theme::backdrop() in both.
        EXPECT_DOUBLE_EQ(scene.root()->opacity(), translucent ? 0.92 : 1.0);
        EXPECT_EQ(scene.root()->property("color").value<QColor>(), Theme::backdrop());
    }
}

TEST(QmlModule, ReduceMotionCanBeSwitchedForTests)
{
    QmlScene scene;
    ASSERT_TRUE(
        scene.load("import QtQuick\nimport Quillbox\nItem { property bool still: Theme.reduceMotion }"))
        << scene.errors().toStdString();
    // Asks the scene's own engine for the singleton, since that is the object the loaded QML is
    // bound to. The result is null if the type is not found.
    auto *theme = scene.engine().singletonInstance<QmlTheme *>(qmlTypeId("Quillbox", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    EXPECT_FALSE(scene.root()->property("still").toBool());
    theme->setReduceMotion(true);
    // The root is not reloaded, so the new value can only arrive through the binding, which needs
    // the setter to signal the change.
    EXPECT_TRUE(scene.root()->property("still").toBool());
}

}
