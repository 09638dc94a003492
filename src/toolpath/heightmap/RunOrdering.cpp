/*
 * Puts cutting pieces into a greedy order in which each piece is chosen by its distance from the
 * end of the one before, turned round when its far end is the better entry. Tags on a height grid
 * are joined into straight runs and picked by a sweep that prefers neighbouring lines; free
 * polylines are picked by plain XY distance through a grid of end points. Both orderings keep the
 * first input piece in front. A turned piece has start and end swapped and its reversed flag set,
 * while its inner points keep their old order and are read backwards on output.
 */
#include "internal/RunOrdering.h"

#include "FBVH.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace fbvh {

namespace {

// The cross coordinate tells which line a tag lies on, the along coordinate its place on that
// line. With alongAxis 1 the column is cross and the row along; any other value gives the reverse.
int sweepCross(const PassPointTag &t, int alongAxis)
{
    return alongAxis == 1 ? t.column : t.row;
}

int sweepAlong(const PassPointTag &t, int alongAxis)
{
    return alongAxis == 1 ? t.row : t.column;
}

double sweepEuclid(const PassPointTag &a, const PassPointTag &b)
{
    const double dc = double(b.column) - a.column, dr = double(b.row) - a.row;
    return std::sqrt(dc * dc + dr * dr);
}

// Collects the best offer of one search. The found flag is kept apart from the measure, so the
// first offer counts whatever its value and an empty search is not mistaken for run 0.
struct SweepChoice
{
    std::size_t run = 0;
    bool atEnd = false;
    double measure = std::numeric_limits<double>::infinity();
    bool found = false;

    void offer(std::size_t index, bool end, double value)
    {
        // The strict comparison leaves ties with the earlier offer: the lower index, and within
        // one run the start before the end.
        if (!found || value < measure) {
            run = index;
            atEnd = end;
            measure = value;
            found = true;
        }
    }
};

} // namespace

// Starts with runs[0] as it stands and places one run per loop pass. It searches ahead in the
// current sweep direction, then in the opposite one, and at last takes the nearest end of whatever
// is left. That last step finds something as long as a run is unvisited, so the loop ends with
// each input run placed once.
std::vector<TagRun> orderRunsBySweep(std::vector<TagRun> runs, int window, int alongAxis)
{
    std::vector<TagRun> ordered;
    if (runs.empty())
        return ordered;
    std::vector<bool> visited(runs.size(), false);
    ordered.push_back(runs[0]);
    visited[0] = true;
    PassPointTag cur = runs[0].end;
    int direction = 1;
    // A tag on the current line itself is ahead in neither direction, so further runs on that line
    // are reached only from another line or through the last resort below.
    const auto ahead = [&](const PassPointTag &t, int dir) {
        return dir * (sweepCross(t, alongAxis) - sweepCross(cur, alongAxis)) >= 1;
    };
    // Compares closed ranges along the line: 10..20 and 20..30 overlap, 10..20 and 21..30 do not.
    // Min and max are needed because a turned run has its start behind its end.
    const auto overlaps = [&](const TagRun &candidate) {
        const TagRun &last = ordered.back();
        const int a0 = std::min(sweepAlong(last.start, alongAxis), sweepAlong(last.end, alongAxis));
        const int a1 = std::max(sweepAlong(last.start, alongAxis), sweepAlong(last.end, alongAxis));
        const int b0 = std::min(sweepAlong(candidate.start, alongAxis),
                                sweepAlong(candidate.end, alongAxis));
        const int b1 = std::max(sweepAlong(candidate.start, alongAxis),
                                sweepAlong(candidate.end, alongAxis));
        return a0 <= b1 && b0 <= a1;
    };
    // Orders by cross distance, with the along distance only as a tie-break. Two int coordinates
    // differ by less than 2^32, so the quotient stays below 0.005 and can't outweigh one whole
    // line.
    const auto lateral = [&](const PassPointTag &t) {
        return std::abs(double(sweepCross(t, alongAxis)) - sweepCross(cur, alongAxis)) +
               std::abs(double(sweepAlong(t, alongAxis)) - sweepAlong(cur, alongAxis)) /
                   999999995904.0;
    };
    // Each line crossed costs 100 extra. One line over and 50 along gives about 50.01 + 100 =
    // 150.01, which beats two lines over and 0 along with 2 + 200 = 202.
    const auto penalised = [&](const PassPointTag &t) {
        return sweepEuclid(cur, t) +
               100.0 * std::abs(double(sweepCross(t, alongAxis)) - sweepCross(cur, alongAxis));
    };
    // The stages go from strict to loose: overlapping runs within the window by straight distance,
    // overlapping runs at any reach by line, then all runs ahead by penalised distance. A looser
    // stage is tried only when the stricter one found nothing.
    const auto search = [&](int dir) {
        for (int stage = 0; stage < 3; ++stage) {
            SweepChoice choice;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (visited[i])
                    continue;
                const TagRun &run = runs[i];
                if (stage < 2 && !overlaps(run))
                    continue;
                // The start decides whether a run takes part at all; its end is an extra entry,
                // offered only if it is ahead too.
                if (!ahead(run.start, dir))
                    continue;
                const bool endAhead = ahead(run.end, dir);
                if (stage == 0) {
                    const int reach = dir * (sweepCross(run.start, alongAxis) -
                                             sweepCross(cur, alongAxis));
                    if (reach > window)
                        continue;
                    choice.offer(i, false, sweepEuclid(cur, run.start));
                    const int endReach =
                        dir * (sweepCross(run.end, alongAxis) - sweepCross(cur, alongAxis));
                    if (endAhead && endReach <= window)
                        choice.offer(i, true, sweepEuclid(cur, run.end));
                } else if (stage == 1) {
                    choice.offer(i, false, lateral(run.start));
                    if (endAhead)
                        choice.offer(i, true, lateral(run.end));
                } else {
                    choice.offer(i, false, penalised(run.start));
                    if (endAhead)
                        choice.offer(i, true, penalised(run.end));
                }
            }
            if (choice.found)
                return choice;
        }
        return SweepChoice();
    };
    while (ordered.size() < runs.size()) {
        SweepChoice choice = search(direction);
        if (!choice.found) {
            choice = search(-direction);
            // The turn lasts: later searches go on in this direction until nothing is left ahead
            // there.
            if (choice.found)
                direction = -direction;
        }
        if (!choice.found) {
            // Reached when no unvisited run starts on another line, so both ends are offered
            // without the ahead test. The sweep then begins again in the positive direction.
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (visited[i])
                    continue;
                choice.offer(i, false, sweepEuclid(cur, runs[i].start));
                choice.offer(i, true, sweepEuclid(cur, runs[i].end));
            }
            direction = 1;
        }
        // Works on a copy, so the input keeps its indices and orientation for the searches that
        // follow.
        TagRun run = runs[choice.run];
        if (choice.atEnd) {
            std::swap(run.start, run.end);
            run.reversed = true;
        }
        visited[choice.run] = true;
        cur = run.end;
        ordered.push_back(std::move(run));
    }
    return ordered;
}

