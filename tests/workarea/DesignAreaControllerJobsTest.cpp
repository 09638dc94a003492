// The controller's toolpath jobs without a 3D view: the request fields of a record and its
// tools, the ramp check, the mesh lookups, the 2D pocket job on the controller's own builder,
// and taking meshes out of the scene.
#include "ControllerFixture.h"

#include <preview/ToolpathBuilder.h>
#include <project/Graphics.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/PathRamping.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <algorithm>
#include <cmath>

namespace controllertest {
namespace {

using toolpath::PathGenParams;

// Four corners counter-clockwise from (x0, y0), given that x0 < x1 and y0 < y1. The first corner
// is not repeated at the end: addOutline closes the outline, as the open-line test below shows by
// cutting the closing segment off.
std::vector<glm::vec2> rect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Two stages fill one request: the tool gives the cutting data, then the record adds depth and
// safe position to it. Fields that neither stage sets must keep their defaults.
TEST(DesignAreaControllerJobs, ToolAndRecordFillTheRequest)
{
    std::unique_ptr<Tool> tool = flatTool(6.0, 3, QStringLiteral("6 Flat"));
    tool->setToolType(4);
    tool->setAngle(30.0);
    tool->setHalfAngle(15.0);
    tool->setTipDiameter(2.0);
    tool->setCornerRadius(0.5);
    // The tool holds a coolant number, the request a plain flag: 2 arrives as true.
    tool->setCoolant(2);
    const PathGenParams p = DesignAreaController::instance()->requests().makeToolParams(*tool);
    EXPECT_EQ(p.toolId, "tool-3");
    EXPECT_EQ(p.toolType, 4);
    // Diameters are halved on the way: 6.0 becomes a radius of 3.0, and the tip diameter 2.0
    // becomes 1.0. The two angles keep the tool's unit and are not converted here, unlike the ramp
    // angle in the next test.
    EXPECT_FLOAT_EQ(p.toolRadius, 3.0f);
    EXPECT_FLOAT_EQ(p.tipRadius, 1.0f);
    EXPECT_FLOAT_EQ(p.toolAngle, 30.0f);
    EXPECT_FLOAT_EQ(p.toolHalfAngle, 15.0f);
    EXPECT_FLOAT_EQ(p.cornerRadius, 0.5f);
    EXPECT_EQ(p.toolNumber, 3);
    EXPECT_FLOAT_EQ(p.spindleSpeed, 12000.0f);
    EXPECT_FLOAT_EQ(p.feedRate, 800.0f);
    EXPECT_FLOAT_EQ(p.plungeFeedRate, 300.0f);
    EXPECT_FLOAT_EQ(p.stepDown, 1.0f);
    EXPECT_DOUBLE_EQ(p.stepOver, 50.0);
    EXPECT_TRUE(p.coolant);
    EXPECT_EQ(p.toolName, "6 Flat");
    // Everything else keeps the request's defaults.
    EXPECT_FLOAT_EQ(p.endDepth, PathGenParams().endDepth);
    EXPECT_FLOAT_EQ(p.safeZ, PathGenParams().safeZ);

    Pocket2DPath record;
    PathDepth depth;
    depth.setStartDepth(0.5);
    depth.setEndDepth(4.0);
    depth.setEnablelastlayer(true);
    depth.setFinishStepDown(0.25);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(20.0);
    safe.setStartX(1.0);
    safe.setStartY(2.0);
    safe.setStartZ(7.0);
    record.setSafePosition(safe);
    const PathGenParams d = OperationRequests::withDepthAndSafePosition(p, record);
    EXPECT_FLOAT_EQ(d.startDepth, 0.5f);
    EXPECT_FLOAT_EQ(d.endDepth, 4.0f);
    EXPECT_TRUE(d.enableLastLayer);
    EXPECT_FLOAT_EQ(d.finishStepDown, 0.25f);
    EXPECT_FLOAT_EQ(d.safeZ, 20.0f);
    EXPECT_FLOAT_EQ(d.startX, 1.0f);
    EXPECT_FLOAT_EQ(d.startY, 2.0f);
    EXPECT_FLOAT_EQ(d.startZ, 7.0f);
    EXPECT_EQ(d.toolName, "6 Flat");
}

// A distance ramp (type 1) has to sink half the step-down over its length, so the sine of its
// angle is stepDown / 2 / distance. A sine above 1 has no angle, and the answer is -3. With a
// step-down of 2.0, a length of 0.9 gives 1.11 and is refused, while 1.0 gives exactly 1 and
// passes.
TEST(DesignAreaControllerJobs, RampCheckRefusesRampsTheStepDownCannotCut)
{
    constexpr float kNone = -1.0f; // the angle is not looked at
    struct Case
    {
        const char *name;
        bool use;
        int type;
        double angle, rampZ, distance;
        float stepDown;
        std::int32_t answer;
        float rampAngle, entryAngle;
        // Expected in rampZigzag. It follows the type alone: true for type 1 even where the ramp
        // is refused or switched off, false for type 0.
        bool distanceRamp;
    };
    // In the third row a rampingZ of 0.5 lowers the sine of the entry angle from 0.5 to 0.375;
    // with a rampingZ of 0, as in the second row, both angles are the same. The angle ramp turns
    // its 3 degrees into radians and is accepted although its length is 0.
    const Case cases[] = {
        {"half the step-down longer than the ramp", true, 1, 0, 0, 0.9, 2.0f, -3, kNone, kNone,
         true},
        {"ramp exactly half the step-down", true, 1, 0, 0, 1.0, 2.0f, 0, float(std::asin(1.0)),
         float(std::asin(1.0)), true},
        {"entry share from rampingZ", true, 1, 0, 0.5, 1.0, 1.0f, 0, float(std::asin(0.5)),
         float(std::asin(0.375)), true},
        {"angle ramp in radians", true, 0, 3.0, 0, 0, 1.0f, 0, float(3.0 * 3.14159265359 / 180),
         float(3.0 * 3.14159265359 / 180), false},
        // No length and no step-down would give 0/0: refused when the ramp is on, else off.
        {"no ramp length, ramp on", true, 1, 0, 0, 0.0, 0.0f, -3, kNone, kNone, true},
        {"no ramp length, ramp off", false, 1, 0, 0, 0.0, 1.0f, 0, kNone, kNone, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathRamping ramping;
        ramping.setUseRamping(c.use);
        ramping.setRampingType(c.type);
        ramping.setAngle(c.angle);
        ramping.setRampingZ(c.rampZ);
        ramping.setRampingdistance(c.distance);
        PathGenParams p;
        p.stepDown = c.stepDown;
        // The request is written even when the answer is a refusal: the switch, the length and the
        // zigzag flag are compared for the -3 rows too.
        EXPECT_EQ(OperationRequests::applyRamping(p, ramping), c.answer);
        EXPECT_EQ(p.useRamping, c.use);
        EXPECT_FLOAT_EQ(p.rampDistance, float(c.distance));
        EXPECT_EQ(p.rampZigzag, c.distanceRamp);
        if (c.rampAngle != kNone) {
            EXPECT_NEAR(p.rampAngle, c.rampAngle, 1e-6);
            EXPECT_NEAR(p.rampEntryAngle, c.entryAngle, 1e-6);
        }
        // Checked for the rows without expected angles as well, since a division 0/0 or an arcsine
        // of more than 1 would leave a NaN in the request without any error.
        EXPECT_FALSE(std::isnan(p.rampAngle) || std::isnan(p.rampEntryAngle));
    }
}

// One pocket record with several tools becomes one request per tool, in tool order. The record's
// settings checked here are repeated in each request except the spiral, which goes to the first.
TEST(DesignAreaControllerJobs, PocketRequestsOnePerToolTheFirstWithTheSpiral)
{
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(6.0, 1, QStringLiteral("6 Flat")));
    tools.push_back(flatTool(2.0, 2, QStringLiteral("2 Flat")));
    tools.push_back(flatTool(1.0, 3, QStringLiteral("1 Flat")));
    std::unique_ptr<Pocket2DPath> record = pocketOf({}, std::move(tools));
    record->spiral = true;
    record->setEnableStartPosition(true);
    record->setParallelAngle(30.0);
    record->setPositionOffset(0.25);
    std::vector<PathGenParams> requests;
    ASSERT_EQ(DesignAreaController::instance()->requests().pocket2DRequests(*record, requests), 0);
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].toolNumber, int(i) + 1);
        EXPECT_EQ(requests[i].spiral, i == 0);
        EXPECT_TRUE(requests[i].enableStartPosition);
        EXPECT_FLOAT_EQ(requests[i].endDepth, 2.0f);
        EXPECT_FLOAT_EQ(requests[i].safeZ, 15.0f);
        EXPECT_FLOAT_EQ(requests[i].parallelAngle, 30.0f);
        EXPECT_FLOAT_EQ(requests[i].offset, 0.25f);
    }

    // The record's switches through their tables; values outside leave the defaults.
    struct Case
    {
        int strategy, direction, pathDirection, order;
        std::int32_t kind, clear, work, pathOrder;
    };
    // The direction index runs against the request's code: 0, 1, 2, 3 become 3, 2, 1, 0. Path
    // direction and path order keep their number. The last row puts all four indices outside their
    // tables at once.
    const Case cases[] = {
        {0, 0, 0, 0, toolpath::Offset, 3, 0, 0},
        {1, 1, 1, 3, toolpath::TwoWay, 2, 1, 3},
        {0, 2, 1, 2, toolpath::Offset, 1, 1, 2},
        {1, 3, 0, 1, toolpath::TwoWay, 0, 0, 1},
        {2, 5, 4, 7, PathGenParams().pathKind, PathGenParams().clearDirection,
         PathGenParams().workDirection, PathGenParams().pathOrder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.strategy << " " << c.direction << " "
                                        << c.pathDirection << " " << c.order);
        record->setPocketStrategy(c.strategy);
        record->setDirection(c.direction);
        record->setPathDirection(c.pathDirection);
        record->setPathOrder(c.order);
        // The vector still holds the requests of the call before, so reading index 0 afterwards
        // also shows that the call replaces the contents instead of appending.
        ASSERT_EQ(DesignAreaController::instance()->requests().pocket2DRequests(*record, requests),
                  0);
        EXPECT_EQ(requests[0].pathKind, c.kind);
        EXPECT_EQ(requests[0].clearDirection, c.clear);
        EXPECT_EQ(requests[0].workDirection, c.work);
        EXPECT_EQ(requests[0].pathOrder, c.pathOrder);
    }
}

