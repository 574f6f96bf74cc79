/*
 * Checks the keys that name focusable elements and the geometric search that picks the next one
 * for an arrow move. The key test covers equality, hashing, use in containers and the band each
 * kind of key belongs to. The search is then driven by a table: each row gives an origin, its
 * band, a direction and candidates, and names the candidate that must win. A last test runs the
 * same search without bands, and checks how candidates compare.
 */
#include "FocusKey.h"
#include "QtPrinters.h"
#include "SpatialNav.h"

#include <QHash>
#include <gtest/gtest.h>
#include <unordered_set>
#include <vector>

namespace {

// The two ids differ only in their last digit, so telling the rows apart takes the whole id.
const QUuid idA = QUuid::fromString(QLatin1String("8d3e1c80-0000-4000-8000-000000000001"));
const QUuid idB = QUuid::fromString(QLatin1String("8d3e1c80-0000-4000-8000-000000000002"));

TEST(FocusKey, EqualityHashAndBand)
{
    // The unequal pairs cover both a different value within one kind and a different kind
    // altogether, such as action(0) against button(Paste).
    const struct
    {
        const char *name;
        FocusKey a;
        FocusKey b;
        bool equal;
    } rows[] = {
        { "AllChipEqualsItself", FocusKey::chip(std::nullopt), FocusKey::chip(std::nullopt), true },
        { "AllChipIsNotTextChip", FocusKey::chip(std::nullopt), FocusKey::chip(ClipType::Text), false },
        { "TextChipIsNotLinkChip", FocusKey::chip(ClipType::Text), FocusKey::chip(ClipType::Link), false },
        { "SameTypeChips", FocusKey::chip(ClipType::File), FocusKey::chip(ClipType::File), true },
        { "SameRow", FocusKey::row(idA), FocusKey::row(idA), true },
        { "DifferentRows", FocusKey::row(idA), FocusKey::row(idB), false },
        { "Action0IsNotAction1", FocusKey::action(0), FocusKey::action(1), false },
        { "Action0IsNotPasteButton", FocusKey::action(0), FocusKey::button(ItemAction::Paste), false },
        { "SameButton", FocusKey::button(ItemAction::Delete), FocusKey::button(ItemAction::Delete), true },
        { "ChipTextIsNotAction0", FocusKey::chip(ClipType::Text), FocusKey::action(0), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a == row.b, row.equal);
        // Only equal keys must share a hash; unequal ones may collide, so nothing is asked of
        // them. The seed is the same on both sides because it changes the result.
        if (row.equal) {
            EXPECT_EQ(qHash(row.a, 7), qHash(row.b, 7));
        }
    }

    // Works as a hash-table key in both Qt and std containers.
    QHash<FocusKey, int> table;
    table.insert(FocusKey::chip(std::nullopt), 1);
    table.insert(FocusKey::chip(ClipType::Text), 2);
    // An equal key replaces the stored value instead of adding an entry: the size stays 2 and the
    // lookup gives 3, not 1.
    table.insert(FocusKey::chip(std::nullopt), 3);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(FocusKey::chip(std::nullopt)), 3);
    // The repeated action(0) collapses into one entry, while the paste button stays separate,
    // which leaves 2.
    std::unordered_set<FocusKey> set { FocusKey::action(0), FocusKey::button(ItemAction::Paste),
        FocusKey::action(0) };
    EXPECT_EQ(set.size(), 2u);

    EXPECT_EQ(FocusKey::chip(std::nullopt).band(), FocusBand::Header);
    for (ClipType type : ClipTypes::allCases)
        EXPECT_EQ(FocusKey::chip(type).band(), FocusBand::Header);
    EXPECT_EQ(FocusKey::row(idA).band(), FocusBand::List);
    for (ItemAction action : FocusKeys::allItemActions)
        EXPECT_EQ(FocusKey::button(action).band(), FocusBand::Preview);
    EXPECT_EQ(FocusKey::action(3).band(), FocusBand::Preview);

    // An assertion that stops the test, since front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(FocusKeys::allItemActions.size(), 5u);
    EXPECT_EQ(FocusKeys::allItemActions.front(), ItemAction::Paste);
    EXPECT_EQ(FocusKeys::allItemActions.back(), ItemAction::Delete);
}

using Candidate = BandedCandidate<int, FocusBand>;

