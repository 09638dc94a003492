#include "SegmentWeld.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/LargePages.h>


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace pcbweld {

namespace {

// Below this many ends one run is quick enough; bands no more than an end's row can tell.
constexpr std::size_t kBandMinEnds = 1 << 17;
constexpr std::size_t kBandMaxEnds = std::size_t(1) << 31;
constexpr std::size_t kMaxBands = 16;

long long plusWrapped(long long v, long long d)
{
    return static_cast<long long>(std::uint64_t(v) + std::uint64_t(d));
}

std::uint64_t mixed(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// Keys to values by open addressing: a layer welds hundreds of thousands of points, and a
// lookup that misses the cache was most of the weld. The slots come zeroed from the system,
// so the pages of a large table that no key reaches are never touched; or, for the tables of
// many threads at once, from the allocator: each block the system maps and takes back again
// stops every thread of the process to forget it.
template <typename Key, typename Value, typename Hash> class FlatTable
{
public:
    FlatTable(std::size_t expected, Hash hash, bool fromSystem = true)
        : hash_(hash), fromSystem_(fromSystem)
    {
        std::size_t capacity = 16;
        while (2 * capacity < 3 * expected)
            capacity *= 2;
        allocate(capacity);
    }

    Value *find(const Key &key)
    {
        const std::size_t mask = capacity_ - 1;
        for (std::size_t i = hash_(key) & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }

    // Asks the memory for the slot a lookup of the key starts at.
    void prefetch(const Key &key) const
    {
        __builtin_prefetch(&slots_[hash_(key) & (capacity_ - 1)]);
    }

    // Adds the key without looking for it first.
    void add(const Key &key, const Value &value)
    {
        if (3 * (size_ + 1) > 2 * capacity_)
            grow();
        ++size_;
        place(key, value);
    }

private:
    struct Slot
    {
        Key key;
        Value value;
        bool used;
    };
    struct Free
    {
        std::size_t bytes = 0;
        bool fromSystem = true;
        void operator()(Slot *held) const
        {
            if (fromSystem)
                LargePages::freeZeroed(held, bytes);
            else
                std::free(held);
        }
    };

    void allocate(std::size_t capacity)
    {
        const std::size_t bytes = capacity * sizeof(Slot);
        void *held = nullptr;
        if (fromSystem_) {
            held = LargePages::allocateZeroed(bytes);
        } else if (!(held = std::calloc(capacity, sizeof(Slot)))) {
            throw std::bad_alloc();
        }
        slots_.reset(static_cast<Slot *>(held));
        slots_.get_deleter() = Free{bytes, fromSystem_};
        capacity_ = capacity;
    }

    void place(const Key &key, const Value &value)
    {
        const std::size_t mask = capacity_ - 1;
        std::size_t i = hash_(key) & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = Slot{key, value, true};
    }

    void grow()
    {
        std::unique_ptr<Slot[], Free> old = std::move(slots_);
        const std::size_t oldCapacity = capacity_;
        allocate(2 * oldCapacity);
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].used)
                place(old[i].key, old[i].value);
    }

    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);

    Hash hash_;
    bool fromSystem_;
    std::unique_ptr<Slot[], Free> slots_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

struct CellKey
{
    long long x, y;
    bool operator==(const CellKey &o) const { return x == o.x && y == o.y; }
};

// Cells of one block of 8 x 8 take neighbouring slots: the cells round a point, and the
// points met one after another along a contour, are looked up in a few cache lines.
std::size_t blockSlot(long long cx, long long cy)
{
    const std::uint64_t block = mixed(std::uint64_t(cx >> 3) * 0x9e3779b97f4a7c15ULL ^
                                      std::uint64_t(cy >> 3));
    return std::size_t(block << 6 | std::uint64_t(cx & 7) << 3 | std::uint64_t(cy & 7));
}

struct CellHash
{
    std::size_t operator()(const CellKey &c) const { return blockSlot(c.x, c.y); }
};

PcbContourPoint placeXY(const PcbPlacementMatrix &m, const float *v)
{
    const double x = v[0], y = v[1], z = v[2];
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13]};
}

} // namespace

