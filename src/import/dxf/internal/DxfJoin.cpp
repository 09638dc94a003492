/*
 * Chains pieces whose ends touch, with a hash grid to find them. The ends of polylines and arcs
 * are filed there by piece index; a piece asks the cells around its own ends for candidates and
 * lets Geometry2D::join decide. After a join the old ends of both pieces leave the grid and the
 * receiver's new ends enter it, so the grid, firsts and lasts must change together. Consumed
 * pieces stay in the vector as TypeJoined, which keeps the indices valid.
 */
#include "DxfJoin.h"

#include "Arc.h"
#include "LineList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace dxfwrap {

namespace {

// Cells at least as wide as the distance samePoint accepts, so that two
// touching ends lie in the same or neighbouring cells.
constexpr double kJoinCell = 2e-4;

struct CellKey
{
    std::int64_t x;
    std::int64_t y;
    bool operator==(const CellKey &o) const { return x == o.x && y == o.y; }
};

struct CellHash
{
    std::size_t operator()(const CellKey &k) const
    {
        // Unsigned: wrapping is the point of the mix.
        return static_cast<std::size_t>(static_cast<std::uint64_t>(k.x) * 73856093ULL ^
                                        static_cast<std::uint64_t>(k.y) * 19349663ULL);
    }
};

std::int64_t cellOf(float v)
{
    // Clamping keeps neighbours neighbours: far points only share a cell,
    // and samePoint still decides.
    const double c = std::floor(static_cast<double>(v) / kJoinCell);
    // Well inside the range of int64, so that the cast is defined and near can still step one cell
    // to either side.
    constexpr double kLimit = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(c, -kLimit, kLimit));
}

CellKey keyOf(const glm::vec2 &p)
{
    return CellKey{cellOf(p.x), cellOf(p.y)};
}

const std::vector<glm::vec2> *joinablePoints(const Geometry2D *g)
{
    if (g->type == Geometry2D::TypeLineList)
        return &static_cast<const LineList *>(g)->points;
    if (g->type == Geometry2D::TypeArc)
        return &static_cast<const Arc *>(g)->points;
    return nullptr;
}

class EndGrid
{
public:
    void insert(std::size_t index, const glm::vec2 &p) { cells[keyOf(p)].push_back(index); }

    // Answers the entries looked at.
    std::size_t erase(std::size_t index, const glm::vec2 &p)
    {
        auto it = cells.find(keyOf(p));
        if (it == cells.end())
            return 0;
        auto &list = it->second;
        const std::size_t looked = list.size();
        // A piece with both ends in one cell is listed there twice; both entries go at once.
        list.erase(std::remove(list.begin(), list.end(), index), list.end());
        return looked;
    }

    // Indices registered near p (may repeat, may be stale).
    void near(const glm::vec2 &p, std::vector<std::size_t> &out) const
    {
        const CellKey k = keyOf(p);
        // Along one axis 0.00019 lies in cell 0 and 0.00021 in cell 1, though they are only
        // 0.00002 apart, so the cells around are searched too.
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find(CellKey{k.x + dx, k.y + dy});
                if (it != cells.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
        }
    }

private:
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells;
};

} // namespace

// The vector must hold no null pointers. When the answer is false the joins made so far remain;
// the limit is tested between joins, so no piece is left half merged.
bool joinTouchingPieces(std::vector<std::unique_ptr<Geometry2D>> &pieces, long long maxAttempts)
{
    long long attempts = 0;
    const std::size_t n = pieces.size();
    // Only polylines and arcs chain; each is registered by both of its ends.
    EndGrid grid;
    std::vector<glm::vec2> firsts(n), lasts(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto *p = joinablePoints(pieces[i].get());
        if (!p || p->empty())
            continue;
        firsts[i] = p->front();
        lasts[i] = p->back();
        grid.insert(i, firsts[i]);
        grid.insert(i, lasts[i]);
    }
    std::size_t previous = 0;
    std::vector<std::size_t> candidates;
    for (;;) {
        std::size_t joined = 0;
        for (std::size_t k = 0; k < n; ++k) {
            Geometry2D *receiver = pieces[k].get();
            if (receiver->type == Geometry2D::TypeJoined) {
                ++joined;
                continue;
            }
            // Points at the receiver's own vector, so after a join it shows the grown chain.
            const auto *own = joinablePoints(receiver);
            if (!own || own->empty())
                continue;
            // The later entries in index order, as if each were tried; the
            // cursor only moves forward, also after a success.
            std::size_t cursor = k + 1;
            for (;;) {
                candidates.clear();
                grid.near(own->front(), candidates);
                grid.near(own->back(), candidates);
                attempts += static_cast<long long>(candidates.size());
                if (attempts > maxAttempts)
                    return false;
                // Cells are visited by position, not by index; sorting lets the earliest piece
                // win. Repeats come from the two searches overlapping.
                std::sort(candidates.begin(), candidates.end());
                candidates.erase(std::unique(candidates.begin(), candidates.end()),
                                 candidates.end());
                bool found = false;
                for (const std::size_t j : candidates) {
                    if (j < cursor || pieces[j]->type == Geometry2D::TypeJoined)
                        continue;
                    if (++attempts > maxAttempts)
                        return false;
                    // Copied because join rewrites the points, and the grid finds the old entries
                    // only by the old coordinates.
                    const glm::vec2 oldFirst = own->front();
                    const glm::vec2 oldLast = own->back();
                    if (!receiver->join(pieces[j].get()))
                        continue;
                    attempts +=
                        static_cast<long long>(grid.erase(j, firsts[j]) + grid.erase(j, lasts[j]) +
                                               grid.erase(k, oldFirst) + grid.erase(k, oldLast));
                    firsts[k] = own->front();
                    lasts[k] = own->back();
                    grid.insert(k, firsts[k]);
                    grid.insert(k, lasts[k]);
                    // After piece 5 is joined the search goes on from 6; a piece 2 that touches
                    // only the new end waits for the next pass.
                    cursor = j + 1;
                    found = true;
                    break;
                }
                if (!found)
                    break;
            }
        }
        // A receiver takes only later indices, so the pass has already counted what it joined
        // itself. If the first pass joins 3, joined is 3 and previous 0, and another pass runs;
        // counting 3 again ends the loop.
        if (joined == 0 || joined == previous)
            break;
        previous = joined;
    }
    return true;
}

} // namespace dxfwrap
