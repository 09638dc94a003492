#include "FclReference.h"
#include "FinishFixtures.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/finish/internal/FinishLayerLinks.h>

#include <gtest/gtest.h>

#include <cmath>

namespace linkstest {

using fouraxis::CombinedMds;
using fouraxis::FinishExportOptions;
using fouraxis::FinishLayerLinker;
using fouraxis::FinishLinkStats;
using fouraxis::FinishPathPoint;
using fouraxis::ToolBody;
using tridexel::CutterShape;

// Ball 2 mm, shank 4 mm from 8 mm up, 30 mm stick-out.
const ToolBody kBall = CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
constexpr double kHalf = 6;
constexpr int kLayers = 5;

FinishPathPoint pose(float x, float y, float z, float dx, float dy, int layer, bool rapid = false)
{
    FinishPathPoint p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.direction[0] = dx;
    p.direction[1] = dy;
    p.direction[2] = 0;
    p.tag = layer;
    p.retract = rapid ? 1 : 0;
    return p;
}

// The fixtures' frame is the identity: model poses are planning poses.
std::vector<std::vector<FinishPathPoint>> layerLists(const CombinedMds &mds)
{
    std::vector<std::vector<FinishPathPoint>> out;
    for (const auto &l : mds.layers) {
        std::vector<FinishPathPoint> list;
        for (const auto &p : l.poseLoop)
            list.push_back(pose(p.position[0], p.position[1], p.position[2], p.direction[0],
                                p.direction[1], l.layerIndex, p.rapid != 0));
        out.push_back(list);
    }
    return out;
}

struct Fixture
{
    fouraxis::MeshCollisionGeometry geometry = fouraxis::buildMeshCollisionGeometry(
        fouraxistest::squarePrism(kHalf), fouraxis::identityPlanningTransform());
    fouraxistest::FclReference reference{geometry};
    fouraxis::LayerContourMap contours = fouraxistest::prismContours(kHalf, kLayers);
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

struct LinkCase
{
    const char *name;
    bool fast;
    bool adaptive;
    bool contours;
    std::vector<int> shifts; // start of each layer along its loop
    bool expectDirect;       // every layer change a direct link
};

class FinishLinks : public ::testing::TestWithParam<LinkCase>
{
};

// Every way of joining the layers keeps the whole tool off the part, as FCL sees it.
TEST_P(FinishLinks, ExportListNeverTouchesThePart)
{
    const LinkCase &c = GetParam();
    Fixture &f = fixture();
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, kLayers, c.shifts);
    FinishExportOptions o;
    o.fast = c.fast;
    o.geometry = &f.geometry;
    o.adaptiveLinks = c.adaptive;
    o.linkMaxDistance = 3;
    o.linkMaxAngle = 30;
    o.dynamicSafetyRadius = true;
    o.clearance = 1;
    o.sliceContours = c.contours ? &f.contours : nullptr;
    const auto layers = layerLists(mds);
    const FinishLayerLinker linker(mds, kBall, 40, o, layers);
    FinishLinkStats stats;
    const auto list = linker.buildExportList(layers, stats);
    EXPECT_EQ(stats.directLinks + stats.retractLinks, std::uint64_t(kLayers - 1));
    // A start moved along the loop is entered at the pose nearest the previous layer's end.
    EXPECT_EQ(stats.reselectedEntries > 0, c.adaptive && c.shifts.size() > 1 && c.expectDirect);
    if (c.expectDirect)
        EXPECT_EQ(stats.directLinks, std::uint64_t(kLayers - 1));
    else
        EXPECT_EQ(stats.retractLinks, std::uint64_t(kLayers - 1));
    const auto hit = fouraxistest::auditExportList(f.reference, kBall, list);
    EXPECT_FALSE(hit.hit) << hit.where;
    // Entry and exit stand on a retract point outside the part.
    EXPECT_TRUE(list.front().retract);
    EXPECT_TRUE(list.back().retract);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishLinks,
    ::testing::Values(LinkCase{"FullDirect", false, true, true, {0}, true},
                      LinkCase{"FastPlanned", true, true, true, {0}, true},
                      LinkCase{"FullReselectsEntry", false, true, true, {0, 7}, true},
                      LinkCase{"LiftedOrCylinderAcross", false, false, true, {0, 40}, false},
                      LinkCase{"CylinderWithoutContours", false, false, false, {0, 40}, false},
                      LinkCase{"FastRetracts", true, false, true, {0, 40}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Contours that miss part of the part: the lifted transfer passes the contour tests, so only
// the mesh check stops it from running the tool through the material.
TEST(FinishLinks, LiftedTransferIsMeshCheckedBeforeItIsTaken)
{
    Fixture &f = fixture();
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2, {0, 40});
    const fouraxis::LayerContourMap tooSmall = fouraxistest::prismContours(1.0, 2);
    FinishExportOptions o;
    o.dynamicSafetyRadius = true;
    o.clearance = 1;
    o.sliceContours = &tooSmall;
    const auto layers = layerLists(mds);

    o.geometry = &f.geometry;
    FinishLinkStats checked;
    const auto safe = FinishLayerLinker(mds, kBall, 40, o, layers).buildExportList(layers, checked);
    const auto good = fouraxistest::auditExportList(f.reference, kBall, safe);
    EXPECT_FALSE(good.hit) << good.where;

    // The same link planned on the contours alone goes through the part: the audit sees it.
    o.geometry = nullptr;
    FinishLinkStats unchecked;
    const auto blind =
        FinishLayerLinker(mds, kBall, 40, o, layers).buildExportList(layers, unchecked);
    EXPECT_TRUE(fouraxistest::auditExportList(f.reference, kBall, blind).hit);
    EXPECT_LT(unchecked.radiusMax, checked.radiusMax);
}

// The audit reaches up the whole tool: a pose whose flutes are clear but whose shank meets a
// wall is a contact, and a flutes-only model would have missed it.
TEST(FinishLinks, AuditSeesTheShank)
{
    const auto g = fouraxis::buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(),
                                                        fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(g);
    // In the 5 mm slot, tip 1 mm above its floor, tilted so that the shank reaches the wall.
    fouraxis::PlanningToolPose p;
    p.tip[0] = 0;
    p.tip[1] = 0;
    p.tip[2] = -24;
    p.axis[0] = std::sin(0.12);
    p.axis[1] = 0;
    p.axis[2] = std::cos(0.12);
    EXPECT_FALSE(reference.collides(kBall, p, true));
    EXPECT_TRUE(reference.collides(kBall, p, false));
    // And so do the checks the links and the writer rely on.
    EXPECT_TRUE(fouraxis::toolPoseCollides(g, kBall, p, 0));
}

TEST(FinishLinks, SafetyArcBetweenEqualDirectionsIsItsEndOnly)
{
    std::vector<FinishPathPoint> list;
    const FinishPathPoint a = pose(20, 0, 1, 1, 0, 0, true);
    const FinishPathPoint b = pose(20, 0, 3, 1, 0, 1, true);
    fouraxis::appendSafetyArc(list, a, b, 1, 20);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].position[2], 1.0f);

