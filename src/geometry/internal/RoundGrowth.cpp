#include "internal/ClipperBridge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The engine's closed round offset, its walk round each path and the union that cleans it up,
// for a region grown. At a concave vertex the engine walks from the end of the edge before's
// offset back to the vertex and out to the start of the edge after's: a loop the union then
// cuts away, at the cost of the crossings its spikes make with the offsets of their
// neighbours. Along the arc round a pad, whose vertices are all concave to the growth, that is
// thousands of crossings per pad. Where the two offset edges cross, the loop is left out and
// the crossing taken instead: inside the loop the rest of the walk already counts at least once
// more than the union keeps, so the region is the same, but for the rounding of the crossing to
// the engine's unit.

namespace Clip::Bridge {

namespace roundgrowth {

constexpr double kPi = 3.14159265358979323846;

struct Vec
{
    double x, y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

Vec toVec(const ClipperLib::IntPoint &p) { return {double(p.X), double(p.Y)}; }

ClipperLib::cInt rounded(double v)
{
    return v < 0 ? ClipperLib::cInt(v - 0.5) : ClipperLib::cInt(v + 0.5);
}

ClipperLib::IntPoint toPoint(Vec v) { return {rounded(v.x), rounded(v.y)}; }

// The paths as the engine keeps them: repeated points dropped, paths of fewer than three left
// out, all turned round when the one holding the lowest vertex runs clockwise.
ClipperLib::Paths cleaned(const ClipperLib::Paths &paths)
{
    ClipperLib::Paths out;
    std::size_t lowestPath = 0, lowestPoint = 0;
    bool any = false;
    for (const ClipperLib::Path &path : paths) {
        if (path.empty())
            continue;
        std::size_t high = path.size() - 1;
        while (high > 0 && path[0] == path[high])
            --high;
        ClipperLib::Path ring;
        ring.reserve(high + 1);
        ring.push_back(path[0]);
        std::size_t lowest = 0;
        for (std::size_t i = 1; i <= high; ++i)
            if (ring.back() != path[i]) {
                ring.push_back(path[i]);
                const ClipperLib::IntPoint &low = ring[lowest];
                if (path[i].Y > low.Y || (path[i].Y == low.Y && path[i].X < low.X))
                    lowest = ring.size() - 1;
            }
        if (ring.size() < 3)
            continue;
        out.push_back(std::move(ring));
        const ClipperLib::IntPoint &p = out.back()[lowest];
        if (!any || p.Y > out[lowestPath][lowestPoint].Y ||
            (p.Y == out[lowestPath][lowestPoint].Y && p.X < out[lowestPath][lowestPoint].X)) {
            lowestPath = out.size() - 1;
            lowestPoint = lowest;
            any = true;
        }
    }
    if (any && !ClipperLib::Orientation(out[lowestPath]))
        for (ClipperLib::Path &ring : out)
            ClipperLib::ReversePath(ring);
    return out;
}

// Whether x lies in the parallelogram from corner o along a and along b (a little to spare).
bool inParallelogram(Vec x, Vec o, Vec a, Vec b)
{
    const double det = cross(a, b);
    if (det == 0.0)
        return false;
    const Vec d = x - o;
    const double s = cross(d, b) / det, t = cross(a, d) / det;
    constexpr double kSpare = 1e-9;
    return s >= -kSpare && s <= 1.0 + kSpare && t >= -kSpare && t <= 1.0 + kSpare;
}

class RingGrowth
{
public:
    RingGrowth(double delta, double arcTolerance) : delta_(delta)
    {
        const double y = arcTolerance <= 0.0 ? 0.25
                                              : std::min(arcTolerance, std::fabs(delta) * 0.25);
        double steps = kPi / std::acos(1.0 - y / std::fabs(delta));
        steps = std::min(steps, std::fabs(delta) * kPi);
        sin_ = std::sin(2.0 * kPi / steps);
        cos_ = std::cos(2.0 * kPi / steps);
        stepsPerRadian_ = steps / (2.0 * kPi);
    }

