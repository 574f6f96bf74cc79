/*
 * Checks the annotation value types by calculation alone, with nothing drawn. Annotations are
 * built from a kind and two points, then asked whether a point hits them, which handles they offer
 * and where those lie. The other tests cover exact equality, the colour palette with its contrast
 * rule, and the conversions of sizes and tools to stored names and annotation kinds. Points at and
 * just past a boundary fix which side each comparison includes.
 */
#include "AnnotationTestSupport.h"

#include "Annotation.h"
#include "AnnotationColor.h"
#include "AnnotationSize.h"
#include "AnnotationTool.h"

#include <gtest/gtest.h>

namespace {

using Kind = Annotation::Kind;

// Colour, size and the empty text are the same for all annotations made here, so tests differ only
// in kind and geometry.
Annotation make(Kind kind, QPointF start, QPointF end)
{
    return Annotation { kind, start, end, AnnotationColors::red(), AnnotationSize::Medium, QString() };
}

// reach is how far from the shape a point may lie and still count, in the units of the
// coordinates.
struct HitRow
{
    const char *name;
    Annotation annotation;
    QPointF point;
    double reach;
    bool hit;
};

TEST(AnnotationModel, HitTests)
{
    // The distance is to the segment, not to its line: (-3, 4) is exactly 5 from the tail and
    // hits, while (-4, 4) is about 5.66 away and misses although the line itself is only 4 away.
    const Annotation arrow = make(Kind::Arrow, { 0, 0 }, { 100, 0 });
    // Start equals end, so there is no direction to project onto; the distance must be that to the
    // single point.
    const Annotation dot = make(Kind::Arrow, { 10, 10 }, { 10, 10 });
    // Only the outline counts, on both sides of it: the centre is 25 from the nearest edge and
    // misses with a reach of 4.
    const Annotation rectangle = make(Kind::Rectangle, { 10, 10 }, { 110, 60 });
    // Dragged from bottom right to top left. Hits must not depend on which corner came first.
    const Annotation rectangleReversed = make(Kind::Rectangle, { 110, 60 }, { 10, 10 });
    // Filled, so the inside hits. A reach of 4 grows the box to (6, 6) up to (114, 64); the left
    // and top edges belong to it, the right and bottom ones do not.
    const Annotation highlight = make(Kind::Highlight, { 10, 10 }, { 110, 60 });
    const Annotation highlightReversed = make(Kind::Highlight, { 110, 60 }, { 10, 10 });
    const Annotation pixelate = make(Kind::Pixelate, { 10, 10 }, { 110, 60 });
    // Measured from the start point: (56, 58) is 6 and 8 away, so exactly 10, which still hits;
    // (57, 58) is about 10.63 away.
    const Annotation counter = make(Kind::Counter, { 50, 50 }, { 50, 50 });
    // isHit has to answer false for text even at its own position with a reach of 1000, so callers
    // must test text some other way.
    Annotation text = make(Kind::Text, { 10, 10 }, { 10, 10 });
    text.text = QStringLiteral("hello");

    const HitRow rows[] = {
        { "arrow beside the shaft, at the reach", arrow, { 50, 5 }, 5, true },
        { "arrow beside the shaft, past the reach", arrow, { 50, 5.01 }, 5, false },
        { "arrow behind the tail is measured to the tail", arrow, { -3, 4 }, 5, true },
        { "arrow behind the tail, not the infinite line", arrow, { -4, 4 }, 5, false },
        { "arrow beyond the tip is measured to the tip", arrow, { 104, 3 }, 5, true },
        { "arrow beyond the tip, too far", arrow, { 105, 1 }, 5, false },
        { "zero-length arrow within reach of its point", dot, { 13, 10 }, 3, true },
        { "zero-length arrow out of reach", dot, { 13.1, 10 }, 3, false },
        { "rectangle inside, far from the outline", rectangle, { 60, 35 }, 4, false },
        { "rectangle 3 from the top edge", rectangle, { 60, 13 }, 4, true },
        { "rectangle 5 from the right edge", rectangle, { 115, 35 }, 4, false },
        { "rectangle 4 from the right edge", rectangle, { 114, 35 }, 4, true },
        { "rectangle on the left edge", rectangle, { 10, 35 }, 4, true },
        { "rectangle drawn the other way, inside", rectangleReversed, { 60, 35 }, 4, false },
        { "rectangle drawn the other way, near the bottom", rectangleReversed, { 60, 63 }, 4, true },
        { "highlight inside", highlight, { 60, 35 }, 4, true },
        { "highlight at the grown top-left corner", highlight, { 6, 6 }, 4, true },
        { "highlight right edge is exclusive", highlight, { 114, 35 }, 4, false },
        { "highlight just inside the right edge", highlight, { 113.9, 35 }, 4, true },
        { "highlight bottom edge is exclusive", highlight, { 60, 64 }, 4, false },
        { "highlight left of the grown box", highlight, { 5.9, 35 }, 4, false },
        { "highlight drawn the other way, top-left", highlightReversed, { 6, 6 }, 4, true },
        { "highlight drawn the other way, right edge", highlightReversed, { 114, 35 }, 4, false },
        { "pixelate inside", pixelate, { 60, 35 }, 0, true },
        { "pixelate right edge is exclusive", pixelate, { 110, 35 }, 0, false },
        { "counter at exactly the reach", counter, { 56, 58 }, 10, true },
        { "counter just past the reach", counter, { 57, 58 }, 10, false },
        { "text is never hit here", text, { 10, 10 }, 1000, false },
    };
    for (const HitRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.annotation.isHit(row.point, row.reach), row.hit);
    }
}

