/*
 * Checks what AnnotationRenderer paints by reading pixels back from finished images. A test builds
 * a picture with known colours, drives an AnnotationSession through chooseTool and place, and then
 * calls flatten, makePixelatedPicture or one of the functions that draw through a QPainter.
 * Results are judged by exact stored bytes, by colour thresholds with bounding boxes, or against
 * the same session painted in one pass. The expected sizes depend on the longest side of the
 * picture, so changing a picture's dimensions can shift strokes, heads, discs, fonts and blocks.
 */
#include "AnnotationTestSupport.h"

#include "AnnotationRenderer.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFontInfo>
#include <QPainter>
#include <functional>
#include <future>
#include <gtest/gtest.h>

namespace {

using Kind = Annotation::Kind;

// One metrics object, built on the first call and then shared by the sessions of these tests. It
// measures a real font because the text tests compare painted ink with the measured boxes.
std::shared_ptr<const TextMetrics> dejaVu()
{
    static const auto metrics = std::make_shared<FontTextMetrics>(QStringLiteral("DejaVu Sans"));
    return metrics;
}

QImage filled(int width, int height, QColor color, QImage::Format format = QImage::Format_ARGB32)
{
    // A new QImage holds undefined pixels, so the fill is what makes results predictable. A colour
    // with alpha 0 gives a blank target to paint on.
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// Every pixel different: red from x, green from y, blue from both.
QImage gradient(int width, int height)
{
    // All pixels are opaque, so converting to a premultiplied format and back loses nothing and
    // results can be compared exactly.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + 3 * y) % 256));
    }
    return image;
}

// A new session starts with the Arrow tool, so tests that place two points without choosing a tool
// first are drawing arrows.
AnnotationSession sessionOn(const QImage &picture, AnnotationColor color = AnnotationColors::red(),
    AnnotationSize size = AnnotationSize::Medium)
{
    return AnnotationSession(picture, color, size, dejaVu());
}

// The four stored bytes of a pixel of an RGBA8888 image.
std::array<int, 4> bytes(const QImage &image, int x, int y)
{
    // Works only for formats with four bytes per pixel. The values are read as stored, still
    // premultiplied, where pixel() would divide the alpha out again and hide the rounding that
    // some tests check.
    const uchar *p = image.constScanLine(y) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

// Bounds of the pixels in `area` that satisfy the predicate; null when none does.
QRect matching(const QImage &image, const QRect &area, const std::function<bool(QColor)> &predicate)
{
    // Uniting a null QRect with another rectangle gives that other rectangle, so the first match
    // sets the bounds and an area without matches leaves them null.
    QRect bounds;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (predicate(image.pixelColor(x, y)))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

// The gap between these limits and those of isRed keeps antialiased mixes out of both classes:
// half white and half pure red is about (255, 128, 128), which is neither.
bool isWhite(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}
bool isRed(QColor c)
{
    return c.red() > 200 && c.green() < 100 && c.blue() < 100;
}

// Reads through pixel(), so the two images may have different storage formats. Only the first
// image's area is walked, which is why callers check sizes beforehand: a result that is too small
// would otherwise pass.
void expectSamePixels(const QImage &actual, const QImage &expected, QPoint offset = {})
{
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x + offset.x(), y + offset.y())) {
                ADD_FAILURE() << "pixel " << x << ", " << y << " differs";
                // Stops at the first difference, since a shifted image would otherwise report
                // thousands of pixels.
                return;
            }
        }
    }
}

TEST(AnnotationRenderer, FlattenOfAnUnchangedSessionIsThePicture)
{
    const QImage picture = gradient(64, 48);
    const QImage result = AnnotationRenderer::flatten(sessionOn(picture));
    ASSERT_EQ(result.size(), QSize(64, 48));
    EXPECT_EQ(result.format(), QImage::Format_RGBA8888_Premultiplied);
    expectSamePixels(result, picture);
}

