// 3D drilling as the operation's job runs it: the chosen face models copied from the scene,
// their holes recognised on the copy and drilled there.

#include "FaceModels.h"
#include "LineMeshes.h"

#include <preview/FeatureQueries.h>
#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/HoleAxis.h>
#include <platform/Job.h>
#include <slicer/PocketSnapshot.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::FaceModelBuilder;
using test::HoleFaces;

struct Move
{
    glm::vec3 p;
    MoveKind kind;
};

// What the job made: its code, the moves of each toolpath and the drill marks.
struct JobRun
{
    std::int32_t code = 99;
    std::vector<std::vector<Move>> paths;
    std::vector<cam::DrillMark> marks;
    double seconds = 0.0;
    std::size_t passParams = 0;
};

// The operation's job: the models copied, the holes found on the copy, then drilled.
JobRun drillJob(Scene *scene, const std::vector<Mesh *> &models, const PathGenParams &params)
{
    JobRun run;
    cam::Drill3DInput holes;
    run.code = cam::drill3DHoles(slicer::drill3DModelsOf(scene, models), params, holes);
    if (run.code != kGenerationDone)
        return run;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateDrill3D(holes, job);
    run.code = made.code;
    run.marks = made.drillMarks;
    run.seconds = made.processingTime;
    run.passParams = made.passParams.size();
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths) {
            EXPECT_EQ(layer, 0);
            // The moves as drawn: a level ends one segment and starts the next.
            const test::PreviewMoves drawn = test::movesOfPreview(*path);
            std::vector<Move> moves;
            for (std::size_t i = 0; i < drawn.positions.size(); ++i)
                moves.push_back({drawn.positions[i], drawn.kinds[i]});
            run.paths.push_back(moves);
        }
    return run;
}

// The face triangles an import keeps beside the records, from the model's own geometry.
void addFaceTriangles(Mesh &model)
{
    const Geometry &g = *model.geometry;
    const auto &p = g.position.values;
    const auto &ids = g.face_id.values;
    const auto &index = g.indices.values;
    for (std::size_t i = 0; i + 2 < index.size(); i += 3)
        model.faceTriangles.push_back({p[index[i]], p[index[i + 1]], p[index[i + 2]],
                                       static_cast<std::int32_t>(ids[index[i]])});
}

// Models hang under the work frame's node, as imports place them.
AxisNodeMesh *addWorkNode(Scene &scene)
{
    return scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
}