// Nearest-neighbour ordering from the end of segments[0], which stays first and unturned. Equal
// distances go to the lower index, then to the start before the end, so the result does not depend
// on the order of entries inside a cell.
std::vector<PolylineSegment> orderSegmentsNearest(std::vector<PolylineSegment> segments)
{
    std::vector<PolylineSegment> ordered;
    if (segments.empty())
        return ordered;
    const std::size_t n = segments.size();
    // End points in a uniform grid; the search grows ring by ring around the current point and
    // stops once no closer point can lie farther out.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // Only finite points widen the bounds; a single infinite one would make the cell size useless
    // for all the others.
    for (const PolylineSegment &s : segments) {
        for (const glm::vec4 &p : {s.start, s.end}) {
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                lo = glm::min(lo, glm::vec2(p));
                hi = glm::max(hi, glm::vec2(p));
            }
        }
    }
    // Aims at about one segment per cell. For 100 segments over 50 x 20, side is 10, the cell 5
    // and the grid 11 x 5. The minimum extent above keeps the cell size from being zero when all
    // points coincide.
    const int side = std::max(1, int(std::sqrt(double(n))));
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-6f));
    const float cell = std::max(extent.x, extent.y) / float(side);
    const int nx = std::max(1, std::min(side * 4, int(extent.x / cell) + 1));
    const int ny = std::max(1, std::min(side * 4, int(extent.y / cell) + 1));
    // Points that are not finite are filed under cell (0, 0), since converting them to int is
    // undefined. The clamp catches rounding at the upper border.
    const auto cellOf = [&](const glm::vec4 &p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return std::pair<int, int>(0, 0);
        return std::pair<int, int>(std::clamp(int((p.x - lo.x) / cell), 0, nx - 1),
                                   std::clamp(int((p.y - lo.y) / cell), 0, ny - 1));
    };
    // Each cell lists (segment, end) entries; a visited segment is swapped out of its cells.
    std::vector<std::vector<std::uint64_t>> grid(std::size_t(nx) * std::size_t(ny));
    // Back reference from each segment end to its cell and its position in that cell's list, which
    // allows removal without a search.
    std::vector<std::array<std::pair<std::size_t, std::size_t>, 2>> where(n);
    // Segment 0 is placed up front and so never enters the grid.
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t e = 0; e < 2; ++e) {
            const auto [cx, cy] = cellOf(e == 0 ? segments[i].start : segments[i].end);
            std::vector<std::uint64_t> &list = grid[std::size_t(cy) * std::size_t(nx) + std::size_t(cx)];
            where[i][e] = {std::size_t(cy) * std::size_t(nx) + std::size_t(cx), list.size()};
            // The lowest bit holds the end: the end of segment 5 is stored as 11, and 11 >> 1
            // gives 5, 11 & 1 gives 1.
            list.push_back((std::uint64_t(i) << 1) | e);
        }
    }
    const auto removeEntry = [&](std::size_t i) {
        for (std::size_t e = 0; e < 2; ++e) {
            // Read anew for each end: if both ends share a cell, removing the first may have moved
            // the second.
            const auto [c, pos] = where[i][e];
            std::vector<std::uint64_t> &list = grid[c];
            // The last entry fills the gap and its back reference follows. If the removed entry is
            // itself the last, it is written onto itself and then popped.
            const std::uint64_t moved = list.back();
            list[pos] = moved;
            where[std::size_t(moved >> 1)][moved & 1].second = pos;
            list.pop_back();
        }
    };

    ordered.reserve(n);
    ordered.push_back(std::move(segments[0]));
    glm::vec4 cur = ordered.back().end;
    for (std::size_t placed = 1; placed < n; ++placed) {
        // Best by (distance, index, end after start), distances in single precision.
        std::tuple<float, std::size_t, std::size_t> best(std::numeric_limits<float>::infinity(),
                                                        n, 2);
        const auto [ccx, ccy] = cellOf(cur);
        const int reach = std::max(nx, ny);
        // The early stop compares strictly, so a ring that could hold a point at exactly the best
        // distance is still searched and the tie rule holds. The largest ring covers the whole
        // grid from any cell.
        for (int ring = 0; ring <= reach; ++ring) {
            for (int y = ccy - ring; y <= ccy + ring; ++y) {
                if (y < 0 || y >= ny)
                    continue;
                const bool edgeRow = y == ccy - ring || y == ccy + ring;
                // Top and bottom rows are walked in full, the rows between only at their two outer
                // cells. Ring 2 thus visits 5 + 2 + 2 + 2 + 5 = 16 cells.
                for (int x = ccx - ring; x <= ccx + ring; x += edgeRow ? 1 : 2 * ring) {
                    if (x >= 0 && x < nx) {
                        for (std::uint64_t entry :
                             grid[std::size_t(y) * std::size_t(nx) + std::size_t(x)]) {
                            const std::size_t i = std::size_t(entry >> 1), e = entry & 1;
                            const glm::vec4 &p = e == 0 ? segments[i].start : segments[i].end;
                            const float dx = p.x - cur.x, dy = p.y - cur.y;
                            const float d = std::sqrt(dx * dx + dy * dy);
                            if (std::make_tuple(d, i, e) < best)
                                best = {d, i, e};
                        }
                    }
                    if (ring == 0)
                        break;
                }
            }
            // Cells of the next ring lie at least ring cells away.
            if (std::get<1>(best) < n && float(ring) * cell > std::get<0>(best))
                break;
        }
        std::size_t chosen = std::get<1>(best);
        bool atEnd = std::get<2>(best) == 1;
        // Index n is the initial value and means that no entry was accepted.
        if (chosen >= n) {
            // Only points that are no numbers are left: take the lowest index.
            for (std::size_t i = 1; i < n; ++i) {
                if (where[i][0].first != std::size_t(-1)) {
                    chosen = i;
                    break;
                }
            }
            atEnd = false;
        }
        // Must come before the mark below, which overwrites the cell number that the removal
        // reads, and before the segment is moved from, since the grid search reads end points by
        // index.
        removeEntry(chosen);
        where[chosen][0].first = std::size_t(-1);
        PolylineSegment next = std::move(segments[chosen]);
        if (atEnd) {
            std::swap(next.start, next.end);
            next.reversed = true;
        }
        cur = next.end;
        ordered.push_back(std::move(next));
    }
    return ordered;
}

