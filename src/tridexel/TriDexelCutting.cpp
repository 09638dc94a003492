/*
 * Cuts swept cutters out of the three dexel grids of a stock and marks where neck, collet and
 * holder pass through material. Moves become sweeps, sweeps are sorted into bands of grid rows,
 * and bands run in parallel; within a band, rays are intersected with the cutter's parts and the
 * ranges taken out of their interval lists. Bounds on columns and simple hulls skip rays before
 * the exact tests. Sweeps keep their order within a band, and a sweep tags before it cuts. Changed
 * boxes become dirty blocks and stale flags afterwards, on one thread.
 */
#include "TriDexelCutting.h"
#include "internal/MoveSweeps.h"
#include "internal/Numbers.h"
#include "internal/Vectors.h"

#include <stocksim/FirstFailure.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tridexel {

namespace {

constexpr std::uint64_t kBandRows = 16;

// Column axis and row axis of a grid in world coordinates.
std::size_t columnAxis(const DexelGrid &g)
{
    // X grids have columns along y and rows along z, Y grids x and z, Z grids x and y; rowAxis
    // must stay in step with this.
    return g.axis == 0 ? 1 : 0;
}

std::size_t rowAxis(const DexelGrid &g)
{
    return g.axis == 2 ? 1 : 2;
}

struct AssemblySection
{
    double z0, z1, r0, r1;
};

double crossZ(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// Which columns of a row can meet a sweep whose parts all lie within radius of its axis: a
// ray passes the axis at |cross(o, d)_z| / |d_xy|, linear in the column. A rotated cutter's box
// spans most of a grid across its axis while the cutter crosses a strip of it.
struct ColumnReach
{
    // While bounded is false, columns gives back the whole range. Otherwise a column may be met
    // when |base + row * perRow + column * perColumn| <= width, width being the radius times
    // |d_xy| with slack.
    bool bounded = false;
    double base = 0, perRow = 0, perColumn = 0, width = 0;

    std::pair<std::uint64_t, std::uint64_t> columns(double row, std::uint64_t c0,
                                                    std::uint64_t c1) const
    {
        if (!bounded || c0 >= c1)
            return {c0, c1};
        const double a = base + row * perRow;
        if (perColumn == 0)
            return std::fabs(a) <= width ? std::pair{c0, c1} : std::pair{c0, c0};
        // Solves the bound for the column and rounds outwards. With a = -10, perColumn = 2 and
        // width = 3 the limits are 3.5 and 6.5, giving 2 up to but not including 9. Both are
        // clamped while still doubles, because a negative value cannot be converted to the
        // unsigned result.
        double lo = (-width - a) / perColumn, hi = (width - a) / perColumn;
        if (lo > hi)
            std::swap(lo, hi);
        lo = std::max(std::floor(lo) - 1, double(c0));
        hi = std::min(std::ceil(hi) + 2, double(c1));
        if (!(lo < hi))
            return {c0, c0};
        return {std::uint64_t(lo), std::uint64_t(hi)};
    }
};

// A shape holding one part of the widened cutter, in the cutter frame, for a cheap first look:
// a cylinder about the axis, or a sphere on it, each cut to z >= zLo (the axial bound
// included) and z <= zHi.
struct Hull
{
    bool sphere = false;
    double radius = 0, centre = 0, zLo = 0, zHi = 0;
};

// Rejects the dexels whose material no part of the sweep can reach, by ranges along the ray
// that hold the parts' own ranges with room to spare; what is left goes through the exact ray
// tests. Most dexels a sweep visits were cleared by the sweeps just before it.
struct HullFilter
{
    // columnReach sets this last; until it is true the other fields are not fit for mayCut. Three
    // hulls are enough, as the cutter kind with the most parts adds a tip, a cone and an upper
    // cylinder.
    bool active = false;
    int count = 0;
    Hull hulls[3];
    Vec3 d{};
    double invG = 0, invDz = 0;
    double slackSquared = 0, slackT = 0;
    bool flat = false; // across the axis, as the ray tests take it: z stays put along the ray

    void add(bool sphere, double radius, double centre, double z0, double z1, double axial)
    {
        Hull &h = hulls[count++];
        h.sphere = sphere;
        h.radius = radius;
        h.centre = centre;
        h.zLo = std::max(z0, -axial);
        h.zHi = z1;
    }

    // True when some part may reach material of the list. The ranges are a centre and a squared
    // half width, held against the material without a square root.
    bool mayCut(const Vec3 &o, const DexelIntervals &list) const
    {
        // The list must be sorted and not empty: its first start and last end stand for its whole
        // extent.
        const double front = list.front().first, back = list.back().second;
        for (int k = 0; k < count; ++k) {
            const Hull &h = hulls[k];
            double lo = -std::numeric_limits<double>::infinity(), hi = -lo;
            if (flat) {
                if (o[2] < h.zLo - slackT || o[2] > h.zHi + slackT)
                    continue;
            } else {
                // Ray parameters where the ray enters and leaves the slab between zLo and zHi.
                // Their order depends on the sign of d[2], hence the swap.
                double a = (h.zLo - o[2]) * invDz, b = (h.zHi - o[2]) * invDz;
                if (a > b)
                    std::swap(a, b);
                lo = a - slackT * (2 + std::fabs(a));
                hi = b + slackT * (2 + std::fabs(b));
                if (hi < front || lo > back)
                    continue;
            }
            const double r2 = h.radius * h.radius;
            double centre, halfSquared;
            if (h.sphere) {
                // Takes d to be of unit length, as a rotated unit axis is: the point nearest the
                // centre is then at t = -dq, and the half width squared is w2.
                const double qz = o[2] - h.centre;
                const double dq = d[0] * o[0] + d[1] * o[1] + d[2] * qz;
                const double q2 = o[0] * o[0] + o[1] * o[1] + qz * qz;
                const double w2 = dq * dq - (q2 - r2);
                if (w2 < -slackSquared)
                    continue;
                centre = -dq;
                halfSquared = std::max(w2, 0.0) + slackSquared;
            } else {
                // cross * cross * invG is the ray's squared distance from the axis. For d = (1, 0,
                // 0), o = (-5, 3, 0) and radius 5, cross is -3, w2 is 25 - 9 = 16 and the centre
                // is 5, so the ray is inside from t = 1 to 9.
                const double cross = o[0] * d[1] - o[1] * d[0];
                const double w2 = r2 - cross * cross * invG;
                if (w2 < -slackSquared)
                    continue;
                centre = -(o[0] * d[0] + o[1] * d[1]) * invG;
                halfSquared = (std::max(w2, 0.0) + slackSquared) * invG;
            }
            for (const auto &[is, ie] : list) {
                if (is > hi || ie < lo)
                    continue;
                // How far the interval starts beyond the centre, and how far it ends short of it;
                // at most one is positive. With centre 5 and half width 4, the interval 10 to 12
                // gives above = 5, and 25 > 16 rejects it, slack aside.
                const double above = is - slackT - centre, below = centre - slackT - ie;
                if ((above <= 0 || above * above <= halfSquared) &&
                    (below <= 0 || below * below <= halfSquared))
                    return true;
            }
        }
        return false;
    }
};

// The widest radius of the parts cutSweepIntoBand cuts, as they are given to the ray tests.
ColumnReach columnReach(const TriDexelCutterParams &c, double b, double axial, double hBall,
                        double rh, double s, double zc, const Vec3 &o00, const Vec3 &du,
                        const Vec3 &dv, const Vec3 &d, const DexelGrid &grid, HullFilter &filter)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double radius = 0;
    // These cases must follow the parts in cutSweepIntoBand: a part cut there but without a hull
    // here would be lost on rays that meet no other hull, and a radius left out of the maximum
    // would lose columns.
    switch (c.kind) {
    case 1:
        radius = c.radius + b;
        filter.add(false, radius, 0, -b, c.fluteLength + b, axial);
        break;
    case 0:
        radius = c.radius + b;
        filter.add(true, radius, c.radius, -kInf, kInf, axial);
        filter.add(false, radius, 0, c.radius - b, c.fluteLength + b, axial);
        break;
    default: {
        if (c.kind == 2) {
            // The ball's range is cut to its cylinder's.
            radius = c.tipRadius + b;
            filter.add(false, radius, 0, -b, std::min(c.fluteLength, hBall) + b, axial);
        }
        const double zTop = std::min(c.fluteLength, zc);
        if (zTop > hBall) {
            // The cone's range lies within its outer cylinder's, as rayConeRange finds it.
            const double r0 = rh - s * hBall + (1 + s) * b;
            // The offset in r0 is (1 + s) * b so that at the lowered start z0 the radius is
            // exactly rh + b: the extra s * b makes up for beginning b further down. With s = 0.5
            // and b = 0.1, 0.15 - 0.05 leaves 0.1.
            const double z0 = hBall - b, z1 = zTop + b;
            const double outer = std::max(r0 + s * z0, r0 + s * z1);
            radius = std::max(radius, outer);
            filter.add(false, outer, 0, z0, z1, axial);
        }
        if (c.fluteLength > zc) {
            radius = std::max(radius, c.radius + b);
            filter.add(false, c.radius + b, 0, zc - b, c.fluteLength + b, axial);
        }
        break;
    }
    }
    ColumnReach reach;
    // For a ray along the cutter axis g is 0, and neither a column bound nor 1 / g can be had. The
    // early return leaves reach unbounded and the filter inactive, so dexels go straight to the
    // exact tests. The negated comparison also catches a NaN.
    const double g = d[0] * d[0] + d[1] * d[1];
    // Along the axis (or nearly) every column of the box may be inside.
    if (!(g >= 1e-12) || !std::isfinite(radius))
        return reach;
    const double len = std::sqrt(g);
    // Slack well beyond the rounding of the cross products and of the ray tests near tangency.
    const double extent = length(o00) + double(grid.nu) * length(du) + double(grid.nv) * length(dv);
    // The cross product is linear in the origin, so its value at dexel (0, 0) and one step per row
    // and per column give it for the whole grid.
    reach.base = crossZ(o00, d);
    reach.perRow = crossZ(dv, d);
    reach.perColumn = crossZ(du, d);
    reach.width = (std::max(radius, 0.0) + 1e-6) * len + 1e-9 * (1 + extent);
    reach.bounded = std::isfinite(reach.base) && std::isfinite(reach.perRow) &&
                    std::isfinite(reach.perColumn) && std::isfinite(reach.width);
    // Squared distances are off by about 1e-16 of extent squared, and a range's end near a
    // tangent by the square root of that: the filter allows ten million times more.
    filter.d = d;
    filter.invG = 1 / g;
    filter.flat = std::fabs(d[2]) < 1e-14;
    filter.invDz = filter.flat ? 0 : 1 / d[2];
    filter.slackSquared = 1e-9 * (1 + extent * extent);
    filter.slackT = 1e-9 * (1 + extent) / len;
    bool finite = std::isfinite(filter.invG) && std::isfinite(filter.invDz) &&
                  std::isfinite(filter.slackSquared) && std::isfinite(filter.slackT);
    for (int k = 0; k < filter.count; ++k) {
        const Hull &h = filter.hulls[k];
        finite = finite && std::isfinite(h.radius) && h.radius >= 0 && std::isfinite(h.centre) &&
                 !std::isnan(h.zLo) && !std::isnan(h.zHi);
    }
    filter.active = reach.bounded && finite;
    return reach;
}

// What the ray tests take from the cutter's shape. A program's sweeps come many to a move with
// one cutter: worked out again only when the cutter changes.
struct CutterProfile
{
    TriDexelCutterParams cutter;
    double slope = 1, ballHeight = 0, ballTopRadius = 0, taperTop = 0;
};

// Guards the profile kept by cutterProfile: a cutter field that feeds profileOf must be compared
// here, or a thread would go on using the values of the cutter before.
bool sameCutter(const TriDexelCutterParams &a, const TriDexelCutterParams &b)
{
    return a.kind == b.kind && a.radius == b.radius && a.fluteLength == b.fluteLength &&
           a.tipRadius == b.tipRadius && a.taperHalfAngle == b.taperHalfAngle &&
           a.taperFromCorner == b.taperFromCorner && a.holderRadius == b.holderRadius &&
           a.shoulderLength == b.shoulderLength && a.cuts == b.cuts;
}

CutterProfile profileOf(const TriDexelCutterParams &c)
{
    CutterProfile p;
    p.cutter = c;
    const CutterShape shape = cutterShapeOf(c);
    const double a = c.taperHalfAngle * kPi / 180;
    const bool tapered = c.kind == 2 || c.kind == 3;
    p.slope = tapered ? std::tan(a) : 1.0;
    // A ball tangent to the cone ends at (1 - sin a) times its radius: for a = 30 degrees and a
    // tip diameter of 2 that is 0.5. Variant 2 takes the full ball radius, and other shapes keep a
    // height of 0.
    if (shape.kind == TaperedBallEnd)
        p.ballHeight =
            shape.variant == 2 ? shape.tipDiameter / 2 : (1 - std::sin(a)) * shape.tipDiameter / 2;
    p.ballTopRadius = cutterRadiusAt(shape, p.ballHeight);
    // Height at which the cone reaches the full radius: radius 5, ball top radius 1, slope 0.5 and
    // ball height 0.5 give 8 + 0.5 = 8.5. With a zero slope, infinity makes the cone run up to the
    // flute length and leaves out the upper cylinder.
    p.taperTop = p.slope > 0 ? (c.radius - p.ballTopRadius) / p.slope + p.ballHeight
                             : std::numeric_limits<double>::infinity();
    return p;
}

// One profile is kept per thread, so bands cut in parallel need no lock. The reference holds until
// the same thread asks for a different cutter.
const CutterProfile &cutterProfile(const TriDexelCutterParams &c)
{
    thread_local std::optional<CutterProfile> last;
    if (!last || !sameCutter(last->cutter, c))
        last = profileOf(c);
    return *last;
}

} // namespace