    // The walk round one ring at delta, the engine's but for the loops left out.
    void walk(const ClipperLib::Path &ring, ClipperLib::Path &out)
    {
        const std::size_t n = ring.size();
        normals_.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            const Vec d = toVec(ring[(j + 1) % n]) - toVec(ring[j]);
            const double length = std::sqrt(dot(d, d));
            normals_[j] = length > 0.0 ? Vec{d.y / length, -d.x / length} : Vec{0.0, 0.0};
        }
        out.clear();
        out.reserve(n * 3);
        std::size_t k = n - 1;
        for (std::size_t j = 0; j < n; ++j) {
            const Vec p = toVec(ring[j]);
            const Vec nk = normals_[k], nj = normals_[j];
            double sinA = cross(nk, nj);
            const double cosA = dot(nk, nj);
            if (std::fabs(sinA * delta_) < 1.0) {
                // Nearly straight on: one point on the edge before's offset, and that edge's
                // normal goes on to the next vertex.
                if (cosA > 0.0) {
                    put(out, p + nk * delta_);
                    continue;
                }
            } else {
                sinA = std::clamp(sinA, -1.0, 1.0);
            }
            if (sinA * delta_ < 0.0) {
                if (j == 0 || !foldLoop(ring, j, k, out)) {
                    put(out, p + nk * delta_);
                    put(out, p);
                    put(out, p + nj * delta_);
                }
            } else {
                const double a = std::atan2(sinA, cosA);
                const int steps = std::max(int(rounded(stepsPerRadian_ * std::fabs(a))), 1);
                double x = nk.x, y = nk.y;
                for (int i = 0; i < steps; ++i) {
                    put(out, p + Vec{x, y} * delta_);
                    const double x2 = x;
                    x = x * cos_ - sin_ * y;
                    y = x2 * sin_ + y * cos_;
                }
                put(out, p + nj * delta_);
            }
            k = j;
        }
    }

private:
    void put(ClipperLib::Path &out, Vec v)
    {
        out.push_back(toPoint(v));
        last_ = v;
    }

    // At the concave vertex j, whose edge before's offset runs along normal k: the crossing of
    // the offset edge coming in (from the last point given) with the one going out, in place
    // of the walk to the vertex and back, where that loop is one the rest of the walk already
    // covers twice: the loop's corners lie both in what the edge before's offset sweeps on its
    // way out from the ring and in what the edge after's does, each sweep counting once more.
    bool foldLoop(const ClipperLib::Path &ring, std::size_t j, std::size_t k,
                  ClipperLib::Path &out)
    {
        const std::size_t n = ring.size();
        const Vec p = toVec(ring[j]);
        const Vec before = toVec(ring[j - 1]), after = toVec(ring[(j + 1) % n]);
        const Vec nk = normals_[k] * delta_, nj = normals_[j] * delta_;
        const Vec a = p + nk, b = p + nj, e = last_, f = after + nj;
        const Vec in = a - e, outward = f - b;
        const double det = cross(in, outward);
        if (det == 0.0)
            return false;
        const double t = cross(b - e, outward) / det, u = cross(b - e, in) / det;
        if (!(t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0))
            return false;
        const Vec q = e + in * t;
        // The loop q, a, p, b turns one way all round (positive: counted once more where kept).
        const Vec corners[4] = {q, a, p, b};
        for (int i = 0; i < 4; ++i)
            if (!(cross(corners[(i + 1) % 4] - corners[i],
                        corners[(i + 2) % 4] - corners[(i + 1) % 4]) > 0.0))
                return false;
        // What the edge before sweeps (from the vertex before, moved along its normal) and what
        // the edge after does hold every corner.
        const Vec along = p - before, next = after - p;
        for (const Vec &c : corners)
            if (!inParallelogram(c, before, along, nk) || !inParallelogram(c, p, next, nj))
                return false;
        // Put where the engine's clean-up would: at the crossing of the edges as given to it,
        // on its grid, rather than of the exact offsets.
        const Vec er = toVec(out.back()), ar = toVec(toPoint(a)), br = toVec(toPoint(b)),
                  fr = toVec(toPoint(f));
        const double onGrid = cross(ar - er, fr - br);
        put(out, onGrid != 0.0 ? er + (ar - er) * (cross(br - er, fr - br) / onGrid) : q);
        last_ = q;
        return true;
    }

    double delta_;
    double sin_ = 0.0, cos_ = 1.0, stepsPerRadian_ = 0.0;
    std::vector<Vec> normals_;
    Vec last_{0.0, 0.0};
};

} // namespace roundgrowth

ClipperLib::Paths roundGrowth(const ClipperLib::Paths &paths, double delta, double arcTolerance)
{
    const ClipperLib::Paths rings = roundgrowth::cleaned(paths);
    roundgrowth::RingGrowth growth(delta, arcTolerance);
    ClipperLib::Paths walks(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i)
        growth.walk(rings[i], walks[i]);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(walks, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive,
                    ClipperLib::pftPositive);
    return solution;
}

} // namespace Clip::Bridge