TEST(AnnotationRenderer, FlattenKeepsOnlyTheCrop)
{
    const QImage picture = gradient(200, 100);
    AnnotationSession s = sessionOn(picture, AnnotationColors::blue());
    s.place(QPointF(150, 80), QPointF(190, 90)); // outside the crop
    s.chooseTool(AnnotationTool::Crop);
    // Keeps columns 10 to 109 and rows 20 to 69, so result pixel (0, 0) must equal picture pixel
    // (10, 20), and an arrow that starts at x 150 must leave no trace.
    s.setCrop(QRectF(10, 20, 100, 50));
    const QImage result = AnnotationRenderer::flatten(s);
    ASSERT_EQ(result.size(), QSize(100, 50));
    expectSamePixels(result, picture, QPoint(10, 20));
}

TEST(AnnotationRenderer, PixelatedPictureSize)
{
    struct Row
    {
        int width;
        int height;
        QSize expected;
    };
    // Blocks are 20 pixels wide at these sizes and a partial block still gets a pixel: 1010 / 20 =
    // 50.5 gives 51 columns, and 502 / 20 = 25.1 gives 26 rows. A picture smaller than one block
    // gives a single pixel.
    for (const Row &row : { Row { 1000, 500, { 50, 25 } }, Row { 1010, 500, { 51, 25 } },
             Row { 1002, 502, { 51, 26 } }, Row { 10, 10, { 1, 1 } } }) {
        SCOPED_TRACE(row.width);
        const QImage pixelated
            = AnnotationRenderer::makePixelatedPicture(sessionOn(filled(row.width, row.height, Qt::white)));
        EXPECT_EQ(pixelated.size(), row.expected);
        EXPECT_EQ(pixelated.format(), QImage::Format_RGBA8888_Premultiplied);
    }
}

TEST(AnnotationRenderer, PixelateBlockAverages)
{
    // The 2 × 2 corner block: one opaque red and three transparent pixels.
    QImage corner = filled(1002, 502, Qt::transparent);
    // The remainder block is averaged over its own 4 pixels, not over 400. Premultiplied red and
    // alpha are each 255 / 4 = 63.75, cut to 63; transparent pixels add nothing to the colour.
    corner.setPixelColor(1000, 500, Qt::red);
    const QImage cornerBlocks = AnnotationRenderer::makePixelatedPicture(sessionOn(corner));
    EXPECT_EQ(bytes(cornerBlocks, 50, 25), (std::array<int, 4> { 63, 0, 0, 63 }));

    // Halves of 100 and 201 average to 150.5, and the remainder is dropped.
    QImage halves = filled(40, 20, QColor(100, 100, 100));
    // Fills the right half of the first block only. Its green becomes (100 + 0) / 2 = 50 and its
    // blue (100 + 255) / 2 = 177.5, cut to 177, while the second block stays plain and shows that
    // nothing leaks across.
    for (int y = 0; y < 20; ++y) {
        for (int x = 10; x < 20; ++x)
            halves.setPixelColor(x, y, QColor(201, 0, 255));
    }
    const QImage halfBlocks = AnnotationRenderer::makePixelatedPicture(sessionOn(halves));
    EXPECT_EQ(bytes(halfBlocks, 0, 0), (std::array<int, 4> { 150, 50, 177, 255 }));
    EXPECT_EQ(bytes(halfBlocks, 1, 0), (std::array<int, 4> { 100, 100, 100, 255 }));
}