// Takes t0 to t1 out of the list and returns whether it overlapped anything. Infinite, NaN or
// empty ranges change nothing. {0, 10} less 4 to 6 becomes {0, 4} and {6, 10}.
bool subtractDexelInterval(DexelIntervals &list, double t0, double t1)
{
    if (!std::isfinite(t0) || !std::isfinite(t1) || t0 >= t1)
        return false;
    // Touching ends do not overlap, so a cut that stops where an interval starts leaves it alone.
    const auto overlaps = [&](const std::pair<double, double> &v) {
        return !(t0 >= v.second || t1 <= v.first);
    };
    const std::size_t n = list.size();
    std::size_t first = 0;
    while (first < n && !overlaps(list[first]))
        ++first;
    if (first == n)
        return false;
    // A sorted list meets the cut in one run of intervals and keeps at most the start of the
    // first and the end of the last: changed where it stands, without a new list.
    std::size_t end = first + 1;
    while (end < n && overlaps(list[end]))
        ++end;
    // Looks past the run for further overlaps, which a sorted list cannot have. If one turns up,
    // or more than two pieces would remain, the list has not been touched yet and the rebuild
    // below handles it in any order.
    bool oneRun = true;
    for (std::size_t k = end; k < n && oneRun; ++k)
        oneRun = !overlaps(list[k]);
    std::pair<double, double> kept[2];
    std::size_t count = 0;
    for (std::size_t k = first; k < end && oneRun; ++k) {
        const auto [s, e] = list[k];
        if (t0 > s) {
            oneRun = count < 2;
            if (oneRun)
                kept[count++] = {s, std::min(t0, e)};
        }
        if (t1 < e && oneRun) {
            oneRun = count < 2;
            if (oneRun)
                kept[count++] = {std::max(s, t1), e};
        }
    }
    // Reuses the run's own slots. {0, 3}, {5, 8}, {9, 12} less 2 to 10 is a run of three with {0,
    // 2} and {10, 12} kept, so one slot is erased. An insertion means that a single interval was
    // split, so kept[run] is its second piece.
    if (oneRun) {
        const std::size_t run = end - first;
        for (std::size_t k = 0; k < std::min(count, run); ++k)
            list[first + k] = kept[k];
        if (count < run)
            list.erase(list.begin() + std::ptrdiff_t(first + count),
                       list.begin() + std::ptrdiff_t(end));
        else if (count > run)
            list.insert(list.begin() + std::ptrdiff_t(end), kept[run]);
        return true;
    }
    DexelIntervals next;
    next.reserve(list.size() + 1);
    for (const auto &[s, e] : list) {
        if (t0 >= e || t1 <= s) {
            next.emplace_back(s, e);
            continue;
        }
        if (t0 > s)
            next.emplace_back(s, std::min(t0, e));
        if (t1 < e)
            next.emplace_back(std::max(s, t1), e);
    }
    list = std::move(next);
    return true;
}

