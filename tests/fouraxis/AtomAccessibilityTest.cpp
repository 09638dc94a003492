#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/squared_distance_3.h>

#include <cmath>
#include <memory>

namespace atomaccessibility_cases {

using namespace fouraxis::layerplanner;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

constexpr double kStep = 3.14159265358979323846 / 36.0;

std::array<bool, kDirectionCount> flagsOf(std::initializer_list<int> set)
{
    std::array<bool, kDirectionCount> f{};
    for (int i : set)
        f[std::size_t(i)] = true;
    return f;
}

TEST(AtomAccessibility, IntervalsFromMask)
{
    std::array<bool, kDirectionCount> all{};
    all.fill(true);
    const auto full = intervalsFromMask(all);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(directionMaskCount(full[0].mask), 72);
    EXPECT_EQ(full[0].start_angle, 0.0f);
    EXPECT_EQ(full[0].width, 6.2831855f);
    EXPECT_TRUE(intervalsFromMask({}).empty());

    const auto wrap = intervalsFromMask(flagsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 70, 71}));
    ASSERT_EQ(wrap.size(), 1u);
    EXPECT_EQ(directionMaskCount(wrap[0].mask), 12);
    EXPECT_NEAR(wrap[0].start_angle, 6.0650191f, 1e-6f);
    EXPECT_NEAR(wrap[0].width, 1.0471976f, 1e-6f);

    const auto one = intervalsFromMask(flagsOf({0}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].start_angle, 6.2395520f, 1e-6f);
    EXPECT_EQ(one[0].width, 0.08726647f);

    const auto four = intervalsFromMask(flagsOf({70, 71, 0, 1}));
    ASSERT_EQ(four.size(), 1u);
    for (int i : {70, 71, 0, 1})
        EXPECT_TRUE(directionInMask(four[0].mask, i)) << i;
    EXPECT_NEAR(four[0].start_angle, float(347.5 * kStep / 5.0), 1e-5f);
    EXPECT_NEAR(four[0].width, float(20.0 * kStep / 5.0), 1e-6f);

    // Walk order starts after the first blocked direction.
    const auto two = intervalsFromMask(flagsOf({0, 30, 31}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(directionMaskCount(two[0].mask), 2);
    EXPECT_TRUE(directionInMask(two[0].mask, 30));
    EXPECT_TRUE(directionInMask(two[1].mask, 0));
}

SlicePlannerParams ballParams(double diameter, float layerHeight, float length)
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeBallCutter(diameter, length, 1);
    p.collision_tool = p.tool;
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = float(diameter / 2);
    p.layer_height_mm = layerHeight;
    p.atomic_spacing_mm = 0.25f;
    p.tool_length_mm = p.accessibility_length_mm = length;
    return p;
}

std::vector<Vec3f> rectangle(float x0, float y0, float x1, float y1, float z)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A facing product of exactly 1e-4 blocks the direction, a little more opens it; a normal
// along the axis faces no direction at all.
TEST(AtomAccessibility, FacingLimit)
{
    const SlicePlannerParams params = ballParams(2.0, 0.25f, 20.0f);
    AtomLayer layer;
    ContourAtom atom;
    atom.normal = {0.0001f, 1.0f, 0.0f};
    layer.contours = {{atom}};
    layer.contours[0][0].normal = {0.0001f, 1.0f, 0.0f};
    ContourAtom open = atom;
    open.normal = {0.00011f, 1.0f, 0.0f};
    ContourAtom axial = atom;
    axial.normal = {0.0f, 0.0f, 1.0f};
    layer.contours[0].push_back(open);
    layer.contours[0].push_back(axial);
    accessibilityAgainstLayer(layer, AtomLayer{}, params);
    ASSERT_EQ(layer.contours[0][0].accessibility.size(), 1u);
    EXPECT_FALSE(directionInMask(layer.contours[0][0].accessibility[0].mask, 0));
    EXPECT_TRUE(directionInMask(layer.contours[0][0].accessibility[0].mask, 1));
    ASSERT_EQ(layer.contours[0][1].accessibility.size(), 1u);
    EXPECT_TRUE(directionInMask(layer.contours[0][1].accessibility[0].mask, 0));
    EXPECT_TRUE(layer.contours[0][2].accessibility.empty());
}

