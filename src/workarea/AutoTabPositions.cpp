/*
 * Chooses points for tabs along a contour given as ordered segments. autoTabPositions cuts the
 * segments into short pieces, measures the turn after each piece and lets runsOf group the pieces
 * into straight and other runs. When straight runs at least one tab width long make up more than
 * 70 % of the contour, onStraightRuns spreads the tabs over them; otherwise evenly spaces them
 * along the whole contour. Both follow the layout, by distance or by number, and the order of the
 * segments matters throughout.
 */
#include "AutoTabPositions.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace workarea {
namespace {

constexpr float kShortest = 1e-4f;            // shorter segments have no direction
constexpr float kCornerTurn = 0.08726646f;    // 5 degrees
constexpr float kStraightStart = 0.04363323f; // 2.5 degrees
constexpr float kClosedGap = 0.01f;
constexpr float kRatioForStraight = 0.7f;

// A stretch of consecutive pieces; `first` and `last` are both inclusive indexes. `start` and
// `end` are filled in only after the grouping is finished.
struct Run
{
    std::size_t first = 0;
    std::size_t last = 0;
    float length = 0.0f;
    bool straight = false;
    glm::vec3 start{0.0f}, end{0.0f};
};

float lengthOf(const ContourSegment &s)
{
    return glm::distance(s.first, s.second);
}

// Unit direction, or the zero vector for a segment too short to divide by its length; angleBetween
// reads zero as "no direction".
glm::vec3 directionOf(const ContourSegment &s)
{
    const float l = lengthOf(s);
    return l < kShortest ? glm::vec3(0.0f) : (s.second - s.first) / l;
}

// The angle between two directions; 0 for a missing one or what acos cannot answer.
float angleBetween(const glm::vec3 &a, const glm::vec3 &b)
{
    if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f))
        return 0.0f;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp.
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    return std::isnan(angle) ? 0.0f : angle;
}

// Cuts each segment longer than `step` into equal pieces no shorter than `step`: length 1 with
// step 0.3 gives 3 pieces of about 0.33. Shorter segments pass unchanged.
std::vector<ContourSegment> resampled(const std::vector<ContourSegment> &segments, float step)
{
    std::vector<ContourSegment> out;
    for (const ContourSegment &s : segments) {
        const float l = lengthOf(s);
        if (!(l > step)) {
            out.push_back(s);
            continue;
        }
        const int n = std::max(1, static_cast<int>(l / step));
        const glm::vec3 d = s.second - s.first;
        for (int i = 0; i < n; ++i)
            out.emplace_back(s.first + (float(i) / float(n)) * d,
                             s.first + (float(i + 1) / float(n)) * d);
    }
    return out;
}

// `turn[i]` is the angle between piece i and the next one, so a corner is charged to the piece
// before it. That piece leaves the straight run and forms a run of its own, and the piece after
// the corner can start a new straight one. `q` must not be empty.
std::vector<Run> runsOf(const std::vector<ContourSegment> &q, const std::vector<float> &turn,
                        bool closed, float width)
{
    const std::size_t count = q.size();
    auto corner = [&](std::size_t i) { return turn[i] > kCornerTurn; };
    std::vector<Run> runs;
    // On a closed contour the first piece also has a turn before it, the one after the last piece,
    // so both are averaged.
    const float startTurn = closed ? (turn[count - 1] + turn[0]) * 0.5f : turn[0];
    Run run{0, 0, lengthOf(q[0]), startTurn <= kStraightStart};
    glm::vec3 reference = directionOf(q[0]);
    auto closeAndStart = [&](std::size_t x, bool straight) {
        run.last = x - 1;
        runs.push_back(run);
        run = Run{x, x, lengthOf(q[x]), straight};
        if (straight)
            reference = directionOf(q[x]);
    };
    for (std::size_t x = 1; x < count; ++x) {
        // A piece without direction cannot bend a run, so it neither ends one nor adds to its
        // length.
        if (lengthOf(q[x]) < kShortest)
            continue;
        if (run.straight) {
            // Comparing with the run's first piece as well catches a gentle curve: turns of 1
            // degree are no corners, but their sum ends the run once it exceeds 5 degrees.
            if (corner(x) || angleBetween(directionOf(q[x]), reference) > kCornerTurn) {
                closeAndStart(x, false);
            } else {
                run.last = x;
                run.length += lengthOf(q[x]);
            }
        } else if (corner(x)) {
            run.last = x;
            run.length += lengthOf(q[x]);
        } else {
            closeAndStart(x, true);
        }
    }
    runs.push_back(run);

    for (Run &r : runs) {
        r.start = q[r.first].first;
        r.end = q[r.last].second;
        // Straight pieces that wander or come back to their start are no straight stretch.
        const float chord = glm::distance(r.start, r.end);
        if (r.straight && ((chord > 0.001f && r.length > 3.0f * chord) ||
                           (chord <= 0.001f && r.length > 2.0f * width)))
            r.straight = false;
    }
    return runs;
}