using DesignAreaControllerScene = ControllerTest;

TEST_F(DesignAreaControllerScene, LookupsSkipMissingMeshesAndRepeatsOnlyWhereAsked)
{
    Mesh *a = addOutline(rect(0, 0, 10, 10));
    Mesh *b = addOutline(rect(20, 0, 30, 10));
    b->kind = MeshKind::FaceSelectable;
    const std::vector<std::string> ids = {a->id, "gone", b->id, a->id};
    // Order and repeats are kept, but positions do not line up with the list once an id is
    // missing: b is third in the list and second here.
    EXPECT_EQ(controller->findMeshesByUuid(ids), (std::vector<Mesh *>{a, b, a}));
    EXPECT_EQ(controller->uniqueMeshesByUuid(ids), (std::vector<Mesh *>{a, b}));
    EXPECT_EQ(controller->meshesOfKindByUuid(ids, MeshKind::Shape), (std::vector<Mesh *>{a, a}));
    EXPECT_TRUE(controller->uniqueMeshesByUuid({"gone"}).empty());
}

TEST_F(DesignAreaControllerScene, ThreeToolPocketLeadsWithTheFirstAndFollowsInOrder)
{
    Mesh *outline = addOutline(rect(0, 0, 40, 30));
    manager->projectData().machine.maxFeedRate = 4200.0;
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(6.0, 1, QStringLiteral("6 Flat")));
    tools.push_back(flatTool(2.0, 2, QStringLiteral("2 Flat")));
    tools.push_back(flatTool(1.0, 3, QStringLiteral("1 Flat")));
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools));
    record->spiral = true;
    record->setPathDirection(1);
    record->setDirection(3);
    record->setPocketStrategy(0); // offset rings leave the corners to the smaller tools
    // Cleared so that a time above 0 afterwards must come from this job.
    record->setProcessingTime(0.0);

    ASSERT_EQ(calculateOnJob(*record), 0);
    // The map is copied, so it still names the first run's meshes after the record has been given
    // new ones.
    const auto map = record->getGcodeMeshUuidMap();
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.begin()->first, 0);
    // The number of previews in the scene must equal the number of ids over all map entries; a
    // preview that the map does not list would break the equality.
    EXPECT_EQ(previewsInScene(*record), [&] {
        std::size_t n = 0;
        for (const auto &e : map)
            n += e.second.size();
        return n;
    }());
    EXPECT_GT(record->getProcessingTime(), 0.0);
    // Each preview shows its cutting moves only.
    for (const auto &entry : map) {
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene->findMeshRecursive(uuid);
            ASSERT_NE(mesh, nullptr);
            auto *material = dynamic_cast<GCodeMaterial *>(mesh->material);
            ASSERT_NE(material, nullptr);
            EXPECT_TRUE(material->showOnlySlowMove);
        }
    }
    // The requests the job ran: the first tool leads, the others follow in list order; all
    // under the machine's feed limit.
    std::vector<PathGenParams> requests;
    ASSERT_EQ(DesignAreaController::instance()->requests().pocket2DRequests(*record, requests), 0);
    ASSERT_FALSE(requests.empty());
    std::vector<int> numbers;
    for (const PathGenParams &p : requests) {
        // A tool may have several requests in a row and is listed once for them. Were it to come
        // back after another tool, its number would appear twice and the comparison below would
        // fail.
        if (numbers.empty() || numbers.back() != p.toolNumber)
            numbers.push_back(p.toolNumber);
        EXPECT_DOUBLE_EQ(p.maxFeedRate, 4200.0);
        EXPECT_EQ(p.pathKind, toolpath::Offset);
        EXPECT_EQ(p.clearDirection, 0);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(map.size(), 3u);

    // Generating again replaces the previews: the old ones leave the scene.
    const auto before = map;
    ASSERT_EQ(calculateOnJob(*record), 0);
    expectGone(before);
}