Mesh *addModel(AxisNodeMesh *node, std::unique_ptr<Mesh> model)
{
    Mesh *mesh = model.release();
    node->add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

class Drill3DJob : public ::testing::Test
{
protected:
    void SetUp() override { node = addWorkNode(scene); }

    Mesh *addModel(FaceModelBuilder &model) { return preview::addModel(node, model.build()); }

    // A blind hole of radius 3, 6 deep, at the centre, all its faces selected.
    Mesh *addSelectedHole(const glm::vec2 &centre = {0, 0})
    {
        FaceModelBuilder plate;
        const HoleFaces hole = test::addHole(plate, centre, 3.0f, 6.0f, 16, true);
        Mesh *model = addModel(plate);
        model->selectedFaces = {hole.firstHalf, hole.secondHalf, hole.bottom};
        return model;
    }

    static PathGenParams drillRequest()
    {
        PathGenParams params;
        params.pathKind = Drill;
        params.toolRadius = 1.0f;
        params.startDepth = 0.0f;
        params.stepDown = 2.0f;
        params.startZ = 5.0f;
        params.feedRate = 300.0f;
        params.plungeFeedRate = 100.0f;
        return params;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

void expectAt(const glm::vec3 &p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

TEST_F(Drill3DJob, DrillsTheSelectedHoleOnItsAxisInTheWorkFrame)
{
    // The work origin sits at (10, 20); the hole's centre is (5, 7) in the work frame.
    node->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), true);
    node->updateMatrixWorld();
    FaceModelBuilder plate;
    const HoleFaces hole = test::addHole(plate, {15, 27}, 3.0f, 6.0f, 16, true);
    // The model keeps its world place under the moved node.
    Mesh *model = addModel(plate);
    model->setMatrix(glm::mat4(1.0f), true);
    model->updateMatrixWorld();
    const std::vector<int> selection = {hole.firstHalf, hole.secondHalf, hole.bottom};
    model->selectedFaces = selection;

    const JobRun run = drillJob(&scene, {model}, drillRequest());
    ASSERT_EQ(run.code, kGenerationDone);
    ASSERT_EQ(run.paths.size(), 1u);
    std::vector<float> depths;
    for (const Move &m : run.paths[0]) {
        expectAt(m.p, 5.0f, 7.0f);
        if (m.kind == MoveKind::Cut)
            depths.push_back(m.p.z);
    }
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_NEAR(depths[0], -2.0f, 1e-4f);
    EXPECT_NEAR(depths[1], -4.0f, 1e-4f);
    EXPECT_NEAR(depths[2], -6.0f, 1e-4f);

    // The marker stands in the world, over the hole.
    ASSERT_EQ(run.marks.size(), 1u);
    expectAt(run.marks[0].pivot, 15.0f, 27.0f);
    EXPECT_EQ(run.marks[0].radius, 1.0f);
    EXPECT_EQ(run.marks[0].beforePath, 0u);
    EXPECT_EQ(run.passParams, 1u);
    EXPECT_GT(run.seconds, 0.0);
    // The job reads a copy: the scene's selection stays as the user left it.
    EXPECT_EQ(model->selectedFaces, selection);
}

TEST_F(Drill3DJob, LevelsAndRetractsFollowTheRequest)
{
    struct Case
    {
        const char *name;
        float startDepth;
        bool lastLayer;
        float finish;
        std::int32_t cycle;
        float retractZ, retractDistance;
        std::vector<std::pair<float, MoveKind>> moves;
    };
    const MoveKind cut = MoveKind::Cut, rapid = MoveKind::Rapid;
    const std::vector<Case> cases = {
        {"straight levels", 0, false, 0, 0, 0, 0, {{-2, cut}, {-4, cut}, {-6, cut}}},
        {"finishing level to the bottom",
         0,
         true,
         0.5f,
         0,
         0,
         0,
         {{-11.0f / 6, cut}, {-22.0f / 6, cut}, {-5.5f, cut}, {-6, cut}}},
        {"span within the finishing depth", 5.6f, true, 0.5f, 0, 0, 0, {{-6, cut}}},
        {"retract to a height",
         0,
         false,
         0,
         1,
         2.0f,
         0,
         {{-2, cut}, {2, rapid}, {-4, cut}, {2, rapid}, {-6, cut}, {2, rapid}}},
        {"retract by a distance",
         0,
         false,
         0,
         2,
         0,
         0.5f,
         {{-2, cut}, {-1.5f, rapid}, {-4, cut}, {-3.5f, rapid}, {-6, cut}, {-5.5f, rapid}}},
        {"unknown cycle", 0, false, 0, 3, 0, 0, {}},
    };
    Mesh *model = addSelectedHole();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = drillRequest();
        params.startDepth = c.startDepth;
        params.enableLastLayer = c.lastLayer;
        params.finishStepDown = c.finish;
        params.retractMode = c.cycle;
        params.retractZ = c.retractZ;
        params.retractDistance = c.retractDistance;
        const JobRun run = drillJob(&scene, {model}, params);
        EXPECT_EQ(run.code, kGenerationDone);
        std::vector<std::pair<float, MoveKind>> got;
        for (const auto &path : run.paths)
            for (const Move &m : path)
                got.emplace_back(m.p.z, m.kind);
        ASSERT_EQ(got.size(), c.moves.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.moves[i].first, 1e-4f) << i;
            EXPECT_EQ(got[i].second, c.moves[i].second) << i;
        }
    }
}

TEST_F(Drill3DJob, StartBelowTheHoleBottomCutsNothing)
{
    // The hole ends at -6; a start depth of 8 lies below it. Stepping on from the start would
    // cut 4 mm below the hole.
    Mesh *model = addSelectedHole();
    PathGenParams params = drillRequest();
    params.startDepth = 8.0f;
    const JobRun run = drillJob(&scene, {model}, params);
    EXPECT_EQ(run.code, kGenerationDone);
    for (const auto &path : run.paths)
        for (const Move &m : path)
            EXPECT_GE(m.p.z, -6.0f - 1e-4f);
    EXPECT_TRUE(run.marks.empty());
}

TEST_F(Drill3DJob, RequestsThatCannotDrillAreRefusedOrSkipped)
{
    struct Case
    {
        const char *name;
        float toolRadius, stepDown, startDepth;
        std::int32_t result;
    };
    const std::vector<Case> cases = {
        {"NaN step", 1.0f, std::nanf(""), 0.0f, kInvalidRequest},
        {"infinite start", 1.0f, 2.0f, INFINITY, kInvalidRequest},
        {"a billion levels", 1.0f, 1e-9f, 0.0f, kInvalidRequest},
        {"zero step", 1.0f, 0.0f, 0.0f, kGenerationDone},
        {"no tool radius", 0.0f, 2.0f, 0.0f, kGenerationDone},
    };
    Mesh *model = addSelectedHole();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = drillRequest();
        params.toolRadius = c.toolRadius;
        params.stepDown = c.stepDown;
        params.startDepth = c.startDepth;
        const JobRun run = drillJob(&scene, {model}, params);
        EXPECT_EQ(run.code, c.result);
        EXPECT_TRUE(run.paths.empty());
        EXPECT_TRUE(run.marks.empty());
    }
}

