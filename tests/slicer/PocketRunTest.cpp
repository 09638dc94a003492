// The 3D pocket job end to end on its copy of headless scenes (slicer::pocket3DInputOf, then
// cam::generatePocket3D): regions of model objects, the passes per region, layered by a
// height-map generator, one toolpath per pass list.

#include "SlicerScene.h"

#include <cam/Pocket3DGenerator.h>
#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlReader.h>
#include <platform/Job.h>
#include <toolpath/Toolpath.h>
#include <toolpath/path/PathMove.h>

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

namespace areaslicer {

using glm::vec3;
using toolpath::PassPoint;
using toolpath::PathGenParams;

// Layers the region's passes from the top height down to the floor every step-down (the
// floor alone for a flat region), flagging the points that cuts reach.
class LayeringGenerator : public cam::PocketHeightMap
{
public:
    void setSettings(const cam::HeightMapSettings &s) override { settings = s; }
    void setPart(const cam::PocketScene &, const std::vector<std::size_t> &models) override
    {
        partMeshCount = static_cast<int>(models.size());
    }
    void buildToolHeightMap(const cam::ToolShape &shape) override { tool = shape; }
    void setStopCheck(std::function<void()>) override {}
    void emitLayerPaths(const std::vector<toolpath::PathMove> &passes, bool, bool flat) override
    {
        if (throwOnEmit)
            throw std::runtime_error("height map failed");
        floors.push_back(settings.floorHeight);
        points.clear();
        std::vector<double> levels;
        if (!flat) {
            for (double z = settings.topHeight - settings.stepDown; z > settings.floorHeight;
                 z -= settings.stepDown)
                levels.push_back(z);
        }
        levels.push_back(settings.floorHeight);
        for (double z : levels) {
            for (const toolpath::PathMove &m : passes) {
                const float flag = m.kind == gcode::kCutMoveKind ? 1.0f : 0.0f;
                points.emplace_back(m.x, m.y, z, flag);
            }
        }
    }
    std::vector<PassPoint> passList() const override { return points; }

    cam::HeightMapSettings settings;
    cam::ToolShape tool;
    int partMeshCount = -1;
    bool throwOnEmit = false;
    std::vector<double> floors;
    std::vector<PassPoint> points;
};

// A box seen from above and below: its top and bottom rectangles (work coordinates once
// under the coordinate node).
Mesh *blockMesh(float x0, float y0, float x1, float y1, float bottom, float top)
{
    return soupMesh(joined({rectangle(x0, y0, x1, y1, top), rectangle(x0, y0, x1, y1, bottom)}), {},
                    MeshKind::Ordinary);
}

// Cancels from the given progress report on.
class StopAtReport : public JobContext
{
public:
    explicit StopAtReport(int report) : m_report(report) {}
    bool cancelled() const override { return m_report >= 0 && m_reports >= m_report; }
    void progress(double, const QString &) override { ++m_reports; }

private:
    int m_report;
    int m_reports = 0;
};

class PocketRunTest : public AreaSlicerTest
{
protected:
    static PathGenParams pocketRequest()
    {
        PathGenParams p;
        p.pathKind = toolpath::Offset;
        p.toolType = 1;
        p.toolRadius = 1.0f;
        p.stepOver = 50.0;
        p.stepDown = 2.0f;
        p.startDepth = 0.0f;
        p.axialAllowance = 0.5f;
        p.feedRate = 1000.0f;
        p.plungeFeedRate = 300.0f;
        p.maxFeedRate = 3000.0;
        p.pathOrder = 1;
        return p;
    }

    // The run over the objects as the work area snapshots them, with the test's generator
    // (none without one).
    cam::OperationResult
    run(const std::vector<Mesh *> &objects, const PathGenParams &p,
        cam::Pocket3DInput::Driver driver = cam::Pocket3DInput::Driver::FaceRegions,
        std::vector<PathGenParams> further = {}, JobContext *job = nullptr)
    {
        input = slicer::pocket3DInputOf(&scene, objects, p, std::move(further));
        input.driver = driver;
        hooks = cam::Pocket3DRunHooks{};
        hooks.regionStarted = [this](const std::string &label, std::int32_t total) {
            started.emplace_back(label, total);
        };
        started.clear();
        InlineJobContext inline_;
        return cam::generatePocket3D(input, job ? *job : inline_, generator.get(), &hooks);
    }

