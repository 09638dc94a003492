#include "FclReference.h"
#include "FinishFixtures.h"
#include "FourAxisFixtures.h"

#include <fouraxis/middletool/internal/MiddleCollisionModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>

namespace middlecollisiontest {

namespace mt = fouraxis::middletool;
using mt::Point3d;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;

// Ball 3 mm with a 3 mm shank, 25 mm long; flat 3 mm; ball 2 mm on a 4 mm shank from 6 mm up.
const CutterShape kBall{tridexel::BallEnd, 1, 3, 3, 25, 25, 0};
const CutterShape kFlat{tridexel::FlatEnd, 1, 3, 3, 25, 25, 0};
const CutterShape kNeckedBall{tridexel::BallEnd, 1, 2, 4, 25, 6, 0};

fouraxis::PlanningToolPose pose(const Point3d &p, double angle)
{
    fouraxis::PlanningToolPose out;
    for (int c = 0; c < 3; ++c)
        out.tip[c] = p[std::size_t(c)];
    out.axis[0] = std::cos(angle);
    out.axis[1] = std::sin(angle);
    out.axis[2] = 0;
    return out;
}

struct Prism
{
    std::vector<fouraxis::MeshTriangle> triangles = fouraxistest::squarePrism(6);
    fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(triangles, fouraxis::identityPlanningTransform());
    fouraxistest::FclReference reference{geometry};
};

// Tips near the prism's faces, axes anywhere from pointing at the face to along it.
std::vector<std::pair<Point3d, double>> posesNearPrism(std::uint32_t seed, int count)
{
    fouraxistest::Seeded rng(seed);
    std::vector<std::pair<Point3d, double>> out;
    for (int i = 0; i < count; ++i) {
        const double side = std::floor(rng.uniform(0, 4));
        const double normal = side * kPi / 2;
        const double off = rng.uniform(-0.5, 3);
        const double along = rng.uniform(-8, 8);
        const Point3d p{(6 + off) * std::cos(normal) - along * std::sin(normal),
                        (6 + off) * std::sin(normal) + along * std::cos(normal),
                        rng.uniform(-4, 15)};
        out.push_back({p, normal + rng.uniform(-1.4, 1.4)});
    }
    return out;
}

struct Agreement
{
    int oursClear = 0;
    int referenceContacts = 0;
    int missed = 0; // clear by us, in contact by FCL
};

Agreement comparePoses(const Prism &prism, const CutterShape &tool,
                       const std::vector<mt::ToolCapsule> &capsules)
{
    const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(prism.triangles, tool);
    Agreement a;
    for (const auto &[p, angle] : posesNearPrism(7, 1500)) {
        const bool clear =
            mt::isPoseClear(model, capsules, p, {std::cos(angle), std::sin(angle), 0});
        const bool contact = prism.reference.collides(fouraxis::ToolBody(tool), pose(p, angle));
        a.oursClear += clear;
        a.referenceContacts += contact;
        a.missed += clear && contact;
    }
    return a;
}

// Our pose test never calls a pose clear that FCL finds touching the whole tool, for the
// capsule tree and for the shared mesh checks; and the comparison can fail.
TEST(MiddleCollisionModel, PoseTestAgreesWithFcl)
{
    const Prism prism;
    for (const CutterShape &tool : {kBall, kFlat, kNeckedBall}) {
        const Agreement a = comparePoses(prism, tool, mt::buildToolCapsules(tool));
        EXPECT_EQ(a.missed, 0) << tool.kind;
        EXPECT_GT(a.oursClear, 150);
        EXPECT_GT(a.referenceContacts, 150);
    }
    // Capsules half a millimetre too thin: FCL sees the contacts we would miss.
    auto thin = mt::buildToolCapsules(kBall);
    for (mt::ToolCapsule &c : thin) {
        c.radius = std::max(0.0, c.radius - 0.5);
        c.radiusSquared = c.radius * c.radius;
    }
    EXPECT_GT(comparePoses(prism, kBall, thin).missed, 0);
    // And without the shank capsule the necked ball's shank runs into the walls unseen.
    auto noShank = mt::buildToolCapsules(kNeckedBall);
    ASSERT_GT(noShank.size(), 1u);
    noShank.pop_back();
    EXPECT_GT(comparePoses(prism, kNeckedBall, noShank).missed, 0);
}

int sweepMisses(const Prism &prism, const CutterShape &tool, bool link, int &clearCount)
{
    const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(prism.triangles, tool);
    const auto capsules = mt::buildToolCapsules(tool);
    const auto ends = posesNearPrism(11, 300);
    int missed = 0;
    clearCount = 0;
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        auto [a, aa] = ends[i];
        auto [b, ba] = ends[i + 1];
        // Short moves, as links and segments are.
        for (std::size_t c = 0; c < 3; ++c)
            b[c] = a[c] + (b[c] - a[c]) * 0.15;
        if (!link)
            ba = aa;
        else
            ba = aa + std::remainder(ba - aa, 2 * kPi) * 0.3;
        bool clear = false;
        if (link)
            clear = mt::isLinkSweepClear(
                model, capsules, mt::linkEndpoint(a, {std::cos(aa), std::sin(aa), 0}),
                mt::linkEndpoint(b, {std::cos(ba), std::sin(ba), 0}), 0.02);
        else
            clear = mt::isSegmentSweepClear(model, capsules, a, b, {std::cos(aa), std::sin(aa), 0});
        if (!clear)
            continue;
        ++clearCount;
        // FCL at every 0.05 mm and 0.5 degrees; the link's own ends are not part of its test.
        const double d = mt::distance3(a, b);
        const double turn = std::remainder(ba - aa, 2 * kPi);
        const int n = std::max(
            {2, int(std::ceil(d / 0.05)), int(std::ceil(std::fabs(turn) / (0.5 * kPi / 180)))});
        for (int s = link ? 1 : 0; s <= (link ? n - 1 : n); ++s) {
            const double t = double(s) / n;
            const Point3d p{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]),
                            a[2] + t * (b[2] - a[2])};
            if (prism.reference.collides(fouraxis::ToolBody(tool), pose(p, aa + t * turn))) {
                ++missed;
                break;
            }
        }
    }
    return missed;
}