TEST(AnnotationRenderer, PixelateAreaPaintsWholeBlocksCutByItsBox)
{
    // 1010 columns: the last block column covers the 10 columns 1000…1009.
    QImage picture = filled(1010, 500, Qt::black);
    // Red climbs by 10 per column and starts again at each multiple of 20, so a block's average
    // reveals which columns went into it.
    for (int y = 0; y < 500; ++y) {
        for (int x = 980; x < 1010; ++x)
            picture.setPixelColor(x, y, QColor(x % 20 * 10, 0, 0));
    }
    AnnotationSession s = sessionOn(picture);
    s.chooseTool(AnnotationTool::Pixelate);
    // The box starts in the middle of block 49, which spans columns 980 to 999. Averaging only the
    // covered half would give 145; the expected 95 shows that the grid belongs to the picture and
    // the box merely cuts what is visible.
    s.place(QPointF(990, 0), QPointF(1010, 30));
    const QImage result = AnnotationRenderer::flatten(s);
    // Block 49 averages 0, 10, …, 190; block 50 averages 0, 10, …, 90.
    EXPECT_EQ(bytes(result, 990, 0), (std::array<int, 4> { 95, 0, 0, 255 }));
    EXPECT_EQ(bytes(result, 999, 29), (std::array<int, 4> { 95, 0, 0, 255 }));
    EXPECT_EQ(bytes(result, 1000, 0), (std::array<int, 4> { 45, 0, 0, 255 }));
    EXPECT_EQ(bytes(result, 1009, 19), (std::array<int, 4> { 45, 0, 0, 255 }));
    // Outside the box the picture shows.
    EXPECT_EQ(bytes(result, 989, 5), (std::array<int, 4> { 90, 0, 0, 255 }));
    EXPECT_EQ(bytes(result, 995, 30), (std::array<int, 4> { 150, 0, 0, 255 }));
}

TEST(AnnotationRenderer, OverlappingPixelateAreasShowTheSameBlocks)
{
    const QImage picture = gradient(200, 100);
    AnnotationSession s = sessionOn(picture);
    s.chooseTool(AnnotationTool::Pixelate);
    s.place(QPointF(0, 0), QPointF(60, 60));
    // Dragged from bottom-right to top-left, so this also covers an area whose end lies before its
    // start. The two areas overlap from 40 to 60 on both axes.
    s.place(QPointF(100, 100), QPointF(40, 40));
    const QImage blocks = AnnotationRenderer::makePixelatedPicture(s);
    const QImage result = AnnotationRenderer::flatten(s);
    // Pixels 40 to 59 belong to block 2, since 50 / 20 and 59 / 20 both round down to 2. Each
    // covered pixel has to match the one shared block picture, whichever area it lies in.
    EXPECT_EQ(bytes(result, 50, 50), bytes(blocks, 2, 2));
    EXPECT_EQ(bytes(result, 59, 41), bytes(blocks, 2, 2));
    EXPECT_EQ(bytes(result, 10, 10), bytes(blocks, 0, 0));
    EXPECT_EQ(bytes(result, 90, 90), bytes(blocks, 4, 4));
    // This point is in neither area, so the picture itself shows.
    EXPECT_EQ(result.pixel(10, 90), picture.pixel(10, 90));
}

TEST(AnnotationRenderer, PixelateAreasArePaintedUnderEverythingElse)
{
    AnnotationSession s = sessionOn(filled(200, 100, Qt::white), AnnotationColors::blue());
    s.place(QPointF(10, 50), QPointF(190, 50));
    s.chooseTool(AnnotationTool::Pixelate);
    // Placed after the arrow and covering all of it, yet the arrow's exact colour has to survive
    // at its middle: pixelated areas go beneath the other marks whatever the order of placing.
    s.place(QPointF(0, 0), QPointF(200, 100));
    const QImage result = AnnotationRenderer::flatten(s);
    EXPECT_EQ(bytes(result, 100, 50), (std::array<int, 4> { 0, 122, 255, 255 }));
}

TEST(AnnotationRenderer, HighlightIsATranslucentWash)
{
    AnnotationSession s = sessionOn(filled(100, 100, Qt::black), AnnotationColors::yellow());
    s.chooseTool(AnnotationTool::Highlighter);
    s.place(QPointF(10, 10), QPointF(90, 90));
    // On black only the wash itself contributes, so the values are the colour scaled by the
    // opacity of the wash. The alpha stays 255 because the picture underneath is opaque, and one
    // level is allowed for rounding.
    const std::array<int, 4> centre = bytes(AnnotationRenderer::flatten(s), 50, 50);
    EXPECT_NEAR(centre[0], 102, 1);
    EXPECT_NEAR(centre[1], 82, 1);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], 255);
}

