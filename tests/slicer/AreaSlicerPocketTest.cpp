// The 3D pocket run end to end: regions of model objects in the scene, the toolpath builder's
// passes per region, layered by a height-map generator, shown as previews under key 0.

#include "SlicerScene.h"

#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlReader.h>
#include <preview/ToolpathBuilder.h>
#include <render/scene/Sigs.h>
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
    // Stands in for the real layering with levels that are easy to predict. The settings must have
    // been set before this call, since the floor, top and step-down are read from them here.
    void emitLayerPaths(const std::vector<toolpath::PathMove> &passes, bool, bool flat) override
    {
        if (throwOnEmit)
            throw std::runtime_error("height map failed");
        // Floors pile up over the regions of a run, one entry per call, while the points are
        // cleared, so passList() gives the latest region's points alone.
        floors.push_back(settings.floorHeight);
        points.clear();
        std::vector<double> levels;
        if (!flat) {
            // With top 0, step 2 and floor -4.5 this gives -2 and -4; -6 is past the floor, which
            // is added after the loop. The strict comparison keeps a level that falls exactly on
            // the floor from being listed twice. The step-down must be positive for the loop to
            // end.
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
    // Stays -1 until setPart() is called, so a part with no models (0) can be told from a part
    // that was not set.
    int partMeshCount = -1;
    bool throwOnEmit = false;
    std::vector<double> floors;
    std::vector<PassPoint> points;
};

struct PocketHubLog
{
    std::vector<std::pair<std::string, int>> started;
    int steps = 0;
    std::vector<bool> busy;
    // Compared with a step count that starts from 1, so -1 matches no step and means no stop is
    // asked for.
    int stopAtStep = -1;
    // Runs in the step slot, as the progress dialog's event processing does.
    std::function<void()> onStep;
};

// Returns the one log that the progress slots write to. The slots are connected on the first call
// and stay connected for the whole process, so tests reset the log by assigning a fresh one;
// connecting again would record each signal twice.
PocketHubLog &pocketHub()
{
    static PocketHubLog log;
    // The slots fetch the log through pocketHub() when a signal fires, after this initialiser has
    // finished. A signal sent while connecting would re-enter the initialisation of this static,
    // which C++ does not allow.
    static const bool connected = [] {
        Sigs *hub = Sigs::instance();
        hub->progressStarted.connect([](QString text, std::int32_t total) {
            pocketHub().started.emplace_back(text.toStdString(), total);
        });
        hub->progressStep.connect([](std::int32_t) {
            // The stop is raised from inside the step slot, as a user's cancel would arrive in the
            // middle of a run. Equality makes it fire once, on that very step.
            if (++pocketHub().steps == pocketHub().stopAtStep)
                Sigs::instance()->calculationStopRequested = true;
            if (pocketHub().onStep)
                pocketHub().onStep();
        });
        hub->progressVisible.connect([](bool on) { pocketHub().busy.push_back(on); });
        return true;
    }();
    (void)connected;
    return log;
}

// A box seen from above and below: its top and bottom rectangles (work coordinates once
// under the coordinate node).
Mesh *blockMesh(float x0, float y0, float x1, float y1, float bottom, float top)
{
    return soupMesh(joined({rectangle(x0, y0, x1, y1, top), rectangle(x0, y0, x1, y1, bottom)}),
                    {}, MeshKind::Ordinary);
}

class AreaSlicerPocketTest : public AreaSlicerTest
{
protected:
    void SetUp() override
    {
        AreaSlicerTest::SetUp();
        // Besides the recorded signals this drops a stop step or step callback left by an earlier
        // test. The stop flag in Sigs is not part of the log, so it is not reset here.
        pocketHub() = PocketHubLog{};
        generator = std::make_shared<LayeringGenerator>();
        slicer.setHeightMapGenerator(generator);
    }

    // A valid request that tests then change one field at a time. The start height is the negated
    // start depth, and the floor is the region's bottom plus the axial allowance: a block with its
    // bottom at -5 is cut down to -4.5.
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

    // The preview meshes of the run's map, in order.
    std::vector<Mesh *> previews(const AreaSlicer::MeshUuidMap &map)
    {
        std::vector<Mesh *> found;
        for (const auto &entry : map) {
            // EXPECT is used because the ASSERT macros return without a value and so do not
            // compile in a function that returns one. For the same reason a missing mesh is
            // skipped below.
            EXPECT_EQ(entry.first, 0);
            for (const std::string &uuid : entry.second) {
                Mesh *mesh = scene.findMeshRecursive(uuid);
                EXPECT_NE(mesh, nullptr) << uuid;
                if (mesh)
                    found.push_back(mesh);
            }
        }
        return found;
    }

    std::shared_ptr<LayeringGenerator> generator;
};

struct WorkRect
{
    double x0, y0, x1, y1;
    // The margin shrinks the rectangle on each side: with margin 1, 0..10 accepts 1..9. Height is
    // ignored, and with margin 0 points on the border still count as inside.
    bool holds(const vec3 &p, double margin) const
    {
        return p.x >= x0 + margin && p.x <= x1 - margin && p.y >= y0 + margin &&
               p.y <= y1 - margin;
    }
};

TEST_F(AreaSlicerPocketTest, TwoBlocksGiveOnePreviewEachInsideItsBlockDownToItsFloor)
{
    Mesh *low = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *high = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({low, high});
    // Preset to 99 so that a run which leaves the code unwritten does not look like a finished
    // one.
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(pocketRequest(), result);
    ASSERT_EQ(result, AreaSlicer::kPocketDone);

    // Highest object first.
    ASSERT_EQ(slicer.objectList().size(), 2u);
    EXPECT_EQ(slicer.objectList().front(), high);
    const std::vector<Mesh *> shown = previews(map);
    ASSERT_EQ(shown.size(), 2u);
    // Each region belongs to one block, yet the part handed to the generator holds both models.
    EXPECT_EQ(generator->partMeshCount, 2);
    EXPECT_DOUBLE_EQ(generator->tool.diameter, 2.0);

    // In the order of the previews, highest block first, which is the reverse of the order given
    // to setObjects().
    const WorkRect blocks[2] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<vec3> &points = shown[i]->geometry->position.values;
        ASSERT_FALSE(points.empty());
        // Each preview lies inside its own block, one tool radius in from the walls.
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
    EXPECT_GT(slicer.processingTime(), 0.0);
    ASSERT_FALSE(pocketHub().busy.empty());
    EXPECT_TRUE(pocketHub().busy.front());
    EXPECT_FALSE(pocketHub().busy.back());
    ASSERT_EQ(pocketHub().started.size(), 2u);
    // Progress is started once per region, labelled with its place and the region count. The
    // second region announces three steps fewer than the first.
    EXPECT_EQ(pocketHub().started[0], std::make_pair(std::string("1/2"), 11));
    EXPECT_EQ(pocketHub().started[1], std::make_pair(std::string("2/2"), 8));
}

TEST_F(AreaSlicerPocketTest, SecondRunReplacesTheFirstRunsPreviews)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap first = slicer.generatePocket3D(pocketRequest(), result);
    ASSERT_EQ(result, AreaSlicer::kPocketDone);
    ASSERT_EQ(previews(first).size(), 1u);

    // Handing the first map back tells the slicer which previews belong to the earlier run, so the
    // next run can take them out of the scene.
    slicer.setGcodeMeshUuidMap(first);
    const AreaSlicer::MeshUuidMap second = slicer.generatePocket3D(pocketRequest(), result);
    ASSERT_EQ(result, AreaSlicer::kPocketDone);
    EXPECT_EQ(scene.findMeshRecursive(first.at(0).front()), nullptr);
    EXPECT_EQ(previews(second).size(), 1u);
}