// Needs at least one eligible run, which the caller's ratio test ensures; the round-robin below
// divides by the number of runs.
std::vector<glm::vec3> onStraightRuns(const std::vector<Run> &eligible, std::int32_t layout,
                                      float count, float distance, float width)
{
    const std::size_t runs = eligible.size();
    std::vector<int> tabs(runs, 0);
    if (layout == kTabsByDistance) {
        const float spacing = std::max(width, distance);
        // Each run gets at least one tab: length 50 with spacing 20 gives 2, length 15 gives 1.
        for (std::size_t i = 0; i < runs; ++i)
            tabs[i] = std::max(1, static_cast<int>(eligible[i].length / spacing));
    } else if (layout == kTabsByNumber) {
        if (!(count > 0.0f))
            return {};
        const int wanted = static_cast<int>(count);
        std::vector<std::size_t> order(runs);
        std::iota(order.begin(), order.end(), 0);
        // Longest first; the stable sort keeps contour order among equal lengths, so the result is
        // repeatable.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return eligible[a].length > eligible[b].length;
        });
        if (runs > std::size_t(wanted)) {
            for (int k = 0; k < wanted; ++k)
                tabs[order[std::size_t(k)]] = 1;
        } else {
            // One tab per run, then the remainder is dealt out from the longest run on: 5 tabs on
            // 3 runs give 2, 2 and 1.
            std::fill(tabs.begin(), tabs.end(), 1);
            for (std::size_t k = 0; k + runs < std::size_t(wanted); ++k)
                ++tabs[order[k % runs]];
        }
        int placed = wanted;
        // A run holds no more tabs than widths; the rest go to the longest run.
        for (std::size_t i = 0; i < runs; ++i) {
            if (tabs[i] <= 0 || !(width > eligible[i].length / float(tabs[i])))
                continue;
            // With width 5, a run of length 12 holding 4 tabs has only 3 per tab, so it keeps 2
            // and the other 2 are handed on.
            const int most = std::max(1, static_cast<int>(eligible[i].length / width));
            if (most < tabs[i]) {
                placed -= tabs[i] - most;
                tabs[i] = most;
            }
        }
        const auto longest =
            std::max_element(eligible.begin(), eligible.end(),
                             [](const Run &a, const Run &b) { return a.length < b.length; });
        if (longest != eligible.end())
            while (placed < wanted) {
                // No second width check here: the requested total takes precedence.
                ++tabs[std::size_t(longest - eligible.begin())];
                ++placed;
            }
    } else {
        return {};
    }

    std::vector<glm::vec3> points;
    for (std::size_t i = 0; i < runs; ++i) {
        const Run &r = eligible[i];
        const int c = tabs[i];
        if (c <= 0)
            continue;
        if (c == 1) {
            points.push_back((r.start + r.end) * 0.5f);
            continue;
        }
        // Tabs sit in the middle of `c` equal shares: length 50 with 2 tabs puts them at 12.5 and
        // 37.5. They lie on the line from start to end, not on the pieces themselves.
        const float d = r.length / float(c);
        for (int k = 0; k < c; ++k) {
            const float t = std::clamp((d * 0.5f + float(k) * d) / r.length, 0.0f, 1.0f);
            points.push_back(r.start + t * (r.end - r.start));
        }
    }
    return points;
}