TEST(AnnotationRenderer, ArrowGeometry)
{
    // 1000 pixels, medium: stroke 4, so heads are at most 22 long.
    AnnotationSession s = sessionOn(filled(1000, 500, Qt::white));
    s.place(QPointF(100, 100), QPointF(300, 100)); // head 22, base at x 278
    s.place(QPointF(100, 300), QPointF(120, 300)); // all head: base at the tail
    s.place(QPointF(500, 400), QPointF(500, 400)); // paints nothing
    const QImage result = AnnotationRenderer::flatten(s);
    struct Probe
    {
        const char *name;
        QPoint at;
        bool red;
    };
    // The shaft covers 2 pixels on each side of y 100. The head is 11 to each side at its base and
    // narrows to the tip, so at x 281.5, which is 18.5 from the tip, it reaches 9.25: the pixel
    // centred 8.5 off the line is inside, the one 13.5 off is not.
    const Probe probes[] = {
        { "shaft", { 150, 100 }, true },
        { "beside the shaft", { 150, 104 }, false },
        { "head near its tip", { 296, 100 }, true },
        { "head near its base, off the shaft", { 281, 108 }, true },
        { "outside the head", { 281, 113 }, false },
        { "behind the head's base, off the shaft", { 275, 108 }, false },
        { "short arrow, wide at its tail", { 101, 307 }, true },
        { "short arrow, outside its head", { 101, 311 }, false },
        { "zero-length arrow", { 500, 400 }, false },
    };
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.name);
        const QColor c = result.pixelColor(probe.at);
        EXPECT_EQ(isRed(c), probe.red);
        // A probe that is not red must be plain white, so a faint or antialiased trace of the
        // arrow also fails.
        if (!probe.red) {
            EXPECT_TRUE(isWhite(c));
        }
    }
}

TEST(AnnotationRenderer, RectangleIsAnOutline)
{
    AnnotationSession s = sessionOn(filled(200, 100, Qt::white));
    s.chooseTool(AnnotationTool::Rectangle);
    s.place(QPointF(20, 20), QPointF(120, 80));
    const QImage result = AnnotationRenderer::flatten(s);
    // Stroke 4 centred on the outline.
    EXPECT_TRUE(isRed(result.pixelColor(20, 50)));
    // The left edge at x 20 covers 18 to 22, so pixel 18 is fully red and pixel 16 untouched. The
    // bottom edge at y 80 likewise covers row 79, and the middle stays white because the shape is
    // not filled.
    EXPECT_TRUE(isRed(result.pixelColor(18, 50)));
    EXPECT_TRUE(isWhite(result.pixelColor(16, 50)));
    EXPECT_TRUE(isWhite(result.pixelColor(70, 50)));
    EXPECT_TRUE(isRed(result.pixelColor(70, 79)));
}

TEST(AnnotationRenderer, TextBoxAndLines)
{
    // Red boxes on black, so the white ink and the box are told apart from the picture.
    AnnotationSession s = sessionOn(filled(400, 200, Qt::black));
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(20, 20));
    s.setText(QStringLiteral("Hi\nthere"));
    s.endEditing();
    const Annotation text = s.annotations().at(0);
    // QFontInfo describes the font that is really used, so a machine without DejaVu Sans fails
    // here with a clear message rather than later through odd ink positions.
    const QFontInfo font(s.textFont(text));
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pixelSize(), 20);
    const QRectF label = s.textLabel(text);
    const QSizeF padding = s.textPadding(text);
    // Makes sure there is room for text between the paddings; otherwise the content rectangle
    // below would be empty and its limits meaningless.
    ASSERT_GT(label.width(), 2 * padding.width());

    const QImage result = AnnotationRenderer::flatten(s);
    // Grown by 2 pixels so that ink or box colour spilling over the label would be found and not
    // silently cut off.
    const QRect area = label.toAlignedRect().adjusted(-2, -2, 2, 2);
    const QRect ink = matching(result, area, isWhite);
    ASSERT_FALSE(ink.isNull());
    const QRectF content
        = label.adjusted(padding.width(), padding.height(), -padding.width(), -padding.height());
    // One pixel of slack allows for antialiased edges. The right and bottom checks add 1 because
    // QRect counts its last pixel as inside, while QRectF edges are coordinates.
    EXPECT_GE(ink.left(), content.left() - 1);
    EXPECT_GE(ink.top(), content.top() - 1);
    EXPECT_LE(ink.right() + 1, content.right() + 1);
    EXPECT_LE(ink.bottom() + 1, content.bottom() + 1);
    // Two lines: the ink reaches well into the second line.
    EXPECT_GT(ink.bottom(), content.center().y());
    // The box is filled, with rounded corners.
    EXPECT_TRUE(isRed(result.pixelColor(int(label.left()) + 2, int(label.center().y()))));
    EXPECT_FALSE(isRed(result.pixelColor(int(label.left()), int(label.top()))));
    // Compares bounding boxes, so the rounded corners do not matter: red has to reach all four
    // sides of the label to within a pixel.
    EXPECT_TRUE(matching(result, area, isRed).contains(label.toRect().adjusted(1, 1, -1, -1)));

    // The text being typed shows only its box.
    s.beginEditing(0);
    const QImage editing = AnnotationRenderer::flatten(s);
    EXPECT_TRUE(matching(editing, area, isWhite).isNull());
    EXPECT_TRUE(isRed(editing.pixelColor(int(label.center().x()), int(label.center().y()))));
}