TEST_F(Drill3DJob, RecognisedHolesAreDrilledEachOnItsAxisAndTheSelectionStays)
{
    // The user picked all of hole A and one wall face of hole B, and the model comes twice:
    // A and B are drilled once each, on their own axes.
    FaceModelBuilder plate;
    const HoleFaces a = test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
    const HoleFaces b = test::addHole(plate, {20, 0}, 2.0f, 4.0f, 16, true);
    Mesh *model = addModel(plate);
    ASSERT_TRUE(buildFaceRecordsFromMesh(model, &scene));
    const std::vector<int> selection = {a.firstHalf, b.secondHalf, a.secondHalf, a.bottom};
    model->selectedFaces = selection;
    model->pickedFace = a.bottom;

    const JobRun run = drillJob(&scene, {model, model}, drillRequest());
    ASSERT_EQ(run.code, kGenerationDone);
    ASSERT_EQ(run.marks.size(), 2u);
    ASSERT_EQ(run.paths.size(), 2u);
    std::vector<std::pair<glm::vec3, float>> holes; // the mark and the deepest cut
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(run.marks[i].beforePath, i);
        holes.emplace_back(run.marks[i].pivot, run.paths[i].back().p.z);
    }
    std::sort(holes.begin(), holes.end(),
              [](const auto &l, const auto &r) { return l.first.x < r.first.x; });
    expectAt(holes[0].first, 0.0f, 0.0f);
    expectAt(holes[1].first, 20.0f, 0.0f);
    EXPECT_NEAR(holes[0].second, -6.0f, 1e-4f);
    EXPECT_NEAR(holes[1].second, -4.0f, 1e-4f);
    EXPECT_EQ(model->selectedFaces, selection);
    EXPECT_EQ(model->pickedFace, a.bottom);

    // Every face of both holes selected: still one hole each.
    model->selectedFaces = {a.firstHalf, a.secondHalf, a.bottom,
                            b.firstHalf, b.secondHalf, b.bottom};
    EXPECT_EQ(drillJob(&scene, {model}, drillRequest()).marks.size(), 2u);
}

TEST_F(Drill3DJob, ModelsOutsideTheChosenObjectsAreNotDrilled)
{
    // Another model with faces selected stands beside the chosen one: only the chosen one's
    // hole is drilled, and the other's selection is not touched.
    Mesh *model = addSelectedHole();
    Mesh *other = addSelectedHole({30, 0});
    other->selectedFaces = {1, 2};
    const JobRun run = drillJob(&scene, {model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    ASSERT_EQ(run.marks.size(), 1u);
    expectAt(run.marks[0].pivot, 0.0f, 0.0f);
    for (const auto &path : run.paths)
        for (const Move &m : path)
            expectAt(m.p, 0.0f, 0.0f);
    EXPECT_EQ(other->selectedFaces, (std::vector<int>{1, 2}));
}

TEST_F(Drill3DJob, MarkerSinksToTheMiddleOnlyWhenTheHoleIsOpenFromAbove)
{
    // The records know the axis: the marker then starts at the middle of the hole's height
    // (-3) and an open hole lowers it by half that height.
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "open");
        Scene local;
        AxisNodeMesh *localNode = addWorkNode(local);
        FaceModelBuilder plate;
        const HoleFaces hole = test::addHole(plate, {4, -2}, 3.0f, 6.0f, 16, true);
        Mesh *model = preview::addModel(localNode, plate.build());
        ASSERT_TRUE(buildFaceRecordsFromMesh(model, &local));
        addFaceTriangles(*model);
        if (covered) {
            FaceModelBuilder lid;
            lid.addQuad({-10, -10, 5}, {10, -10, 5}, {10, 10, 5}, {-10, 10, 5});
            preview::addModel(localNode, lid.build());
        }
        model->selectedFaces = {hole.firstHalf, hole.secondHalf, hole.bottom};
        const JobRun run = drillJob(&local, {model}, drillRequest());
        ASSERT_EQ(run.code, kGenerationDone);
        ASSERT_EQ(run.marks.size(), 1u);
        expectAt(run.marks[0].pivot, 4.0f, -2.0f);
        EXPECT_NEAR(run.marks[0].pivot.z, covered ? -3.0f : -6.0f, 1e-4f);
    }
}