// Cuts one sweep from rows firstRow to endRow of one grid. Calls for different bands may run
// together, as each changes the interval lists of its own rows. The returned box spans the
// material removed; it is collected just in block mode, so an empty result does not prove that
// nothing was cut.
std::optional<TriDexelBox> cutSweepIntoBand(const TriDexelStock &stock, DexelGrid &grid,
                                            const TriDexelSweep &sweep, std::uint64_t firstRow,
                                            std::uint64_t endRow)
{
    const std::size_t ca = columnAxis(grid), ra = rowAxis(grid);
    const auto [c0, c1] = cellRangeWide(grid.cell, sweep.cutterBox.min[ca], sweep.cutterBox.max[ca],
                                        grid.uMin, grid.nu);
    auto [r0, r1] = cellRangeWide(grid.cell, sweep.cutterBox.min[ra], sweep.cutterBox.max[ra],
                                  grid.vMin, grid.nv);
    r0 = std::max(r0, firstRow);
    r1 = std::min(r1, endRow);
    if (r0 >= r1 || c0 >= c1)
        return std::nullopt;
    const TriDexelCutterParams &c = sweep.cutter;
    const CutterProfile &profile = cutterProfile(c);
    const double s = profile.slope, hBall = profile.ballHeight, rh = profile.ballTopRadius,
                 zc = profile.taperTop;
    const double b = sweep.motionBound;
    const double axial = sweep.axialBound;
    const bool blockMode = !stock.dirtyBlocks.empty();
    Vec3 axis{};
    axis[grid.axis] = 1;
    // A rotation keeps lengths, so t along d in the cutter frame is the same distance as along the
    // grid's axis in the world. The ranges found below can thus be cut from the lists as they are.
    const QuaternionRotation toCutter(sweep.inverseRotation);
    const Vec3 d = toCutter(axis);
    std::optional<TriDexelBox> changed;

    // The cutter-frame origin is linear in the dexel indices: one rotation per sweep instead of
    // one per dexel.
    const Vec3 o00 = toCutter(sub(dexelBasePoint(grid, 0, 0), sweep.position));
    Vec3 stepU{}, stepV{};
    stepU[columnAxis(grid)] = grid.cell;
    stepV[rowAxis(grid)] = grid.cell;
    const Vec3 du = toCutter(stepU);
    const Vec3 dv = toCutter(stepV);

    HullFilter filter;
    const ColumnReach reach =
        columnReach(c, b, axial, hBall, rh, s, zc, o00, du, dv, d, grid, filter);
    std::optional<RayRange> parts[3];
    for (std::uint64_t iv = r0; iv < r1; ++iv) {
        const auto [u0, u1] = reach.columns(double(iv), c0, c1);
        const double fv = double(iv);
        // The filter's own origin, summed in another order than o's: within its slack.
        const Vec3 oRow{o00[0] + fv * dv[0], o00[1] + fv * dv[1], o00[2] + fv * dv[2]};
        for (std::uint64_t iu = u0; iu < u1; ++iu) {
            DexelIntervals &list = grid.dexels[iu + iv * grid.nu];
            if (list.empty())
                continue;
            const double fu = double(iu);
            if (filter.active &&
                !filter.mayCut({oRow[0] + fu * du[0], oRow[1] + fu * du[1], oRow[2] + fu * du[2]},
                               list))
                continue;
            const Vec3 P = dexelBasePoint(grid, iu, iv);
            const Vec3 o{o00[0] + fu * du[0] + fv * dv[0], o00[1] + fu * du[1] + fv * dv[1],
                         o00[2] + fu * du[2] + fv * dv[2]};
            int n = 0;
            const auto cylinder = [&](double r, double z0, double z1) {
                return rayCylinderRange(o, d, r, z0, z1);
            };
            switch (c.kind) {
            case 1:
                parts[n++] = cylinder(c.radius + b, -b, c.fluteLength + b);
                break;
            case 0:
                parts[n++] = raySphereRange(o, d, {0, 0, c.radius}, c.radius + b);
                parts[n++] = cylinder(c.radius + b, c.radius - b, c.fluteLength + b);
                break;
            default: {
                if (c.kind == 2) {
                    // The ball counts up to its top height, where the cone takes over: the
                    // sphere's range is cut with that of a cylinder ending there, and a miss of
                    // either adds no part.
                    const auto sphere = raySphereRange(o, d, {0, 0, c.tipRadius}, c.tipRadius + b);
                    const auto cyl =
                        cylinder(c.tipRadius + b, -b, std::min(c.fluteLength, hBall) + b);
                    if (sphere && cyl) {
                        const double lo = std::max(sphere->first, cyl->first);
                        const double hi = std::min(sphere->second, cyl->second);
                        parts[n++] = lo < hi ? std::optional<RayRange>({lo, hi}) : std::nullopt;
                    }
                }
                const double zTop = std::min(c.fluteLength, zc);
                if (zTop > hBall)
                    parts[n++] =
                        rayConeRange(o, d, rh - s * hBall + (1 + s) * b, s, hBall - b, zTop + b);
                if (c.fluteLength > zc)
                    parts[n++] = cylinder(c.radius + b, zc - b, c.fluteLength + b);
                break;
            }
            }
            // The parts may overlap; taking them out one after another removes their union.
            for (int k = 0; k < n; ++k) {
                if (!parts[k])
                    continue;
                double t0 = parts[k]->first, t1 = parts[k]->second;
                // Drops what lies below z = -axial in the cutter frame. A ray level in that frame
                // is wholly above or below it. Otherwise tp is where it crosses: with o[2] = 10,
                // d[2] = -1 and axial = 0, tp is 10 and t1 is cut down to it.
                if (std::fabs(d[2]) < 1e-14) {
                    if (o[2] < -axial)
                        continue;
                } else {
                    const double tp = (-axial - o[2]) / d[2];
                    if (d[2] > 0)
                        t0 = std::max(t0, tp);
                    else
                        t1 = std::min(t1, tp);
                }
                if (t0 >= t1)
                    continue;
                if (!blockMode) {
                    subtractDexelInterval(list, t0, t1);
                    continue;
                }
                // Measures the material about to go; after the subtraction its extent could no
                // longer be read from the list.
                double lo = std::numeric_limits<double>::infinity();
                double hi = -lo;
                for (const auto &[is, ie] : list) {
                    if (std::max(is, t0) < std::min(ie, t1)) {
                        lo = std::min(lo, std::max(is, t0));
                        hi = std::max(hi, std::min(ie, t1));
                    }
                }
                if (lo < hi && subtractDexelInterval(list, t0, t1)) {
                    Vec3 p0 = P, p1 = P;
                    p0[grid.axis] += lo;
                    p1[grid.axis] += hi;
                    TriDexelBox box;
                    for (std::size_t i = 0; i < 3; ++i) {
                        box.min[i] = std::min(p0[i], p1[i]);
                        box.max[i] = std::max(p0[i], p1[i]);
                    }
                    unionBox(changed, box);
                }
            }
        }
    }
    return changed;
}