    // The toolpaths of the run, in order.
    static const std::vector<std::shared_ptr<const toolpath::Toolpath>> &
    paths(const cam::OperationResult &made)
    {
        static const std::vector<std::shared_ptr<const toolpath::Toolpath>> none;
        const auto layer = made.passes.find(0);
        return layer == made.passes.end() ? none : layer->second;
    }

    std::unique_ptr<LayeringGenerator> generator = std::make_unique<LayeringGenerator>();
    cam::Pocket3DInput input;
    cam::Pocket3DRunHooks hooks;
    std::vector<std::pair<std::string, int>> started;
};

struct WorkRect
{
    double x0, y0, x1, y1;
    bool holds(const vec3 &p, double margin) const
    {
        return p.x >= x0 + margin && p.x <= x1 - margin && p.y >= y0 + margin && p.y <= y1 - margin;
    }
};

TEST_F(PocketRunTest, TwoBlocksGiveOneToolpathEachInsideItsBlockDownToItsFloor)
{
    Mesh *low = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *high = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    const cam::OperationResult made = run({low, high}, pocketRequest());
    ASSERT_EQ(made.code, cam::kPocketDone);

    // Highest object first.
    ASSERT_EQ(hooks.objectOrder.size(), 2u);
    EXPECT_EQ(hooks.objectOrder.front(), input.objects[1]);
    ASSERT_EQ(paths(made).size(), 2u);
    EXPECT_EQ(made.passParams.size(), 2u);
    EXPECT_EQ(generator->partMeshCount, 2);
    EXPECT_DOUBLE_EQ(generator->tool.diameter, 2.0);

    const WorkRect blocks[2] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<vec3> &points = paths(made)[i]->positions;
        ASSERT_FALSE(points.empty());
        // Each toolpath lies inside its own block, one tool radius in from the walls.
        for (const vec3 &p : points)
            ASSERT_TRUE(blocks[i].holds(p, 1.0 - 1e-3)) << p.x << " " << p.y;
        std::set<float> levels;
        for (const vec3 &p : points)
            levels.insert(p.z);
        // Every step-down from the start height, then the floor above the block's bottom
        // by the axial allowance.
        EXPECT_EQ(levels, (std::set<float>{-4.5f, -4.0f, -2.0f}));
    }
    EXPECT_EQ(generator->floors, (std::vector<double>{-4.5, -4.5}));
    EXPECT_GT(made.processingTime, 0.0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], std::make_pair(std::string("1/2"), 11));
    EXPECT_EQ(started[1], std::make_pair(std::string("2/2"), 8));
}

TEST_F(PocketRunTest, SingleRegionFailuresEndTheRunWithTheirCode)
{
    struct Case
    {
        const char *name;
        Mesh *(*make)();
        float startDepth;
        std::int32_t expected;
    };
    const Case cases[] = {
        // The bottom at work -5 lies above the start height -20.
        {"above start", [] { return blockMesh(0, 0, 10, 10, -5, 0); }, 20.0f,
         cam::kPocketRegionAboveStart},
        // A line shape is no model: it has no footprint, so no section.
        {"no section", [] { return soupMesh(rectangle(0, 0, 10, 10, -5), {}, MeshKind::Shape); },
         0.0f, cam::kPocketNoSection},
        // Narrower than the tool: no passes.
        {"no passes", [] { return blockMesh(0, 0, 1.5f, 1.5f, -5, 0); }, 0.0f,
         cam::kPocketNoPasses},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh *mesh = addModel(c.make());
        PathGenParams p = pocketRequest();
        p.startDepth = c.startDepth;
        const cam::OperationResult made = run({mesh}, p);
        EXPECT_EQ(made.code, c.expected);
        EXPECT_TRUE(paths(made).empty());
        node->remove(mesh);
        delete mesh;
    }
}

TEST_F(PocketRunTest, ARegionCoveredByAnotherModelLeavesNothingToMachine)
{
    // A flat plate (a flat region) under a wider model standing above it: with the tool
    // outside the plate, the wider model takes away all the tool could clear.
    Mesh *plate = addModel(soupMesh(rectangle(0, 0, 10, 10, -5), {}, MeshKind::Ordinary));
    addModel(blockMesh(-20, -20, 30, 30, -4, -1));
    PathGenParams p = pocketRequest();
    p.toolContainment = 1;
    EXPECT_EQ(run({plate}, p).code, cam::kPocketNothingToMachine);
}