// Rewrites tags in cutting order and leaves the last one in seed for the next call, so the layers
// depend on the order of the calls. With first set, the incoming seed is not read. Fewer than two
// tags leave both tags and seed as they were.
void FBVH::orderLayerRuns(std::vector<PassPointTag> &tags, int alongAxis, bool first,
                          PassPointTag &seed) const
{
    if (tags.size() < 2)
        return;
    std::vector<TagRun> runs;
    if (!first) {
        TagRun own;
        // The seed stands in as a run of one point at the front, which makes the sweep start from
        // where the previous layer ended.
        own.start = own.end = seed;
        runs.push_back(own);
    }
    const std::size_t seeded = runs.size();
    for (const PassPointTag &tag : tags) {
        // Keeps the first tag from being joined to the seed's run, which is dropped later.
        if (runs.size() > seeded) {
            TagRun &last = runs.back();
            const PassPointTag &before = last.tags.empty() ? last.start : last.tags.back();
            // Joins tags on the same line at most one step apart. With step 4, along positions 0,
            // 4 and 8 form one run and 16 opens the next.
            if (sweepCross(before, alongAxis) == sweepCross(tag, alongAxis) &&
                std::abs(sweepAlong(tag, alongAxis) - sweepAlong(before, alongAxis)) <= tag.step) {
                // The tag list is filled only from the second tag on, so an empty list means a run
                // of a single tag.
                if (last.tags.empty())
                    last.tags.push_back(last.start);
                last.tags.push_back(tag);
                last.end = tag;
                continue;
            }
        }
        TagRun run;
        run.start = run.end = tag;
        runs.push_back(run);
    }
    // Has to be read before runs is moved into the call.
    const int window = runs.front().start.step;
    std::vector<TagRun> ordered = orderRunsBySweep(std::move(runs), window, alongAxis);
    if (!first)
        ordered.erase(ordered.begin()); // the seed's own run, always kept first
    tags.clear();
    for (const TagRun &run : ordered) {
        if (run.tags.empty()) {
            // A single tag is written twice, so every run yields at least two tags.
            tags.push_back(run.start);
            tags.push_back(run.end);
        } else if (run.reversed) {
            tags.insert(tags.end(), run.tags.rbegin(), run.tags.rend());
        } else {
            tags.insert(tags.end(), run.tags.begin(), run.tags.end());
        }
    }
    seed = tags.back();
}

