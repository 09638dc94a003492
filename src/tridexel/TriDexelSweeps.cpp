// The sweeps of a move: the cutter's widened poses along it and its stamp on the top face.

#include "internal/MoveSweeps.h"
#include "internal/Vectors.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace tridexel {

namespace {

// The steepest slope of the holder profile, as the single-precision constant it always was.
constexpr double kHolderSlope = double(1.3333334f);

// Boxes that merely touch count as overlapping.
bool overlaps(const TriDexelBox &a, const Vec3 &min, const Vec3 &max)
{
    for (std::size_t i = 0; i < 3; ++i) {
        if (a.min[i] > max[i] || a.max[i] < min[i])
            return false;
    }
    return true;
}

// The pieces of a move still to be split or made into sweeps: start, end and split depth.
std::vector<std::tuple<double, double, int>> &pieceStack()
{
    // Reused by later calls on the same thread, so two users must not be active at once. Splitting
    // depth first leaves one waiting half per level, at most 17 entries at depth 16.
    thread_local std::vector<std::tuple<double, double, int>> stack;
    if (stack.capacity() < 18)
        stack.reserve(18);
    return stack;
}

} // namespace

// Halves the segment until the radii at its ends differ by at most half a cell or it is no longer
// than that, then stamps the larger radius. c0 and c1 are heights above the tip. With cell 0.05, a
// length of 10 whose radius grows evenly from 1 to 3 ends as 128 pieces.
void splitFootprintSegment(FootprintGrid &f, const CutterShape &shape, const Vec3 &p0,
                           const Vec3 &p1, double c0, double c1)
{
    const double c = cutterRadiusAt(shape, c0);
    const double d = cutterRadiusAt(shape, c1);
    const double e = f.cell / 2.0;
    if (std::fabs(d - c) > e && std::hypot(p1[0] - p0[0], p1[1] - p0[1]) > e) {
        const Vec3 m = lerp(p0, p1, 0.5);
        const double cm = (c0 + c1) / 2;
        splitFootprintSegment(f, shape, p0, m, c0, cm);
        splitFootprintSegment(f, shape, m, p1, cm, c1);
        return;
    }
    stampFootprintCapsule(f, p0, p1, std::max(c, d));
}

// Stamps the part of the move during which a plane just below the stock's top lies between the tip
// and the flute length, measured along Z. A tip sliding exactly at the top height does not count.
void markTopFaceCrossing(FootprintGrid &f, const TriDexelMove &m, const TriDexelCutterParams &c)
{
    const double zTop = f.maxZ - 0.001;
    if (f.minZ > zTop)
        return;
    const double L = c.fluteLength;
    const double z0 = m.startPosition[2], z1 = m.endPosition[2];
    double ta = 0, tb = 1;
    if (z0 != z1) {
        // The move parameters at which the plane is level with the tip (g) and with the flute end
        // (k). With zTop = 0, a plunge from 5 to -5 and L = 20 gives 0.5 and 2.5, so t runs from
        // 0.5 to 1 at heights 0 to 5. Rising moves swap the two, hence the min and max.
        const double g = -(zTop - z0) / (z0 - z1);
        const double k = (L - (zTop - z0)) / (z0 - z1);
        ta = std::max(std::min(g, k), 0.0);
        tb = std::min(std::max(g, k), 1.0);
        if (ta > tb)
            return;
    } else if (!(zTop - z0 >= 0 && zTop - z0 <= L)) {
        return;
    }
    const auto height = [&](double t) { return std::clamp((zTop - z0) + t * (z0 - z1), 0.0, L); };
    splitFootprintSegment(f, cutterShapeOf(c), lerp(m.startPosition, m.endPosition, ta),
                          lerp(m.startPosition, m.endPosition, tb), height(ta), height(tb));
}

