/*
 * Runs the OpenCL voxel engine beside host functions that do the same work, and checks what it
 * reports when the platform, the program or a kernel is absent. The comparison tests start two
 * equal grids, send one through the engine and the other through voxeltwin, and compare the
 * results. Data goes to the device in createVoxelPreviewBuffers, is changed there by the kernels
 * and returns through readBack, so the calls must come in that order. Tests that need a device
 * skip without one, while the test for a missing platform runs only with an empty vendors folder.
 */
#include <diagnostics/workbench/VoxelStockEngine.h>

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

using namespace workbench;

namespace {

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body;
// inside a helper it would leave only the helper.
#define SKIP_WITHOUT_OPENCL()                                                                      \
    if (!simulation::openClAvailable())                                                            \
    GTEST_SKIP() << "no OpenCL platform with a GPU or CPU device"

// The voxels of each cell with a brick, by cell: slot numbers differ between device runs.
std::vector<std::vector<std::uint32_t>> voxelsByCell(const VoxelGrid &grid)
{
    // A cell without a brick keeps an empty entry, so a brick present on one side only shows up as
    // a difference in size.
    std::vector<std::vector<std::uint32_t>> out(grid.cells.size());
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const Cell &c = grid.cells[i];
        if (c.subcell_index < 0)
            continue;
        const auto &data = grid.pool[std::size_t(c.subcell_index)].subcell.data;
        out[i].assign(data.begin(), data.end());
        // The flag follows the voxel words as one extra word, so a comparison of the entries
        // covers both.
        out[i].push_back(c.cell_flag);
    }
    return out;
}

// A ball-end tool of radius 1.5 mm (15 voxels at 0.1 mm) plunged into the top of a 64^3 block.
std::vector<ToolModel> plungedTools(const VoxelGrid &grid)
{
    // The tools stand at z 5.0, 5.4 and 5.8, below the block's top at 64 x 0.1 = 6.4, and the
    // third one is tilted as well.
    std::vector<ToolModel> tools(3);
    setUpTool(tools[0], 1.5f, 10.0f, glm::vec3(3.2f, 3.2f, 5.0f), glm::vec3(0, 0, 1));
    setUpTool(tools[1], 1.5f, 10.0f, glm::vec3(4.0f, 3.0f, 5.4f), glm::vec3(0, 0, 1));
    setUpTool(tools[2], 1.0f, 10.0f, glm::vec3(1.5f, 5.0f, 5.8f), glm::vec3(0.3f, 0, 1));
    (void)grid;
    return tools;
}

