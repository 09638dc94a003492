/*
 * Tests the builder entries that pass work to an installed mesh analyses object. A fake takes that
 * role, writes down the meshes, flags, modes and values it receives and answers with fixed numbers
 * or path sets, so a test can compare both what went in and what came back. Paths that the builder
 * draws are read back from the scene through their red colour. The fixture installs the fake
 * before a test body runs; the last test leaves it out and expects zeros, no drawing and the input
 * meshes returned.
 */
#include "LineMeshes.h"

#include <preview/internal/MeshAnalyses.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

// Records what the entries pass and answers with set values.
struct FakeAnalyses : ToolpathBuilder::MeshAnalyses
{
    float outlineGapMeasure(const std::vector<Mesh *> &meshes, bool flag) override
    {
        // Replaced on each call while flags and the other lists grow, so a test sees the latest
        // meshes but the whole history of settings. The four measures answer different numbers, so
        // an entry wired to the wrong one shows.
        seen = meshes;
        flags.push_back(flag);
        return 1.5f;
    }
    float outlineRegionMeasure(const std::vector<Mesh *> &meshes, std::int32_t mode) override
    {
        seen = meshes;
        modes.push_back(mode);
        return 2.5f;
    }
    float meshFeatureValue(const std::vector<Mesh *> &meshes) override
    {
        seen = meshes;
        return 3.5f;
    }
    float meshRegionValue(const std::vector<Mesh *> &meshes, float value,
                          std::int32_t mode) override
    {
        seen = meshes;
        values.push_back(value);
        modes.push_back(mode);
        return 4.5f;
    }
    std::vector<double> diametersForMesh(Mesh *mesh, const std::vector<double> &list,
                                         bool flag) override
    {
        diameterMesh = mesh;
        diameters = list;
        flags.push_back(flag);
        return {list.front()};
    }
    void rayCastPathSets(const std::vector<Mesh *> &, const PathGenParams &params,
                         AnalysisPathSets &sets) override
    {
        // Takes no level and leaves levels untouched, which lets a test tell this route from the
        // height map one.
        request = params;
        sets = answer;
    }
    void heightMapPathSets(const std::vector<Mesh *> &, const PathGenParams &params,
                           std::int32_t level, AnalysisPathSets &sets) override
    {
        request = params;
        levels.push_back(level);
        sets = answer;
    }
    bool prepareMeshAnalysis(const std::vector<Mesh *> &meshes) override
    {
        // Thrown before seen is written, so a failing call leaves the earlier record as it was.
        if (failPreparation)
            throw std::runtime_error("device lost");
        seen = meshes;
        return false;
    }

    std::vector<Mesh *> seen;
    std::vector<bool> flags;
    std::vector<std::int32_t> modes;
    std::vector<float> values;
    std::vector<std::int32_t> levels;
    Mesh *diameterMesh = nullptr;
    std::vector<double> diameters;
    PathGenParams request;
    AnalysisPathSets answer;
    bool failPreparation = false;
};

std::vector<glm::vec3> pathOf(float x)
{
    return {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}};
}

// The red of every "debug_path" mesh in the scene, in the order they were added.
std::vector<float> debugPathReds(const Scene &scene)
{
    std::vector<float> reds;
    for (const auto &layer : scene.layers)
        for (const auto &ref : layer.second)
            if (ref && ref->name == "debug_path")
                reds.push_back(ref->geometry->color.values.front().r);
    return reds;
}

class BuilderAnalysesTest : public ::testing::Test
{
protected:
    void SetUp() override { builder.setMeshAnalyses(analyses); }

    // The scene is declared before the builder that points to it, so it is built first and
    // outlives the builder.
    Scene scene;
    ToolpathBuilder builder{&scene};
    std::shared_ptr<FakeAnalyses> analyses = std::make_shared<FakeAnalyses>();
};

