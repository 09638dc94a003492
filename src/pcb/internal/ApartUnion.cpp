#include "internal/ApartUnion.h"

#include "PcbGapGeometry.h"
#include "internal/ApartRings.h"
#include "internal/RingPieces.h"
#include "internal/SegmentGrid.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <numeric>

namespace pcbregions {

namespace {

bool before(const Clip::PointD &a, const Clip::PointD &b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// The ring parted into loops that each pass a point once: a loop closes wherever the walk
// comes back to a point still open on it.
void partAtRepeats(const Clip::PathD &ring, Clip::PathsD &loops)
{
    std::vector<std::size_t> order(ring.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return before(ring[a], ring[b]); });
    // Each point's number among the distinct ones, and where it stands on the open walk.
    std::vector<std::size_t> id(ring.size());
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && !(ring[order[k]] == ring[order[k - 1]]))
            ++distinct;
        id[order[k]] = distinct;
    }
    if (distinct + 1 == ring.size()) {
        loops.push_back(ring);
        return;
    }
    constexpr std::size_t kOff = ~std::size_t(0);
    std::vector<std::size_t> at(distinct + 1, kOff);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const std::size_t s = at[id[i]];
        if (s == kOff) {
            at[id[i]] = open.size();
            open.push_back(i);
            continue;
        }
        if (open.size() - s >= 3) {
            Clip::PathD loop;
            for (std::size_t k = s; k < open.size(); ++k)
                loop.push_back(ring[open[k]]);
            loops.push_back(std::move(loop));
        }
        for (std::size_t k = s + 1; k < open.size(); ++k)
            at[id[open[k]]] = kOff;
        open.resize(s + 1);
    }
    if (open.size() >= 3) {
        Clip::PathD loop;
        for (std::size_t k : open)
            loop.push_back(ring[k]);
        loops.push_back(std::move(loop));
    }
}