// Sets w of each point: 1 where the path breaks after it, 0 where it goes on to the next. The old
// w values are overwritten, and the return value is 0 in all cases. With reorderVerticals, the
// points are first cut into stacks of nearly equal XY and these are reordered.
int FBVH::markPathBreaks(std::vector<glm::vec4> &points, bool reorderVerticals) const
{
    if (points.size() < 2)
        return 0;
    if (reorderVerticals) {
        std::vector<PolylineSegment> segments;
        std::size_t i = 0;
        while (i < points.size()) {
            std::size_t j = i + 1;
            // Each point is compared with the one before it, not with the first of the stack, so a
            // slowly drifting chain stays together.
            while (j < points.size() &&
                   std::abs(double(points[j].x) - points[j - 1].x) < 0.11 &&
                   std::abs(double(points[j].y) - points[j - 1].y) < 0.11)
                ++j;
            PolylineSegment segment;
            segment.start = points[i];
            segment.end = points[j - 1];
            if (j - i >= 2)
                segment.points.assign(points.begin() + std::ptrdiff_t(i),
                                      points.begin() + std::ptrdiff_t(j));
            segments.push_back(std::move(segment));
            i = j;
        }
        std::vector<PolylineSegment> ordered = orderSegmentsNearest(std::move(segments));
        // Moves the starting segment to the back: A B C becomes B C A. The list is not empty here,
        // because at least two points came in.
        std::rotate(ordered.begin(), ordered.begin() + 1, ordered.end());
        points.clear();
        for (const PolylineSegment &segment : ordered) {
            if (segment.points.empty()) {
                // Without a point list the segment is one point with equal ends, so this writes it
                // twice.
                points.push_back(segment.reversed ? segment.end : segment.start);
                points.push_back(segment.reversed ? segment.start : segment.end);
            } else if (segment.reversed) {
                points.insert(points.end(), segment.points.rbegin(), segment.points.rend());
            } else {
                points.insert(points.end(), segment.points.begin(), segment.points.end());
            }
        }
    }
    // In tool diameters on both routes: a link shorter than the tool stays in the material.
    const float breakDistance = 1.05f * toolDiameter;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k == 0) {
            points[k].w = 0.0f;
        } else if (k + 1 == points.size()) {
            points[k].w = 1.0f;
        } else {
            // Only XY counts, so a vertical move never breaks the path. With a tool diameter of 6
            // the limit is 6.3: a gap of 7 gives 1, a gap of 5 gives 0.
            const float dx = points[k + 1].x - points[k].x, dy = points[k + 1].y - points[k].y;
            points[k].w = std::sqrt(dx * dx + dy * dy) >= breakDistance ? 1.0f : 0.0f;
        }
    }
    return 0;
}

} // namespace fbvh
