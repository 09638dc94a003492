#include <simulation/meshkernels/ToolDiameterFit.h>

#include "AnalysisFixtures.h"

#include <platform/Job.h>

#include <gtest/gtest.h>

namespace {

using analysisfixtures::prism;
using analysisfixtures::rectangle;

const std::vector<float> kUsualDiameters = {6.35f, 6.0f, 4.0f, 3.175f, 2.5f, 2.0f, 1.5f, 1.0f};

std::vector<float> fitOf(const MeshData &mesh, const std::vector<float> &diameters)
{
    return simulation::suitableToolDiameters(SliceMesh{&mesh, glm::mat4(1.0f), 0}, diameters,
                                             false);
}

TEST(ToolDiameterFit, ABoxKeepsEveryDiameter)
{
    const MeshData box = prism(rectangle(0, 0, 30, 20), 0.0f, 10.0f);
    EXPECT_EQ(fitOf(box, kUsualDiameters), kUsualDiameters);
}

TEST(ToolDiameterFit, BlocksThreeApartDropTheToolsThatBridgeTheGap)
{
    const MeshData blocks = fenrik::test::joined(prism(rectangle(0, 0, 10, 10), 0.0f, 5.0f),
                                                 prism(rectangle(13, 0, 10, 10), 0.0f, 5.0f));
    // A closing by more than half the gap merges the two outlines.
    EXPECT_EQ(fitOf(blocks, kUsualDiameters), (std::vector<float>{2.5f, 2.0f, 1.5f, 1.0f}));
}

TEST(ToolDiameterFit, ANotchNarrowerThanTheToolChangesTheArea)
{
    // A 30 x 20 outline with a slot 4 wide and 15 deep cut from its top side: a closing
    // wider than the slot fills it, 60 mm² on 540, more than the tenth allowed.
    const Clip::PathD slotted = {{0, 0},  {30, 0}, {30, 20}, {17, 20},
                                 {17, 5}, {13, 5}, {13, 20}, {0, 20}};
    const Clip::PathsD outline = {slotted};
    EXPECT_TRUE(simulation::radiusFitsRegion(outline, 1.0f, true));
    EXPECT_FALSE(simulation::radiusFitsRegion(outline, 3.0f, true));
    // The opening goes the other way: an inward-first offset by more than half a 4 mm
    // neck pinches it off.
    const Clip::PathD dumbbell = {{0, 0},   {10, 0},  {10, 4}, {20, 4}, {20, 0},  {30, 0},
                                  {30, 10}, {20, 10}, {20, 6}, {10, 6}, {10, 10}, {0, 10}};
    EXPECT_TRUE(simulation::radiusFitsRegion({dumbbell}, 0.5f, false));
    EXPECT_FALSE(simulation::radiusFitsRegion({dumbbell}, 1.5f, false));
}

TEST(ToolDiameterFit, OnePlaneRejectingAllEndsTheSearch)
{
    // Two tall posts 0.5 apart below a plate that spans both: the lower slices reject
    // every tool, so the result stays empty although the plate's slices would take them.
    const MeshData posts = fenrik::test::joined(prism(rectangle(0, 0, 10, 10), 0.0f, 4.0f),
                                                prism(rectangle(10.5, 0, 10, 10), 0.0f, 4.0f));
    const MeshData part = fenrik::test::joined(posts, prism(rectangle(-5, -5, 31, 20), 4.0f, 9.0f));
    EXPECT_TRUE(fitOf(part, kUsualDiameters).empty());
}

TEST(ToolDiameterFit, NothingToSliceOrNothingToTry)
{
    const MeshData box = prism(rectangle(0, 0, 30, 20), 0.0f, 10.0f);
    EXPECT_TRUE(fitOf(box, {}).empty());
    EXPECT_TRUE(fitOf(MeshData{}, kUsualDiameters).empty());
    EXPECT_TRUE(simulation::suitableToolDiameters(SliceMesh{}, kUsualDiameters, false).empty());
}

// A square face as the two triangles a mesh stores it in, the second one clockwise.
Clip::PathsD squareFace(double x, double y, double side)
{
    return {{{x, y}, {x + side, y}, {x + side, y + side}},
            {{x, y}, {x, y + side}, {x + side, y + side}}};
}

TEST(ToolDiameterFit, FaceOutlinesTakeEachCandidateAsTheRadius)
{
    // Inward first: a radius beyond half the side wipes the square out; one below it only
    // rounds the corners, (4 - pi) r^2, which stays within the tenth.
    EXPECT_EQ(simulation::suitableToolDiametersOnFaces(squareFace(0, 0, 20), {6.35f, 12.0f}, false),
              std::vector<float>{6.35f});
    // On a square of 10, 6.35 is a radius beyond half the side, not a diameter.
    EXPECT_EQ(simulation::suitableToolDiametersOnFaces(squareFace(0, 0, 10), {6.35f, 3.0f}, false),
              std::vector<float>{3.0f});
    // Outward first the triangles of each face unite into one outline; a closing wider than
    // half the gap of 3 merges the two faces.
    Clip::PathsD twoFaces = squareFace(0, 0, 10);
    for (const Clip::PathD &triangle : squareFace(13, 0, 10))
        twoFaces.push_back(triangle);
    EXPECT_EQ(simulation::suitableToolDiametersOnFaces(twoFaces, {2.0f, 12.0f, 1.0f}, true),
              std::vector<float>{1.0f});
    EXPECT_TRUE(simulation::suitableToolDiametersOnFaces({}, {1.0f}, true).empty());
    EXPECT_TRUE(simulation::suitableToolDiametersOnFaces(twoFaces, {}, true).empty());
    // A face seen edge-on bounds nothing.
    EXPECT_TRUE(simulation::suitableToolDiametersOnFaces({{{0, 0}, {10, 0}, {5, 0}}}, {1.0f}, true)
                    .empty());
}

TEST(ToolDiameterFit, ACancelledJobStops)
{
    const MeshData box = prism(rectangle(0, 0, 30, 20), 0.0f, 10.0f);
    InlineJobContext context;
    context.cancelRequested = true;
    EXPECT_THROW(simulation::suitableToolDiameters(SliceMesh{&box, glm::mat4(1.0f), 0},
                                                   kUsualDiameters, false, &context),
                 JobCancelled);
}

} // namespace
