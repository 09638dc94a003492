/*
 * Checks the two gates in front of the planner: turning a general mesh into the planner's
 * triangles, and validating a tool with its holder. Malformed input must raise
 * std::invalid_argument, while a triangle with a non-finite corner is quietly dropped.
 */
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <geometry/mesh/MeshData.h>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

TEST(PlannerMesh, TakesTheTrianglesOfAMeshAndDropsNonFiniteOnes)
{
    MeshData mesh;
    mesh.positions = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}};
    // The second triangle uses the NaN vertex and is left out, yet all four vertices are kept.
    mesh.indices = {0, 1, 2, 0, 1, 3};
    const fouraxis::PlannerMesh out = fouraxis::plannerMeshFromMeshData(mesh);
    ASSERT_EQ(out.triangles.size(), 1u);
    EXPECT_EQ(out.triangles[0].corners[1][0], 1.0f);
    EXPECT_EQ(out.vertices.size(), 4u);
}

TEST(PlannerMesh, RefusesBrokenIndices)
{
    MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 3 is one past the last of three vertices; the next list is no whole number of
    // triangles.
    mesh.indices = {0, 1, 3};
    EXPECT_THROW(fouraxis::plannerMeshFromMeshData(mesh), std::invalid_argument);
    mesh.indices = {0, 1};
    EXPECT_THROW(fouraxis::plannerMeshFromMeshData(mesh), std::invalid_argument);
    mesh.indices = {0, 1};
    mesh.primitive = MeshPrimitive::Lines;
    EXPECT_THROW(fouraxis::plannerMeshFromMeshData(mesh), std::invalid_argument);
}

TEST(ToolBody, HolderMustBeWholeAndNoNarrowerThanTheShank)
{
    fouraxis::ToolBody tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 4, 6, 30, 10, 0};
    EXPECT_NO_THROW(fouraxis::validateToolBody(tool));
    tool.holderDiameter = 20;
    // A holder needs a diameter and a length together.
    EXPECT_THROW(fouraxis::validateToolBody(tool), std::invalid_argument);
    tool.holderLength = 10;
    EXPECT_NO_THROW(fouraxis::validateToolBody(tool));
    tool.holderDiameter = 5;
    EXPECT_THROW(fouraxis::validateToolBody(tool), std::invalid_argument);
    // Infinity is wider than any shank, so that comparison alone would let it through.
    tool.holderDiameter = std::numeric_limits<double>::infinity();
    EXPECT_THROW(fouraxis::validateToolBody(tool), std::invalid_argument);
    // The cutter's own checks hold too.
    EXPECT_THROW(fouraxis::validateToolBody(tridexel::CutterShape{}), std::invalid_argument);
}

} // namespace