// With a single region its failure becomes the result of the whole run. With several, a region
// above the start height is passed over instead, as SkippedRegionsLeaveTheOthersMachined checks.
TEST_F(AreaSlicerPocketTest, SingleRegionFailuresEndTheRunWithTheirCode)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas below capture nothing. The mesh
        // is made inside the loop, so each case has its own.
        Mesh *(*make)();
        float startDepth;
        std::int32_t expected;
    };
    const Case cases[] = {
        // The bottom at work -5 lies above the start height -20.
        {"above start", [] { return blockMesh(0, 0, 10, 10, -5, 0); }, 20.0f,
         AreaSlicer::kRegionAboveStart},
        // A line shape is no model: it has no footprint, so no section.
        {"no section",
         [] {
             return soupMesh(rectangle(0, 0, 10, 10, -5), {}, MeshKind::Shape);
         },
         0.0f, AreaSlicer::kNoSection},
        // Narrower than the tool: the builder gives no passes.
        {"no passes", [] { return blockMesh(0, 0, 1.5f, 1.5f, -5, 0); }, 0.0f,
         AreaSlicer::kNoPasses},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh *mesh = addModel(c.make());
        slicer.setObjects({mesh});
        PathGenParams p = pocketRequest();
        p.startDepth = c.startDepth;
        std::int32_t result = 99;
        const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(p, result);
        EXPECT_EQ(result, c.expected);
        EXPECT_TRUE(map.empty());
        EXPECT_FALSE(pocketHub().busy.back());
        // Detached before it is deleted, so the node keeps no pointer to a freed mesh and the next
        // case does not find this model in the scene.
        node->remove(mesh);
        delete mesh;
    }
}