// First comes a run that works, so that there are previews and a time to lose. Then a tool is
// added whose ramp cannot be cut, and the whole job must be refused although the first tool is
// still fine.
TEST_F(DesignAreaControllerScene, RefusedRampOfAFurtherToolChangesNothing)
{
    Mesh *outline = addOutline(rect(0, 0, 40, 30));
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(6.0, 1, QStringLiteral("6 Flat")));
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools));
    PathRamping ramping;
    ramping.setUseRamping(true);
    ramping.setRampingType(1);
    // The first tool steps 1.0 down, so half of it over a length of 1.0 gives a sine of 0.5 and
    // passes.
    ramping.setRampingdistance(1.0);
    record->setRamping(ramping);
    // A project without a machine has no feed limit: the request keeps its own.
    ASSERT_EQ(manager->projectData().machine.maxFeedRate, 0.0);
    ASSERT_EQ(calculateOnJob(*record), 0);
    std::vector<PathGenParams> requests;
    ASSERT_EQ(DesignAreaController::instance()->requests().pocket2DRequests(*record, requests), 0);
    ASSERT_FALSE(requests.empty());
    EXPECT_DOUBLE_EQ(requests.front().maxFeedRate, PathGenParams().maxFeedRate);
    const auto map = record->getGcodeMeshUuidMap();
    const double time = record->getProcessingTime();
    ASSERT_GT(previewsInScene(*record), 0u);

    // A second tool stepping 3 down needs a ramp of 1.5: refused before anything runs.
    std::unique_ptr<Tool> deep = flatTool(2.0, 2, QStringLiteral("2 Flat"));
    deep->setStepDown(3.0);
    record->addTool(deep.release());
    EXPECT_EQ(calculateOnJob(*record), DesignAreaController::kRampingInvalid);
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
    EXPECT_EQ(record->getProcessingTime(), time);
    EXPECT_EQ(previewsInScene(*record), [&] {
        std::size_t n = 0;
        for (const auto &e : map)
            n += e.second.size();
        return n;
    }());
}