// Whether a vertex lies strictly between the ends of an edge and less than one unit of the
// clipping grid off it, measured up or down along edges flatter than 45 degrees and sideways
// along steeper ones: the union's repair snaps such an edge onto the vertex, and its rings then
// run otherwise than these.
bool snapsOntoEdge(const Clip::PathsD &loops)
{
    const double scale = Clip::ScaleForPrecision(kPcbClipPrecision);
    struct Grid
    {
        std::int64_t x, y;
    };
    std::vector<Clip::PointD> ends;
    std::vector<Grid> at;
    PcbBounds box;
    std::size_t vertices = 0;
    for (const Clip::PathD &loop : loops)
        vertices += loop.size();
    ends.reserve(2 * vertices);
    at.reserve(vertices);
    for (const Clip::PathD &loop : loops)
        for (const Clip::PointD &p : loop) {
            ends.insert(ends.end(), {p, p});
            at.push_back({std::llround(p.x * scale), std::llround(p.y * scale)});
            box.add(p);
        }
    pcbgrid::SegmentGrid grid(box.minX, box.minY, box.maxX, box.maxY, at.size(), 16.0 / scale);
    grid.fill(ends);
    // The loops in pieces of about as many vertices each, looked through side by side until
    // one piece finds a vertex.
    const std::vector<std::size_t> firsts = ringStarts(loops);
    // A small layer's look is quicker on this thread than waking others for it.
    constexpr std::size_t kPieceVertices = 16384;
    const std::size_t pieces = vertices < 8 * kPieceVertices ? 1 : vertices / kPieceVertices;
    const std::vector<std::size_t> cut = ringCuts(firsts, pieces);
    std::atomic<bool> found{false};
    geometry::SharedEach(geometry::ThreadPool::lasting(), pieces, [&](std::size_t piece) {
        for (std::size_t loopIndex = cut[piece]; loopIndex < cut[piece + 1]; ++loopIndex) {
            if (found.load(std::memory_order_relaxed))
                return;
            const Clip::PathD &loop = loops[loopIndex];
            const std::size_t first = firsts[loopIndex];
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Grid a = at[first + i], b = at[first + (i + 1) % n];
                const bool flat = std::llabs(b.x - a.x) >= std::llabs(b.y - a.y);
                // In the plane the edge is measured in: along it x, across it y.
                const auto seen = [flat](const Grid &g) { return flat ? g : Grid{g.y, g.x}; };
                Grid l = seen(a), r = seen(b);
                if (r.x < l.x)
                    std::swap(l, r);
                if (r.x - l.x < 2)
                    continue;
                const __int128 dx = r.x - l.x, dy = r.y - l.y;
                bool near = false;
                grid.forCells(loop[i], loop[(i + 1) % n], 2.0 / scale, [&](std::size_t cell) {
                    for (const std::uint32_t *k = grid.begin(cell); k != grid.end(cell) && !near;
                         ++k) {
                        const Grid w = seen(at[*k]);
                        if (w.x <= l.x || w.x >= r.x)
                            continue;
                        const __int128 height = dx * (w.y - l.y) - dy * (w.x - l.x);
                        near = height < dx && -height < dx;
                    }
                });
                if (near) {
                    found.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    }).finish(geometry::noCheck, 0.0, 0.0);
    return found.load();
}

} // namespace

bool uniteApartRings(const Clip::PathsD &rings, Clip::PathsD &out, RingNesting *nesting)
{
    // Thousands of rings, snapped and parted by pieces side by side, the loops kept in the
    // rings' order.
    constexpr std::size_t kPieceRings = 512;
    const std::size_t perPiece = rings.size() < 8 * kPieceRings ? 0 : kPieceRings;
    std::vector<Clip::PathsD> parted(geometry::piecesOf(rings.size(), perPiece));
    std::atomic<bool> unsnapped{false};
    const auto snapAndPart = [&](std::size_t piece, std::size_t from, std::size_t to) {
        Clip::PathD snapped;
        for (std::size_t k = from; k < to && !unsnapped.load(std::memory_order_relaxed); ++k) {
            if (!snapToClippingGrid(rings[k], snapped)) {
                unsnapped.store(true, std::memory_order_relaxed);
                return;
            }
            partAtRepeats(snapped, parted[piece]);
        }
    };
    geometry::eachPiece(geometry::ThreadPool::lasting(), rings.size(), perPiece, snapAndPart,
                        geometry::noCheck, 0.0, 0.0);
    if (unsnapped.load())
        return false;
    Clip::PathsD loops;
    std::size_t count = 0;
    for (const Clip::PathsD &part : parted)
        count += part.size();
    loops.reserve(count);
    for (Clip::PathsD &part : parted)
        std::move(part.begin(), part.end(), std::back_inserter(loops));
    if (loops.empty())
        return false;
    // The nesting and the look for vertices the union would snap onto an edge only read the
    // loops: side by side.
    std::vector<int> parents;
    std::vector<RingTouch> touches;
    bool nested = false, snaps = false;
    geometry::SharedEach(geometry::ThreadPool::lasting(), 2, [&](std::size_t k) {
        if (k == 0)
            nested = nestTouchingRings(loops, parents, nesting ? &touches : nullptr);
        else
            snaps = snapsOntoEdge(loops);
    }).finish(geometry::noCheck, 0.0, 0.0);
    if (!nested || snaps)
        return false;
    std::vector<char> reversed(loops.size(), 0);
    for (std::size_t k = 0; k < loops.size(); ++k) {
        std::size_t depth = 0;
        for (int p = parents[k]; p >= 0; p = parents[std::size_t(p)])
            ++depth;
        if ((Clip::Area(loops[k]) > 0.0) != (depth % 2 == 0)) {
            std::reverse(loops[k].begin(), loops[k].end());
            reversed[k] = 1;
        }
    }
    if (nesting) {
        // A pass's index read on the ring as turned.
        for (RingTouch &t : touches)
            for (int s = 0; s < 2; ++s)
                if (reversed[t.ring[s]])
                    t.index[s] = std::uint32_t(loops[t.ring[s]].size()) - 1 - t.index[s];
        nesting->parents = std::move(parents);
        nesting->touches = std::move(touches);
    }
    out = std::move(loops);
    return true;
}

} // namespace pcbregions