TEST_F(PocketRunTest, SkippedRegionsLeaveTheOthersMachined)
{
    // The first object's region lies above the start height and is skipped.
    PathGenParams p = pocketRequest();
    p.startDepth = 3.0f; // start height -3
    Mesh *raised = addModel(blockMesh(20, 0, 30, 10, -2, 1));
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    const cam::OperationResult made = run({raised, block}, p);
    ASSERT_EQ(made.code, cam::kPocketDone);
    ASSERT_EQ(paths(made).size(), 1u);
    for (const vec3 &v : paths(made).front()->positions)
        ASSERT_TRUE((WorkRect{0, 0, 10, 10}.holds(v, 1.0 - 1e-3)));
    EXPECT_EQ(started.back(), std::make_pair(std::string("2/2"), 8));

    // Every region skipped: the run says so instead of reporting success with nothing made.
    p.startDepth = 10.0f;
    const cam::OperationResult none = run({raised, block}, p);
    EXPECT_EQ(none.code, cam::kPocketEveryRegionSkipped);
    EXPECT_TRUE(paths(none).empty());
    EXPECT_EQ(none.processingTime, 0.0);
}

TEST_F(PocketRunTest, WithoutAGeneratorTheRunSaysThePassesWereNotFinished)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    generator.reset();
    const cam::OperationResult made = run({block}, pocketRequest());
    EXPECT_EQ(made.code, cam::kPocketNoHeightMap);
    EXPECT_TRUE(paths(made).empty());
    EXPECT_FALSE(hooks.lastPasses.empty());
}

TEST_F(PocketRunTest, RequestsThatCannotGiveLevelsAreRefused)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    const auto zeroStep = [](PathGenParams &p) { p.stepDown = 0.0f; };
    const auto nanRadius = [](PathGenParams &p) { p.toolRadius = NAN; };
    const auto noStepOver = [](PathGenParams &p) { p.stepOver = 0.0; };
    const auto infDepth = [](PathGenParams &p) { p.startDepth = INFINITY; };
    for (void (*spoil)(PathGenParams &) : {+zeroStep, +nanRadius, +noStepOver, +infDepth}) {
        PathGenParams p = pocketRequest();
        spoil(p);
        const cam::OperationResult made = run({block}, p);
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(made.code, toolpath::kInvalidRequest);
    }
}

TEST_F(PocketRunTest, AThrowingGeneratorIsLetThroughAndTheScenesSelectionsStay)
{
    Mesh *block =
        addModel(soupMesh(joined({rectangle(0, 0, 10, 10, 0), rectangle(0, 0, 10, 10, -5)}),
                          {1, 1, 2, 2}, MeshKind::FaceSelectable));
    block->selectedFaces = {1, 2};
    block->pickedFace = 7;
    generator->throwOnEmit = true;
    EXPECT_THROW(run({block}, pocketRequest()), std::runtime_error);
    EXPECT_EQ(block->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(block->pickedFace, 7);
}

TEST_F(PocketRunTest, AStopEndsTheRun)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    StopAtReport stop(3);
    EXPECT_THROW(run({block}, pocketRequest(), cam::Pocket3DInput::Driver::FaceRegions, {}, &stop),
                 JobCancelled);
}

TEST_F(PocketRunTest, TheWidestFinishingToolSizesTheToolMap)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    PathGenParams wide = pocketRequest();
    wide.finishing = true;
    wide.toolRadius = 3.0f;
    PathGenParams narrow = wide;
    narrow.toolRadius = 1.0f;
    PathGenParams roughing = wide;
    roughing.finishing = false;
    roughing.toolRadius = 9.0f;
    PathGenParams p = pocketRequest();
    p.toolRadius = 2.0f;
    const cam::OperationResult made =
        run({block}, p, cam::Pocket3DInput::Driver::FaceRegions, {wide, narrow, roughing});
    EXPECT_EQ(made.code, cam::kPocketDone);
    EXPECT_DOUBLE_EQ(generator->settings.toolDiameter, 6.0);
    // The tool map itself is of the operation's own tool.
    EXPECT_DOUBLE_EQ(generator->tool.diameter, 4.0);
}