double cgalSegmentDistance2(const Vec3f &a0, const Vec3f &a1, const Vec3f &b0, const Vec3f &b1)
{
    const Kernel::Point_3 p0(a0[0], a0[1], a0[2]), p1(a1[0], a1[1], a1[2]);
    const Kernel::Point_3 q0(b0[0], b0[1], b0[2]), q1(b1[0], b1[1], b1[2]);
    if (p0 == p1 && q0 == q1)
        return CGAL::to_double(CGAL::squared_distance(p0, q0));
    if (p0 == p1)
        return CGAL::to_double(CGAL::squared_distance(p0, Kernel::Segment_3(q0, q1)));
    if (q0 == q1)
        return CGAL::to_double(CGAL::squared_distance(q0, Kernel::Segment_3(p0, p1)));
    return CGAL::to_double(
        CGAL::squared_distance(Kernel::Segment_3(p0, p1), Kernel::Segment_3(q0, q1)));
}

// The reference's answer for one direction: blocked, clear, or too near a boundary to say.
enum class Verdict
{
    Clear,
    Blocked,
    Borderline
};

struct Piece
{
    Vec3f a, b;
};

// A capsule-shaped tool (ball and plain tools) against pieces of segments, in CGAL's
// distances: blocked when a piece comes within R - 1e-4 of the axis, clear when all keep
// R + 1e-4.
Verdict capsuleVerdict(const Vec3f &start, const Vec3f &end, double R,
                       const std::vector<Piece> &pieces)
{
    bool near = false;
    for (const Piece &p : pieces) {
        const double d = std::sqrt(cgalSegmentDistance2(start, end, p.a, p.b));
        if (d < R - 1e-4)
            return Verdict::Blocked;
        if (d <= R + 1e-4)
            near = true;
    }
    return near ? Verdict::Borderline : Verdict::Clear;
}

bool facing(int j, const ContourAtom &atom)
{
    const double a = double(float(j) * 0.08726647f);
    return std::cos(a) * atom.normal[0] + std::sin(a) * atom.normal[1] > 1e-4 + 1e-9;
}

bool accessible(const ContourAtom &atom, int j)
{
    for (const auto &interval : atom.accessibility)
        if (directionInMask(interval.mask, j))
            return true;
    return false;
}

Vec3f along(const Vec3f &p, double length, int j)
{
    const double a = double(float(j) * 0.08726647f);
    return {float(p[0] + length * std::cos(a)), float(p[1] + length * std::sin(a)), p[2]};
}

struct Tally
{
    int clear = 0, blocked = 0, borderline = 0, mismatched = 0;
};

// A slice of the sample shaft with a second contour beside it, so other contours are tested
// whole and the own contour beyond its exclusion arc.
std::optional<std::vector<std::vector<Vec3f>>> shaftSlice()
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        return std::nullopt;
    const fouraxis::MeshSlicer slicer({1, 0, 0}, 5.0f, 0.0001f);
    const auto levels = slicer.slice(*mesh);
    if (levels.empty())
        return std::nullopt;
    SliceLayerMap map;
    for (const auto &[index, polylines] : levels)
        map[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
    const SliceLayerMap rotated = rotateLayerMap(rotationBetween({1, 0, 0}, {0, 0, 1}), map);
    auto contours = std::next(rotated.begin(), std::ptrdiff_t(rotated.size() / 2))->second;
    float xmax = -1e9f, z = contours[0][0][2];
    for (const auto &c : contours)
        for (const auto &p : c)
            xmax = std::max(xmax, p[0]);
    contours.push_back(rectangle(xmax + 1.5f, -2.0f, xmax + 4.0f, 2.0f, z));
    return contours;
}