TEST_F(AreaSlicerPocketTest, ARegionCoveredByAnotherModelLeavesNothingToMachine)
{
    // A flat plate (a flat region) under a wider model standing above it: with the tool
    // outside the plate, the wider model takes away all the tool could clear.
    Mesh *plate = addModel(soupMesh(rectangle(0, 0, 10, 10, -5), {}, MeshKind::Ordinary));
    // This model is added to the scene but not to setObjects(): models that were not chosen still
    // limit the tool. Even widened by the whole tool diameter the plate spans just -2..12, well
    // within -20..30.
    addModel(blockMesh(-20, -20, 30, 30, -4, -1));
    slicer.setObjects({plate});
    PathGenParams p = pocketRequest();
    p.toolContainment = 1;
    std::int32_t result = 99;
    slicer.generatePocket3D(p, result);
    EXPECT_EQ(result, AreaSlicer::kNothingToMachine);
    EXPECT_FALSE(pocketHub().busy.back());
}

TEST_F(AreaSlicerPocketTest, SkippedRegionsLeaveTheOthersMachined)
{
    // The first object's region lies above the start height and is skipped.
    PathGenParams p = pocketRequest();
    p.startDepth = 3.0f; // start height -3
    // Its bottom at -2 lies above the start height -3, so there is nothing to cut. Its top at 1 is
    // the highest, which makes it region 1 of 2.
    Mesh *raised = addModel(blockMesh(20, 0, 30, 10, -2, 1));
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({raised, block});
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(p, result);
    ASSERT_EQ(result, AreaSlicer::kPocketDone);
    const std::vector<Mesh *> shown = previews(map);
    ASSERT_EQ(shown.size(), 1u);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the initialiser would split the macro's argument.
    for (const vec3 &v : shown.front()->geometry->position.values)
        ASSERT_TRUE((WorkRect{0, 0, 10, 10}.holds(v, 1.0 - 1e-3)));
    // A skipped region keeps its number, so the block is still announced as the second of two.
    EXPECT_EQ(pocketHub().started.back(), std::make_pair(std::string("2/2"), 8));

    // Every region skipped: the run says so instead of reporting success with nothing made.
    p.startDepth = 10.0f;
    slicer.setGcodeMeshUuidMap(map);
    const AreaSlicer::MeshUuidMap none = slicer.generatePocket3D(p, result);
    EXPECT_EQ(result, AreaSlicer::kEveryRegionSkipped);
    EXPECT_TRUE(none.empty());
    // The time starts again with each run; the previous run's value is not carried over.
    EXPECT_EQ(slicer.processingTime(), 0.0);
}

