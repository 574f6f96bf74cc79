// The editor's pure pieces: the window's size for a picture on a screen, the canvas's fit and
// mappings, the click counter, and the remembered colour and size.
#include "EditorGeometry.h"
#include "ClickCounter.h"
#include "EditorStyle.h"
#include "QtPrinters.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One picture on one display density, with the content size expected for it in points.
struct FitRow
{
    const char *name;
    QSize picture;
    double devicePixelRatio;
    // The picture's height plus 28 points, after scaling and before the minimum of 720 × 300
    // applies.
    QSize content;
};

TEST(EditorGeometryTest, ContentSizeFitsThePictureOnTheScreen)
{
    // A title bar and toolbar of 52 points over an available area of 1440 × 900.
    const QRectF available(0, 25, 1440, 900);
    const QSizeF chrome(0, 52);
    // The largest content is 1440 - 80 = 1360 wide and 900 - 52 - 80 = 768 high. For 3000 × 2000
    // the height binds: 768 - 28 leaves 740 for the picture, a scale of 0.37, hence a width of
    // 1110. The 5000 × 400 strip scales by 0.272 to a height of about 109, so the minimum of 300
    // takes over.
    const FitRow rows[] = {
        { "small picture gets the minimum", { 100, 50 }, 1, { 720, 300 } },
        { "high density: one pixel per device pixel", { 1600, 1200 }, 2, { 800, 628 } },
        { "large picture shrinks to leave the margins", { 3000, 2000 }, 1, { 1110, 768 } },
        { "wide strip keeps the minimum height", { 5000, 400 }, 1, { 1360, 300 } },
        { "narrow and tall: 720 by its height", { 600, 500 }, 1, { 720, 528 } },
        { "no area divides by one", { 0, 0 }, 1, { 720, 300 } },
    };
    for (const FitRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            EditorGeometry::contentSize(row.picture, row.devicePixelRatio, available, chrome), row.content);
    }
    // Side borders of the window manager's frame count against the width too.
    EXPECT_EQ(EditorGeometry::contentSize({ 3000, 500 }, 1, available, QSizeF(10, 52)), QSize(1350, 300));
    // The area starts at y = 25, so the origin is 25 + (900 - 680) / 2 = 135 down and (1440 - 800)
    // / 2 = 320 across.
    EXPECT_EQ(EditorGeometry::centredOrigin(available, QSizeF(800, 680)), QPointF(320, 135));
}

TEST(EditorGeometryTest, CanvasFitsThePictureAndMapsPointsBothWays)
{
    // A density-2 display, a view of 800 × 500 points, a picture of 1000 × 600 pixels.
    double scale = EditorGeometry::canvasScale({ 1000, 600 }, { 800, 500 }, 2);
    // The view alone would allow 0.8, but one picture pixel per device pixel caps the scale at 1 /
    // 2.
    EXPECT_EQ(scale, 0.5);
    QRectF rect = EditorGeometry::pictureRect({ 1000, 600 }, { 800, 500 }, scale);
    EXPECT_EQ(rect, QRectF(150, 100, 500, 300));
    EXPECT_EQ(EditorGeometry::toPicture({ 150, 100 }, rect, scale), QPointF(0, 0));
    EXPECT_EQ(EditorGeometry::toPicture({ 650, 400 }, rect, scale), QPointF(1000, 600));
    EXPECT_EQ(EditorGeometry::toPicture({ 140, 90 }, rect, scale), QPointF(-20, -20)) << "never clamped";
    // The rectangle's origin is added after scaling: 150 + 100 × 0.5 = 200 and 100 + 50 × 0.5 =
    // 125.
    EXPECT_EQ(EditorGeometry::toView(QRectF(100, 50, 200, 100), rect, scale), QRectF(200, 125, 100, 50));

    // Height-bound, the origin on whole points.
    scale = EditorGeometry::canvasScale({ 4000, 3000 }, { 800, 500 }, 1);
    EXPECT_DOUBLE_EQ(scale, 1.0 / 6);
    rect = EditorGeometry::pictureRect({ 4000, 3000 }, { 800, 500 }, scale);
    // The exact left edge is (800 - 666.67) / 2 = 66.67; only the origin is rounded, the width
    // keeps its fraction.
    EXPECT_EQ(rect.topLeft(), QPointF(67, 0));
    EXPECT_NEAR(rect.width(), 666.67, 0.01);

    // Halves round away from zero.
    EXPECT_EQ(EditorGeometry::pictureRect({ 200, 100 }, { 801, 400 }, 1).left(), 301);

    // Nothing to fit: one picture pixel per device pixel.
    EXPECT_EQ(EditorGeometry::canvasScale({}, { 800, 500 }, 2), 0.5);
    EXPECT_EQ(EditorGeometry::canvasScale({ 1000, 600 }, {}, 2), 0.5);
}

TEST(ClickCounterTest, CountsPressesCloseInTimeAndPlace)
{
    // At most 400 apart in time and 5 in place. Both are measured from the previous press, so the
    // third press still counts although it comes 600 after the first.
    ClickCounter clicks(400, 5);
    EXPECT_EQ(clicks.press(1000, { 10, 10 }), 1);
    EXPECT_EQ(clicks.press(1300, { 12, 11 }), 2);
    EXPECT_EQ(clicks.press(1600, { 12, 11 }), 3) << "a triple click";
    EXPECT_EQ(clicks.press(2100, { 12, 11 }), 1) << "too late";
    EXPECT_EQ(clicks.press(2200, { 30, 11 }), 1) << "too far";
}

struct StyleRow
{
    const char *name;
    QVariant color;
    QVariant size;
    QString colorId;
    AnnotationSize sizeValue;
};

TEST(EditorStyleTest, ReadsTheRememberedColourAndSizeExactly)
{
    // Matching is exact, and colour and size each fall back on their own default. The one-element
    // list matters because QVariant would convert it to the string "small", so the stored type has
    // to be checked before the text.
    const StyleRow rows[] = {
        { "fresh installation", {}, {}, u"red"_s, AnnotationSize::Medium },
        { "stored values", u"blue"_s, u"large"_s, u"blue"_s, AnnotationSize::Large },
        { "other capitalisation", u"Blue"_s, u"Large"_s, u"red"_s, AnnotationSize::Medium },
        { "no such value", u"purple"_s, u"huge"_s, u"red"_s, AnnotationSize::Medium },
        { "another type", 3, QStringList { u"small"_s }, u"red"_s, AnnotationSize::Medium },
    };
    for (const StyleRow &row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The inner scope destroys this object, which writes its changes out, before
            // EditorStyle reads. Clearing first keeps the previous row's values from leaking into
            // this one.
            QSettings settings(u"Quillbox"_s, u"Quillbox"_s);
            settings.clear();
            // An invalid variant means the key stays absent, which is not the same as storing an
            // empty value.
            if (row.color.isValid())
                settings.setValue(u"editorColor"_s, row.color);
            if (row.size.isValid())
                settings.setValue(u"editorSize"_s, row.size);
        }
        EXPECT_EQ(EditorStyle::color().id, row.colorId);
        EXPECT_EQ(EditorStyle::size(), row.sizeValue);
    }

    EditorStyle::setColor(AnnotationColors::green());
    EditorStyle::setSize(AnnotationSize::Small);
    const QSettings settings(u"Quillbox"_s, u"Quillbox"_s);
    EXPECT_EQ(settings.value(u"editorColor"_s), QVariant(u"green"_s));
    EXPECT_EQ(settings.value(u"editorSize"_s), QVariant(u"small"_s));
}

}