// An engine that did not set up answers every call with a refusal, never a crash.
void expectEveryCallRefused(VoxelStockEngine &engine)
{
    EXPECT_FALSE(engine.ready());
    // A size is set so that the refusals below come from the engine's state and not from an image
    // without pixels.
    engine.imageWidth = engine.imageHeight = 8;
    VoxelGrid grid;
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(grid.build(16, 16, 16));
    EXPECT_FALSE(engine.createVoxelPreviewBuffers(grid, 16));
    EXPECT_FALSE(engine.cellIntersection(plungedTools(grid)));
    // This call returns a count, so it refuses with -1: zero would read as a surface without
    // spheres.
    EXPECT_EQ(engine.generateSpheres(true), -1);
    EXPECT_FALSE(engine.sphereToDepth({}, 0));
    EXPECT_FALSE(engine.clearScreen());
    EXPECT_FALSE(engine.assembleSubcell());
    std::vector<float> out, c;
    EXPECT_FALSE(engine.smoothImage(1, out));
    EXPECT_FALSE(engine.readBack(grid));
    EXPECT_FALSE(engine.vectorAdd({1.0f}, {2.0f}, c));
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(VoxelStockEngineWithoutPlatform, SaysSoAndRefusesEveryCall)
{
    const char *vendors = std::getenv("OCL_ICD_VENDORS");
    std::error_code error;
    // The OpenCL loader looks for its drivers in this folder. If the variable is unset, or the
    // folder is missing or holds anything, the test has nothing to show and skips.
    if (!vendors || !std::filesystem::is_directory(vendors, error) ||
        !std::filesystem::is_empty(vendors, error))
        GTEST_SKIP() << "runs with OCL_ICD_VENDORS pointing at an empty folder";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    VoxelStockEngine engine(0);
    expectEveryCallRefused(engine);
    // The capture spans the constructor and the refused calls, so equality also shows that the
    // calls themselves print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No OpenCL platforms found.\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(VoxelStockEngine, WrongPlatformIndexIsReported)
{
    SKIP_WITHOUT_OPENCL();
    testing::internal::CaptureStdout();
    // Index 1000 is taken to lie beyond the platforms of a real machine.
    VoxelStockEngine engine(1000);
    // The text is compared letter for letter; it goes to stdout and has no line end, unlike the
    // messages on stderr.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invaid opencl platform index");
    EXPECT_FALSE(engine.ready());
}

TEST(VoxelStockEngine, AKernelMissingFromTheProgramIsNamedWithItsCode)
{
    SKIP_WITHOUT_OPENCL();
    VoxelStockEngine engine(0);
    ASSERT_TRUE(engine.ready());
    testing::internal::CaptureStderr();
    simulation::ClKernel kernel;
    EXPECT_FALSE(engine.createKernel("kernel_not_in_the_program", kernel));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to create OpenCL kernel.-46\nCL_INVALID_KERNEL_NAME\n");
    // A failed creation leaves the holder empty, and the same holder is used again below.
    EXPECT_EQ(kernel.get(), nullptr);
    // The engine's own kernels are still there.
    EXPECT_TRUE(engine.createKernel(VoxelStockEngine::kKernelNames[9], kernel));
}

TEST(VoxelStockEngine, AProgramWithoutItsKernelsLeavesTheEngineNotReady)
{
    SKIP_WITHOUT_OPENCL();
    testing::internal::CaptureStderr();
    // This source takes the place of the engine's own program. It builds, so the failure comes at
    // kernel creation, and the engine must go on past the first absent kernel to report the rest.
    VoxelStockEngine engine(0, "__kernel void vector_add(__global const float *a, "
                               "__global const float *b, __global float *c, int n) {}\n");
    const std::string messages = testing::internal::GetCapturedStderr();
    // Each of the nine absent kernels on its own two lines, vector_add not among them.
    EXPECT_EQ(
        occurrences(messages, "Failed to create OpenCL kernel.-46\nCL_INVALID_KERNEL_NAME\n"), 9u)
        << messages;
    // The heading is counted alone as well, so a tenth failure with a different code would not
    // slip past the count above.
    EXPECT_EQ(occurrences(messages, "Failed to create OpenCL kernel."), 9u) << messages;
    expectEveryCallRefused(engine);
}

TEST(VoxelStockEngine, AProgramThatDoesNotBuildShowsItsBuildLog)
{
    SKIP_WITHOUT_OPENCL();
    testing::internal::CaptureStderr();
    // The undeclared name stops the build and doubles as a word to look for in the log.
    VoxelStockEngine engine(0, "__kernel void kernel_clear_screen(__global float *image) "
                               "{ image[get_global_id(0)] = undeclared_name; }\n");
    const std::string messages = testing::internal::GetCapturedStderr();
    // The driver's compiler may speak first; the log follows its heading.
    const std::size_t heading = messages.find("Build Log:\n");
    ASSERT_NE(heading, std::string::npos) << messages;
    // The compiler's own words about the fault, not an empty log.
    EXPECT_NE(messages.find("undeclared_name", heading), std::string::npos) << messages;
    // A program that did not build is not asked for kernels.
    EXPECT_EQ(occurrences(messages, "Failed to create OpenCL kernel."), 0u) << messages;
    expectEveryCallRefused(engine);
}

TEST(VoxelStockEngine, KernelsMatchTheirHostTwinsOnA64CubedBlock)
{
    SKIP_WITHOUT_OPENCL();
    VoxelStockEngine engine(0);
    ASSERT_TRUE(engine.ready());
    engine.scale = 0.1f;
    engine.imageWidth = 200;
    engine.imageHeight = 160;
    VoxelGrid grid;
    ASSERT_TRUE(grid.build(64, 64, 64));
    ToolModel parked;
    setUpTool(parked, 1.0f, 10.0f, glm::vec3(-100.0f), glm::vec3(0, 0, 1));
    // The grid holds only a pointer, so parked has to outlive its use. At -100 on each axis the
    // tool is far from the block, which spans 0 to 6.4.
    grid.tool = &parked;
    VoxelGrid twin;
    ASSERT_TRUE(twin.build(64, 64, 64));
    ASSERT_TRUE(engine.createVoxelPreviewBuffers(grid, 200000));

    const std::vector<ToolModel> tools = plungedTools(grid);
    ASSERT_TRUE(engine.cellIntersection(tools));
    voxeltwin::cellIntersection(twin.cells, 0.1f, tools, twin.pool, twin.usedBricks);
    ASSERT_TRUE(engine.readBack(grid));
    EXPECT_EQ(grid.usedBricks, twin.usedBricks);
    const auto device = voxelsByCell(grid), host = voxelsByCell(twin);
    ASSERT_EQ(device.size(), host.size());
    // Counts the differing words in full but prints just the first five, so a broad mismatch does
    // not flood the log.
    int differing = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        ASSERT_EQ(device[i].size(), host[i].size()) << "cell " << i;
        for (std::size_t w = 0; w < host[i].size(); ++w)
            if (device[i][w] != host[i][w] && differing++ < 5)
                ADD_FAILURE() << "cell " << i << " word " << w << ": " << device[i][w] << " vs "
                              << host[i][w];
    }
    ASSERT_EQ(differing, 0);
    // The cut reached the block: some voxel of the top cells is removed.
    int removed = 0;
    // A word packs sixteen voxels of two bits, and state 0 means removed. The bound w + 1 leaves
    // out the flag word at the end and also copes with an empty entry.
    for (const auto &cell : host)
        for (std::size_t w = 0; w + 1 < cell.size(); ++w)
            for (int k = 0; k < 16; ++k)
                removed += ((cell[w] >> (2 * k)) & 3u) == 0 ? 1 : 0;
    EXPECT_GT(removed, 1000);

    for (bool coarse : {true, false}) {
        const int count = engine.generateSpheres(coarse);
        std::vector<SurfaceEntry> spheres;
        ASSERT_TRUE(engine.readBack(grid, &spheres));
        std::vector<SurfaceEntry> expected =
            voxeltwin::generateSpheres(twin.cells, twin.pool, 0.1f, coarse, 200000);
        ASSERT_EQ(count, int(expected.size()));
        auto key = [](const SurfaceEntry &s) {
            return std::make_tuple(s.values[0], s.values[1], s.values[2], s.values[3]);
        };
        auto less = [&](const SurfaceEntry &a, const SurfaceEntry &b) { return key(a) < key(b); };
        // Work items may append spheres in a different order on each run, so both lists are sorted
        // by their four values before they are compared.
        std::sort(spheres.begin(), spheres.end(), less);
        std::sort(expected.begin(), expected.end(), less);
        for (std::size_t i = 0; i < spheres.size(); ++i)
            ASSERT_EQ(key(spheres[i]), key(expected[i])) << i;
    }

    // Overlapping splats: the nearest depth wins, the same image on every run.
    const glm::mat4 view = glm::lookAt(glm::vec3(3.2f, 3.2f, 20.0f), glm::vec3(3.2f, 3.2f, 0.0f),
                                       glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(0.6f, 200.0f / 160.0f, 1.0f, 40.0f);
    const glm::mat4 mvp = projection * view;
    std::array<float, 16> matrix;
    // glm keeps a matrix column by column in one block, so the sixteen floats are copied as they
    // lie.
    std::copy(&mvp[0][0], &mvp[0][0] + 16, matrix.begin());
    // The loop above ended with the fine spheres on the device, so the coarse ones are made again
    // for the splats.
    const int count = engine.generateSpheres(true);
    std::vector<SurfaceEntry> spheres;
    ASSERT_TRUE(engine.readBack(grid, &spheres));
    std::vector<float> expectedDepth(200u * 160u, 0.0f);
    voxeltwin::sphereToDepth(matrix, spheres, expectedDepth, 200, 160);
    // A race between splats on the same pixel may show only now and then, hence twenty rounds,
    // each from a cleared screen and compared exactly.
    for (int run = 0; run < 20; ++run) {
        ASSERT_TRUE(engine.clearScreen());
        ASSERT_TRUE(engine.sphereToDepth(matrix, count));
        std::vector<float> depth;
        ASSERT_TRUE(engine.readBack(grid, nullptr, &depth));
        ASSERT_EQ(depth, expectedDepth) << "run " << run;
    }
    std::vector<float> smoothed, expectedSmooth;
    // Smoothing works on the depth image left by the last round, so no other drawing may come
    // between.
    ASSERT_TRUE(engine.smoothImage(2, smoothed));
    voxeltwin::smoothImage(expectedDepth, expectedSmooth, 200, 160, 2);
    for (std::size_t i = 0; i < smoothed.size(); ++i)
        ASSERT_NEAR(smoothed[i], expectedSmooth[i], 1e-6f) << i;
}

TEST(VoxelStockEngine, PoolCompactionMatchesItsTwin)
{
    SKIP_WITHOUT_OPENCL();
    VoxelStockEngine engine(0);
    ASSERT_TRUE(engine.ready());
    engine.imageWidth = engine.imageHeight = 8;
    VoxelGrid grid;
    ASSERT_TRUE(grid.build(48, 48, 48));
    // Free every third brick in use, as released cells would.
    for (int slot = 0; slot < grid.usedBricks; slot += 3) {
        // The link runs both ways, from cell to brick and from brick to cell, so both ends are
        // cut. Of 26 bricks, slots 0, 3 and so on up to 24 go, which leaves 17.
        MapCellPool &record = grid.pool[std::size_t(slot)];
        grid.cells[std::size_t(record.binded_cell)].subcell_index = -1;
        record.binded_cell = -1;
    }
    // Copied after the holes are made and before the device sees the grid, so both sides compact
    // the same pool.
    VoxelGrid twin = VoxelGrid(grid);
    ASSERT_TRUE(engine.createVoxelPreviewBuffers(grid, 16));
    ASSERT_TRUE(engine.assembleSubcell());
    voxeltwin::assembleSubcell(twin.cells, twin.pool, twin.usedBricks);
    ASSERT_TRUE(engine.readBack(grid));
    EXPECT_EQ(grid.usedBricks, twin.usedBricks);
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        ASSERT_EQ(grid.cells[i].subcell_index, twin.cells[i].subcell_index) << i;
    // After compaction no hole may be left below usedBricks.
    for (int slot = 0; slot < twin.usedBricks; ++slot)
        ASSERT_GE(twin.pool[std::size_t(slot)].binded_cell, 0);
    std::vector<float> a = {1, 2, 3}, b = {10, 20, 30}, c;
    ASSERT_TRUE(engine.vectorAdd(a, b, c));
    EXPECT_EQ(c, (std::vector<float>{11, 22, 33}));
}

TEST(VoxelStockEngine, OversizeImagesAreRefusedBeforeAnyBuffer)
{
    SKIP_WITHOUT_OPENCL();
    VoxelStockEngine engine(0);
    ASSERT_TRUE(engine.ready());
    // The side squared is 2^40 pixels, a product that would wrap to 0 in 32 bits, so the size
    // check has to be made in a wider type.
    engine.imageWidth = engine.imageHeight = 1 << 20;
    VoxelGrid grid;
    ASSERT_TRUE(grid.build(16, 16, 16));
    EXPECT_FALSE(engine.createVoxelPreviewBuffers(grid, 16));
    // The refused set-up left no buffers behind, so the next call must refuse as well.
    EXPECT_FALSE(engine.cellIntersection(plungedTools(grid)));
}

} // namespace