TEST(AnnotationModel, HandlesAndPositions)
{
    using H = AnnotationHandle;
    // The order is part of the comparison: the two dragged points first, then the two corners that
    // mix their coordinates.
    const QList<H> four { H::Start, H::End, H::StartXEndY, H::EndXStartY };
    EXPECT_EQ(make(Kind::Arrow, {}, {}).handles(), (QList<H> { H::Start, H::End }));
    EXPECT_EQ(make(Kind::Rectangle, {}, {}).handles(), four);
    EXPECT_EQ(make(Kind::Highlight, {}, {}).handles(), four);
    EXPECT_EQ(make(Kind::Pixelate, {}, {}).handles(), four);
    EXPECT_TRUE(make(Kind::Text, {}, {}).handles().isEmpty());
    EXPECT_TRUE(make(Kind::Counter, {}, {}).handles().isEmpty());

    // Every handle answers for every kind, also those the kind does not list.
    const Annotation counter = make(Kind::Counter, { 10, 20 }, { 30, 40 });
    EXPECT_EQ(counter.position(H::Start), QPointF(10, 20));
    EXPECT_EQ(counter.position(H::End), QPointF(30, 40));
    // The mixed handles take x from one point and y from the other: 10 from the start and 40 from
    // the end.
    EXPECT_EQ(counter.position(H::StartXEndY), QPointF(10, 40));
    EXPECT_EQ(counter.position(H::EndXStartY), QPointF(30, 20));
}

TEST(AnnotationModel, EqualityIsExact)
{
    const Annotation a = make(Kind::Arrow, { 10, 10 }, { 20, 20 });
    Annotation b = a;
    EXPECT_EQ(a, b);
    // QPointF's own comparison would call these equal.
    b.end = QPointF(20, 20 + 1e-13);
    // Near 20 neighbouring doubles are about 3.6e-15 apart, so adding 1e-13 does give a different
    // value and equality must notice it.
    EXPECT_FALSE(a == b);
    // Restored first, so that the next check fails on the colour alone.
    b = a;
    b.color.red = 0.9999999999;
    EXPECT_FALSE(a == b);
}

TEST(AnnotationModel, Palette)
{
    QStringList ids;
    for (const AnnotationColor &color : AnnotationColor::palette())
        ids << color.id;
    // The order of the palette is fixed here as well as its content.
    EXPECT_EQ(ids,
        (QStringList { QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("green"),
            QStringLiteral("blue"), QStringLiteral("black"), QStringLiteral("white") }));
    const AnnotationColor red = AnnotationColors::red();
    EXPECT_EQ(red.red, 1);
    EXPECT_EQ(red.green, 0.23);
    EXPECT_EQ(red.blue, 0.19);

    EXPECT_EQ(AnnotationColor::fromId(u"green"), AnnotationColors::green());
    // Ids match exactly: no change of letter case, no trimming, and an empty id yields no colour.
    for (const char16_t *unknown : { u"Green", u"", u"purple", u"red " })
        EXPECT_FALSE(AnnotationColor::fromId(QStringView(unknown)).has_value());
}

TEST(AnnotationModel, ContrastingColor)
{
    struct Row
    {
        AnnotationColor color;
        AnnotationColor expected;
    };
    using namespace AnnotationColors;
    // Yellow and green count as light and get black, while red and blue count as dark and get
    // white. The grey row fixes the boundary: at 0.6 the answer is still white.
    const Row rows[] = {
        { red(), white() },
        { yellow(), black() },
        { green(), black() },
        { blue(), white() },
        { black(), white() },
        { white(), black() },
        // Exactly 0.6 is not above it.
        { { QStringLiteral("grey"), 0.6, 0.6, 0.6 }, white() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.color.id.toStdString());
        EXPECT_EQ(row.color.contrasting(), row.expected);
    }
}

TEST(AnnotationModel, SizesAndTools)
{
    // Going through allCases makes the round trip cover each listed size, so one whose raw value
    // cannot be read back fails here.
    for (AnnotationSize size : AnnotationSizes::allCases)
        EXPECT_EQ(AnnotationSizes::fromRawValue(AnnotationSizes::rawValue(size)), size);
    EXPECT_EQ(AnnotationSizes::rawValue(AnnotationSize::Medium), QStringLiteral("medium"));
    EXPECT_FALSE(AnnotationSizes::fromRawValue(u"Medium").has_value());
    EXPECT_FALSE(AnnotationSizes::fromRawValue(u"").has_value());

    EXPECT_EQ(AnnotationTools::allCases.front(), AnnotationTool::Crop);
    EXPECT_EQ(AnnotationTools::allCases.back(), AnnotationTool::Counter);
    // Cropping makes no annotation, so callers have to expect an empty result for this tool.
    EXPECT_FALSE(AnnotationTools::annotationKind(AnnotationTool::Crop).has_value());
    EXPECT_EQ(AnnotationTools::annotationKind(AnnotationTool::Highlighter), Kind::Highlight);
    EXPECT_EQ(AnnotationTools::annotationKind(AnnotationTool::Counter), Kind::Counter);
}

}
