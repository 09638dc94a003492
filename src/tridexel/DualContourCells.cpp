/*
 * Turns a lattice of samples over tri-dexel stock into dual contouring vertices and quad indices.
 * Samples are voted material or empty by the rays of three grids; a cell whose eight corners
 * disagree then gets one vertex per piece of surface, fitted to the crossings on its edges. The
 * votes in Lattice::occupancy are the shared state: they must be filled before crossings, normals
 * or vertices are computed, and refreshed where the stock changes. Slices along k can run in
 * parallel because each writes its own part of the output.
 */
#include "internal/DualContourCells.h"

#include <stocksim/FirstFailure.h>

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace tridexel::dc {

namespace {

constexpr int kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each entry is first corner, second corner, axis. The first corner has the lower coordinate on
// that axis, and computeEdgeCrossing relies on it: it reaches the other end by adding 1 along the
// axis. Positions in this table are also the bit numbers of DualContourCellVertex::edges, so
// reordering it changes those masks.
constexpr int kEdges[12][3] = {{0, 1, 0}, {1, 2, 1}, {3, 2, 0}, {0, 3, 1}, {4, 5, 0}, {5, 6, 1},
                               {7, 6, 0}, {4, 7, 1}, {0, 4, 2}, {1, 5, 2}, {2, 6, 2}, {3, 7, 2}};
constexpr double kContains = 1e-8;

// Relies on intervals sorted by start: the first that begins beyond c ends the search. With {0, 2}
// and {5, 7} and c = 3, the first ends too early and the second starts too late, so the answer is
// false. A sample lying on a surface counts as material, as both ends are widened by kContains.
bool inside(const DexelIntervals &list, double c)
{
    for (const auto &[s, e] : list) {
        if (s - kContains > c)
            return false;
        if (c <= e + kContains)
            return true;
    }
    return false;
}

const DexelIntervals *dexelAt(const DexelGrid &g, std::int64_t iu, std::int64_t iv)
{
    if (iu < 0 || iv < 0 || std::uint64_t(iu) >= g.nu || std::uint64_t(iv) >= g.nv)
        return nullptr;
    return &g.dexels[std::uint64_t(iu) + std::uint64_t(iv) * g.nu];
}

bool hasBoundary(const DexelGrid &g, std::uint64_t ix, std::uint64_t iy, double z, Boundary kind,
                 double tau)
{
    for (const auto &[s, e] : g.dexels[ix + iy * g.nu]) {
        if (std::fabs((kind == Boundary::Start ? s : e) - z) <= tau)
            return true;
    }
    return false;
}

// True when the two nearest neighbours on one side of i both have a boundary of this kind at z;
// one side is enough, so a plane that ends at i still passes. For n = 5 and i = 1, i >= 2 rules
// out the lower side and keeps i - 2 from wrapping, and dexels 2 and 3 decide.
bool passes(const DexelGrid &g, std::uint64_t i, std::uint64_t n, double z, Boundary kind,
            double tau, bool alongX, std::uint64_t other)
{
    const auto has = [&](std::uint64_t at) {
        return alongX ? hasBoundary(g, at, other, z, kind, tau)
                      : hasBoundary(g, other, at, z, kind, tau);
    };
    if (i >= 2 && has(i - 1) && has(i - 2))
        return true;
    return i + 2 < n && has(i + 1) && has(i + 2);
}

// Runs body over the slices, on OpenMP threads when parallel; no exception may leave the
// parallel region, so the first is kept and rethrown after it.
template <typename Body>
void forSlices(std::int64_t first, std::int64_t end, bool parallel, const Body &body)
{
    stocksim::FirstFailure failure;
#pragma omp parallel for schedule(static) if (parallel)
    for (std::int64_t k = first; k < end; ++k) {
        try {
            body(k);
        } catch (...) {
            failure.keep();
        }
    }
    failure.rethrow();
}

} // namespace

// Two different rules at the edges: an index beyond the lattice is pulled back to its rim, while a
// lattice sample outside the stored window s0 to s1 reads as empty. Callers can therefore ask for
// neighbours without a range check.
std::uint8_t Lattice::occ(std::int64_t i, std::int64_t j, std::int64_t k) const
{
    i = std::clamp<std::int64_t>(i, 0, n[0] - 1);
    j = std::clamp<std::int64_t>(j, 0, n[1] - 1);
    k = std::clamp<std::int64_t>(k, 0, n[2] - 1);
    if (i < s0[0] || i >= s1[0] || j < s0[1] || j >= s1[1] || k < s0[2] || k >= s1[2])
        return 0;
    return occupancy[std::size_t(((k - s0[2]) * sampleSize(1) + (j - s0[1])) * sampleSize(0) +
                                 (i - s0[0]))];
}

namespace {

// Votes of one sample: inside where at least two of its three rays hold material there.
std::uint8_t sampleVote(const Lattice &l, std::int64_t i, std::int64_t j, std::int64_t k)
{
    // The outermost layer of samples is held empty, so material reaching the border still has an
    // empty sample beyond it and the surface closes.
    if (i < 1 || i > l.n[0] - 2 || j < 1 || j > l.n[1] - 2 || k < 1 || k > l.n[2] - 2)
        return 0;
    const TriDexelStock &s = *l.stock;
    const double x = l.origin[0] + double(i) * l.h;
    const double y = l.origin[1] + double(j) * l.h;
    const double z = l.origin[2] + double(k) * l.h;
    int votes = 0;
    if (const auto *d = dexelAt(s.gridZ, i - 1, j - 1))
        votes += inside(*d, z);
    if (const auto *d = dexelAt(s.gridY, i - 1, k - 1))
        votes += inside(*d, y);
    if (votes < 2) {
        if (const auto *d = dexelAt(s.gridX, j - 1, k - 1))
            votes += inside(*d, x);
    }
    return votes >= 2 ? 1 : 0;
}

} // namespace

// Writes ones and no zeros, so the array must be zero over these slices beforehand;
// refreshSampleOccupancy is the call that can also clear a sample. The k range is not cut to the
// stored window here and must lie within it.
void computeSampleOccupancy(std::int64_t kFirst, std::int64_t kEnd, bool parallel, Lattice &l)
{
    const auto slice = [&](std::int64_t k) {
        if (k < 1 || k > l.n[2] - 2)
            return;
        for (std::int64_t j = std::max<std::int64_t>(l.s0[1], 1); j < std::min(l.s1[1], l.n[1] - 1);
             ++j) {
            for (std::int64_t i = std::max<std::int64_t>(l.s0[0], 1);
                 i < std::min(l.s1[0], l.n[0] - 1); ++i) {
                if (sampleVote(l, i, j, k))
                    l.occupancy[std::size_t(((k - l.s0[2]) * l.sampleSize(1) + (j - l.s0[1])) *
                                                l.sampleSize(0) +
                                            (i - l.s0[0]))] = 1;
            }
        }
    };
    forSlices(kFirst, kEnd, parallel, slice);
}

void refreshSampleOccupancy(const std::int64_t lo[3], const std::int64_t hi[3], Lattice &l)
{
    for (std::int64_t k = std::max(lo[2], l.s0[2]); k < std::min(hi[2], l.s1[2]); ++k)
        for (std::int64_t j = std::max(lo[1], l.s0[1]); j < std::min(hi[1], l.s1[1]); ++j)
            for (std::int64_t i = std::max(lo[0], l.s0[0]); i < std::min(hi[0], l.s1[0]); ++i)
                l.occupancy[std::size_t(((k - l.s0[2]) * l.sampleSize(1) + (j - l.s0[1])) *
                                            l.sampleSize(0) +
                                        (i - l.s0[0]))] = sampleVote(l, i, j, k);
}

// Differences with the sign turned so that the vector points out of the material: filled at i - 1
// and empty at i + 1 gives +1 in x.
Vec3 occupancyGradient(const Lattice &l, std::int64_t i, std::int64_t j, std::int64_t k)
{
    return {double(l.occ(i - 1, j, k)) - double(l.occ(i + 1, j, k)),
            double(l.occ(i, j - 1, k)) - double(l.occ(i, j + 1, k)),
            double(l.occ(i, j, k - 1)) - double(l.occ(i, j, k + 1))};
}

bool isFlatFloorAt(const Lattice &l, std::uint64_t ix, std::uint64_t iy, double z, Boundary kind)
{
    const DexelGrid &g = l.stock->gridZ;
    return passes(g, ix, g.nu, z, kind, l.tau, true, iy) &&
           passes(g, iy, g.nv, z, kind, l.tau, false, ix);
}

// f tells whether the lower end of the edge is the filled one. The position comes from the one ray
// that runs along this edge: with the edge from 2 to 3, f true and an interval {0, 2.4}, P becomes
// 2.4. An interval {0, 5} gives 5, which is then clamped to 3.
EdgeCrossing computeEdgeCrossing(const Lattice &l, int a, std::int64_t i, std::int64_t j,
                                 std::int64_t k, bool f)
{
    const std::int64_t p0[3] = {i, j, k};
    std::int64_t p1[3] = {i, j, k};
    p1[a] += 1;
    double pos[3];
    for (int t = 0; t < 3; ++t)
        pos[t] = l.origin[std::size_t(t)] + double(p0[t]) * l.h;
    const double lo = pos[a];
    const double hi = lo + l.h;
    const double c = f ? lo : hi;
    // The midpoint stays when this ray holds no material at the filled end, which happens when the
    // other two rays carried the vote for it.
    double P = (lo + hi) / 2;
    bool found = false;
    const TriDexelStock &s = *l.stock;
    const DexelIntervals *d = a == 0   ? dexelAt(s.gridX, j - 1, k - 1)
                              : a == 1 ? dexelAt(s.gridY, i - 1, k - 1)
                                       : dexelAt(s.gridZ, i - 1, j - 1);
    if (d) {
        for (const auto &[st, en] : *d) {
            if (st - kContains <= c && c <= en + kContains) {
                P = f ? en : st;
                found = true;
                break;
            }
        }
    }
    EdgeCrossing x;
    x.axis = a;
    const double clamped = std::clamp(P, lo, hi);
    pos[a] = clamped;
    x.x = pos[0];
    x.y = pos[1];
    x.z = pos[2];
    Vec3 w{};
    w[std::size_t(a)] = f ? 1.0 : -1.0;
    const Vec3 g0 = occupancyGradient(l, p0[0], p0[1], p0[2]);
    const Vec3 g1 = occupancyGradient(l, p1[0], p1[1], p1[2]);
    // The votes around both ends give a coarse normal, and the edge's outward direction w is mixed
    // in with weight 0.75. Votes summing to (1, 0, 0) with w = (0, 0, 1) give (1, 0, 0.75), of
    // length 1.25, hence the normal (0.8, 0, 0.6).
    const Vec3 g{g0[0] + g1[0] + 0.75 * w[0], g0[1] + g1[1] + 0.75 * w[1],
                 g0[2] + g1[2] + 0.75 * w[2]};
    const double g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    const double gw = g[0] * w[0] + g[1] * w[1] + g[2] * w[2];
    Vec3 n = w;
    if (!(g2 < 1e-16 || gw <= 0)) {
        const double len = std::sqrt(g2);
        n = {g[0] / len, g[1] / len, g[2] / len};
    }
    // found must come before the casts: it shows that dexelAt accepted i - 1 and j - 1, so neither
    // is negative. A crossing that clamping moved by more than tau is not where the ray saw the
    // surface and does not count as floor.
    if (a == 2 && !s.cylinder && found && std::fabs(clamped - P) <= l.tau &&
        isFlatFloorAt(l, std::uint64_t(i - 1), std::uint64_t(j - 1), P,
                      f ? Boundary::End : Boundary::Start)) {
        x.onFlatFloor = true;
        n = w;
    }
    x.nx = n[0];
    x.ny = n[1];
    x.nz = n[2];
    return x;
}

// Finds the point that best fits the tangent planes of the crossings. cs must not be empty, since
// the mean divides by its size. The second result says that the cell sits on a flat floor, where z
// is fixed and x and y alone are fitted.
std::pair<Vec3, bool> solveCellVertex(const std::vector<EdgeCrossing> &cs, const Vec3 &bmin,
                                      const Vec3 &bmax, double tau)
{
    Vec3 q{};
    for (const EdgeCrossing &c : cs) {
        q[0] += c.x;
        q[1] += c.y;
        q[2] += c.z;
    }
    for (double &v : q)
        v /= double(cs.size());
    bool flat = false;
    // Flat needs one z-edge crossing marked onFlatFloor and the others within tau of the first
    // one's height, so a cell holding a step between two levels gets an ordinary fit.
    bool anyZ = false, anyFlat = false, level = true;
    double zref = 0;
    for (const EdgeCrossing &c : cs) {
        if (c.axis != 2)
            continue;
        if (!anyZ)
            zref = c.z;
        anyZ = true;
        anyFlat = anyFlat || c.onFlatFloor;
        if (std::fabs(c.z - zref) > tau)
            level = false;
    }
    flat = anyZ && anyFlat && level;
    // A weak pull towards the mean of the crossings. Without it parallel normals leave the system
    // singular: with all normals along z, the x and y rows hold just lambda and return the mean's
    // x and y, while the planes set z.
    constexpr double lambda = 1e-5;
    double A[3][4] = {{lambda, 0, 0, lambda * q[0]},
                      {0, lambda, 0, lambda * q[1]},
                      {0, 0, lambda, lambda * q[2]}};
    for (const EdgeCrossing &c : cs) {
        const double n[3] = {c.nx, c.ny, c.nz};
        const double d = n[0] * c.x + n[1] * c.y + n[2] * c.z;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                A[r][k] += n[r] * n[k];
            A[r][3] += d * n[r];
        }
    }
    // Puts z = zref into the x and y equations by moving its terms to the right side, then
    // replaces the third row by z = zref.
    if (flat) {
        A[0][3] -= A[0][2] * zref;
        A[1][3] -= A[1][2] * zref;
        A[0][2] = A[1][2] = 0;
        A[2][0] = A[2][1] = 0;
        A[2][2] = 1;
        A[2][3] = zref;
    }
    Vec3 x = q;
    bool solved = true;
    // Gauss-Jordan elimination with row pivoting; the fourth column carries the right side and
    // ends as the solution. Too small a pivot leaves solved false, and the mean stands.
    for (int col = 0; col < 3 && solved; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(A[r][col]) > std::fabs(A[pivot][col]))
                pivot = r;
        }
        if (std::fabs(A[pivot][col]) < 1e-12) {
            solved = false;
            break;
        }
        if (pivot != col) {
            for (int k = 0; k < 4; ++k)
                std::swap(A[pivot][k], A[col][k]);
        }
        const double p = A[col][col];
        for (int k = 0; k < 4; ++k)
            A[col][k] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == col)
                continue;
            const double f = A[r][col];
            for (int k = 0; k < 4; ++k)
                A[r][k] -= f * A[col][k];
        }
    }
    if (solved)
        x = {A[0][3], A[1][3], A[2][3]};
    // Nearly parallel planes can meet far away, so the vertex is kept to its cell plus 5 percent:
    // a cell from 2 to 3 allows 1.95 to 3.05.
    for (std::size_t a = 0; a < 3; ++a) {
        const double slack = 0.05 * (bmax[a] - bmin[a]);
        x[a] = std::clamp(x[a], bmin[a] - slack, bmax[a] + slack);
    }
    // Needed when the solve failed: the mean's z is an average over the crossings and need not
    // equal the floor's level.
    if (flat)
        x[2] = zref;
    return {x, flat};
}