TEST(AnnotationRenderer, CounterNumbersFitTheirDisc)
{
    // 400 pixels, medium: diameter 28; a number's ink is at most 0.7 × 28 = 19.6 wide.
    AnnotationSession s = sessionOn(filled(400, 400, Qt::black));
    s.chooseTool(AnnotationTool::Counter);
    // The centres are 36 apart and the discs 28 wide, which leaves 8 pixels between neighbours, so
    // the search for one number's ink cannot pick up another's. Annotation i carries number i + 1.
    for (int i = 0; i < 100; ++i)
        s.place(QPointF(20 + 36 * (i % 10), 20 + 36 * (i / 10)));
    const QImage result = AnnotationRenderer::flatten(s);
    const double diameter = s.counterDiameter(s.annotations().at(0));
    ASSERT_EQ(diameter, 28);
    for (int number : { 1, 9, 10, 100 }) {
        SCOPED_TRACE(number);
        const QPointF centre = s.annotations().at(number - 1).start;
        const QRect disc(int(centre.x()) - 14, int(centre.y()) - 14, 28, 28);
        const QRect ink = matching(result, disc, isWhite);
        ASSERT_FALSE(ink.isNull());
        // Two pixels of slack cover antialiasing at both sides of the number.
        EXPECT_LE(ink.width(), 0.7 * diameter + 2);
        EXPECT_NEAR(ink.left() + ink.width() / 2.0, centre.x(), 1.5);
        EXPECT_NEAR(ink.top() + ink.height() / 2.0, centre.y(), 1.5);
        // 11 pixels left of the centre is inside the radius of 14 but beyond the 9.8 that the
        // widest number may reach, so plain disc colour must show there.
        EXPECT_TRUE(isRed(result.pixelColor(int(centre.x()) - 11, int(centre.y()))));
    }
    // Three digits are shrunk to the limit, not below it.
    const QPointF hundred = s.annotations().at(99).start;
    EXPECT_GE(matching(result, QRect(int(hundred.x()) - 14, int(hundred.y()) - 14, 28, 28), isWhite).width(),
        0.7 * diameter - 2);
}