// The layer against itself, tree and exclusion arc against a scan of every atom with CGAL's
// distances and the arc measured here; neighbours within the arc count for the shank only.
TEST(AtomAccessibility, OwnLayerMatchesABruteForceScan)
{
    const auto contours = shaftSlice();
    if (!contours)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    SlicePlannerParams params = ballParams(2.0, 0.25f, 15.0f);
    params.atomic_spacing_mm = 0.5f;
    AtomLayer layer = BuildPlanningLayer(3, *contours, params);
    ASSERT_GE(layer.contours.size(), 2u);
    computeAtomAccessibility(layer, params);

    const double R = 1.0 - 0.0001;
    const double E = std::max(2.2 * 1.0, 1.1 * 0.5);
    Tally t;
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        const auto &contour = layer.contours[c];
        const std::size_t n = contour.size();
        std::vector<double> arc(n + 1, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const Vec3f &a = contour[k].offset_mid, &b = contour[(k + 1) % n].offset_mid;
            arc[k + 1] = arc[k] + std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const ContourAtom &atom = contour[k];
            int reachable = 0;
            std::vector<Piece> others, neighbours;
            bool nearArc = false;
            for (std::size_t oc = 0; oc < layer.contours.size(); ++oc)
                for (std::size_t ok = 0; ok < layer.contours[oc].size(); ++ok) {
                    const ContourAtom &o = layer.contours[oc][ok];
                    if (oc == c) {
                        const double delta = std::fabs(arc[ok] - arc[k]);
                        const double d = std::min(delta, arc[n] - delta);
                        if (std::fabs(d - E) < 1e-4)
                            nearArc = true;
                        if (d <= E) {
                            neighbours.push_back({o.contact_start, o.contact_end});
                            continue;
                        }
                    }
                    others.push_back({o.contact_start, o.contact_end});
                }
            for (int j = 0; j < kDirectionCount; ++j) {
                const bool ours = accessible(atom, j);
                reachable += ours ? 1 : 0;
                if (!facing(j, atom)) {
                    t.mismatched += ours ? 1 : 0;
                    continue;
                }
                // The neighbours along the contour count with the tool 0.001 mm thinner.
                const Vec3f end = along(atom.offset_mid, 15.0, j);
                Verdict v = capsuleVerdict(atom.offset_mid, end, R, others);
                const Verdict near = capsuleVerdict(atom.offset_mid, end, R - 0.001, neighbours);
                if (near == Verdict::Blocked || (v == Verdict::Clear && near != Verdict::Clear))
                    v = near;
                if (v == Verdict::Borderline || nearArc) {
                    ++t.borderline;
                    continue;
                }
                (v == Verdict::Clear ? t.clear : t.blocked)++;
                if (ours != (v == Verdict::Clear))
                    ++t.mismatched;
            }
            EXPECT_LE(reachable, 36);
        }
    }
    EXPECT_EQ(t.mismatched, 0);
    EXPECT_GT(t.clear, 500);
    EXPECT_GT(t.blocked, 100);
    EXPECT_LT(t.borderline, (t.clear + t.blocked) / 100 + 5);

    // A second run gives the same lists.
    AtomLayer again = layer;
    computeAtomAccessibility(again, params);
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t k = 0; k < layer.contours[c].size(); ++k)
            ASSERT_EQ(again.contours[c][k].accessibility.size(),
                      layer.contours[c][k].accessibility.size());
}

// A contour shorter than twice the exclusion arc never blocks itself, whatever the tool;
// a far contour of the same layer still does.
TEST(AtomAccessibility, ShortContoursDoNotBlockThemselves)
{
    SlicePlannerParams params = ballParams(2.0, 0.25f, 30.0f);
    params.atomic_spacing_mm = 0.1f;
    // A 0.3 mm square grown by the tool is a loop of about 8.5 mm; the arc is 2.2 mm each way.
    AtomLayer small = BuildPlanningLayer(0, {rectangle(0, 0, 0.3f, 0.3f, 0)}, params);
    ASSERT_EQ(small.contours.size(), 1u);
    params.atomic_spacing_mm = 4.0f; // arc 4.4 mm each way covers the whole loop
    computeAtomAccessibility(small, params);
    for (const ContourAtom &atom : small.contours[0]) {
        int count = 0;
        for (const auto &i : atom.accessibility)
            count += directionMaskCount(i.mask);
        EXPECT_GE(count, 30);
    }
    AtomLayer pair = BuildPlanningLayer(
        0, {rectangle(0, 0, 0.3f, 0.3f, 0), rectangle(10, -5, 12, 5, 0)}, params);
    computeAtomAccessibility(pair, params);
    std::size_t blockedAtZero = 0;
    for (const ContourAtom &atom : pair.contours[0])
        blockedAtZero += accessible(atom, 0) ? 0 : 1;
    EXPECT_GT(blockedAtZero, 0u);
}