void NodeEdges::build(std::size_t nodeCount,
                      const std::vector<std::pair<std::size_t, std::size_t>> &edges)
{
    starts_.assign(nodeCount + 1, 0);
    for (const auto &[a, b] : edges) {
        ++starts_[a + 1];
        ++starts_[b + 1];
    }
    for (std::size_t n = 0; n < nodeCount; ++n)
        starts_[n + 1] += starts_[n];
    edges_.resize(2 * edges.size());
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        edges_[next[edges[e].first]++] = e;
        edges_[next[edges[e].second]++] = e;
    }
}

namespace {

// The nodes a tiny segment's ends land on made one, the edges left within one node dropped,
// and each node's edges listed.
void joinShortPairs(WeldedSegments &graph,
                    const std::vector<std::pair<std::size_t, std::size_t>> &shortPairs)
{
    if (!shortPairs.empty()) {
        std::vector<std::size_t> parent(graph.nodes.size());
        for (std::size_t i = 0; i < parent.size(); ++i)
            parent[i] = i;
        const auto root = [&](std::size_t i) {
            while (parent[i] != i)
                i = parent[i] = parent[parent[i]];
            return i;
        };
        for (const auto &[a, b] : shortPairs) {
            const std::size_t ra = root(a), rb = root(b);
            if (ra != rb)
                parent[std::max(ra, rb)] = std::min(ra, rb);
        }
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        std::vector<std::uint64_t> keptSegments;
        for (std::size_t e = 0; e < graph.edges.size(); ++e) {
            const std::size_t a = root(graph.edges[e].first), b = root(graph.edges[e].second);
            if (a == b)
                continue;
            kept.emplace_back(a, b);
            keptSegments.push_back(graph.segments[e]);
        }
        graph.edges = std::move(kept);
        graph.segments = std::move(keptSegments);
    }
    graph.incident.build(graph.nodes.size(), graph.edges);
}

// Takes p into the graph's bounds.
void grow(WeldedSegments &graph, const PcbContourPoint &p)
{
    if (!graph.boundsSet) {
        graph.minX = graph.maxX = p.x;
        graph.minY = graph.maxY = p.y;
        graph.boundsSet = true;
        return;
    }
    graph.minX = std::min(graph.minX, p.x);
    graph.maxX = std::max(graph.maxX, p.x);
    graph.minY = std::min(graph.minY, p.y);
    graph.maxY = std::max(graph.maxY, p.y);
}

WeldedSegments weldInOneRun(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            double weldDistance, bool collapseShort)
{
    WeldedSegments graph;
    const double weldSquared = weldDistance * weldDistance;
    const std::size_t vertexCount = xyz.size() / 3;
    // The points met are listed by blocks of 2 x 2 cells, which the 3 x 3 cells round a point
    // lie in four of: four lookups instead of nine. A block lists the points that made a node
    // and those taken onto another point's node, so that the same point always lands on the
    // same node, even when a nearer one was made since it was first met (a loop's first point
    // comes back at its end). Each block's points in the order met: the block's first and
    // last, and each point's next in its block. A vector per block cost an allocation for
    // nearly every node.
    constexpr std::size_t kNone = ~std::size_t(0);
    struct BlockPoints
    {
        std::size_t first, last;
    };
    struct Met
    {
        PcbContourPoint at;
        CellKey cell;
        std::size_t node;
        bool made;
    };
    FlatTable<CellKey, BlockPoints, CellHash> blocks(vertexCount / 2 + 1, CellHash{});
    std::vector<Met> met;
    std::vector<std::size_t> nextInBlock;
    // Written once through from the start: a fault per large page rather than per small one.
    LargePages::reserve(graph.nodes, vertexCount / 2 + 1, false);
    LargePages::reserve(graph.edges, vertexCount / 2, false);
    LargePages::reserve(graph.segments, vertexCount / 2, false);
    LargePages::reserve(met, vertexCount / 2 + 1, false);
    LargePages::reserve(nextInBlock, vertexCount / 2 + 1, false);
    // A point with no cell of its own (not finite, or too far out to number) in the lowest;
    // both zeros in one.
    const auto cellOf = [&](double v) {
        const double c = std::floor(v / weldDistance);
        return std::fabs(c) < 9e18 ? static_cast<long long>(c)
                                   : std::numeric_limits<long long>::min();
    };
    // Cell numbers wrap as unsigned numbers do: no overflow past the outermost cells, whose
    // neighbours across the wrap hold nothing within the weld distance of them.
    const auto plus = [](long long v, long long d) {
        return static_cast<long long>(std::uint64_t(v) + std::uint64_t(d));
    };
    // The block holding cell c and the one holding its neighbour on the other side.
    const auto blockPair = [&](long long c) {
        const long long own = c >> 1;
        return std::pair<long long, long long>{own, plus(own, (c & 1) != 0 ? 1 : -1)};
    };
    const auto weldPoint = [&](const PcbContourPoint &p) {
        const long long cx = cellOf(p.x);
        const long long cy = cellOf(p.y);
        // A point met before lands where it did. Else the node the cells asked one by one
        // gave: the first in column, then row order of the cells, then in the order made, that
        // lies within the weld distance.
        std::size_t best = kNone;
        std::uint64_t bestRank = 9;
        BlockPoints *own = nullptr;
        const auto [ownX, otherX] = blockPair(cx);
        const auto [ownY, otherY] = blockPair(cy);
        for (const long long bx : {ownX, otherX})
            for (const long long by : {ownY, otherY}) {
                BlockPoints *found = blocks.find({bx, by});
                if (!found)
                    continue;
                if (bx == ownX && by == ownY)
                    own = found;
                for (std::size_t i = found->first; i != kNone; i = nextInBlock[i]) {
                    const Met &m = met[i];
                    if (m.at.x == p.x && m.at.y == p.y)
                        return m.node;
                    if (!m.made)
                        continue;
                    const std::uint64_t dx = std::uint64_t(m.cell.x) - std::uint64_t(cx) + 1;
                    const std::uint64_t dy = std::uint64_t(m.cell.y) - std::uint64_t(cy) + 1;
                    if (dx > 2 || dy > 2)
                        continue;
                    const std::uint64_t rank = 3 * dx + dy;
                    if (rank < bestRank && squaredDistance(m.at, p) <= weldSquared) {
                        best = m.node;
                        bestRank = rank;
                    }
                }
            }
        std::size_t node = best;
        if (node == kNone) {
            node = graph.nodes.size();
            graph.nodes.push_back(p);
        }
        const std::size_t entry = met.size();
        met.push_back({p, {cx, cy}, node, best == kNone});
        nextInBlock.push_back(kNone);
        if (own) {
            nextInBlock[own->last] = entry;
            own->last = entry;
        } else {
            blocks.add({ownX, ownY}, BlockPoints{entry, entry});
        }
        return node;
    };
    // A segment mostly starts where the one before ended: that point's node without a lookup.
    PcbContourPoint last{};
    std::size_t lastNode = kNone;
    const auto weld = [&](const PcbContourPoint &p) {
        if (lastNode != kNone && p.x == last.x && p.y == last.y)
            return lastNode;
        last = p;
        return lastNode = weldPoint(p);
    };
    // The tables are far larger than the caches and the points of one segment land in
    // unrelated slots: the slots a segment a few ahead will ask for are fetched meanwhile.
    constexpr std::size_t kAhead = 8;
    const auto prefetch = [&](std::size_t k) {
        const PcbContourPoint p = placeXY(world, &xyz[k * 3]);
        const auto [ownX, otherX] = blockPair(cellOf(p.x));
        const auto [ownY, otherY] = blockPair(cellOf(p.y));
        for (const long long bx : {ownX, otherX})
            for (const long long by : {ownY, otherY})
                blocks.prefetch({bx, by});
    };
    std::vector<std::pair<std::size_t, std::size_t>> shortPairs;
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        if (k + 2 * kAhead + 1 < vertexCount)
            prefetch(k + 2 * kAhead + 1);
        const PcbContourPoint a = placeXY(world, &xyz[k * 3]);
        const PcbContourPoint b = placeXY(world, &xyz[(k + 1) * 3]);
        grow(graph, a);
        grow(graph, b);
        // Not finite ends never weld and fail the loop checks downstream.
        if (!(squaredDistance(a, b) > weldSquared)) {
            if (collapseShort && std::isfinite(a.x) && std::isfinite(a.y) &&
                std::isfinite(b.x) && std::isfinite(b.y))
                shortPairs.emplace_back(weld(a), weld(b));
            continue;
        }
        const std::size_t na = weld(a);
        const std::size_t nb = weld(b);
        graph.edges.emplace_back(na, nb);
        graph.segments.push_back(static_cast<std::uint64_t>(k));
    }
    joinShortPairs(graph, shortPairs);
    return graph;
}