TEST(AnnotationRenderer, RegionAndScaleMapping)
{
    AnnotationSession s = sessionOn(filled(200, 100, Qt::white));
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(100, 50));

    // The whole picture at half scale: the counter lands at (50, 25).
    QImage half = filled(100, 50, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
    {
        // The painter lives in its own block so that painting has ended before the image is read.
        QPainter painter(&half);
        AnnotationRenderer::drawAnnotations(painter, s, s.pictureBounds(), 0.5);
    }
    // At half scale the radius is 7, so a pixel 5 left of the centre is on the disc and beside the
    // digit. The blank pixel checked next shows that drawAnnotations leaves out the picture.
    EXPECT_TRUE(isRed(half.pixelColor(45, 25)));
    EXPECT_EQ(half.pixelColor(10, 10).alpha(), 0);

    // A region of the picture at its own scale, the painter already moved to where it goes.
    QImage offset = filled(160, 80, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&offset);
        painter.translate(40, 20);
        // The region's corner (50, 25) lands on the painter's origin, which is at (40, 20) in the
        // image. The counter at (100, 50) therefore appears at (90, 45), and painting has to stay
        // within columns 40 to 139 and rows 20 to 69.
        AnnotationRenderer::draw(painter, s, QRectF(50, 25, 100, 50), 1);
        // The painter's state is given back.
        EXPECT_EQ(painter.transform(), QTransform::fromTranslate(40, 20));
        EXPECT_FALSE(painter.hasClipping());
    }
    EXPECT_TRUE(isRed(offset.pixelColor(40 + 50 - 10, 20 + 25)));
    EXPECT_TRUE(isWhite(offset.pixelColor(40 + 2, 20 + 2)));
    // Cut to the region.
    EXPECT_EQ(offset.pixelColor(20, 10).alpha(), 0);
    EXPECT_EQ(offset.pixelColor(40 + 100 + 5, 30).alpha(), 0);
    EXPECT_EQ(offset.pixelColor(60, 20 + 50 + 5).alpha(), 0);
}

TEST(AnnotationRenderer, ColourSpaces)
{
    // Grey pictures have no RGB colour space: the result is sRGB.
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(128);
    const QImage fromGrey = AnnotationRenderer::flatten(sessionOn(grey));
    EXPECT_EQ(fromGrey.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(fromGrey.pixelColor(5, 5).red(), 128);

    // Another RGB space is kept, and the annotation colours are converted into it.
    QImage wide = filled(100, 100, Qt::white);
    wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    AnnotationSession s = sessionOn(wide);
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(50, 50));
    const QImage fromWide = AnnotationRenderer::flatten(s);
    EXPECT_EQ(fromWide.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // Worked out with Qt's own transform, so the test needs no fixed converted values; one level
    // is allowed for rounding.
    const QColor expected = QColorSpace(QColorSpace::SRgb)
                                .transformationToColorSpace(QColorSpace(QColorSpace::DisplayP3))
                                .map(AnnotationColors::red().toQColor());
    // 10 pixels left of the centre: on the disc, beside the digit.
    const QColor actual = fromWide.pixelColor(40, 50);
    EXPECT_NEAR(actual.red(), expected.red(), 1);
    EXPECT_NEAR(actual.green(), expected.green(), 1);
    EXPECT_NEAR(actual.blue(), expected.blue(), 1);
    // Guards the three checks above: if both spaces gave nearly the same numbers, an unconverted
    // colour could pass them as well.
    EXPECT_NE(actual.green(), AnnotationColors::red().toQColor().green());
}

TEST(AnnotationRenderer, FlattenInBandsMatchesOnePass)
{
    // Tall enough to be flattened in several bands; marks cross the bands' edges.
    const QImage picture = gradient(640, 900);
    AnnotationSession s = sessionOn(picture);
    s.place(QPointF(20, 30), QPointF(600, 870));
    s.chooseTool(AnnotationTool::Rectangle);
    s.place(QPointF(50, 100), QPointF(400, 500));
    s.chooseTool(AnnotationTool::Highlighter);
    s.place(QPointF(300, 120), QPointF(500, 700));
    s.chooseTool(AnnotationTool::Pixelate);
    // The fractional end makes the area's right and bottom edges fall inside pixels, so both ways
    // of painting have to treat partly covered pixels alike.
    s.place(QPointF(100, 250), QPointF(330.5, 611.5));
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(200, 128.5));
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(330, 240));
    s.setText(QStringLiteral("Across\nthe bands"));
    s.chooseTool(AnnotationTool::Crop);
    // A crop that does not start at 0 makes the bands begin at rows unrelated to the picture's
    // own. Choosing the Crop tool just before also ended the text edit, so the text itself is
    // painted.
    s.setCrop(QRectF(7, 3, 620, 890));

    QImage onePass(620, 890, QImage::Format_ARGB32_Premultiplied);
    // Same colour space as the flattened result, so that the annotation colours are not converted
    // differently in the two images.
    onePass.setColorSpace(QColorSpace(QColorSpace::SRgb));
    onePass.fill(Qt::transparent);
    {
        QPainter painter(&onePass);
        AnnotationRenderer::draw(painter, s, s.crop(), 1);
    }
    const QImage flattened = AnnotationRenderer::flatten(s);
    ASSERT_EQ(flattened.size(), onePass.size());
    // Lines crossing a band's edge may be antialiased a few levels differently.
    const QImage expected = onePass.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Keeps only the worst channel difference, so a mismatch gives one number to compare with the
    // limit instead of a failure per pixel.
    int largest = 0;
    for (int y = 0; y < flattened.height(); ++y) {
        for (int x = 0; x < flattened.width(); ++x) {
            const std::array<int, 4> a = bytes(flattened, x, y);
            const std::array<int, 4> b = bytes(expected, x, y);
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(a[c] - b[c]));
        }
    }
    EXPECT_LE(largest, 4);
    // And the split does not depend on the machine: flattening again gives the same bytes.
    EXPECT_EQ(AnnotationRenderer::flatten(s), flattened);
}