TEST_F(PocketRunTest, PerObjectDriverMachinesEveryObjectWithoutTheStartHeightTest)
{
    Mesh *low = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *high =
        addModel(soupMesh(joined({rectangle(0, 0, 10, 10, 0), rectangle(0, 0, 10, 10, -5)}),
                          {1, 1, 2, 2}, MeshKind::FaceSelectable));
    high->selectedFaces = {1};
    high->pickedFace = 1;
    PathGenParams p = pocketRequest();
    // A start height below both blocks: the per-face driver would skip them.
    p.startDepth = 10.0f;
    const cam::OperationResult made = run({low, high}, p, cam::Pocket3DInput::Driver::Objects);
    ASSERT_EQ(made.code, cam::kPocketDone);
    ASSERT_EQ(paths(made).size(), 2u);
    const WorkRect blocks[2] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    for (std::size_t i = 0; i < 2; ++i) {
        for (const vec3 &v : paths(made)[i]->positions)
            ASSERT_TRUE(blocks[i].holds(v, 1.0 - 1e-3)) << i;
    }
    EXPECT_EQ(high->selectedFaces, (std::vector<int>{1}));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], std::make_pair(std::string("1/2"), 9));
    EXPECT_EQ(started[1], std::make_pair(std::string("2/2"), 6));

    // One object too narrow for the tool ends the run, whatever the object count.
    Mesh *narrow = addModel(blockMesh(40, 0, 41.5f, 1.5f, -5, 0));
    EXPECT_EQ(run({low, narrow, high}, pocketRequest(), cam::Pocket3DInput::Driver::Objects).code,
              cam::kPocketNoPasses);
}

TEST_F(PocketRunTest, LinkedMeshesAreMachinedAsOneRegion)
{
    Mesh *left = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    Mesh *right = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *alone = addModel(blockMesh(40, 0, 50, 10, -5, -1));
    left->linkedMeshIds = {right->id};
    // A link counts from the earlier mesh of a pair: the later one naming the earlier does not.
    right->linkedMeshIds = {alone->id};
    const cam::OperationResult made =
        run({alone, left, right}, pocketRequest(), cam::Pocket3DInput::Driver::MeshGroups);
    ASSERT_EQ(made.code, cam::kPocketDone);
    // The linked pair's groups are finished together: one toolpath for two groups.
    ASSERT_EQ(paths(made).size(), 2u);
    bool leftHit = false;
    bool rightHit = false;
    for (const vec3 &v : paths(made)[0]->positions) {
        leftHit |= WorkRect{0, 0, 10, 10}.holds(v, 1.0 - 1e-3);
        rightHit |= WorkRect{20, 0, 30, 10}.holds(v, 1.0 - 1e-3);
        ASSERT_FALSE((WorkRect{40, 0, 50, 10}.holds(v, 0.0)));
    }
    EXPECT_TRUE(leftHit);
    EXPECT_TRUE(rightHit);
    for (const vec3 &v : paths(made)[1]->positions)
        ASSERT_TRUE((WorkRect{40, 0, 50, 10}.holds(v, 1.0 - 1e-3)));
    EXPECT_EQ(started.front(), std::make_pair(std::string("1/2"), 11));
}

TEST_F(PocketRunTest, SamplePartIsPocketedInsideItsFootprintDownToItsBottom)
{
    QFile file("/usr/share/opencascade/data/stl/bearing.stl");
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no OpenCASCADE STL samples installed (package occt-misc)";
    const QByteArray bytes = file.readAll();
    MeshData data;
    ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), data),
              StlReadFailure::None);
    std::vector<vec3> soup;
    for (std::uint32_t index : data.indices)
        soup.push_back(data.positions[index]);
    Mesh *part = addModel(soupMesh(soup, {}, MeshKind::Ordinary));
    const Taken t = take(scene, {part});
    const Box3 box = t.scene.workBox(t.at[0], true);
    PathGenParams p = pocketRequest();
    p.stepDown = (box.max.z - box.min.z) / 3.0f;
    p.startDepth = -box.max.z;
    p.axialAllowance = 0.0f;
    const cam::OperationResult made = run({part}, p);
    ASSERT_EQ(made.code, cam::kPocketDone);
    ASSERT_FALSE(paths(made).empty());
    float lowest = INFINITY;
    for (const auto &path : paths(made)) {
        for (const vec3 &v : path->positions) {
            ASSERT_TRUE(
                (WorkRect{box.min.x, box.min.y, box.max.x, box.max.y}.holds(v, 1.0 - 1e-3)));
            lowest = std::min(lowest, v.z);
        }
    }
    EXPECT_NEAR(lowest, box.min.z, 1e-3);
    EXPECT_GT(made.processingTime, 0.0);
}

} // namespace areaslicer
