#pragma once

#include <QRectF>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

// The direction of one arrow-key move; geometry has y growing downward, so Up is towards smaller y.
enum class FocusMove { Up, Down, Left, Right };

namespace SpatialNav::detail {
// Rectangles are taken by their standardized extent (negative sizes flipped).
bool sameRect(const QRectF &a, const QRectF &b);
}

template <class Key> struct FocusCandidate
{
    Key key;
    QRectF rect;

    friend bool operator==(const FocusCandidate &a, const FocusCandidate &b)
    {
        return a.key == b.key && SpatialNav::detail::sameRect(a.rect, b.rect);
    }
};

template <class Key, class Band> struct BandedCandidate
{
    Key key;
    Band band;
    QRectF rect;

    friend bool operator==(const BandedCandidate &a, const BandedCandidate &b)
    {
        return a.key == b.key && a.band == b.band && SpatialNav::detail::sameRect(a.rect, b.rect);
    }
};

// The geometric search behind arrow-key focus moves: which control lies nearest to an origin
// rectangle in a direction. Pure; candidates are taken in the given order, and of two equal scores
// the earlier one wins, so a stable candidate order gives stable results.
namespace SpatialNav {

namespace detail {
struct DirectionalMetrics
{
    // Origin's leading edge to the target's centre, positive ahead of the move.
    double centerAhead;
    // Origin's leading edge to the target's near edge; negative when they overlap along the move.
    double edgeGap;
    // Distance between the centres across the move's axis.
    double crossOffset;
    // Strict overlap across the move's axis.
    bool crossOverlap;
};

DirectionalMetrics metrics(const QRectF &from, const QRectF &to, FocusMove move);
double score(const DirectionalMetrics &metrics);
// Ahead by more than half a point; NaN never qualifies.
inline bool isAhead(const DirectionalMetrics &metrics)
{
    return metrics.centerAhead > 0.5;
}
// Union of the standardized rectangles; unlike QRectF::united, empty rectangles still count.
QRectF unite(const QRectF &a, const QRectF &b);

template <class R>
using KeyOf = std::remove_cvref_t<decltype(std::ranges::begin(std::declval<const R &>())->key)>;
}

// The key of the best candidate ahead of `from` in `move`, or none.
template <std::ranges::input_range R>
std::optional<detail::KeyOf<R>> nearest(const QRectF &from, FocusMove move, const R &among)
{
    std::optional<detail::KeyOf<R>> best;
    double bestScore = 0;
    for (const auto &candidate : among) {
        const detail::DirectionalMetrics m = detail::metrics(from, candidate.rect, move);
        if (!detail::isAhead(m))
            continue;
        const double s = detail::score(m);
        if (!best || bestScore > s) {
            best = candidate.key;
            bestScore = s;
        }
    }
    return best;
}

// The origin's own band first; only when nothing there lies ahead, the other bands as groups (in
// order of first appearance, each by the union of its members): a group overlapping the origin
// across the axis beats one that does not, then the lower score; the winner among the chosen
// group's members is the result, which may be none.
template <std::ranges::input_range R, class Band>
std::optional<detail::KeyOf<R>> nearest(const QRectF &from, const Band &band, FocusMove move, const R &among)
{
    using Key = detail::KeyOf<R>;
    std::vector<FocusCandidate<Key>> own;
    struct Group
    {
        Band band;
        QRectF box;
        std::vector<FocusCandidate<Key>> members;
    };
    std::vector<Group> groups;
    for (const auto &candidate : among) {
        if (candidate.band == band) {
            own.push_back({ candidate.key, candidate.rect });
            continue;
        }
        auto group = groups.begin();
        while (group != groups.end() && !(group->band == candidate.band))
            ++group;
        if (group == groups.end()) {
            groups.push_back({ candidate.band, candidate.rect, { { candidate.key, candidate.rect } } });
        } else {
            group->members.push_back({ candidate.key, candidate.rect });
            group->box = detail::unite(group->box, candidate.rect);
        }
    }

    if (std::optional<Key> key = nearest(from, move, own))
        return key;

    const Group *best = nullptr;
    bool bestOverlap = false;
    double bestScore = 0;
    for (const Group &group : groups) {
        const detail::DirectionalMetrics m = detail::metrics(from, group.box, move);
        if (!detail::isAhead(m))
            continue;
        const double s = detail::score(m);
        bool replace = !best;
        if (best) {
            if (m.crossOverlap != bestOverlap)
                replace = m.crossOverlap;
            else
                replace = bestScore > s;
        }
        if (replace) {
            best = &group;
            bestOverlap = m.crossOverlap;
            bestScore = s;
        }
    }
    if (!best)
        return std::nullopt;
    return nearest(from, move, best->members);
}

}