// Tags the material that neck, collet and holder pass through, on the Z grid; the interval lists
// stay as they are. The result tells cutSweeps whether to set the stale flags.
bool markAssemblyTags(TriDexelStock &stock, const TriDexelSweep &sweep, std::uint64_t rowBegin,
                      std::uint64_t rowEnd)
{
    const TriDexelCutterParams &c = sweep.cutter;
    // The assembly is stacked upwards from the flutes. With flute length 20 and shoulder length 30
    // the neck runs from 20 to 30 and on to 37 at the holder radius, the collet from 37 to 41 and
    // the holder from 41 to 57.
    const double S = std::max(c.shoulderLength, c.fluteLength);
    const double D = S + 7;
    const double hr = c.holderRadius > 0 ? c.holderRadius : c.radius;
    std::vector<AssemblySection> neck;
    if (S > c.fluteLength)
        neck.push_back({c.fluteLength, S, c.radius, c.radius});
    neck.push_back({S, D, hr, hr});
    const std::vector<AssemblySection> collet{{D, D + 4, 5, 5}};
    const std::vector<AssemblySection> holder{
        {D + 4, D + 12, 6, 6}, {D + 12, D + 18, 6, 14}, {D + 18, D + 20, 14, 14}};
    const struct
    {
        bool present;
        const TriDexelBox *box;
        const std::vector<AssemblySection> *sections;
        std::uint32_t tag;
    } parts[3] = {{sweep.hasNeckBox, &sweep.neckBox, &neck, 1},
                  {sweep.hasColletBox, &sweep.colletBox, &collet, 2},
                  {sweep.hasHolderBox, &sweep.holderBox, &holder, 4}};
    DexelGrid &g = stock.gridZ;
    const double b = sweep.motionBound;
    // Contact no longer than a tenth of a cell is not tagged, which keeps grazing touches from
    // raising tags.
    const double minLength = std::max(0.1 * stock.cellSize, 1e-5);
    const QuaternionRotation toCutter(sweep.inverseRotation);
    const Vec3 d = toCutter({0, 0, 1});
    bool changed = false;
    for (const auto &part : parts) {
        if (!part.present)
            continue;
        const auto [c0, c1] =
            cellRangeWide(g.cell, part.box->min[0], part.box->max[0], g.uMin, g.nu);
        auto [r0, r1] = cellRangeWide(g.cell, part.box->min[1], part.box->max[1], g.vMin, g.nv);
        r0 = std::max(r0, rowBegin);
        r1 = std::min(r1, rowEnd);
        for (std::uint64_t iy = r0; iy < r1; ++iy) {
            for (std::uint64_t ix = c0; ix < c1; ++ix) {
                const DexelIntervals &list = g.dexels[ix + iy * g.nu];
                if (list.empty() || list.back().second < part.box->min[2] ||
                    list.front().first > part.box->max[2])
                    continue;
                const Vec3 o = toCutter(sub(dexelBasePoint(g, ix, iy), sweep.position));
                for (const AssemblySection &sec : *part.sections) {
                    std::optional<RayRange> hit;
                    if (sec.r0 == sec.r1) {
                        hit = rayCylinderRange(o, d, sec.r0 + b, sec.z0 - b, sec.z1 + b);
                    } else {
                        // sec.r0 - k * sec.z0 is the radius carried down to z = 0, and (|k| + 1) *
                        // b widens the cone by at least b at both lengthened ends, for either sign
                        // of the slope.
                        const double k = (sec.r1 - sec.r0) / (sec.z1 - sec.z0);
                        hit = rayConeRange(o, d, (std::fabs(k) + 1) * b + sec.r0 - k * sec.z0, k,
                                           sec.z0 - b, sec.z1 + b);
                    }
                    if (!hit)
                        continue;
                    for (const auto &[s, e] : list) {
                        const double lo = std::max(s, hit->first);
                        const double hi = std::min(e, hit->second);
                        if (hi - lo > minLength &&
                            markTagRange(stock.assemblyTags.lists[ix + iy * g.nu], float(lo),
                                         float(hi), part.tag))
                            changed = true;
                    }
                }
            }
        }
    }
    return changed;
}