TEST_F(BuilderAnalysesTest, HeightMapPathsAreDrawnPerSetWithRisingRed)
{
    analyses->answer = {{7, {pathOf(0), pathOf(2), pathOf(4)}}, {2, {pathOf(10), pathOf(12)}}};
    builder.showHeightMapPaths({}, 3);
    EXPECT_EQ(analyses->request.toolRadius, 1.6f);
    EXPECT_EQ(analyses->request.toolType, 1);
    EXPECT_EQ(analyses->levels, std::vector<std::int32_t>{3});
    // Key 2 comes before key 7.
    const std::vector<float> reds = debugPathReds(scene);
    ASSERT_EQ(reds.size(), 5u);
    // Red climbs by 0.05 per path and starts again at 0 in the next set: two paths for key 2, then
    // three for key 7.
    const std::vector<float> expected = {0.0f, 0.05f, 0.0f, 0.05f, 0.1f};
    for (std::size_t i = 0; i < reds.size(); ++i)
        EXPECT_FLOAT_EQ(reds[i], expected[i]) << i;
}

TEST_F(BuilderAnalysesTest, RayCastPathsUseTheSmallerToolAndEmptySetsDrawNothing)
{
    // The fake's answer is still empty here, so the settings are recorded but no mesh is drawn.
    builder.showRayCastPaths({}, 9);
    EXPECT_EQ(analyses->request.toolRadius, 1.0f);
    EXPECT_EQ(analyses->request.toolType, 1);
    EXPECT_TRUE(analyses->levels.empty());
    EXPECT_TRUE(debugPathReds(scene).empty());
}

TEST_F(BuilderAnalysesTest, ValueEntriesPassTheirFixedSettingsAndTheAnswer)
{
    auto a = test::makeLineMesh(test::rectOutline(0, 0, 1, 1));
    auto b = test::makeLineMesh(test::rectOutline(2, 0, 3, 1));
    const std::vector<Mesh *> meshes = {a.get(), b.get()};
    EXPECT_EQ(builder.outlineGapMeasure(meshes), 1.5f);
    EXPECT_EQ(analyses->seen, meshes);
    EXPECT_EQ(builder.outlineRegionMeasure(meshes), 2.5f);
    EXPECT_EQ(builder.meshFeatureValue(meshes), 3.5f);
    EXPECT_EQ(builder.meshRegionValue(meshes), 4.5f);
    // Of the four entries just one carries a flag, while two carry a mode, hence one false and two
    // zeros.
    EXPECT_EQ(analyses->flags, std::vector<bool>{false});
    EXPECT_EQ(analyses->modes, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(analyses->values, std::vector<float>{0.0f});

    builder.checkToolDiameters(meshes);
    EXPECT_EQ(analyses->diameterMesh, a.get());
    EXPECT_EQ(analyses->diameters,
              (std::vector<double>{6.35, 6.0, 4.0, 3.175, 2.5, 2.0, 1.5, 1.0}));
    // The first mesh is the one passed on; an empty list has none, so null arrives.
    builder.checkToolDiameters({});
    EXPECT_EQ(analyses->diameterMesh, nullptr);

    // The fake answers false, yet the entry returns its meshes; an exception from the preparation
    // passes through to the caller.
    EXPECT_EQ(builder.prepareMeshAnalysis(meshes, 1), meshes);
    EXPECT_EQ(analyses->seen, meshes);
    analyses->failPreparation = true;
    EXPECT_THROW(builder.prepareMeshAnalysis(meshes, 1), std::runtime_error);
}

TEST(BuilderAnalyses, WithoutAnalysesTheEntriesDoNothing)
{
    Scene scene;
    ToolpathBuilder builder(&scene);
    auto a = test::makeLineMesh(test::rectOutline(0, 0, 1, 1));
    EXPECT_EQ(builder.outlineGapMeasure({a.get()}), 0.0f);
    EXPECT_EQ(builder.meshRegionValue({a.get()}), 0.0f);
    builder.showHeightMapPaths({a.get()}, 1);
    EXPECT_TRUE(debugPathReds(scene).empty());
    EXPECT_EQ(builder.prepareMeshAnalysis({a.get()}, 1), std::vector<Mesh *>{a.get()});
}

} // namespace
} // namespace preview