// Cuts the move into short pieces and appends for each the pose at its middle, with boxes widened
// by how far the cutter strays from that pose. Existing entries in sweeps are kept.
void appendMoveSweeps(TriDexelStock &stock, const TriDexelProgram &program, std::uint64_t move,
                      std::vector<TriDexelSweep> &sweeps)
{
    const bool tags = stock.assemblyTags.nx != 0;
    const double h = stock.cellSize;
    const TriDexelBox stockBox{stock.boundsMin, stock.boundsMax};
    const TriDexelMove &m = program.moves[move];
    if (m.kind != 0 && !tags)
        return;
    const auto found = program.cutters.find(m.toolNumber);
    const TriDexelCutterParams &cutter =
        found != program.cutters.end() ? found->second : program.defaultCutter;
    if (stock.topFaceFootprint)
        markTopFaceCrossing(*stock.topFaceFootprint, m, cutter);
    const double L = cutter.fluteLength;
    // Distance from the tip to the farthest point of the cutter's enclosing cylinder, which bounds
    // how far a rotation about the tip can carry it.
    const double rho = std::sqrt(cutter.radius * cutter.radius + L * L);
    const bool assembly = tags && cutter.cuts;
    const double S = std::max(cutter.fluteLength, cutter.shoulderLength);
    // Stacks the assembly above the flutes: flute length 20 and shoulder 25 give D = 32, so the
    // neck spans 20 to 32, the collet 32 to 36 and the holder 36 to 52.
    const double D = S + 7;
    const double hr = cutter.holderRadius > 0 ? cutter.holderRadius : cutter.radius;
    std::vector<std::tuple<double, double, int>> &stack = pieceStack();
    stack.clear();
    stack.emplace_back(0.0, 1.0, 0);
    while (!stack.empty()) {
        const auto [t0, t1, depth] = stack.back();
        stack.pop_back();
        const Vec3 p0 = lerp(m.startPosition, m.endPosition, t0);
        const Vec3 p1 = lerp(m.startPosition, m.endPosition, t1);
        const Quat q0 = interpolateRotation(m.startRotation, m.endRotation, t0);
        const Quat q1 = interpolateRotation(m.startRotation, m.endRotation, t1);
        const double theta = rotationAngleBetween(q0, q1);
        // Largest shift of a cutter point between the middle pose and either end: the chord of
        // half the rotation plus half the travel.
        const double bound = std::sin(theta / 4) * 2 * rho + length(sub(p1, p0)) / 2;
        const double mid = (t0 + t1) / 2;
        // With h = 0.6, a straight move of 10 splits six times into 64 pieces. The depth limit
        // caps a move at 65,536 pieces.
        if (std::sqrt(2.0) * bound > 0.35 * h && depth < 16) {
            // The later half is pushed first so that the earlier one is popped first, keeping the
            // sweeps in order along the move.
            stack.emplace_back(mid, t1, depth + 1);
            stack.emplace_back(t0, mid, depth + 1);
            continue;
        }
        TriDexelSweep sw;
        sw.cutter = cutter;
        sw.cutting = m.kind == 0;
        sw.position = lerp(m.startPosition, m.endPosition, mid);
        Quat q = interpolateRotation(m.startRotation, m.endRotation, mid);
        // The conjugate below is the inverse only for a unit quaternion; one of zero length
        // becomes the identity.
        const double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        q = qn > 0 ? Quat{q[0] / qn, q[1] / qn, q[2] / qn, q[3] / qn} : Quat{1, 0, 0, 0};
        sw.rotation = q;
        sw.inverseRotation = {q[0], -q[1], -q[2], -q[3]};
        sw.motionBound = bound;
        sw.axialBound = bound;
        // Without rotation the shift along the axis is known exactly, and is 0 for a purely
        // sideways move. Otherwise the general bound stands.
        if (theta <= 1e-10) {
            const double z = rotateByQuaternion(sw.inverseRotation, sub(p1, p0))[2];
            sw.axialBound = std::min(std::fabs(z) / 2, bound);
        }
        sw.cutterBox = cylinderBoxInPose(cutter.radius, 0, L, sw.position, q, bound);
        std::optional<TriDexelBox> sweepBox;
        if (sw.cutting)
            sweepBox = sw.cutterBox;
        if (assembly) {
            // A part that misses the stock keeps its box but clears its flag and does not enlarge
            // the sweep box.
            const auto retain = [&](TriDexelBox &box, bool &flag, double r, double z0, double z1) {
                box = cylinderBoxInPose(r, z0, z1, sw.position, q, bound);
                flag = overlaps(box, stockBox.min, stockBox.max);
                if (flag)
                    unionBox(sweepBox, box);
            };
            retain(sw.neckBox, sw.hasNeckBox, std::max(hr, cutter.radius), L, D);
            retain(sw.colletBox, sw.hasColletBox, 5, D, D + 4);
            retain(sw.holderBox, sw.hasHolderBox, 14 + 2 * kHolderSlope * bound, D + 4, D + 20);
        }
        // Reached by a non-cutting piece whose assembly misses the stock. A cutting piece has a
        // box even when it lies outside.
        if (!sweepBox)
            continue;
        sw.sweepBox = *sweepBox;
        sweeps.push_back(sw);
    }
}

// Estimates the dexels a sweep touches in the three grids from its box clipped to the stock. A
// clipped size of 6 x 3 x 1.2 with cell 0.6 gives 11, 6 and 3, hence 66 + 18 + 33 = 117. The added
// 1 keeps the result above zero even for a sweep outside the stock.
double sweepCells(const TriDexelStock &stock, const TriDexelSweep &sw)
{
    double e[3];
    for (std::size_t a = 0; a < 3; ++a) {
        const double lo = std::max(sw.sweepBox.min[a], stock.boundsMin[a]);
        const double hi = std::min(sw.sweepBox.max[a], stock.boundsMax[a]);
        e[a] = std::max(hi - lo, 0.0) / stock.cellSize + 1;
    }
    return e[0] * e[1] + e[1] * e[2] + e[0] * e[2];
}

} // namespace tridexel
