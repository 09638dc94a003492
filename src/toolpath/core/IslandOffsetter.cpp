/*
 * Offsets a set of outer loops and holes together and resolves the places where the offsets run
 * into each other. compute drives the steps in a fixed order: offsetLoops makes the raw offsets,
 * findCrossings records where they meet, cutLoop slices the crossed loops there, and the surviving
 * pieces are stitched into closed loops. A loop or piece survives if its test point keeps the
 * offset distance from the input loops other than its own parent. The steps pass their data
 * through members that each call refills, so one instance cannot serve two threads at once.
 */
#include "IslandOffsetter.h"

#include "PolylineOffset.h"
#include "SegmentGeometry.h"
#include "internal/SegmentIndex.h"

#include <algorithm>

namespace cavc {

namespace {

// Serves as the slack in the distance test, the gap allowed when stitching and the smallest area
// kept, so a change shifts all three.
constexpr double kJoinTol = kOffsetEps<double>;

} // namespace

// The index is built from the member, since pline has been moved from by then. This needs polyline
// to be declared before segmentIndex, because members initialize in declaration order.
IslandLoop::IslandLoop(std::size_t parent, Path3d &&pline)
    : parentIndex(parent), polyline(std::move(pline)), segmentIndex(buildSegmentIndex(polyline))
{
}

const IslandLoop &IslandOffsetter::offsetLoop(std::size_t k) const
{
    // Outer offsets come first, then holes: with 3 outer offsets, k = 4 is m_holeOffsets[1]. The
    // crossing records store loops by this number.
    return k < m_outerOffsets.size() ? m_outerOffsets[k] : m_holeOffsets[k - m_outerOffsets.size()];
}

bool IslandLoopSet::isClearOfOthers(std::size_t skip, const Vector2<double> &point, double distance,
                                    std::vector<std::size_t> &queryStack) const
{
    for (std::size_t k = 0; k < loopCount(); ++k) {
        if (k == skip)
            continue;
        const IslandLoop &other = loop(k);
        if (!isPointValidForOffset(other.polyline, distance, other.segmentIndex, point, queryStack,
                                   kJoinTol))
            return false;
    }
    return true;
}

// skipLoop is the parent's position in the input. An offset lies at the limit distance from its
// own parent, so only the other loops can rule a point out.
bool IslandOffsetter::pointOnOffsetValid(std::size_t skipLoop, const Vector2<double> &point,
                                         double delta)
{
    return m_input->isClearOfOthers(skipLoop, point, delta, m_queryStack);
}

void IslandOffsetter::offsetLoops(double delta)
{
    m_outerOffsets.clear();
    m_holeOffsets.clear();
    // Counts input loops, outer ones first and holes after, and advances even when a loop yields
    // no offset. With 2 outer loops the first hole is parent 2, the number the validity test
    // skips.
    std::size_t parent = 0;
    for (const IslandLoop &loop : m_input->outerLoops) {
        for (Path3d &r : offsetPolyline(loop.polyline, delta)) {
            if (r.size() < 2)
                continue;
            // An outer loop turned inside out has vanished.
            if (r.closed && r.signedArea() < 0.0)
                continue;
            m_outerOffsets.emplace_back(parent, std::move(r));
        }
        ++parent;
    }
    for (const IslandLoop &loop : m_input->holeLoops) {
        for (Path3d &r : offsetPolyline(loop.polyline, delta)) {
            if (r.size() < 2)
                continue;
            // The sign of the result decides the group, not its source, so a hole's offset with
            // non-negative area joins the outer offsets.
            const bool hole = r.signedArea() < 0.0;
            (hole ? m_holeOffsets : m_outerOffsets).emplace_back(parent, std::move(r));
        }
        ++parent;
    }
}

void IslandOffsetter::findCrossings()
{
    const std::size_t count = m_outerOffsets.size() + m_holeOffsets.size();
    m_visited.clear();
    m_crossings.clear();
    m_crossingsOfLoop.assign(count, {});

    PackedBoxIndex<double> loopIndex(count);
    for (std::size_t k = 0; k < count; ++k) {
        const PackedBoxIndex<double> &si = offsetLoop(k).segmentIndex;
        loopIndex.add(si.minX, si.minY, si.maxX, si.maxY);
    }
    loopIndex.finish();

    for (std::size_t i = 0; i < count; ++i) {
        const IslandLoop &li = offsetLoop(i);
        m_queryResults.clear();
        loopIndex.query(li.segmentIndex.minX, li.segmentIndex.minY, li.segmentIndex.maxX,
                        li.segmentIndex.maxY, m_queryResults, m_queryStack);
        for (std::size_t j : m_queryResults) {
            // Pairs are stored in the order they were met: {0, 2} is recorded at i = 0, and at i =
            // 2 the lookup of {0, 2} skips the repeat, which would otherwise double every cut
            // point.
            if (j == i || m_visited.count({j, i}) != 0)
                continue;
            m_visited.insert({i, j});
            const IslandLoop &lj = offsetLoop(j);
            PolylineIntersectSet<double> found;
            findPolylineIntersects(li.polyline, lj.polyline, li.segmentIndex, found);
            // A single touching point is no crossing.
            if (found.intersects.size() < 2 && found.overlaps.size() < 2)
                continue;
            LoopCrossingSet set;
            set.loopIndex1 = i;
            set.loopIndex2 = j;
            set.points = std::move(found.intersects);
            if (!found.overlaps.empty()) {
                // Only the two ends of a coincident run become cut points, so a shared stretch is
                // not chopped at each vertex along it.
                auto runs = joinCoincidentOverlaps(found.overlaps, li.polyline, lj.polyline);
                set.points.insert(set.points.end(), runs.first.begin(), runs.first.end());
                set.points.insert(set.points.end(), runs.second.begin(), runs.second.end());
            }
            // The size before the push is the index the new set will get, so both entries must be
            // made before m_crossings grows.
            m_crossingsOfLoop[i].push_back(m_crossings.size());
            m_crossingsOfLoop[j].push_back(m_crossings.size());
            m_crossings.push_back(std::move(set));
        }
    }
}

void IslandOffsetter::cutLoop(std::size_t k, double delta, std::vector<Path3d> &pieces)
{
    const IslandLoop &loop = offsetLoop(k);
    const Path3d &pl = loop.polyline;
    const std::size_t p = loop.parentIndex;
    const std::size_t n = pl.size();

    m_cutPoints.clear();
    for (std::size_t c : m_crossingsOfLoop[k]) {
        const LoopCrossingSet &set = m_crossings[c];
        const bool isFirst = set.loopIndex1 == k;
        for (const PolylineIntersect<double> &pt : set.points)
            m_cutPoints[isFirst ? pt.sIndex1 : pt.sIndex2].push_back(pt.pos);
    }
    for (auto &entry : m_cutPoints) {
        const Vector2<double> start = pl[entry.first].pos();
        std::sort(entry.second.begin(), entry.second.end(),
                  [&](const Vector2<double> &a, const Vector2<double> &b) {
                      return distanceSquared2d(a, start) < distanceSquared2d(b, start);
                  });
    }

    for (const auto &entry : m_cutPoints) {
        const std::size_t s = entry.first;
        const std::vector<Vector2<double>> &cuts = entry.second;
        const PolylineVertex<double> &a = pl[s];
        const PolylineVertex<double> &b = pl[nextIndexWrapped(s, pl)];
        // Cuts c0, c1, c2 on one segment give the pieces c0-c1 and c1-c2 here; the walk further
        // down starts at c2.
        if (cuts.size() >= 2) {
            PolylineVertex<double> prev = splitSegmentAtPoint(a, b, cuts[0]).splitVertex;
            for (std::size_t m = 1; m < cuts.size(); ++m) {
                const SplitResult split = splitSegmentAtPoint(prev, b, cuts[m]);
                // Advanced before the checks, so a skipped piece still leaves the next one
                // starting at its own cut.
                prev = split.splitVertex;
                if (fuzzyEqual(split.updatedStart.pos(), split.splitVertex.pos()))
                    continue;
                if (!pointOnOffsetValid(p, segmentMidpoint(split.updatedStart, split.splitVertex),
                                        delta))
                    continue;
                Path3d piece;
                piece.addVertex(split.updatedStart);
                piece.addVertex(split.splitVertex);
                pieces.push_back(std::move(piece));
            }
        }
        Path3d piece;
        piece.addVertex(splitSegmentAtPoint(a, b, cuts.back()).splitVertex);
        std::size_t idx = nextIndexWrapped(s, pl);
        // The walk ends at the next segment that has a cut, at the latest s itself: with n = 4 and
        // s = 1 it visits 2, 3, 0, 1.
        for (std::size_t steps = 0; steps <= n; ++steps) {
            appendVertexMerging(piece, pl[idx], kPositionEps<double>);
            const auto found = m_cutPoints.find(idx);
            if (found != m_cutPoints.end()) {
                const Vector2<double> q = found->second.front();
                // The last vertex still describes the whole segment up to the next vertex; the
                // split trims it to end at q. The 0 bulge on q shapes nothing, as the piece stops
                // there.
                const SplitResult split =
                    splitSegmentAtPoint(piece.lastVertex(), pl[nextIndexWrapped(idx, pl)], q);
                piece.lastVertex() = split.updatedStart;
                appendVertexMerging(piece, PolylineVertex<double>(q, 0.0), kPositionEps<double>);
                break;
            }
            idx = nextIndexWrapped(idx, pl);
        }
        // Merging can leave a single vertex, and size() - 2 would then wrap around. A midpoint is
        // tested because the ends lie on another loop's offset, right at the limit distance.
        if (piece.size() >= 2 &&
            pointOnOffsetValid(p, segmentMidpoint(piece[piece.size() - 2], piece.lastVertex()),
                               delta))
            pieces.push_back(std::move(piece));
    }
}

IslandLoopSet IslandOffsetter::compute(const IslandLoopSet &input, double delta)
{
    IslandLoopSet result;
    // Borrowed for this call only: the helpers read the input through it, and both exits reset it.
    m_input = &input;
    offsetLoops(delta);
    const std::size_t count = m_outerOffsets.size() + m_holeOffsets.size();
    if (count == 0) {
        m_input = nullptr;
        return result;
    }
    findCrossings();

    std::vector<Path3d> pieces;
    const std::size_t outerCount = m_outerOffsets.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (m_crossingsOfLoop[k].empty()) {
            IslandLoop &loop = k < outerCount ? m_outerOffsets[k] : m_holeOffsets[k - outerCount];
            // With no crossings, one vertex speaks for the whole loop. Moving it out is fine
            // because cutLoop reads only loops that have crossings.
            if (pointOnOffsetValid(loop.parentIndex, loop.polyline[0].pos(), delta))
                (k < outerCount ? result.outerLoops : result.holeLoops).push_back(std::move(loop));
        } else {
            cutLoop(k, delta, pieces);
        }
    }
    // Runs after all loops are cut, since a closed result can need pieces from several of them.
    // That also leaves no single parent to record, hence index 0; offsetLoops numbers parents by
    // position and does not read this field from its input.
    for (Path3d &loop : stitchClosedLoops(pieces, kJoinTol)) {
        const double area = loop.signedArea();
        if (std::abs(area) < kJoinTol)
            continue;
        (area < 0.0 ? result.holeLoops : result.outerLoops).emplace_back(0, std::move(loop));
    }
    m_input = nullptr;
    return result;
}

} // namespace cavc