TEST_F(AreaSlicerPocketTest, WithoutAGeneratorTheRunSaysThePassesWereNotFinished)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    slicer.setHeightMapGenerator(nullptr);
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(pocketRequest(), result);
    EXPECT_EQ(result, AreaSlicer::kNoHeightMapGenerator);
    EXPECT_TRUE(map.empty());
    // The passes are built before the generator is needed, so their records exist although the run
    // ends with an error and no previews.
    EXPECT_FALSE(slicer.passRecords().empty());
}

TEST_F(AreaSlicerPocketTest, RequestsThatCannotGiveLevelsAreRefused)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    const auto zeroStep = [](PathGenParams &p) { p.stepDown = 0.0f; };
    const auto nanRadius = [](PathGenParams &p) { p.toolRadius = NAN; };
    const auto noStepOver = [](PathGenParams &p) { p.stepOver = 0.0; };
    const auto infDepth = [](PathGenParams &p) { p.startDepth = INFINITY; };
    // Each lambda has a type of its own; the unary plus turns it into a function pointer so that
    // the list has one element type. Each request is spoiled in one field, so a refusal can be
    // traced to that field.
    for (void (*spoil)(PathGenParams &) : {+zeroStep, +nanRadius, +noStepOver, +infDepth}) {
        PathGenParams p = pocketRequest();
        spoil(p);
        std::int32_t result = 99;
        EXPECT_TRUE(slicer.generatePocket3D(p, result).empty());
        EXPECT_EQ(result, toolpath::kInvalidRequest);
        // The log is empty at the start of the test, so back() relies on a refused run signalling
        // its visibility too.
        EXPECT_FALSE(pocketHub().busy.back());
    }
}

TEST_F(AreaSlicerPocketTest, AThrowingGeneratorEndsBusyAndRestoresFaceSelections)
{
    Mesh *block = addModel(soupMesh(
        joined({rectangle(0, 0, 10, 10, 0), rectangle(0, 0, 10, 10, -5)}), {1, 1, 2, 2},
        MeshKind::FaceSelectable));
    block->selectedFaces = {1, 2};
    // 7 is not one of the mesh's face ids, so finding it afterwards shows that the old value was
    // put back, not one set by the run.
    block->pickedFace = 7;
    // Feature recognition splits the selection into one region per face.
    slicer.setFaceRegionSource([](AreaSlicer &, Mesh *mesh) {
        // The record selects face 1 alone, unlike the {1, 2} held by the block, so a selection
        // left over from the region would show. The heights -5 and 0 are those of the two
        // rectangles.
        return std::vector<AreaSlicer::RegionRecord>{{mesh, {1}, true, -5.0, 0.0}};
    });
    slicer.setObjects({block});
    generator->throwOnEmit = true;
    std::int32_t result = 99;
    slicer.generatePocket3D(pocketRequest(), result);
    // The exception does not reach the caller; it is turned into a result code, and the selection
    // and the busy state are restored on that path as well.
    EXPECT_EQ(result, AreaSlicer::kPocketFailed);
    EXPECT_EQ(block->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(block->pickedFace, 7);
    ASSERT_FALSE(pocketHub().busy.empty());
    EXPECT_FALSE(pocketHub().busy.back());
}

TEST_F(AreaSlicerPocketTest, AStopEndsTheRunWithTheStoppedCode)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    pocketHub().stopAtStep = 4;
    std::int32_t result = 99;
    slicer.generatePocket3D(pocketRequest(), result);
    EXPECT_EQ(result, AreaSlicer::kPocketStopped);
    EXPECT_FALSE(pocketHub().busy.back());
    // The flag is shared by the whole process, so it is lowered here before the second half raises
    // it on purpose.
    Sigs::instance()->calculationStopRequested = false;
    // A stop asked before a run does not end the next one.
    pocketHub().stopAtStep = -1;
    // The flag is raised before the run starts, and the run still finishes: a run must discard an
    // old request first and heed just those that arrive while it works.
    Sigs::instance()->calculationStopRequested = true;
    slicer.generatePocket3D(pocketRequest(), result);
    EXPECT_EQ(result, AreaSlicer::kPocketDone);
}