std::vector<glm::vec3> evenly(const std::vector<ContourSegment> &q, std::int32_t layout,
                              float count, float distance, float width)
{
    std::vector<glm::vec3> all;
    all.reserve(q.size() * 2);
    for (const ContourSegment &s : q) {
        all.push_back(s.first);
        all.push_back(s.second);
    }
    std::vector<glm::vec3> kept;
    const float apart = width * 0.5f;
    // Compares with every kept point, not just the previous one. This removes the shared ends of
    // neighbouring pieces and, on a closed contour, the final point that repeats the start.
    for (const glm::vec3 &p : all)
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const glm::vec3 &k) { return glm::distance(p, k) < apart; }))
            kept.push_back(p);
    if (kept.size() < 2)
        kept = all;
    const std::size_t points = kept.size();
    std::vector<float> along(points, 0.0f);
    for (std::size_t j = 1; j < points; ++j)
        along[j] = along[j - 1] + glm::distance(kept[j], kept[j - 1]);
    const float total = points ? along.back() : 0.0f;

    // Appends the point at arc length `s`; a value outside the measured range appends nothing. The
    // small term in the divisor covers coinciding points, which occur when `kept` fell back to all
    // points.
    auto at = [&](float s, std::vector<glm::vec3> &out) {
        for (std::size_t j = 0; j + 1 < points; ++j)
            if (along[j] <= s && s <= along[j + 1]) {
                const float t =
                    std::clamp((s - along[j]) / (along[j + 1] - along[j] + 1e-4f), 0.0f, 1.0f);
                out.push_back(kept[j] + t * (kept[j + 1] - kept[j]));
                return;
            }
    };
    std::vector<glm::vec3> tabs;
    if (layout == kTabsByDistance) {
        if (points < 2 || !(total > 0.0f))
            return {};
        // Total 90 with spacing 30 gives 3 tabs, at 15, 45 and 75.
        const int n = std::max(1, static_cast<int>(total / std::max(width, distance)));
        for (int k = 0; k < n; ++k)
            at(total / float(n) * (float(k) + 0.5f), tabs);
        return tabs;
    }
    if (layout == kTabsByNumber && count > 0.0f) {
        const int n = static_cast<int>(count);
        if (points >= 2 && n > 0 && total > 0.0f)
            for (int k = 0; k < n; ++k)
                at((float(k) + 0.5f) * (total / float(n)), tabs);
        // Without a usable length, existing points are picked at even index steps, at most one tab
        // per point.
        if (tabs.empty() && n > 0)
            for (std::size_t k = 0; k < std::min(std::size_t(n), points); ++k)
                tabs.push_back(kept[k * points / std::size_t(n)]);
        return tabs;
    }
    // Reached by other layouts and by a count not above 0: the thinned points themselves are the
    // result, whereas onStraightRuns returns none in these cases.
    return kept;
}

} // namespace

std::vector<glm::vec3> autoTabPositions(const std::vector<ContourSegment> &segments,
                                        std::int32_t layout, float count, float distance,
                                        float width)
{
    if (segments.empty())
        return {};
    // The step follows the tab width, with a floor of 0.01 so that a tiny or zero width cannot
    // cause endless splitting.
    const std::vector<ContourSegment> q = resampled(segments, std::max(0.1f * width, 0.01f));
    const std::size_t n = q.size();
    if (n < 2)
        return {};
    float total = 0.0f;
    for (const ContourSegment &s : q)
        total += lengthOf(s);
    const bool closed = glm::distance(q.front().first, q.back().second) < kClosedGap;

    // The turn right after each segment.
    std::vector<float> turn(n, 0.0f);
    for (std::size_t i = 0; i + 1 < n; ++i)
        turn[i] = angleBetween(directionOf(q[i]), directionOf(q[i + 1]));
    // On an open contour the last turn stays 0, as nothing follows the last piece.
    if (closed)
        turn[n - 1] = angleBetween(directionOf(q[n - 1]), directionOf(q[0]));

    std::vector<Run> eligible;
    float straight = 0.0f;
    for (const Run &r : runsOf(q, turn, closed, width))
        if (r.straight && r.length >= width) {
            eligible.push_back(r);
            straight += r.length;
        }
    // A square of side 10 with width 5 has 0.5 long pieces. Corner pieces and the very first piece
    // drop out, leaving 37.5 of 40 straight, about 0.94, so the tabs go on the sides.
    const float ratio = total > 0.0f ? straight / total : 0.0f;
    if (ratio > kRatioForStraight)
        return onStraightRuns(eligible, layout, count, distance, width);
    return evenly(q, layout, count, distance, width);
}

} // namespace workarea