// The exclusion sphere: inside it on the atom's own slice a primitive is the contact itself;
// the same primitive one slice away, or reaching the tool beyond the sphere, blocks.
TEST(AtomAccessibility, ExclusionSphereOnTheOwnSliceOnly)
{
    const SlicePlannerParams params = ballParams(2.0, 0.25f, 20.0f);
    ContourAtom atom;
    atom.contact_start = {0, -0.1f, 0};
    atom.contact_end = {0, 0.1f, 0};
    atom.contact_mid = {0, 0, 0};
    atom.offset_mid = {1.002f, 0, 0};
    atom.normal = {1, 0, 0};
    AccessibilityQuery q;
    q.atom = &atom;
    q.params = &params;
    const float e = 1.1f;
    q.exclusion_radius_squared = e * e;
    q.pose = makeAtomPose(atom, 0.0f, 0, params);
    q.tool_box = toolAxisBox(q.pose, params.accessibility_length_mm, params);

    const auto primitiveOf = [](const ContourAtom &a) {
        const AxisBox b = atomBox(a);
        return CollisionPrimitive{&a, b.min, b.max, 0, 0};
    };
    ContourAtom zero;
    zero.contact_start = zero.contact_end = zero.contact_mid = {0.5f, 0, 0};
    EXPECT_TRUE(isPrimitiveClear(q, primitiveOf(zero)));
    ContourAtom inside;
    inside.contact_start = {0.4f, -0.3f, 0};
    inside.contact_end = {0.4f, 0.3f, 0};
    inside.contact_mid = {0.4f, 0, 0};
    EXPECT_TRUE(isPrimitiveClear(q, primitiveOf(inside)));
    ContourAtom above = inside;
    for (Vec3f *p : {&above.contact_start, &above.contact_end, &above.contact_mid})
        (*p)[2] = 0.25f;
    EXPECT_FALSE(isPrimitiveClear(q, primitiveOf(above)));
    // From inside the sphere out across the tool axis at x = 3.
    ContourAtom across;
    across.contact_start = {0.3f, 0, 0};
    across.contact_end = {3.0f, 0, 0};
    across.contact_mid = {1.65f, 0, 0};
    EXPECT_FALSE(isPrimitiveClear(q, primitiveOf(across)));
    EXPECT_TRUE(isSubSegmentClear(q, primitiveOf(across), 0.5f, 0.5f));
}

// The pieces of the material layer's atoms a tool at an atom may not touch: on the own slice
// the part inside the exclusion sphere round the contact is left out.
std::vector<Piece> materialPieces(const AtomLayer &material, const ContourAtom &atom, double e,
                                  double sliceTolerance = 1e-3)
{
    std::vector<Piece> out;
    const Vec3f &cm = atom.contact_mid;
    for (const auto &c : material.contours)
        for (const ContourAtom &o : c) {
            if (std::fabs(double(o.contact_mid[2]) - cm[2]) > sliceTolerance) {
                out.push_back({o.contact_start, o.contact_end});
                continue;
            }
            double d[3], w[3];
            for (int k = 0; k < 3; ++k) {
                d[k] = double(o.contact_end[k]) - o.contact_start[k];
                w[k] = double(o.contact_start[k]) - cm[k];
            }
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const double b = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
            const double c0 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - e * e;
            const double disc = b * b - c0 * dd;
            if (disc <= 0 || dd <= 0) {
                out.push_back({o.contact_start, o.contact_end});
                continue;
            }
            const double s0 = std::clamp((-b - std::sqrt(disc)) / dd, 0.0, 1.0);
            const double s1 = std::clamp((-b + std::sqrt(disc)) / dd, 0.0, 1.0);
            const auto at = [&](double s) {
                return Vec3f{float(o.contact_start[0] + s * d[0]),
                             float(o.contact_start[1] + s * d[1]),
                             float(o.contact_start[2] + s * d[2])};
            };
            if (s0 > 0)
                out.push_back({o.contact_start, at(s0)});
            if (s1 < 1)
                out.push_back({at(s1), o.contact_end});
        }
    return out;
}