namespace {

// Most cells lie wholly inside or outside: where the sample box holds all eight corners they
// are read straight from the votes. False when the cell may have a vertex.
bool uniformCell(const Lattice &l, std::int64_t cx, std::int64_t cy, std::int64_t cz)
{
    // A cell at the window's rim is handed on, as its corners cannot all be read here;
    // cellVerticesAt reads them through occ and drops the cell there if it is uniform.
    if (cx < l.s0[0] || cx + 1 >= l.s1[0] || cy < l.s0[1] || cy + 1 >= l.s1[1] || cz < l.s0[2] ||
        cz + 1 >= l.s1[2])
        return false;
    const std::int64_t sy = l.sampleSize(0), sz = sy * l.sampleSize(1);
    const std::uint8_t *o =
        &l.occupancy[std::size_t((cz - l.s0[2]) * sz + (cy - l.s0[1]) * sy + (cx - l.s0[0]))];
    const int sum =
        o[0] + o[1] + o[sy] + o[sy + 1] + o[sz] + o[sz + 1] + o[sz + sy] + o[sz + sy + 1];
    return sum == 0 || sum == 8;
}

// The faces of a cell: corners in order round the face, and edge k joining corners k and
// k + 1 (kEdges numbers).
constexpr int kFaces[6][2][4] = {{{0, 1, 2, 3}, {0, 1, 2, 3}},  {{4, 5, 6, 7}, {4, 5, 6, 7}},
                                 {{0, 1, 5, 4}, {0, 9, 4, 8}},  {{3, 2, 6, 7}, {2, 10, 6, 11}},
                                 {{0, 3, 7, 4}, {3, 11, 7, 8}}, {{1, 2, 6, 5}, {1, 10, 5, 9}}};

// The cell's crossed edges in pieces of surface, as masks of kEdges bits: two crossed edges of
// a face belong together. A face crossed on all four edges (material in two opposite corners)
// keeps its material corners apart, by its corners alone, so the cell on its other side pairs
// the edges the same way: one vertex for both pairs put four faces on one edge. Apart, a wall
// one sample thick along a diagonal stays a manifold row of thin pillars.
int surfacePieces(const std::uint8_t corner[8], std::uint16_t pieces[12])
{
    int parent[12];
    for (int e = 0; e < 12; ++e)
        parent[e] = e;
    const auto root = [&](int e) {
        while (parent[e] != e)
            e = parent[e] = parent[parent[e]];
        return e;
    };
    const auto join = [&](int a, int b) { parent[root(a)] = root(b); };
    for (const auto &face : kFaces) {
        const int *c = face[0], *e = face[1];
        // Round a closed ring the votes change an even number of times, so n is 0, 2 or 4. With
        // corners 0 and 2 of a face filled, the four-way case joins e[3] with e[0] and e[1] with
        // e[2].
        int crossed[4], n = 0;
        for (int k = 0; k < 4; ++k)
            if (corner[c[k]] != corner[c[(k + 1) % 4]])
                crossed[n++] = e[k];
        if (n == 2) {
            join(crossed[0], crossed[1]);
        } else if (n == 4) {
            // Round each material corner: the empty space joins across the face.
            for (int k = 0; k < 4; ++k)
                if (corner[c[k]])
                    join(e[(k + 3) % 4], e[k]);
        }
    }
    int count = 0;
    int rootOf[12];
    for (int e = 0; e < 12; ++e) {
        // Each earlier edge opened at most one piece, so count <= e and this reset cannot touch a
        // root in use.
        rootOf[e] = -1;
        const int a = kEdges[e][0], b = kEdges[e][1];
        if (corner[a] == corner[b])
            continue;
        const int r = root(e);
        int piece = -1;
        for (int q = 0; q < count; ++q)
            if (rootOf[q] == r)
                piece = q;
        if (piece < 0) {
            piece = count++;
            rootOf[piece] = r;
            pieces[piece] = 0;
        }
        pieces[piece] = std::uint16_t(pieces[piece] | (1u << e));
    }
    return count;
}

// The cell's vertices, one per piece of surface in it, in the order of their lowest edge.
template <typename Out>
void cellVerticesAt(const Lattice &l, std::int64_t cx, std::int64_t cy, std::int64_t cz,
                    std::vector<EdgeCrossing> &crossings, const Out &out)
{
    std::uint8_t corner[8];
    int sum = 0;
    for (int c = 0; c < 8; ++c) {
        corner[c] = l.occ(cx + kCorners[c][0], cy + kCorners[c][1], cz + kCorners[c][2]);
        sum += corner[c];
    }
    if (sum == 0 || sum == 8)
        return;
    std::uint16_t pieces[12];
    const int count = surfacePieces(corner, pieces);
    const Vec3 bmin{l.origin[0] + double(cx) * l.h, l.origin[1] + double(cy) * l.h,
                    l.origin[2] + double(cz) * l.h};
    const Vec3 bmax{bmin[0] + l.h, bmin[1] + l.h, bmin[2] + l.h};
    for (int piece = 0; piece < count; ++piece) {
        crossings.clear();
        for (int k = 0; k < 12; ++k) {
            if (!(pieces[piece] & (1u << k)))
                continue;
            const auto &e = kEdges[k];
            crossings.push_back(computeEdgeCrossing(l, e[2], cx + kCorners[e[0]][0],
                                                    cy + kCorners[e[0]][1], cz + kCorners[e[0]][2],
                                                    corner[e[0]] != 0));
        }
        double n[3] = {0, 0, 0};
        for (const EdgeCrossing &c : crossings) {
            n[0] += c.nx;
            n[1] += c.ny;
            n[2] += c.nz;
        }
        // Opposed normals can cancel; the vertex then gets straight up rather than a division by
        // nearly zero.
        const double n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (n2 > 1e-16) {
            const double len = std::sqrt(n2);
            for (double &x : n)
                x /= len;
        } else {
            n[0] = n[1] = 0;
            n[2] = 1;
        }
        const auto [p, flat] = solveCellVertex(crossings, bmin, bmax, l.tau);
        DualContourCellVertex v;
        v.cell = ((cz - l.c0[2]) * l.cellSize(1) + (cy - l.c0[1])) * l.cellSize(0) + (cx - l.c0[0]);
        v.x = float(p[0]);
        v.y = float(p[1]);
        v.z = float(p[2]);
        v.nx = float(n[0]);
        v.ny = float(n[1]);
        v.nz = float(n[2]);
        v.onFlatFace = flat;
        v.edges = pieces[piece];
        out(v);
    }
}

} // namespace

