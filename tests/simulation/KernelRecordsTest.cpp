/*
 * Checks that a failing OpenCL status becomes an exception and that mesh indices turn into
 * triangle records.
 */
#include <simulation/meshkernels/KernelRecords.h>
#include <compute/opencl/ClError.h>

#include <gtest/gtest.h>

namespace {

TEST(OpenClError, NamesTheStepAndTheStatus)
{
    EXPECT_NO_THROW(simulation::checkOpenClError(CL_SUCCESS, "clFinish"));
    try {
        simulation::checkOpenClError(CL_OUT_OF_RESOURCES, "clEnqueueNDRangeKernel");
        FAIL() << "a failing status must throw";
    } catch (const simulation::OpenClError &error) {
        EXPECT_STREQ(error.what(), "OpenCL error at clEnqueueNDRangeKernel, code=-5");
        EXPECT_EQ(error.status(), CL_OUT_OF_RESOURCES);
    }
}

TEST(KernelRecords, TrianglesOfAMeshSkipIndicesOutsideItsPositions)
{
    MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
    // The triple (0, 1, 7) points past the three positions and is dropped whole; the trailing 2, 1
    // is no full triple and is ignored.
    mesh.indices = {0, 1, 2, 0, 1, 7, 2, 1};
    const auto triangles = simulation::trianglesOf(mesh);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_FLOAT_EQ(triangles[0].c.z, 2.0f);
    EXPECT_FLOAT_EQ(triangles[0].b.x, 1.0f);
}

} // namespace