// A run that fails or makes nothing is no success; the work area marks the record failed,
// and its earlier previews and their toolpaths stay as they were while it still chooses
// their objects.
TEST_F(DesignAreaControllerScene, FailedOrEmptyGenerationKeepsTheEarlierPreviews)
{
    Mesh *outline = addOutline(rect(0, 0, 40, 30));
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(6.0, 1, QStringLiteral("6 Flat")));
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools));
    ASSERT_EQ(calculateOnJob(*record), 0);
    const auto old = record->getGcodeMeshUuidMap();
    ASSERT_FALSE(old.empty());

    // An open line among the shapes: the builder refuses it.
    Mesh *open = addOutline({{50, 0}, {60, 0}, {60, 5}});
    std::vector<glm::vec3> lines = open->geometry->position.values;
    // Three points make three segments of two positions each, six values; the first four are the
    // two segments that do not close the shape.
    lines.resize(4); // without the segment back to the start
    open->geometry->position.setData(lines);
    // The closed outline stays chosen, so the earlier previews still belong to an object of the
    // record.
    record->setSelectedMeshes({outline->id, open->id});
    const std::int32_t failed = calculateOnJob(*record);
    EXPECT_LT(failed, 0);
    EXPECT_EQ(record->getGcodeMeshUuidMap(), old);
    for (const auto &entry : old)
        for (const std::string &uuid : entry.second)
            EXPECT_NE(scene->findMeshRecursive(uuid), nullptr);
    EXPECT_NE(controller->toolpathStore().find(record->getId(), old), nullptr);

    // Nothing selected that still exists: no success either, and previews of objects no longer
    // chosen describe nothing.
    record->setSelectedMeshes({"gone"});
    // The id is set but finds no mesh, which counts as no object chosen. Unlike the failed run
    // above, this clears the map and takes the previews out of the scene.
    EXPECT_EQ(calculateOnJob(*record), DesignAreaController::kNoObjectChosen);
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
    for (const auto &entry : old)
        for (const std::string &uuid : entry.second)
            EXPECT_EQ(scene->findMeshRecursive(uuid), nullptr);

    Pocket2DPath noTool;
    noTool.setSelectedMeshes({outline->id});
    EXPECT_EQ(calculateOnJob(noTool), DesignAreaController::kNoTool);
}