TEST(MiddleCollisionModel, SweepsAgreeWithFclSampling)
{
    const Prism prism;
    for (const CutterShape &tool : {kBall, kFlat}) {
        for (const bool link : {false, true}) {
            int clear = 0;
            EXPECT_EQ(sweepMisses(prism, tool, link, clear), 0) << tool.kind << " link " << link;
            EXPECT_GT(clear, 20);
        }
    }
}

// The sampled link test sees a wall between its ends that FCL sees too; shown to fail when the
// step is far too coarse for a thin fin.
TEST(MiddleCollisionModel, LinkStepDecidesAThinFin)
{
    std::vector<fouraxis::MeshTriangle> fin;
    const double lo[3] = {-0.01, 5, -5}, hi[3] = {0.01, 6, 5};
    fouraxistest::addBox(fin, lo, hi);
    const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(fin, kBall);
    const auto capsules = mt::buildToolCapsules(kBall);
    // A tool standing below the fin, its tip moving across x under it.
    const Point3d up{0, 1, 0};
    const auto a = mt::linkEndpoint({-3, 5.6 - 25, 0}, up);
    const auto b = mt::linkEndpoint({3, 5.6 - 25, 0}, up);
    EXPECT_FALSE(mt::isLinkSweepClear(model, capsules, a, b, 0.02));
    EXPECT_TRUE(mt::isPoseClear(model, capsules, {-3, 5.6 - 25, 0}, up));
    // Both ends clear, the fin between them: a step of 6 mm tests the middle only and hits.
    EXPECT_FALSE(mt::isLinkSweepClear(model, capsules, a, b, 6));
}

TEST(MiddleCollisionModel, EmptyModelIsNeverClear)
{
    for (const CutterShape &tool : {kBall, kFlat}) {
        const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel({}, tool);
        const auto capsules = mt::buildToolCapsules(tool);
        EXPECT_FALSE(model.mesh);
        EXPECT_FALSE(mt::isPoseClear(model, capsules, {50, 0, 0}, {1, 0, 0}));
        EXPECT_FALSE(mt::isSegmentSweepClear(model, capsules, {50, 0, 0}, {50, 0, 1}, {1, 0, 0}));
        EXPECT_FALSE(mt::isLinkSweepClear(model, capsules, mt::linkEndpoint({50, 0, 0}, {1, 0, 0}),
                                          mt::linkEndpoint({50, 0, 1}, {1, 0, 0}), 0.02));
    }
}