struct NavRow
{
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // use only letters, digits and underscores.
    const char *name;
    QRectF origin;
    // The band the origin lies in. Candidates ahead in this band win over nearer ones elsewhere:
    // in OwnBandBeforeNearerOtherBand a target 570 below beats one just 1 below.
    FocusBand band;
    FocusMove move;
    // Order matters: on equal scores the earlier candidate wins, which the paired "Reversed" and
    // "First"/"Second" rows pin down.
    std::vector<Candidate> candidates;
    // The id of the winner, or no value when no candidate lies ahead.
    std::optional<int> expected;
};

// Prints the row's name in place of the raw bytes gtest shows for a type it cannot print. It has
// to share the row's namespace to be found.
void PrintTo(const NavRow &row, std::ostream *os)
{
    *os << row.name;
}

class SpatialNavTest : public ::testing::TestWithParam<NavRow>
{
};

TEST_P(SpatialNavTest, Nearest)
{
    const NavRow &row = GetParam();
    // With no candidate ahead in the own band, the others compete as one group per band. In
    // OverlappingGroupBeatsBetterScore candidate 1 scores 5 + 2.5 × 70 = 180 and candidate 3
    // scores 220, yet 3 wins because its group's box overlaps the origin sideways.
    EXPECT_EQ(SpatialNav::nearest(row.origin, row.band, row.move, row.candidates), row.expected);
}

constexpr FocusBand H = FocusBand::Header;
constexpr FocusBand L = FocusBand::List;
constexpr FocusBand P = FocusBand::Preview;
// A 100 × 30 row at the top left: the origin of most rows below.
const QRectF rowRect(0, 0, 100, 30);