// Stacked combining marks put ink far above the text's box, into bands of rows that the box does
// not reach: they are flattened all the same, as the canvas paints them in one pass.
TEST(AnnotationRenderer, FlattenKeepsTheInkOfStackedMarks)
{
    // White text on red, over black.
    AnnotationSession s = sessionOn(filled(300, 400, Qt::black));
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(40, 300));
    // One letter with 30 acute accents stacked on it, which puts the ink far above the single line
    // that the label measures.
    s.setText(QStringLiteral("e") + QString(30, QChar(0x0301)));
    s.endEditing();
    const Annotation text = s.annotations().constFirst();
    const QRectF box = s.textLabel(text);
    const QRectF ink = s.paintedBounds(text);
    // Without this the test could pass for nothing: a font that does not stack the marks would put
    // no ink in the distant bands.
    ASSERT_LT(ink.top(), box.top() - 2 * 64) << "the marks reach two bands above the box";

    QImage onePass(300, 400, QImage::Format_ARGB32_Premultiplied);
    onePass.fill(Qt::transparent);
    {
        QPainter painter(&onePass);
        AnnotationRenderer::draw(painter, s, s.crop(), 1);
    }
    const QImage expected = onePass.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage flattened = AnnotationRenderer::flatten(s);
    ASSERT_EQ(flattened.size(), expected.size());
    // Stops 8 rows above the box, so only the marks are compared here and not the edge of the box.
    // The picture is black, so any colour at all counts as ink.
    const QRect above(0, 0, 300, int(box.top()) - 8);
    const auto inked = [](QColor c) { return c.red() > 0 || c.green() > 0 || c.blue() > 0; };
    // The one-pass image must show ink up there; otherwise two blank areas would compare as equal.
    EXPECT_FALSE(matching(expected, above, inked).isNull());
    expectSamePixels(flattened.copy(above), expected.copy(above));
    // The bounds hold all of the ink.
    const QRect allInk = matching(expected, expected.rect(), inked);
    EXPECT_TRUE(ink.contains(QRectF(allInk))) << allInk.top() << " " << ink.top();
}

TEST(AnnotationRenderer, FlattensOnAWorkerThread)
{
    AnnotationSession s = sessionOn(gradient(300, 200));
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(20, 20));
    s.setText(QStringLiteral("worker"));
    s.chooseTool(AnnotationTool::Pixelate);
    s.place(QPointF(100, 100), QPointF(200, 180));
    // Choosing the Pixelate tool ended the text edit, so the image includes painted glyphs as well
    // as blocks, and the worker has to go through both.
    const QImage onMain = AnnotationRenderer::flatten(s);
    const QImage onWorker
        = std::async(std::launch::async, [copy = s] { return AnnotationRenderer::flatten(copy); }).get();
    EXPECT_EQ(onWorker, onMain);
}

}
