/*
 * Joins open slices end to start into longer paths. Both functions index the slices' start points,
 * then walk from each unused slice to one starting near the current end, marking slices used as
 * they go. stitchOffsetSlices ranks the candidates by their place along the source path and can
 * return open chains or loops. stitchClosedLoops takes the first candidate and keeps a chain when
 * it comes back to its seed. Joined ends are merged by dropping the earlier vertex.
 */
#include "PolylineOffset.h"

#include "SegmentGeometry.h"

#include <algorithm>
#include <cmath>

namespace cavc {

namespace {

// Adds the boxes in slice order, so that a query hit can serve as a slice number. finish() comes
// after the last add and before the index is handed out for queries.
template <typename StartOf>
PackedBoxIndex<double> startPointIndex(std::size_t count, StartOf startOf, double t)
{
    PackedBoxIndex<double> index(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2<double> p = startOf(i);
        index.add(p.x - t, p.y - t, p.x + t, p.y + t);
    }
    index.finish();
    return index;
}

// The reach used for joins: the boxes of half size t about both points meet.
bool withinReach(const Vector2<double> &a, const Vector2<double> &b, double t)
{
    return std::abs(a.x - b.x) <= 2.0 * t && std::abs(a.y - b.y) <= 2.0 * t;
}

} // namespace

// Slices need at least one vertex, since their first and last points are read. Candidates are
// ranked by intrStartIndex, counted cyclically with indexModulus. With closeLoops false, chains
// come out as open paths even if their ends meet.
std::vector<Path3d> stitchOffsetSlices(const std::vector<OffsetSlice> &slices, bool closeLoops,
                                       std::size_t indexModulus, double t)
{
    std::vector<Path3d> result;
    if (slices.empty())
        return result;
    if (slices.size() == 1) {
        Path3d copy = slices[0].pline;
        // A lone slice is closed when its ends meet, by dropping the repeated vertex. If they
        // don't meet, it is still returned, open, even with closeLoops set.
        if (closeLoops && copy.size() > 1 &&
            fuzzyEqual(copy[0].pos(), copy.lastVertex().pos(), t)) {
            copy.vertices.pop_back();
            copy.closed = true;
        }
        result.push_back(std::move(copy));
        return result;
    }
    const PackedBoxIndex<double> index = startPointIndex(
        slices.size(), [&](std::size_t i) { return slices[i].pline[0].pos(); }, t);
    std::vector<bool> used(slices.size(), false);
    std::vector<std::size_t> hits;
    std::vector<std::size_t> stack;
    stack.reserve(8);

    for (std::size_t s = 0; s < slices.size(); ++s) {
        if (used[s])
            continue;
        used[s] = true;
        Path3d chain;
        std::size_t current = s;
        const Vector2<double> chainStart = slices[s].pline[0].pos();
        std::size_t joins = 0;
        // Chain length at the last joint that came back within reach of the start.
        std::size_t lastReturn = 0;
        bool discard = false;
        for (;;) {
            for (const PolylineVertex<double> &v : slices[current].pline.vertices)
                chain.addVertex(v);
            // The end is tested against the start after each joined slice but not after the seed
            // alone. lastReturn counts the vertex that repeats the start, which the closing step
            // removes later.
            const Vector2<double> end = chain.lastVertex().pos();
            if (joins > 0 && withinReach(end, chainStart, t))
                lastReturn = chain.size();
            hits.clear();
            index.query(end.x - t, end.y - t, end.x + t, end.y + t, hits, stack);
            // The seed is already marked used, so it cannot be found again here; a chain ends when
            // no unused slice starts near its end, not when it meets its own start.
            hits.erase(
                std::remove_if(hits.begin(), hits.end(), [&](std::size_t h) { return used[h]; }),
                hits.end());
            const std::size_t from = slices[current].intrStartIndex;
            // Steps forward along the source from the current slice's start index. With modulus 10
            // and from 8, a slice at 9 scores 1 and one at 1 scores 1 + 10 - 8 = 3. Adding the
            // modulus before subtracting keeps the unsigned result from wrapping.
            auto key = [&](std::size_t h) {
                const std::size_t to = slices[h].intrStartIndex;
                return to < from ? to + indexModulus - from : to - from;
            };
            auto returnsToStart = [&](std::size_t h) {
                return fuzzyEqual(slices[h].pline.lastVertex().pos(), chainStart);
            };
            std::stable_sort(hits.begin(), hits.end(), [&](std::size_t a, std::size_t b) {
                const std::size_t ka = key(a);
                const std::size_t kb = key(b);
                if (ka != kb)
                    return ka < kb;
                // On equal steps, a slice that leads straight back to the start goes last, so the
                // chain takes in the other piece first. Remaining ties keep the query's order.
                return !returnsToStart(a) && returnsToStart(b);
            });
            if (hits.empty())
                break;
            const std::size_t h = hits.front();
            // Each join uses up a slice, so the walk ends. Slices taken here stay used even if the
            // chain is later cut back or dropped, and seed no chain of their own.
            used[h] = true;
            // The chain's last vertex and the next slice's first are the same joint. The later one
            // is kept because its bulge describes the segment that leaves the joint.
            chain.vertices.pop_back();
            current = h;
            if (++joins > slices.size()) {
                discard = true;
                break;
            }
        }
        if (discard || chain.size() < 2)
            continue;
        if (closeLoops) {
            // The offset of a closed path is made of loops only. Crossings that lie inside
            // the source by less than the validity tolerance leave short bypass pieces beside
            // a loop; a chain that ran on through such a bypass is cut back to where it last
            // met its start, and a chain that never closes is one of those leftovers.
            if (!withinReach(chain.lastVertex().pos(), chainStart, t)) {
                if (lastReturn == 0)
                    continue;
                chain.vertices.resize(lastReturn);
            }
            // The last vertex repeats the start, and the closed flag now stands for that link. Two
            // vertices are enough for a loop, as two arcs can form a circle.
            chain.vertices.pop_back();
            if (chain.size() < 2)
                continue;
            chain.closed = true;
        }
        result.push_back(std::move(chain));
    }
    return result;
}

// Returns closed loops only: a chain that finds no further slice is dropped, and its slices stay
// used. Slices need at least one vertex.
std::vector<Path3d> stitchClosedLoops(const std::vector<Path3d> &slices, double t)
{
    std::vector<Path3d> result;
    if (slices.empty())
        return result;
    const PackedBoxIndex<double> index = startPointIndex(
        slices.size(), [&](std::size_t i) { return slices[i][0].pos(); }, t);
    std::vector<bool> used(slices.size(), false);
    std::vector<std::size_t> hits;
    std::vector<std::size_t> stack;
    stack.reserve(8);

    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        Path3d chain = slices[i];
        chain.closed = false;
        std::size_t joins = 0;
        for (;;) {
            const Vector2<double> end = chain.lastVertex().pos();
            hits.clear();
            index.query(end.x - t, end.y - t, end.x + t, end.y + t, hits, stack);
            // The seed stays a valid hit although it is marked used, because meeting it again is
            // how this walk recognises a closed loop.
            hits.erase(std::remove_if(hits.begin(), hits.end(),
                                      [&](std::size_t h) { return used[h] && h != i; }),
                       hits.end());
            if (hits.empty())
                break;
            const std::size_t h = hits.front();
            if (h == i) {
                // Three vertices including the repeated start leave two after the pop, the least
                // that a loop of arcs needs. A shorter chain is dropped.
                if (chain.size() >= 3) {
                    chain.vertices.pop_back();
                    chain.closed = true;
                    result.push_back(std::move(chain));
                }
                break;
            }
            // The joint is stored in both pieces; dropping the chain's copy keeps the next slice's
            // vertex, with the bulge of the segment that follows.
            chain.vertices.pop_back();
            for (const PolylineVertex<double> &v : slices[h].vertices)
                chain.addVertex(v);
            used[h] = true;
            if (++joins > slices.size())
                break;
        }
    }
    return result;
}

} // namespace cavc