// The exclusion sphere of a ball of radius 1 is 1.1 mm: a crossing of the tool's axis 1.05 mm
// from the contact counts as the contact, one 1.2 mm off blocks.
TEST(AtomAccessibility, ExclusionSphereRadius)
{
    const SlicePlannerParams params = ballParams(2.0, 0.25f, 20.0f);
    const auto atomAt = [](const Vec3f &a, const Vec3f &b) {
        ContourAtom atom;
        atom.contact_start = a;
        atom.contact_end = b;
        atom.contact_mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        atom.offset_mid = atom.contact_mid;
        return atom;
    };
    for (const float x : {1.05f, 1.2f}) {
        AtomLayer layer;
        ContourAtom atom = atomAt({0, -0.1f, 0}, {0, 0.1f, 0});
        atom.offset_mid = {1.002f, 0, 0};
        atom.normal = {1, 0, 0};
        layer.contours = {{atom}};
        AtomLayer material;
        material.contours = {
            {atomAt({0, -0.1f, 0}, {0, 0.1f, 0}), atomAt({x, -0.3f, 0}, {x, 0.3f, 0})}};
        accessibilityAgainstLayer(layer, material, params);
        EXPECT_EQ(accessible(layer.contours[0][0], 0), x < 1.1f) << x;
    }
}