TEST_F(AreaSlicerPocketTest, ARunStartedFromItsOwnProgressIsRefused)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    std::vector<std::int32_t> inner;
    // Called at each step of the outer run, so it tries to start a second run on the same slicer.
    // The inner call has to return before it reports a step of its own, or this callback would
    // call itself without end.
    pocketHub().onStep = [&] {
        std::int32_t code = 99;
        slicer.generatePocket3D(pocketRequest(), code);
        inner.push_back(code);
    };
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(pocketRequest(), result);
    // The callback holds references to locals of this test, while the log outlives it, so it is
    // removed before they go out of scope.
    pocketHub().onStep = nullptr;
    EXPECT_EQ(result, AreaSlicer::kPocketDone);
    ASSERT_FALSE(inner.empty());
    for (std::int32_t code : inner)
        EXPECT_EQ(code, AreaSlicer::kPocketFailed);
    // The refused inner calls leave the outer run's result intact.
    EXPECT_EQ(previews(map).size(), 1u);
}

TEST_F(AreaSlicerPocketTest, TheWidestFinishingToolSizesTheToolMap)
{
    Mesh *block = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    slicer.setObjects({block});
    PathGenParams wide = pocketRequest();
    wide.finishing = true;
    wide.toolRadius = 3.0f;
    PathGenParams narrow = wide;
    narrow.toolRadius = 1.0f;
    PathGenParams roughing = wide;
    roughing.finishing = false;
    roughing.toolRadius = 9.0f;
    // The widest finishing tool has radius 3, giving a diameter of 6. The roughing entry is wider,
    // at 9, but does not count.
    slicer.setOtherToolParams({wide, narrow, roughing});
    PathGenParams p = pocketRequest();
    p.toolRadius = 2.0f;
    std::int32_t result = 99;
    slicer.generatePocket3D(p, result);
    EXPECT_EQ(result, AreaSlicer::kPocketDone);
    EXPECT_DOUBLE_EQ(generator->settings.toolDiameter, 6.0);
    // The tool map itself is of the operation's own tool.
    EXPECT_DOUBLE_EQ(generator->tool.diameter, 4.0);
}

TEST_F(AreaSlicerPocketTest, PerObjectDriverMachinesEveryObjectWithoutTheStartHeightTest)
{
    Mesh *low = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *high = addModel(soupMesh(
        joined({rectangle(0, 0, 10, 10, 0), rectangle(0, 0, 10, 10, -5)}), {1, 1, 2, 2},
        MeshKind::FaceSelectable));
    // One face is selected, but this driver machines whole objects; the selection must come
    // through unchanged.
    high->selectedFaces = {1};
    high->pickedFace = 1;
    slicer.setObjects({low, high});
    PathGenParams p = pocketRequest();
    // A start height below both blocks: the per-face driver would skip them.
    p.startDepth = 10.0f;
    // Unlike generatePocket3D(), this driver returns its code directly and leaves the preview
    // uuids in meshUuidMap().
    ASSERT_EQ(slicer.sliceObjects(p), AreaSlicer::kPocketDone);
    const std::vector<Mesh *> shown = previews(slicer.meshUuidMap());
    ASSERT_EQ(shown.size(), 2u);
    const WorkRect blocks[2] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    for (std::size_t i = 0; i < 2; ++i) {
        for (const vec3 &v : shown[i]->geometry->position.values)
            ASSERT_TRUE(blocks[i].holds(v, 1.0 - 1e-3)) << i;
    }
    EXPECT_EQ(high->selectedFaces, (std::vector<int>{1}));
    ASSERT_EQ(pocketHub().started.size(), 2u);
    EXPECT_EQ(pocketHub().started[0], std::make_pair(std::string("1/2"), 9));
    EXPECT_EQ(pocketHub().started[1], std::make_pair(std::string("2/2"), 6));

    // One object too narrow for the tool ends the run, whatever the object count.
    Mesh *narrow = addModel(blockMesh(40, 0, 41.5f, 1.5f, -5, 0));
    slicer.setObjects({low, narrow, high});
    EXPECT_EQ(slicer.sliceObjects(pocketRequest()), AreaSlicer::kNoPasses);
}