// The cell number of v, as weldInOneRun numbers cells.
long long cellNumber(double v, double weldDistance)
{
    const double c = std::floor(v / weldDistance);
    return std::fabs(c) < 9e18 ? static_cast<long long>(c) : std::numeric_limits<long long>::min();
}

// The weld by bands of cell rows side by side, the same graph as one run's. An end's node
// depends only on the ends met before it in the rows beside its own, so each band finds, for
// each of its ends, the earlier end at the same point or the earlier ends within the weld
// distance in the cells round it (its own rows and one row past each side read), without
// knowing which of them made nodes. One pass in the order met then settles each end as one
// run would: onto the node of the same point, else of the nearest cell's first end that made
// one, else onto a node of its own.
WeldedSegments weldInBands(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                           double weldDistance, bool collapseShort, std::size_t bandCount)
{
    const double weldSquared = weldDistance * weldDistance;
    const std::size_t vertexCount = xyz.size() / 3;
    constexpr std::uint32_t kNone = ~std::uint32_t(0);
    const auto placed = [&](std::size_t v) { return placeXY(world, &xyz[v * 3]); };
    // Whether segment k's ends are welded: a long one's are, a tiny one's when it is collapsed.
    const auto welded = [&](const PcbContourPoint &a, const PcbContourPoint &b) {
        if (squaredDistance(a, b) > weldSquared)
            return true;
        return collapseShort && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) &&
               std::isfinite(b.y);
    };
    // Bands between rows of equal shares of a sample of the ends.
    std::vector<long long> rows;
    constexpr std::size_t kSampleStride = 61;
    for (std::size_t v = 0; v < vertexCount; v += kSampleStride)
        rows.push_back(cellNumber(placed(v).y, weldDistance));
    std::sort(rows.begin(), rows.end());
    // Band b holds the rows from starts[b] to before starts[b + 1].
    std::vector<long long> starts{std::numeric_limits<long long>::min()};
    for (std::size_t b = 1; b < bandCount && !rows.empty(); ++b) {
        const long long row = rows[b * rows.size() / bandCount];
        if (row > starts.back())
            starts.push_back(row);
    }
    const std::size_t bands = starts.size();

    // For each end: the first earlier end at the same point, and where there is none the
    // earlier ends within the weld distance, best first (the nearest cell in the one run's
    // order of cells, then the first met).
    struct Candidate
    {
        std::uint32_t end, earlier, rank;
    };
    std::vector<std::uint32_t> same(vertexCount, kNone);
    std::vector<std::uint8_t> bandOf(vertexCount, 0);
    std::vector<std::vector<Candidate>> candidates(bands);
    // The welded ends each band reads, by stretches of the segments side by side, in the order
    // met: its own, and marked those of the rows beside it.
    constexpr std::uint32_t kBeside = std::uint32_t(1) << 31;
    constexpr std::size_t kStretchSegments = 16384;
    const std::size_t segmentCount = vertexCount / 2;
    const std::size_t stretches = geometry::piecesOf(segmentCount, kStretchSegments);
    std::vector<std::vector<std::vector<std::uint32_t>>> reads(
        stretches, std::vector<std::vector<std::uint32_t>>(bands));
    const auto bandOfRow = [&](long long row) {
        return std::size_t(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin()) -
               1;
    };
    const auto readStretch = [&](std::size_t stretch, std::size_t from, std::size_t to) {
        std::vector<std::vector<std::uint32_t>> &lists = reads[stretch];
        for (std::size_t s = from; s < to; ++s) {
            const PcbContourPoint a = placed(2 * s), b = placed(2 * s + 1);
            if (!welded(a, b))
                continue;
            for (const std::size_t v : {2 * s, 2 * s + 1}) {
                const long long row = cellNumber(v == 2 * s ? a.y : b.y, weldDistance);
                const std::size_t own = bandOfRow(row);
                lists[own].push_back(std::uint32_t(v));
                const std::size_t below =
                    row > std::numeric_limits<long long>::min() ? bandOfRow(row - 1) : own;
                const std::size_t above =
                    row < std::numeric_limits<long long>::max() ? bandOfRow(row + 1) : own;
                if (below != own)
                    lists[below].push_back(std::uint32_t(v) | kBeside);
                if (above != own && above != below)
                    lists[above].push_back(std::uint32_t(v) | kBeside);
            }
        }
    };
    geometry::eachPiece(geometry::ThreadPool::lasting(), segmentCount, kStretchSegments,
                        readStretch, geometry::noCheck, 0.0, 0.0);
    geometry::SharedEach(geometry::ThreadPool::lasting(), bands, [&](std::size_t band) {
        struct BlockPoints
        {
            std::uint32_t first, last;
        };
        struct Met
        {
            PcbContourPoint at;
            CellKey cell;
            std::uint32_t end;
        };
        std::size_t entries = 0;
        for (const std::vector<std::vector<std::uint32_t>> &lists : reads)
            entries += lists[band].size();
        FlatTable<CellKey, BlockPoints, CellHash> blocks(entries / 2 + 1, CellHash{}, false);
        std::vector<Met> met;
        std::vector<std::uint32_t> nextInBlock;
        met.reserve(entries);
        nextInBlock.reserve(entries);
        std::vector<Candidate> &found = candidates[band];
        const auto take = [&](std::size_t v, bool own) {
            const PcbContourPoint p = placed(v);
            const long long cy = cellNumber(p.y, weldDistance);
            const long long cx = cellNumber(p.x, weldDistance);
            const long long ownX = cx >> 1, otherX = plusWrapped(ownX, (cx & 1) != 0 ? 1 : -1);
            const long long ownY = cy >> 1, otherY = plusWrapped(ownY, (cy & 1) != 0 ? 1 : -1);
            BlockPoints *home = blocks.find({ownX, ownY});
            if (own) {
                bandOf[v] = std::uint8_t(band);
                const std::size_t before = found.size();
                for (const long long bx : {ownX, otherX})
                    for (const long long by : {ownY, otherY}) {
                        const BlockPoints *at =
                            bx == ownX && by == ownY ? home : blocks.find({bx, by});
                        if (!at)
                            continue;
                        for (std::uint32_t i = at->first; i != kNone; i = nextInBlock[i]) {
                            const Met &m = met[i];
                            if (m.at.x == p.x && m.at.y == p.y) {
                                same[v] = m.end;
                                found.resize(before);
                                return;
                            }
                            const std::uint64_t dx = std::uint64_t(m.cell.x) - std::uint64_t(cx) + 1;
                            const std::uint64_t dy = std::uint64_t(m.cell.y) - std::uint64_t(cy) + 1;
                            if (dx > 2 || dy > 2 || !(squaredDistance(m.at, p) <= weldSquared))
                                continue;
                            found.push_back({std::uint32_t(v), m.end, std::uint32_t(3 * dx + dy)});
                        }
                    }
                std::stable_sort(found.begin() + std::ptrdiff_t(before), found.end(),
                                 [](const Candidate &a, const Candidate &b) {
                                     return a.rank != b.rank ? a.rank < b.rank
                                                             : a.earlier < b.earlier;
                                 });
            }
            const std::uint32_t entry = std::uint32_t(met.size());
            met.push_back({p, {cx, cy}, std::uint32_t(v)});
            nextInBlock.push_back(kNone);
            if (home) {
                nextInBlock[home->last] = entry;
                home->last = entry;
            } else {
                blocks.add({ownX, ownY}, BlockPoints{entry, entry});
            }
        };
        for (const std::vector<std::vector<std::uint32_t>> &lists : reads)
            for (const std::uint32_t entry : lists[band])
                take(entry & ~kBeside, (entry & kBeside) == 0);
    }).finish(geometry::noCheck, 0.0, 0.0);

    WeldedSegments graph;
    std::vector<std::uint32_t> nodeOf(vertexCount, kNone);
    std::vector<char> made(vertexCount, 0);
    std::vector<std::size_t> next(bands, 0);
    const auto settle = [&](std::size_t v, const PcbContourPoint &p) -> std::size_t {
        if (same[v] != kNone)
            return nodeOf[v] = nodeOf[same[v]];
        const std::vector<Candidate> &found = candidates[bandOf[v]];
        std::size_t &i = next[bandOf[v]];
        std::uint32_t node = kNone;
        for (; i < found.size() && found[i].end == v; ++i)
            if (node == kNone && made[found[i].earlier])
                node = nodeOf[found[i].earlier];
        if (node == kNone) {
            node = std::uint32_t(graph.nodes.size());
            graph.nodes.push_back(p);
            made[v] = 1;
        }
        return nodeOf[v] = node;
    };
    graph.nodes.reserve(vertexCount / 2 + 1);
    graph.edges.reserve(vertexCount / 2);
    graph.segments.reserve(vertexCount / 2);
    std::vector<std::pair<std::size_t, std::size_t>> shortPairs;
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        const PcbContourPoint a = placed(k), b = placed(k + 1);
        grow(graph, a);
        grow(graph, b);
        if (!welded(a, b))
            continue;
        const std::size_t na = settle(k, a);
        const std::size_t nb = settle(k + 1, b);
        if (!(squaredDistance(a, b) > weldSquared)) {
            shortPairs.emplace_back(na, nb);
            continue;
        }
        graph.edges.emplace_back(na, nb);
        graph.segments.push_back(static_cast<std::uint64_t>(k));
    }
    joinShortPairs(graph, shortPairs);
    return graph;
}

} // namespace