// Each slice appends to its own vector, which lets slices run at the same time without a lock. The
// outer vector must already have an entry for each cz - c0[2] in the range; what an entry holds is
// added to, not replaced.
void computeCellVertices(std::int64_t kFirst, std::int64_t kEnd, bool parallel, const Lattice &l,
                         std::vector<std::vector<DualContourCellVertex>> &slices)
{
    const auto slice = [&](std::int64_t cz) {
        std::vector<DualContourCellVertex> &out = slices[std::size_t(cz - l.c0[2])];
        out.reserve(std::size_t(2 * (l.cellSize(0) + l.cellSize(1))));
        std::vector<EdgeCrossing> crossings;
        crossings.reserve(12);
        const auto keep = [&](const DualContourCellVertex &v) { out.push_back(v); };
        for (std::int64_t cy = l.c0[1]; cy < l.c1[1]; ++cy) {
            for (std::int64_t cx = l.c0[0]; cx < l.c1[0]; ++cx) {
                if (!uniformCell(l, cx, cy, cz))
                    cellVerticesAt(l, cx, cy, cz, crossings, keep);
            }
        }
    };
    forSlices(kFirst, kEnd, parallel, slice);
}

// Lists the vertices of a box of cells together with row starts, one per (cy, cz) and a closing
// one. Row r, counted with cy fastest, runs from out[rows[r]] up to but not including out[rows[r +
// 1]]. Two rows with 3 and 0 vertices give rows 0, 3, 3.
void computeBoxCellVertices(const std::int64_t lo[3], const std::int64_t hi[3], const Lattice &l,
                            std::vector<DualContourCellVertex> &out,
                            std::vector<std::uint32_t> &rows)
{
    out.clear();
    rows.clear();
    std::vector<EdgeCrossing> crossings;
    crossings.reserve(12);
    const auto keep = [&](const DualContourCellVertex &v) { out.push_back(v); };
    for (std::int64_t cz = lo[2]; cz < hi[2]; ++cz) {
        for (std::int64_t cy = lo[1]; cy < hi[1]; ++cy) {
            rows.push_back(std::uint32_t(out.size()));
            for (std::int64_t cx = lo[0]; cx < hi[0]; ++cx) {
                if (!uniformCell(l, cx, cy, cz))
                    cellVerticesAt(l, cx, cy, cz, crossings, keep);
            }
        }
    }
    rows.push_back(std::uint32_t(out.size()));
}

// Makes two triangles sharing the diagonal from v[0] to v[2]. Corners 0, 1, 2, 3 give 0 1 2, 0 2
// 3, and flipped 0 3 2, 0 2 1, which turns both to face the other way. One negative corner drops
// the whole quad.
void emitDualQuad(const std::int64_t v[4], bool flip, bool owned,
                  std::vector<std::uint32_t> &indices, std::vector<std::size_t> *owners)
{
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0)
        return;
    // Taken before the six indices are added, so the entry is the position of the quad's first
    // index.
    if (owned && owners)
        owners->push_back(indices.size());
    const auto a = std::uint32_t(v[0]), b = std::uint32_t(v[1]), c = std::uint32_t(v[2]),
               d = std::uint32_t(v[3]);
    if (flip)
        indices.insert(indices.end(), {a, d, c, a, c, b});
    else
        indices.insert(indices.end(), {a, b, c, a, c, d});
}

} // namespace tridexel::dc