TEST_F(DesignAreaControllerScene, RemovedMeshesLeaveLayersGroupsAndSelection)
{
    Mesh *a = addOutline(rect(0, 0, 10, 10));
    Mesh *b = addOutline(rect(20, 0, 30, 10));
    Mesh *c = addOutline(rect(40, 0, 50, 10));
    scene->groups = {{a, b}, {b, c}, {c}};
    scene->selectMeshes({a, b}, true);
    // Ids are copied while the meshes exist, so that no later check reads a removed mesh.
    const std::string idA = a->id, idB = b->id, idC = c->id;

    // Listed twice: the second finds it nowhere and changes nothing.
    controller->removeMeshesByUuid({idB, "gone", idB});
    EXPECT_EQ(scene->findMeshRecursive(idB), nullptr);
    // Groups keep their place and are not merged when they become equal: {b, c} turns into {c}
    // beside the {c} that was there.
    EXPECT_EQ(scene->groups, (std::vector<std::vector<Mesh *>>{{a}, {c}, {c}}));
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{a});

    Graphics entry;
    entry.setListMeshesUuids({idA});
    controller->removeModelMeshes(entry);
    EXPECT_EQ(scene->findMeshRecursive(idA), nullptr);
    EXPECT_TRUE(scene->selection.empty());

    // The controller's temporary meshes, some already gone.
    controller->pendingRemovalIds = {idA, idC};
    controller->clearTemporaryMeshes();
    EXPECT_EQ(scene->findMeshRecursive(idC), nullptr);
    EXPECT_TRUE(controller->pendingRemovalIds.empty());
}

// A contour brings two sorts of meshes into the scene, previews named in its map and markers named
// by its support tabs, and both go with it. A mesh it does not name stays.
TEST_F(DesignAreaControllerScene, OperationMeshesAreItsTabMarkersAndPreviews)
{
    Mesh *preview = addOutline(rect(0, 0, 1, 1));
    Mesh *marker = addOutline(rect(2, 0, 3, 1));
    Mesh *kept = addOutline(rect(4, 0, 5, 1));
    Contour2DPath contour;
    contour.setGcodeMeshUuidMap({{0, {preview->id}}});
    SupportTabInfo tab;
    tab.idmesh = marker->id;
    SupportTabInfo unnamed; // no marker: skipped
    contour.setSupportTabList({tab, unnamed});
    const std::string previewId = preview->id, markerId = marker->id;
    controller->removeOperationMeshes(&contour);
    controller->removeOperationMeshes(nullptr);
    EXPECT_EQ(scene->findMeshRecursive(previewId), nullptr);
    EXPECT_EQ(scene->findMeshRecursive(markerId), nullptr);
    EXPECT_EQ(scene->findMeshRecursive(kept->id), kept);

    // A pocket has only previews: its selection stays.
    Pocket2DPath pocket;
    // Selected meshes are the operation's input, not something it made, so removing its meshes
    // must leave them.
    pocket.setSelectedMeshes({kept->id});
    controller->removeOperationMeshes(&pocket);
    EXPECT_EQ(scene->findMeshRecursive(kept->id), kept);
}

} // namespace
} // namespace controllertest