TEST_F(Drill3DJob, RecognisedHoleWallsGiveTheirAxisInTheWorkFrame)
{
    ASSERT_TRUE(scene.setCurrentAxisNode(node->id));
    node->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(2, 1, 0)), false);
    node->updateMatrixWorld();
    FaceModelBuilder plate;
    const HoleFaces hole = test::addHole(plate, {12, 9}, 3.0f, 6.0f, 32, true);
    Mesh *model = addModel(plate);
    // One half of the wall: its points alone do not find the centre.
    model->selectedFaces = {hole.firstHalf};
    const glm::vec4 centre = model->worldMatrix * glm::vec4(12, 9, 0, 1);
    const glm::vec4 inWork = glm::inverse(node->worldMatrix) * centre;

    ASSERT_TRUE(buildFaceRecordsFromMesh(model, &scene));
    addFaceTriangles(*model);
    const JobRun run = drillJob(&scene, {model}, drillRequest());
    ASSERT_EQ(run.code, kGenerationDone);
    ASSERT_EQ(run.marks.size(), 1u);
    EXPECT_NEAR(run.marks[0].pivot.x, centre.x, 0.02f);
    EXPECT_NEAR(run.marks[0].pivot.y, centre.y, 0.02f);
    // An open hole: the marker sinks to its bottom.
    EXPECT_NEAR(run.marks[0].pivot.z, -6.0f, 1e-3f);
    ASSERT_EQ(run.paths.size(), 1u);
    for (const Move &m : run.paths[0]) {
        EXPECT_NEAR(m.p.x, inWork.x, 0.02f);
        EXPECT_NEAR(m.p.y, inWork.y, 0.02f);
    }
}

// A blind hole, a through hole and a plain face of a model.
struct TwoHoles
{
    Mesh *model = nullptr;
    HoleFaces a, b;
    std::int32_t plain = 0;

    explicit TwoHoles(AxisNodeMesh *node)
    {
        FaceModelBuilder builder;
        a = test::addHole(builder, {0, 0}, 3.0f, 6.0f, 32, true);
        b = test::addHole(builder, {20, 0}, 3.0f, 6.0f, 32, false);
        plain = builder.addQuad({-10, -10, -8}, {30, -10, -8}, {30, 10, -8}, {-10, 10, -8});
        model = preview::addModel(node, builder.build());
    }
};

// The x of each drilled hole's marker, in the order drilled.
std::vector<float> holesAlongX(const JobRun &run)
{
    std::vector<float> xs;
    for (const cam::DrillMark &mark : run.marks)
        xs.push_back(std::round(mark.pivot.x));
    return xs;
}