namespace {

// Phases 2 to 4 for the sweeps appendMoveSweeps gathered, in their order along every row.
void cutSweeps(TriDexelStock &stock, const std::vector<TriDexelSweep> &sweeps)
{
    const bool tags = stock.assemblyTags.nx != 0;
    const double h = stock.cellSize;
    // Phase 2: bands of 16 rows per grid.
    DexelGrid *grids[3] = {&stock.gridX, &stock.gridY, &stock.gridZ};
    std::vector<std::vector<std::uint32_t>> bands[3];
    for (int g = 0; g < 3; ++g)
        bands[g].resize((grids[g]->nv + kBandRows - 1) / kBandRows);
    // Sweeps are handed out in order, so each band's list rises in j and its rows see the cuts in
    // program order.
    for (std::size_t j = 0; j < sweeps.size(); ++j) {
        const TriDexelSweep &sw = sweeps[j];
        for (int g = 0; g < 3; ++g) {
            if (g < 2 && !sw.cutting)
                continue;
            // Rows lie along z in the X and Y grids and along y in the Z grid. The Z grid goes by
            // sweepBox and also takes sweeps that do not cut, as its bands do the tagging too.
            const double lo = g < 2 ? sw.cutterBox.min[2] : sw.sweepBox.min[1];
            const double hi = g < 2 ? sw.cutterBox.max[2] : sw.sweepBox.max[1];
            const auto [r0, r1] = cellRangeWide(h, lo, hi, grids[g]->vMin, grids[g]->nv);
            if (r0 >= r1)
                continue;
            // r1 is exclusive, hence r1 - 1: with r0 = 10 and r1 = 33 the last row is 32, and the
            // bands are 0, 1 and 2.
            for (std::uint64_t k = r0 / kBandRows; k <= (r1 - 1) / kBandRows; ++k)
                bands[g][k].push_back(std::uint32_t(j));
        }
    }
    // One band of one grid, handled by one thread, which alone writes changed and tagged; they are
    // read after the loop. The list pointer leads into bands, which must not grow from here on.
    struct Item
    {
        int grid;
        std::uint64_t first, end;
        const std::vector<std::uint32_t> *list;
        std::optional<TriDexelBox> changed;
        bool tagged = false;
    };
    std::vector<Item> items;
    for (int g = 0; g < 3; ++g) {
        for (std::size_t k = 0; k < bands[g].size(); ++k) {
            if (!bands[g][k].empty())
                items.push_back({g, k * kBandRows,
                                 std::min<std::uint64_t>(k * kBandRows + kBandRows, grids[g]->nv),
                                 &bands[g][k], std::nullopt, false});
        }
    }

    // Phase 3: bands in parallel; the first exception of any band is kept and rethrown, as
    // none may leave the parallel region.
    stocksim::FirstFailure failure;
    const int threads = std::max(1, std::min({kMaxThreads, omp_get_max_threads(),
                                              int(std::min<std::size_t>(items.size(), 1 << 20))}));
    const auto count = std::int64_t(items.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (std::int64_t n = 0; n < count; ++n) {
        try {
            Item &item = items[std::size_t(n)];
            for (std::uint32_t j : *item.list) {
                const TriDexelSweep &sw = sweeps[j];
                // Tagging comes before this sweep's own cut, so the assembly is held against the
                // material as the earlier sweeps left it.
                if (item.grid == 2 && tags && sw.cutter.cuts &&
                    markAssemblyTags(stock, sw, item.first, item.end))
                    item.tagged = true;
                if (sw.cutting) {
                    if (const auto box =
                            cutSweepIntoBand(stock, *grids[item.grid], sw, item.first, item.end))
                        unionBox(item.changed, *box);
                }
            }
        } catch (...) {
            failure.keep();
        }
    }
    failure.rethrow();

    // Phase 4.
    bool anyTag = false;
    // Done by one thread, since dirty blocks and flags belong to the whole stock and not to a
    // band.
    for (const Item &item : items) {
        if (item.changed) {
            markDirtyBlocks(stock, *item.changed);
            if (stock.hasAssemblyTags)
                stock.removedRegionStale = true;
        }
        anyTag = anyTag || item.tagged;
    }
    if (anyTag) {
        stock.assemblyTagsStale = true;
        stock.hasAssemblyTags = true;
        stock.removedRegionStale = true;
    }
}

} // namespace

void cutTriDexelMoves(TriDexelStock &stock, const TriDexelProgram &program, std::uint64_t firstMove,
                      std::uint64_t endMove)
{
    cutTriDexelMovesInSlices(stock, program, firstMove, endMove,
                             std::numeric_limits<double>::infinity(), {});
}

// Gathers whole moves until their sweepCells sum reaches sliceCells, then cuts them as one batch.
// With a size of 1000 and moves of 400 each, a batch closes after the third. Returns the first
// move not yet cut, from which a later call can go on.
std::uint64_t cutTriDexelMovesInSlices(TriDexelStock &stock, const TriDexelProgram &program,
                                       std::uint64_t firstMove, std::uint64_t endMove,
                                       double sliceCells,
                                       const std::function<bool(std::uint64_t)> &stop)
{
    const std::uint64_t end = std::min<std::uint64_t>(endMove, program.moves.size());
    // Kept between calls: the worker cuts many short ranges.
    thread_local std::vector<TriDexelSweep> sweeps;
    sweeps.clear();
    double cells = 0;
    for (std::uint64_t i = firstMove; i < end; ++i) {
        const std::size_t before = sweeps.size();
        appendMoveSweeps(stock, program, i, sweeps);
        for (std::size_t j = before; j < sweeps.size(); ++j)
            cells += sweepCells(stock, sweeps[j]);
        if (i + 1 < end && cells < sliceCells)
            continue;
        if (!sweeps.empty())
            cutSweeps(stock, sweeps);
        sweeps.clear();
        cells = 0;
        // Asked after each batch, the last included, with the number of the next move; the answer
        // matters just while moves remain.
        if (stop && stop(i + 1) && i + 1 < end)
            return i + 1;
    }
    // An end before firstMove does no work, and the maximum keeps the position from going
    // backwards: first 12 and end 10 return 12.
    return std::max(firstMove, end);
}

} // namespace tridexel