// A target qualifies when its centre is more than 0.5 beyond the origin's edge in the direction of
// the move. Its score is the gap along the move plus 2.5 times the distance between centres across
// it, and the lowest wins. In OffsetWeighsMoreThanDistance the first target scores 10 + 2.5 × 50 =
// 135 and the second 70 + 0, so the farther one is chosen. In RightAlongRow the 5 pt offset costs
// 12.5, and 60 + 12.5 still beats 110.
INSTANTIATE_TEST_SUITE_P(Focus, SpatialNavTest,
    ::testing::Values(NavRow { "Empty", rowRect, L, FocusMove::Down, {}, std::nullopt },
        // Centre at y = 30.5 is exactly 0.5 ahead and does not qualify; 30.6 does.
        NavRow { "HalfPointAheadSkipped", rowRect, L, FocusMove::Down, { { 1, L, QRectF(0, 30, 100, 1) } },
            std::nullopt },
        NavRow {
            "JustBeyondHalfPoint", rowRect, L, FocusMove::Down, { { 1, L, QRectF(0, 30.1, 100, 1) } }, 1 },
        NavRow { "EqualTargetsFirstWins", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(0, 40, 100, 30) }, { 2, L, QRectF(0, 40, 100, 30) } }, 1 },
        NavRow { "EqualTargetsFirstWinsReversed", rowRect, L, FocusMove::Down,
            { { 2, L, QRectF(0, 40, 100, 30) }, { 1, L, QRectF(0, 40, 100, 30) } }, 2 },
        // Straight below with a 10 pt gap scores 10; a tall target overlapping along the axis,
        // 4 pt off sideways, scores 0 + 2.5 × 4 = 10 as well: the earlier one wins.
        NavRow { "GapVersusOffsetTieFirst", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(0, 40, 100, 20) }, { 2, L, QRectF(4, 20, 100, 100) } }, 1 },
        NavRow { "GapVersusOffsetTieSecond", rowRect, L, FocusMove::Down,
            { { 2, L, QRectF(4, 20, 100, 100) }, { 1, L, QRectF(0, 40, 100, 20) } }, 2 },
        NavRow { "LowerScoreWins", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(0, 80, 100, 20) }, { 2, L, QRectF(0, 40, 100, 20) } }, 2 },
        NavRow { "OffsetWeighsMoreThanDistance", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(50, 40, 100, 20) }, { 2, L, QRectF(0, 100, 100, 20) } }, 2 },
        NavRow { "OwnBandBeforeNearerOtherBand", rowRect, L, FocusMove::Down,
            { { 1, P, QRectF(0, 31, 100, 10) }, { 2, L, QRectF(0, 600, 100, 30) } }, 2 },
        NavRow { "OwnBandBehindFallsBackToGroups", QRectF(0, 100, 100, 30), L, FocusMove::Down,
            { { 1, L, QRectF(0, 50, 100, 30) }, { 2, H, QRectF(0, 200, 100, 30) } }, 2 },
        // No own-band candidate ahead: the group overlapping across the axis wins over a nearer one
        // that does not, and inside it the nearest member wins, though the other group's is nearer.
        NavRow { "OverlappingGroupBeatsBetterScore", rowRect, L, FocusMove::Down,
            { { 1, P, QRectF(110, 35, 20, 10) }, { 2, H, QRectF(0, 300, 100, 20) },
                { 3, H, QRectF(0, 250, 100, 20) } },
            3 },
        NavRow { "OverlappingGroupsTieFirstBand", rowRect, L, FocusMove::Down,
            { { 1, H, QRectF(0, 100, 100, 20) }, { 2, P, QRectF(0, 100, 100, 20) } }, 1 },
        NavRow { "OverlappingGroupsTieFirstBandReversed", rowRect, L, FocusMove::Down,
            { { 2, P, QRectF(0, 100, 100, 20) }, { 1, H, QRectF(0, 100, 100, 20) } }, 2 },
        NavRow { "GroupsBothApartLowerScore", rowRect, L, FocusMove::Down,
            { { 1, H, QRectF(300, 100, 20, 20) }, { 2, P, QRectF(150, 100, 20, 20) } }, 2 },
        // A zero-size member still widens its group's box (QRectF::united would drop it): the
        // box then overlaps the origin across the axis and the group wins.
        NavRow { "ZeroSizeMemberCountsInUnion", rowRect, L, FocusMove::Down,
            { { 1, P, QRectF(150, 45, 10, 10) }, { 2, H, QRectF(200, 40, 10, 10) },
                { 3, H, QRectF(50, 60, 0, 0) } },
            3 },
        NavRow { "NothingAhead", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(0, -40, 100, 30) }, { 2, H, QRectF(0, 0, 100, 61) },
                { 3, P, QRectF(200, 0, 50, 20) } },
            std::nullopt },
        NavRow { "UpToChips", QRectF(0, 80, 250, 40), L, FocusMove::Up,
            { { 1, H, QRectF(10, 40, 40, 24) }, { 2, H, QRectF(60, 40, 40, 24) },
                { 3, P, QRectF(260, 0, 300, 60) } },
            2 },
        NavRow { "LeftAlongRow", QRectF(200, 0, 40, 20), H, FocusMove::Left,
            { { 1, H, QRectF(100, 0, 40, 20) }, { 2, H, QRectF(150, 0, 40, 20) },
                { 3, H, QRectF(300, 0, 40, 20) } },
            2 },
        NavRow { "RightAlongRow", QRectF(200, 0, 40, 20), H, FocusMove::Right,
            { { 1, H, QRectF(100, 0, 40, 20) }, { 2, H, QRectF(300, 5, 40, 20) },
                { 3, H, QRectF(350, 0, 40, 20) } },
            2 },
        // Rectangles are taken by their standardized extent.
        NavRow { "NegativeSizeOrigin", QRectF(100, 30, -100, -30), L, FocusMove::Down,
            { { 1, L, QRectF(0, 30.2, 100, 0.4) } }, std::nullopt },
        NavRow { "NegativeSizeTarget", rowRect, L, FocusMove::Down,
            { { 1, L, QRectF(100, 60, -100, -20) }, { 2, L, QRectF(0, 45, 100, 10) } }, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SpatialNav, PlainSearch)
{
    using Plain = FocusCandidate<int>;
    EXPECT_EQ(SpatialNav::nearest(rowRect, FocusMove::Down, std::vector<Plain> {}), std::nullopt);
    // Seen from rowRect, candidate 3 lies 10 below and candidate 2 lies 50 below, so Down gives 3
    // although 2 is listed first. Candidate 1 is the only one above. All centres are at x = 50, so
    // nothing lies to the left.
    const std::vector<Plain> candidates { { 1, QRectF(0, -50, 100, 30) }, { 2, QRectF(0, 80, 100, 30) },
        { 3, QRectF(0, 40, 100, 30) } };
    EXPECT_EQ(SpatialNav::nearest(rowRect, FocusMove::Down, candidates), 3);
    EXPECT_EQ(SpatialNav::nearest(rowRect, FocusMove::Up, candidates), 1);
    EXPECT_EQ(SpatialNav::nearest(rowRect, FocusMove::Left, candidates), std::nullopt);

    // Both rectangles cover the square from 0 to 10, so they are equal once standardized. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Plain { 1, QRectF(0, 0, 10, 10) }), (Plain { 1, QRectF(10, 10, -10, -10) }));
    // The id and rectangle match here; the band alone makes the candidates differ.
    EXPECT_NE((Candidate { 1, H, QRectF(0, 0, 10, 10) }), (Candidate { 1, L, QRectF(0, 0, 10, 10) }));
}

}