TEST_F(Drill3DJob, RecognisedHolesAreWholeAndNoFaceMarkedAsNoHoleIsDrilled)
{
    TwoHoles part(node);
    part.model->selectedFaces = {part.a.firstHalf, part.plain, part.b.secondHalf};
    // Without records the selection stands for one hole.
    EXPECT_EQ(drillJob(&scene, {part.model}, drillRequest()).marks.size(), 1u);

    ASSERT_TRUE(buildFaceRecordsFromMesh(part.model, &scene));
    // A hole's one selected half brings its hole; a model listed twice counts once. The plain
    // face, which the records mark as no hole's, is no hole to drill.
    JobRun run = drillJob(&scene, {part.model, part.model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_EQ(holesAlongX(run), (std::vector<float>{0, 20}));
    for (const auto &path : run.paths)
        for (const Move &m : path)
            EXPECT_GE(m.p.z, -6.0f - 1e-4f);

    part.model->selectedFaces = {part.plain};
    run = drillJob(&scene, {part.model}, drillRequest());
    EXPECT_EQ(run.code, kNoHoleChosen);
    EXPECT_TRUE(run.paths.empty());
    EXPECT_TRUE(run.marks.empty());

    // A blind hole's floor chosen with it is drilled with it; holes come in selection order.
    part.model->selectedFaces = {part.a.bottom, part.b.firstHalf, part.a.firstHalf};
    run = drillJob(&scene, {part.model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_EQ(holesAlongX(run), (std::vector<float>{20, 0}));

    part.model->selectedFaces.clear();
    part.model->pickedFace = -1;
    run = drillJob(&scene, {part.model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_TRUE(run.marks.empty());
}

TEST_F(Drill3DJob, OtherKindsModelsWithoutSelectionAndNoSceneDrillNothing)
{
    FaceModelBuilder plate;
    test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
    Mesh *model = addModel(plate);
    JobRun run = drillJob(&scene, {model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_TRUE(run.paths.empty());
    EXPECT_TRUE(run.marks.empty());

    model->selectedFaces = {1};
    PathGenParams params = drillRequest();
    params.pathKind = OnPathInside;
    cam::Drill3DInput holes;
    EXPECT_EQ(cam::drill3DHoles(slicer::drill3DModelsOf(&scene, {model}), params, holes),
              kGenerationDone);
    run = drillJob(&scene, {model}, params);
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_TRUE(run.paths.empty());
    EXPECT_TRUE(run.marks.empty());

    // Without a scene there is nothing to copy.
    run = drillJob(nullptr, {model}, drillRequest());
    EXPECT_EQ(run.code, kGenerationDone);
    EXPECT_TRUE(run.paths.empty());
    EXPECT_TRUE(run.marks.empty());
}

// ---- the hole's axis from its points ----

std::vector<glm::vec3> cylinderPoints(const glm::vec3 &centre, float radius, float length,
                                      int segments, int rings, bool alongY)
{
    std::vector<glm::vec3> points;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const double a = 2.0 * M_PI * k / segments;
            const auto u = radius * static_cast<float>(std::cos(a));
            const auto v = radius * static_cast<float>(std::sin(a));
            const float w = rings == 1 ? 0.0f : -length * static_cast<float>(r) / (rings - 1);
            points.push_back(alongY ? centre + glm::vec3(u, w, v) : centre + glm::vec3(u, v, w));
        }
    return points;
}

TEST(HoleAxis, CentreAndWidthOfHolesSmallAndLarge)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> points;
        glm::vec3 centre;
        double diameter;
    };
    const std::vector<Case> cases = {
        // Two rims, 200 points: the pair search in the XY plane.
        {"vertical hole, pairs",
         cylinderPoints({3, 4, 0}, 2.5f, 6, 100, 2, false),
         {3, 4, -3},
         5.0},
        // Many rings: past the pair search the spread route must still cut across the hole,
        // not along its depth.
        {"vertical hole, spread",
         cylinderPoints({3, 4, 0}, 2.5f, 6, 64, 40, false),
         {3, 4, -3},
         5.0},
        // A hole along Y: two Y values and many Z values, so the section is XZ.
        {"hole along Y", cylinderPoints({-2, 0, 7}, 1.5f, 10, 40, 2, true), {-2, -5, 7}, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HoleAxis axis = findHoleAxis(c.points);
        EXPECT_NEAR(axis.point.x, c.centre.x, 0.05f);
        if (std::string(c.name) == "hole along Y")
            EXPECT_NEAR(axis.point.z, c.centre.z, 0.05f);
        else
            EXPECT_NEAR(axis.point.y, c.centre.y, 0.05f);
        EXPECT_NEAR(axis.diameter, c.diameter, 0.02);
    }
    EXPECT_EQ(findHoleAxis({{1, 2, 3}}).point, glm::vec3(1, 2, 3));
    EXPECT_EQ(findHoleAxis({{1, 2, 3}}).diameter, 0.0);
    EXPECT_EQ(findHoleAxis({}).diameter, 0.0);
}

TEST(FeatureQueries, SelectedFacesAndConnectedPieces)
{
    Mesh model("model", nullptr, MeshKind::FaceSelectable);
    model.selectedFaces = {3, -1, 0, 3, 5};
    model.pickedFace = 7;
    EXPECT_EQ(selectedFaceIds(model), (std::vector<std::int32_t>{3, 5}));
    model.selectedFaces = {0};
    EXPECT_EQ(selectedFaceIds(model), std::vector<std::int32_t>{7});
    model.pickedFace = -1;
    EXPECT_TRUE(selectedFaceIds(model).empty());

    // Faces 1-2-3 in a row, 4 alone, 5 next to 1 but outside the feature.
    const std::vector<std::vector<std::int32_t>> adjacency = {{2, 5}, {1, 3}, {2}, {}, {1}};
    EXPECT_EQ(cam::connectedFacePieces({1, 2, 3, 4}, {4, 3, 1, 5}, adjacency),
              (std::vector<std::vector<std::int32_t>>{{4}, {3}, {1}}));
    EXPECT_EQ(cam::connectedFacePieces({1, 2, 3, 4}, {3, 2, 1, 9}, adjacency),
              (std::vector<std::vector<std::int32_t>>{{1, 2, 3}}));
    EXPECT_TRUE(cam::connectedFacePieces({1, 2}, {4}, adjacency).empty());
}

} // namespace
} // namespace preview