    // Half a turn at radius 20: 2 mm steps.
    list.clear();
    fouraxis::appendSafetyArc(list, a, pose(-20, 0, 1, -1, 0, 1, true), 1, 20);
    EXPECT_EQ(list.size(), std::size_t(std::ceil(3.14159265 * 20 / 2)));
    for (const auto &p : list)
        EXPECT_NEAR(std::hypot(p.position[0], p.position[1]), 20, 1e-4);
}

TEST(FinishLinks, RetractPointLeavesTheCylinderAlongTheAxis)
{
    const auto r = fouraxis::retractPointAtRadius(pose(3, 4, 2, 0, 1, 0), 10);
    EXPECT_NEAR(std::hypot(r.position[0], r.position[1]), 10, 1e-5);
    EXPECT_FLOAT_EQ(r.position[0], 3);
    EXPECT_GT(r.position[1], 4);
    EXPECT_EQ(r.position[2], 2);
    EXPECT_TRUE(r.retract);
    // On the axis without a direction: along +x.
    const auto o = fouraxis::retractPointAtRadius(pose(0, 0, 0, 0, 0, 0), 5);
    EXPECT_FLOAT_EQ(o.position[0], 5);
}

TEST(FinishLinks, OnlyClosedLoopsOfferOtherEntries)
{
    std::vector<FinishPathPoint> open;
    for (int i = 0; i < 6; ++i)
        open.push_back(pose(10, float(i), 0, 1, 0, 1));
    const FinishPathPoint w = pose(10, 3, -0.5f, 1, 0, 0);
    EXPECT_FALSE(fouraxis::isClosedLayerLoop(open));
    EXPECT_TRUE(fouraxis::closedEntryCandidates(w, open, 10, 30).empty());
    std::vector<FinishPathPoint> closed = open;
    closed.push_back(closed.front());
    EXPECT_TRUE(fouraxis::isClosedLayerLoop(closed));
    const auto c = fouraxis::closedEntryCandidates(w, closed, 10, 30);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].first, 3u); // the nearest
    std::vector<FinishPathPoint> three(closed.begin(), closed.begin() + 2);
    three.push_back(three.front());
    EXPECT_FALSE(fouraxis::isClosedLayerLoop(three));
}

// Layers two apart are never joined straight in FULL mode, however close they are.
TEST(FinishLinks, NoDirectLinkAcrossAMissingLayer)
{
    Fixture &f = fixture();
    CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 2);
    mds.layers[1].layerIndex = 2;
    FinishExportOptions o;
    o.geometry = &f.geometry;
    o.adaptiveLinks = true;
    o.linkMaxDistance = 3;
    o.linkMaxAngle = 30;
    o.sliceContours = &f.contours;
    const auto layers = layerLists(mds);
    const FinishLayerLinker linker(mds, kBall, 40, o, layers);
    EXPECT_FALSE(linker.tryDirectLayerLink(layers[0].back(), layers[1].front()));
    FinishLinkStats stats;
    linker.buildExportList(layers, stats);
    EXPECT_EQ(stats.directLinks, 0u);
    EXPECT_EQ(stats.retractLinks, 1u);
}

// Without contours and without FAST mesh radii every retract radius is the fallback one.
TEST(FinishLinks, WithoutContoursEveryRetractUsesTheFallbackRadius)
{
    const CombinedMds mds = fouraxistest::prismFinishMds(kHalf, 0.05, 3, {0, 40});
    FinishExportOptions o;
    const auto layers = layerLists(mds);
    const FinishLayerLinker linker(mds, kBall, 25, o, layers);
    EXPECT_FLOAT_EQ(linker.safetyRadius(), 25);
    EXPECT_FLOAT_EQ(linker.retractRadiusAt(0, layers[0][0]), 25);
    FinishLinkStats stats;
    linker.buildExportList(layers, stats);
    EXPECT_EQ(stats.retractLinks, 2u);
    EXPECT_FLOAT_EQ(stats.radiusMin, 25);
    EXPECT_FLOAT_EQ(stats.radiusMax, 25);
}

} // namespace linkstest