WeldedSegments weldSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            double weldDistance, bool collapseShort, std::size_t bands)
{
    const std::size_t vertexCount = xyz.size() / 3;
    if (bands == 0)
        bands = vertexCount < kBandMinEnds
                    ? 1
                    : std::min<std::size_t>(kMaxBands, geometry::ThreadPool::sharedWorkers() + 1);
    if (bands < 2 || vertexCount >= kBandMaxEnds)
        return weldInOneRun(xyz, world, weldDistance, collapseShort);
    return weldInBands(xyz, world, weldDistance, collapseShort, std::min(bands, kMaxBands));
}

bool walkClosedLoop(const WeldedSegments &graph, std::size_t seed, std::vector<bool> &used,
                    const std::vector<char> *allowed, std::vector<std::size_t> &loopNodes,
                    std::size_t &walkedEdges)
{
    loopNodes.clear();
    walkedEdges = 0;
    const std::size_t start = graph.edges[seed].first;
    std::size_t current = start;
    for (;;) {
        loopNodes.push_back(current);
        std::size_t next = graph.edges.size();
        for (std::size_t e : graph.incident[current])
            if (!used[e] && (!allowed || (*allowed)[e])) {
                next = e;
                break;
            }
        if (next == graph.edges.size())
            return current == start && walkedEdges > 0;
        used[next] = true;
        ++walkedEdges;
        const auto &edge = graph.edges[next];
        const std::size_t other = edge.first == current ? edge.second : edge.first;
        if (other == start)
            return true;
        if (walkedEdges > graph.edges.size())
            return false;
        current = other;
    }
}

} // namespace pcbweld