TEST(MiddleCollisionModel, FlatDetailedToolUsesMeshChecksAndCylinderModeUsesOneCapsule)
{
    const Prism prism;
    EXPECT_TRUE(mt::buildMiddleCollisionModel(prism.triangles, kFlat).mesh);
    CutterShape cylinder = kFlat;
    cylinder.variant = 0;
    cylinder.shankDiameter = 4;
    const auto model = mt::buildMiddleCollisionModel(prism.triangles, cylinder);
    EXPECT_FALSE(model.mesh);
    const auto capsules = mt::buildToolCapsules(cylinder);
    ASSERT_EQ(capsules.size(), 1u);
    EXPECT_DOUBLE_EQ(capsules[0].start, 0);
    EXPECT_DOUBLE_EQ(capsules[0].end, 25);
    EXPECT_DOUBLE_EQ(capsules[0].radius, 2 - 0.002);
}

// Strictly closer than the capsule radius collides; at the radius it does not.
TEST(MiddleCollisionModel, ContactAtTheRadiusIsNoCollision)
{
    CutterShape cylinder = kFlat;
    cylinder.variant = 0;
    const auto capsules = mt::buildToolCapsules(cylinder);
    const double r = capsules[0].radius;
    for (const auto &[gap, clear] : {std::pair{r, true}, std::pair{r - 0.001, false}}) {
        fouraxis::MeshTriangle t;
        t.corners = {
            {{float(-5), float(gap), -5.0f}, {5.0f, float(gap), -5.0f}, {0.0f, float(gap), 5.0f}}};
        const auto model = mt::buildMiddleCollisionModel({t}, cylinder);
        // The axis along +x through the origin, the triangle in the plane y = gap.
        EXPECT_EQ(mt::isPoseClear(model, capsules, {0, 0, 0}, {1, 0, 0}), double(float(gap)) >= r)
            << gap << " " << clear;
    }
}

TEST(MiddleCollisionModel, TreeLeavesHoldAtMostEight)
{
    for (const auto &[count, leaves] : {std::pair{8, 1}, std::pair{9, 2}}) {
        std::vector<fouraxis::MeshTriangle> tris;
        for (int i = 0; i < count; ++i) {
            fouraxis::MeshTriangle t;
            t.corners = {{{float(i), 0, 0}, {float(i) + 0.5f, 0, 0}, {float(i), 1, 0}}};
            tris.push_back(t);
        }
        const auto model = mt::buildMiddleCollisionModel(tris, kBall);
        int leafCount = 0;
        for (const auto &n : model.nodes)
            leafCount += n.left < 0;
        EXPECT_EQ(leafCount, leaves);
        if (count == 9) {
            EXPECT_EQ(model.nodes[std::size_t(model.nodes[0].left)].end, 4u);
            EXPECT_EQ(model.nodes[std::size_t(model.nodes[0].right)].first, 4u);
        }
    }
}

// Paths with a colliding segment are marked, the same whatever the thread count.
TEST(MiddleCollisionModel, ScreeningMarksCollidingPathsAlikeOnAnyTeam)
{
    const Prism prism;
    const auto model = mt::buildMiddleCollisionModel(prism.triangles, kBall);
    const auto capsules = mt::buildToolCapsules(kBall);
    std::vector<mt::MiddleConnectPath> paths;
    for (int i = 0; i < 40; ++i) {
        mt::MiddleConnectPath path;
        path.passId = i;
        const double x = i % 3 == 0 ? 6.5 : 8; // the tip 0.5 mm off the face: the ball cuts in
        for (int k = 0; k < 5; ++k)
            path.segments.push_back({{x, double(k - 4), double(i % 10)},
                                     {x, double(k - 3), double(i % 10)},
                                     {1, 0, 0}});
        paths.push_back(path);
    }
    std::vector<std::uint8_t> one, many;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto c1 = mt::screenMiddlePaths(model, capsules, paths, one);
    omp_set_num_threads(4);
    const auto c4 = mt::screenMiddlePaths(model, capsules, paths, many);
    omp_set_num_threads(threads);
    EXPECT_EQ(one, many);
    EXPECT_EQ(c1.pathsRejected, 14u);
    EXPECT_EQ(c4.pathsRejected, 14u);
    EXPECT_EQ(c1.segmentsScreened, c4.segmentsScreened);
    EXPECT_EQ(c1.segmentsScreened, 14u + 26u * 5u);
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(one[i], i % 3 == 0 ? 1 : 0);
}

} // namespace middlecollisiontest