TEST_F(AreaSlicerPocketTest, LinkedMeshesAreMachinedAsOneRegion)
{
    Mesh *left = addModel(blockMesh(0, 0, 10, 10, -5, 0));
    Mesh *right = addModel(blockMesh(20, 0, 30, 10, -5, -2));
    Mesh *alone = addModel(blockMesh(40, 0, 50, 10, -5, -1));
    // A link counts from the earlier mesh of a pair, and left comes before right both in the list
    // and by height (tops 0 and -2), so it has to be set on left.
    left->linkedMeshIds = {right->id};
    slicer.setObjects({alone, left, right});
    ASSERT_EQ(slicer.sliceMeshGroups(pocketRequest()), AreaSlicer::kPocketDone);
    const std::vector<Mesh *> shown = previews(slicer.meshUuidMap());
    // The linked pair's groups are finished together: one preview for two groups.
    ASSERT_EQ(shown.size(), 2u);
    bool leftHit = false;
    bool rightHit = false;
    // The pair's preview spans two separate blocks, so no single rectangle can hold its points.
    // The loop instead notes that each block is reached and requires that no point touches the
    // third.
    for (const vec3 &v : shown[0]->geometry->position.values) {
        leftHit |= WorkRect{0, 0, 10, 10}.holds(v, 1.0 - 1e-3);
        rightHit |= WorkRect{20, 0, 30, 10}.holds(v, 1.0 - 1e-3);
        ASSERT_FALSE((WorkRect{40, 0, 50, 10}.holds(v, 0.0)));
    }
    EXPECT_TRUE(leftHit);
    EXPECT_TRUE(rightHit);
    for (const vec3 &v : shown[1]->geometry->position.values)
        ASSERT_TRUE((WorkRect{40, 0, 50, 10}.holds(v, 1.0 - 1e-3)));
    // Two groups are counted for three meshes, the linked pair first.
    EXPECT_EQ(pocketHub().started.front(), std::make_pair(std::string("1/2"), 11));
}

TEST_F(AreaSlicerPocketTest, SamplePartIsPocketedInsideItsFootprintDownToItsBottom)
{
    QFile file("/usr/share/opencascade/data/stl/bearing.stl");
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no OpenCASCADE STL samples installed (package occt-misc)";
    const QByteArray bytes = file.readAll();
    MeshData data;
    ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), data),
              StlReadFailure::None);
    std::vector<vec3> soup;
    // The reader gives shared vertices with indices; soupMesh() takes loose triangles, so each
    // index is expanded to its own point.
    for (std::uint32_t index : data.indices)
        soup.push_back(data.positions[index]);
    Mesh *part = addModel(soupMesh(soup, {}, MeshKind::Ordinary));
    slicer.setObjects({part});
    const Box3 box = slicer.workBox(part, true);
    PathGenParams p = pocketRequest();
    // The request is derived from the part's work box, so the test does not depend on the sample's
    // size: a third of the height per step, starting at the top. With no allowance the floor is
    // the box's bottom, which the lowest point is compared with at the end.
    p.stepDown = (box.max.z - box.min.z) / 3.0f;
    p.startDepth = -box.max.z;
    p.axialAllowance = 0.0f;
    std::int32_t result = 99;
    const AreaSlicer::MeshUuidMap map = slicer.generatePocket3D(p, result);
    ASSERT_EQ(result, AreaSlicer::kPocketDone);
    const std::vector<Mesh *> shown = previews(map);
    ASSERT_FALSE(shown.empty());
    float lowest = INFINITY;
    for (Mesh *mesh : shown) {
        for (const vec3 &v : mesh->geometry->position.values) {
            ASSERT_TRUE((WorkRect{box.min.x, box.min.y, box.max.x, box.max.y}.holds(v, 1.0 - 1e-3)));
            lowest = std::min(lowest, v.z);
        }
    }
    EXPECT_NEAR(lowest, box.min.z, 1e-3);
    EXPECT_GT(slicer.processingTime(), 0.0);
}

} // namespace areaslicer
