/*
 * Checks the bounding tree over contour atoms against hand-computed profile radii, known leaf
 * sizes and a plain scan of a real section. The scan's verdict is the reference: poses around one
 * sliced layer go through poseClearOfAtoms and then twice through queryAtomBvh, with and without
 * profile pruning, and the three answers must agree. Pruning may change only the work done, which
 * the two counter sets record.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomCollisionBvh.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <gtest/gtest.h>

#include <cmath>

namespace atomcollisionbvh_cases {

using namespace fouraxis::layerplanner;

SlicePlannerParams taperedParams(float length)
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeTaperedBallCutter(2.0, 6.0, 100.0, 10.0);
    p.collision_tool = p.tool;
    p.tool_tip_radius_mm = 1.0f;
    p.tool_shank_radius_mm = 3.0f;
    p.tool_length_mm = length;
    return p;
}

TEST(AtomCollisionBvh, TaperProfileRadius)
{
    // The ball of radius 1 meets the 10 degree cone at height 1 - sin 10 = 0.826, where the radius
    // is cos 10 = 0.985. Height 0.5 is therefore still on the ball, sqrt(1 - 0.25) = 0.866, while
    // height 5 is on the cone, 0.985 + 4.174 * tan 10 = 1.721. By height 20 the cone would have
    // passed 3, so the shank radius caps it.
    const TaperProfile p = makeTaperProfile(taperedParams(100), 100.0f);
    EXPECT_NEAR(taperProfileRadius(p, 0.5), 0.8660254, 1e-6);
    EXPECT_NEAR(taperProfileRadius(p, 1.0), 1.0154266, 1e-6);
    EXPECT_NEAR(taperProfileRadius(p, 5.0), 1.7207345, 1e-6);
    EXPECT_NEAR(taperProfileRadius(p, 20.0), 3.0, 1e-9);
    EXPECT_EQ(taperProfileRadius(p, 0.0), 0.0);
    // Heights beyond a short tool's length take the radius at its end, here 1.544 at height 4,
    // rather than growing on to the shank.
    const TaperProfile shortOne = makeTaperProfile(taperedParams(4), 4.0f);
    EXPECT_NEAR(taperProfileRadius(shortOne, 20.0), 1.5444076, 1e-6);
    EXPECT_EQ(taperProfileRadius(shortOne, 20.0), taperProfileRadius(shortOne, 4.0));
}

AtomLayer lineOfAtoms(int count)
{
    AtomLayer layer;
    layer.contours.emplace_back();
    for (int i = 0; i < count; ++i) {
        ContourAtom a;
        a.contact_start = {float(i), 0, 0};
        a.contact_end = {float(i + 1), 0, 0};
        layer.contours[0].push_back(a);
    }
    return layer;
}

TEST(AtomCollisionBvh, LeavesHoldAtMostEight)
{
    const AtomLayer eight = lineOfAtoms(8);
    const AtomCollisionBvh one = buildAtomCollisionBvh(eight);
    ASSERT_EQ(one.nodes.size(), 1u);
    EXPECT_EQ(one.nodes[0].left, -1);
    const AtomLayer nine = lineOfAtoms(9);
    const AtomCollisionBvh three = buildAtomCollisionBvh(nine);
    ASSERT_EQ(three.nodes.size(), 3u);
    // Nine atoms exceed one leaf and split by count into 4 and 5; first and end form a half-open
    // range.
    const auto &l = three.nodes[std::size_t(three.nodes[0].left)];
    const auto &r = three.nodes[std::size_t(three.nodes[0].right)];
    EXPECT_EQ(l.end - l.first, 4u);
    EXPECT_EQ(r.end - r.first, 5u);
    const AtomCollisionBvh none = buildAtomCollisionBvh(AtomLayer{});
    EXPECT_EQ(none.root, -1);
    // The callback would report a hit for any primitive, so a clear answer shows that an empty
    // tree never calls it.
    EXPECT_TRUE(queryAtomBvh(
        none, {}, [](const CollisionPrimitive &) { return true; }, nullptr));
}

// A real section of the sample shaft: the tree answers as the scan of every atom does, with
// profile pruning on and off, and prunes nodes with the tapered tool.
TEST(AtomCollisionBvh, MatchesABruteForceScanOnSh1)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const fouraxis::MeshSlicer slicer({1, 0, 0}, 5.0f, 0.0001f);
    const auto levels = slicer.slice(*mesh);
    ASSERT_FALSE(levels.empty());
    const auto r = rotationBetween({1, 0, 0}, {0, 0, 1});
    SliceLayerMap map;
    for (const auto &[index, polylines] : levels)
        map[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
    const SliceLayerMap rotated = rotateLayerMap(r, map);
    const auto &mid = *std::next(rotated.begin(), std::ptrdiff_t(rotated.size() / 2));
    const AtomLayer layer = BuildMaterialCollisionLayer(mid.first, mid.second);
    ASSERT_FALSE(layer.contours.empty());
    std::vector<const ContourAtom *> all;
    // Z stays 0 because only X and Y bound the random poses; their height is drawn around the
    // layer's own.
    Vec3f lo{1e9f, 1e9f, 0}, hi{-1e9f, -1e9f, 0};
    for (const auto &c : layer.contours)
        for (const ContourAtom &a : c) {
            all.push_back(&a);
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], a.contact_start[k]);
                hi[k] = std::max(hi[k], a.contact_start[k]);
            }
        }
    const AtomCollisionBvh tree = buildAtomCollisionBvh(layer);

    const SlicePlannerParams params = taperedParams(60.0f);
    const TaperProfile profile = makeTaperProfile(params, params.tool_length_mm);
    fouraxistest::Seeded rng(5);
    int hits = 0, clears = 0;
    BvhCounters pruned, plain;
    for (int n = 0; n < 400; ++n) {
        ToolPose pose;
        pose.cl = {float(rng.uniform(lo[0] - 10, hi[0] + 10)),
                   float(rng.uniform(lo[1] - 10, hi[1] + 10)),
                   layer.height + float(rng.uniform(-3, 3))};
        setPoseAngle(pose, float(rng.uniform(0, 6.2831853)));
        const bool reference = poseClearOfAtoms(pose, all, params);
        const ToolAxisFrame frame = makeToolAxisFrame(pose, params, profile);
        // The leaf returns true for a hit, while queryAtomBvh returns true for a clear pose, the
        // same sense as the reference.
        const auto leaf = [&](const CollisionPrimitive &p) {
            const AxisBox box{p.box_min, p.box_max};
            return atomHitsToolProfile(*p.atom, frame, box);
        };
        BvhQuery q = poseQuery(pose, params, params.tool_length_mm, &frame);
        EXPECT_EQ(queryAtomBvh(tree, q, leaf, &pruned), reference) << n;
        q.profile_pruning = false;
        EXPECT_EQ(queryAtomBvh(tree, q, leaf, &plain), reference) << n;
        (reference ? clears : hits)++;
    }
    // Both outcomes must be common among the 400 poses, or agreement would prove little.
    EXPECT_GT(hits, 40);
    EXPECT_GT(clears, 40);
    EXPECT_GT(pruned.profile_pruned, 0u);
    EXPECT_EQ(plain.profile_pruned, 0u);
    // Adding one turns the strict comparison into at most: pruning must not cause extra exact
    // tests, but it may save none.
    EXPECT_LT(pruned.exact_primitive_tests, plain.exact_primitive_tests + 1);
}

} // namespace atomcollisionbvh_cases