// A pin three layers above the planned slice of an L-shaped part, which the material collision
// layer of the slice cannot see: the mesh test closes the directions towards it, as FCL's tool body
// on the same triangles says, and the fast mode without the mesh leaves them open.
TEST(AtomAccessibility, ShankAcrossLayersMeetsTheMesh)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    const double bodyLo[3] = {-5, -5, -10}, bodyHi[3] = {5, 5, 10};
    const double pinLo[3] = {5, -1, 0.6}, pinHi[3] = {12, 1, 0.9};
    const double armLo[3] = {-5, 5, -10}, armHi[3] = {-1, 12, 10};
    fouraxistest::addBox(triangles, bodyLo, bodyHi);
    fouraxistest::addBox(triangles, armLo, armHi);
    fouraxistest::addBox(triangles, pinLo, pinHi);
    auto geometry = std::make_shared<fouraxis::MeshCollisionGeometry>(
        fouraxis::buildMeshCollisionGeometry(triangles, fouraxis::identityPlanningTransform()));
    const fouraxistest::FclReference fcl(*geometry);

    SlicePlannerParams params = ballParams(2.0, 0.25f, 20.0f);
    params.collision_mesh = geometry;
    // An L whose arm shadows part of the body's top face within the slice itself.
    const std::vector<std::vector<Vec3f>> slice{
        {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-1, 5, 0}, {-1, 12, 0}, {-5, 12, 0}}};
    AtomLayer layer = BuildPlanningLayer(0, slice, params);
    const AtomLayer material = BuildMaterialCollisionLayer(0, slice);
    accessibilityAgainstLayer(layer, material, params);
    SlicePlannerParams fast = params;
    fast.skip_mesh_collision = true;
    AtomLayer open = BuildPlanningLayer(0, slice, fast);
    accessibilityAgainstLayer(open, material, fast);

    const fouraxis::ToolBody body(params.collision_tool);
    int closedByMesh = 0, checked = 0, layerBlocked = 0;
    for (std::size_t k = 0; k < layer.contours[0].size(); ++k) {
        const ContourAtom &atom = layer.contours[0][k];
        for (int j = 0; j < kDirectionCount; ++j) {
            if (!facing(j, atom))
                continue;
            const ToolPose pose = makeAtomPose(atom, directionAngle(j), 0, params);
            fouraxis::PlanningToolPose p;
            for (int i = 0; i < 3; ++i) {
                p.tip[i] = pose.cl[i];
                p.axis[i] = pose.dir[i];
            }
            const bool hit = fcl.collides(body, p);
            const bool layerClear = accessible(open.contours[0][k], j);
            const Verdict v = capsuleVerdict(pose.cl, along(pose.cl, 20.0, j), 1.0 - 0.0001,
                                             materialPieces(material, atom, 1.1));
            if (v != Verdict::Borderline)
                EXPECT_EQ(layerClear, v == Verdict::Clear) << k << " " << j;
            layerBlocked += v == Verdict::Blocked ? 1 : 0;
            ++checked;
            if (layerClear)
                EXPECT_EQ(accessible(atom, j), !hit) << k << " " << j;
            else
                EXPECT_FALSE(accessible(atom, j));
            closedByMesh += layerClear && hit ? 1 : 0;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(closedByMesh, 20);
    EXPECT_GT(layerBlocked, 20);
}

// A real material layer of two slices against a scan of its atoms with CGAL's distances: on
// the atom's own slice the part of a primitive inside the exclusion sphere is the contact
// itself, the other slice counts whole.
TEST(AtomAccessibility, MaterialLayerMatchesABruteForceScan)
{
    const auto contours = shaftSlice();
    if (!contours)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    SlicePlannerParams params = ballParams(2.0, 0.25f, 15.0f);
    params.atomic_spacing_mm = 0.5f;
    AtomLayer layer = BuildPlanningLayer(3, *contours, params);
    // The slice itself and, one layer up, a copy standing 0.7 mm off in X.
    std::vector<std::vector<Vec3f>> material = *contours;
    for (auto c : *contours) {
        for (Vec3f &p : c) {
            p[0] += 0.7f;
            p[2] += 0.25f;
        }
        material.push_back(c);
    }
    const AtomLayer collision = BuildMaterialCollisionLayer(3, material);
    accessibilityAgainstLayer(layer, collision, params);

    const double e = std::max(1.1 * 1.0, 1.5 * 0.5);
    Tally t;
    for (const auto &contour : layer.contours)
        for (const ContourAtom &atom : contour) {
            const std::vector<Piece> pieces = materialPieces(collision, atom, e, 0.0025);
            for (int j = 0; j < kDirectionCount; ++j) {
                const bool ours = accessible(atom, j);
                if (!facing(j, atom)) {
                    t.mismatched += ours ? 1 : 0;
                    continue;
                }
                const Verdict v = capsuleVerdict(atom.offset_mid, along(atom.offset_mid, 15.0, j),
                                                 1.0 - 0.0001, pieces);
                if (v == Verdict::Borderline) {
                    ++t.borderline;
                    continue;
                }
                (v == Verdict::Clear ? t.clear : t.blocked)++;
                t.mismatched += ours != (v == Verdict::Clear) ? 1 : 0;
            }
        }
    EXPECT_EQ(t.mismatched, 0);
    EXPECT_GT(t.clear, 500);
    EXPECT_GT(t.blocked, 500);
    EXPECT_LT(t.borderline, (t.clear + t.blocked) / 100 + 5);
}

// The finish tapered tool: the profile form (pruned or not) answers as the shape test does,
// and pruning removes nodes.
TEST(AtomAccessibility, TaperProfileAnswersAsTheShapeTest)
{
    const auto contours = shaftSlice();
    if (!contours)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    SlicePlannerParams params;
    params.variant = PlannerVariant::Finish;
    params.tool = tridexel::makeTaperedBallCutter(2.0, 6.0, 40.0, 10.0);
    params.collision_tool = params.tool;
    params.tool_tip_radius_mm = 1.0f;
    params.tool_shank_radius_mm = 3.0f;
    params.layer_height_mm = 0.25f;
    params.atomic_spacing_mm = 0.6f;
    params.tool_length_mm = params.accessibility_length_mm = 40.0f;
    AtomLayer layer = BuildPlanningLayer(3, *contours, params);
    const AtomLayer material = BuildMaterialCollisionLayer(3, *contours);
    const AtomCollisionBvh bvh = buildAtomCollisionBvh(material);
    const TaperProfile profile = makeTaperProfile(params, params.accessibility_length_mm);
    AtomLayer shape = layer, pruned = layer, plain = layer;
    computeCollisionAccessibility(shape, bvh, params, nullptr, nullptr);
    BvhCounters withPruning, without;
    computeCollisionAccessibility(pruned, bvh, params, &profile, &withPruning);
    SlicePlannerParams noPruning = params;
    noPruning.profile_pruning = false;
    computeCollisionAccessibility(plain, bvh, noPruning, &profile, &without);
    int differ = 0, total = 0;
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t k = 0; k < layer.contours[c].size(); ++k)
            for (int j = 0; j < kDirectionCount; ++j) {
                const bool a = accessible(shape.contours[c][k], j);
                EXPECT_EQ(accessible(pruned.contours[c][k], j),
                          accessible(plain.contours[c][k], j));
                differ += a != accessible(pruned.contours[c][k], j) ? 1 : 0;
                total += a ? 1 : 0;
            }
    EXPECT_GT(total, 200);
    EXPECT_LE(differ, total / 500);
    EXPECT_GT(withPruning.profile_pruned, 0u);
    EXPECT_EQ(without.profile_pruned, 0u);
}

} // namespace atomaccessibility_cases
