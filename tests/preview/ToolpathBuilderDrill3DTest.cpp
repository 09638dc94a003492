/*
 * Runs 3D drilling from selected faces to the drawn preview and checks the parts it rests on: the
 * axis found from a hole's points, the splitting of faces into connected pieces, and the
 * recognition of holes from face records. The fixture puts models under a work frame node, gives
 * them to a builder and reads the result back through the mesh names the builder returns. Toolpath
 * meshes give the moves, hidden meshes mark the drilled holes. Tests that need to choose features
 * or axes install their own feature queries. Models are attached and their world matrices
 * refreshed before drilling.
 */
#include "FaceModels.h"
#include "LineMeshes.h"

#include <preview/FeatureQueries.h>
#include <cam/Drill3DHoles.h>
#include <cam/HoleAxis.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/DrillGeometry.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::FaceModelBuilder;
using test::HoleFaces;

// A point of a preview and the kind of move that arrives there.
struct Move
{
    glm::vec3 p;
    MoveKind kind;
};

// Features and axes as a recogniser would give them.
class FixedFeatures : public FeatureQueries
{
public:
    // Given out once per listed model, so two different models would both be credited with these
    // face ids. The axes stay empty unless a test fills them, which leaves the builder without a
    // recognised axis.
    std::vector<std::vector<std::int32_t>> featureFaces;
    std::vector<FaceAxis> axes;

    std::vector<FaceFeature> threadFeatureList(const std::vector<Mesh *> &models) override
    {
        std::vector<FaceFeature> list;
        for (Mesh *model : models)
            for (const auto &faces : featureFaces)
                list.push_back({model, faces});
        return list;
    }
    bool updateMeshWorldTriangles(Mesh &) override { return true; }
    std::vector<FaceAxis> faceAxes(const Mesh &) override { return axes; }
};

// Models hang under the work frame's node, as imports place them.
AxisNodeMesh *addWorkNode(Scene &scene)
{
    return scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
}

Mesh *addModel(AxisNodeMesh *node, std::unique_ptr<Mesh> model)
{
    // The node's add takes a plain pointer, so the unique_ptr lets go first. The world matrix is
    // refreshed after that, since it depends on the new parent.
    Mesh *mesh = model.release();
    node->add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

class Drill3DTest : public ::testing::Test
{
protected:
    void SetUp() override { node = addWorkNode(scene); }

    // The qualified name is needed: inside the class this member hides the free function of the
    // same name.
    Mesh *addModel(FaceModelBuilder &model) { return preview::addModel(node, model.build()); }

    // A blind hole of radius 3, 6 deep, at the origin, all its faces selected.
    Mesh *addSelectedHole()
    {
        FaceModelBuilder plate;
        const HoleFaces hole = test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
        Mesh *model = addModel(plate);
        model->selectedFaces = {hole.firstHalf, hole.secondHalf, hole.bottom};
        return model;
    }

    // The base request. On a hole 6 deep, a step of 2 from depth 0 gives cuts at -2, -4 and -6; a
    // test changes the fields it is about.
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

    MeshNameMap drill(ToolpathBuilder &builder, PathGenParams params, std::int32_t &result)
    {
        // Set to a value of its own before the call, so a result the builder leaves unwritten
        // shows up instead of passing as an earlier one.
        result = 99;
        return builder.generateDrill3DForWorkArea(params, result);
    }

    // One run of a new builder over the model.
    MeshNameMap drillOnce(Mesh *model, const PathGenParams &params, std::int32_t &result)
    {
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({model});
        return drill(builder, params, result);
    }

    std::vector<Mesh *> meshesOfKind(const MeshNameMap &names, int kind) const
    {
        // Follows the order of the names, which the tests use to tell the first hole from the
        // second. Ids the scene does not find are passed over.
        std::vector<Mesh *> found;
        for (const auto &entry : names)
            for (const std::string &id : entry.second)
                if (Mesh *m = scene.findMeshRecursive(id); m && m->kind == kind)
                    found.push_back(m);
        return found;
    }

    // The moves each preview draws.
    std::vector<std::vector<Move>> previewMoves(const MeshNameMap &names) const
    {
        std::vector<std::vector<Move>> all;
        for (Mesh *m : meshesOfKind(names, MeshKind::Toolpath)) {
            // The cast is to a reference, so a preview with another geometry throws and ends the
            // test instead of being skipped. The preview's source toolpath must be set.
            const test::PreviewMoves drawn = test::movesOfPreview(
                *dynamic_cast<const GCodeGeometry &>(*m->geometry).sourceToolpath);
            std::vector<Move> moves;
            for (std::size_t i = 0; i < drawn.positions.size(); ++i)
                moves.push_back({drawn.positions[i], drawn.kinds[i]});
            all.push_back(moves);
        }
        return all;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

// Leaves depth to the caller, since cuts and markers on one axis differ in it.
void expectAt(const glm::vec3 &p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

TEST_F(Drill3DTest, DrillsTheSelectedHoleOnItsAxisInTheWorkFrame)
{
    // The work origin sits at (10, 20); the hole's centre is (5, 7) in the work frame.
    AxisNodeMesh *axis = node;
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), true);
    axis->updateMatrixWorld();
    FaceModelBuilder plate;
    const HoleFaces hole = test::addHole(plate, {15, 27}, 3.0f, 6.0f, 16, true);
    // The model keeps its world place under the moved node.
    Mesh *model = addModel(plate);
    // Gives the plate the identity as its world matrix, undoing the node's shift. The hole stays
    // at (15, 27) in the world, which is (15 - 10, 27 - 20) = (5, 7) seen from the node.
    model->setMatrix(glm::mat4(1.0f), true);
    model->updateMatrixWorld();
    model->selectedFaces = {hole.firstHalf, hole.secondHalf, hole.bottom};

    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({model});
    std::int32_t result = 0;
    const MeshNameMap names = drill(builder, drillRequest(), result);
    ASSERT_EQ(result, kGenerationDone);

    const auto previews = previewMoves(names);
    ASSERT_EQ(previews.size(), 1u);
    std::vector<float> depths;
    // Rapids must stay on the axis as well; just the cuts count as levels.
    for (const Move &m : previews[0]) {
        expectAt(m.p, 5.0f, 7.0f);
        if (m.kind == MoveKind::Cut)
            depths.push_back(m.p.z);
    }
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_NEAR(depths[0], -2.0f, 1e-4f);
    EXPECT_NEAR(depths[1], -4.0f, 1e-4f);
    EXPECT_NEAR(depths[2], -6.0f, 1e-4f);

    const auto markers = meshesOfKind(names, MeshKind::Hidden);
    ASSERT_EQ(markers.size(), 1u);
    // The marker hangs under the work frame, so its local matrix already holds work frame
    // coordinates. Its radius is the tool's 1, not the hole's 3.
    EXPECT_EQ(markers[0]->parent, axis);
    expectAt(glm::vec3(markers[0]->localMatrix[3]), 5.0f, 7.0f);
    const auto *marker = dynamic_cast<const DrillGeometry *>(markers[0]->geometry);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->radius, 1.0f);
    EXPECT_EQ(builder.passParams().size(), 1u);
    EXPECT_GT(builder.getProcessingTime(), 0.0);
}

TEST_F(Drill3DTest, LevelsAndRetractsFollowTheRequest)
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
    // Depths count downwards, heights upwards. With a finishing depth of 0.5, the other 5.5 need
    // three steps to stay within 2, so 5.5 / 3 = 11 / 6 each, and a last cut goes to -6. From 5.6
    // just 0.4 is left, less than the finishing depth, so one cut does it. Cycle 1 returns to
    // height 2 after a cut; cycle 2 lifts by 0.5, from -2 to -1.5.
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
    // Shared by the rows: a new builder runs per row and the moves are read through the ids of
    // that run, so earlier previews do not mix in.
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
        std::int32_t result = 0;
        const auto previews = previewMoves(drillOnce(model, params, result));
        EXPECT_EQ(result, kGenerationDone);
        std::vector<std::pair<float, MoveKind>> got;
        for (const auto &preview : previews)
            for (const Move &m : preview)
                got.emplace_back(m.p.z, m.kind);
        // Asserted, not just expected: the loop below reads both lists by the same index. For the
        // unknown cycle both are empty.
        ASSERT_EQ(got.size(), c.moves.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.moves[i].first, 1e-4f) << i;
            EXPECT_EQ(got[i].second, c.moves[i].second) << i;
        }
    }
}

TEST_F(Drill3DTest, StartBelowTheHoleBottomCutsNothing)
{
    // The hole ends at -6; a start depth of 8 lies below it. Stepping on from the start would
    // cut 4 mm below the hole.
    Mesh *model = addSelectedHole();
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({model});
    PathGenParams params = drillRequest();
    params.startDepth = 8.0f;
    std::int32_t result = 0;
    const MeshNameMap names = drill(builder, params, result);
    EXPECT_EQ(result, kGenerationDone);
    for (const auto &preview : previewMoves(names))
        for (const Move &m : preview)
            EXPECT_GE(m.p.z, -6.0f - 1e-4f);
    EXPECT_TRUE(meshesOfKind(names, MeshKind::Hidden).empty());
}

TEST_F(Drill3DTest, RequestsThatCannotDrillAreRefusedOrSkipped)
{
    struct Case
    {
        const char *name;
        float toolRadius, stepDown, startDepth;
        std::int32_t result;
    };
    // Two outcomes that both draw nothing. Values that are not finite, or a step so small that 6
    // mm would need about six billion levels, are refused as invalid; a zero step or radius is
    // skipped and still counts as done.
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
        std::int32_t result = 0;
        const MeshNameMap names = drillOnce(model, params, result);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(previewMoves(names).empty());
        EXPECT_TRUE(meshesOfKind(names, MeshKind::Hidden).empty());
    }
}

TEST_F(Drill3DTest, PartOfAFeatureSplitsIntoConnectedHolesAndTheSelectionComesBack)
{
    // One recognised feature holds both holes; the user picked all of hole A and one wall face
    // of hole B, so A and B are drilled each on its own axis.
    FaceModelBuilder plate;
    const HoleFaces a = test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
    const HoleFaces b = test::addHole(plate, {20, 0}, 2.0f, 4.0f, 16, true);
    Mesh *model = addModel(plate);
    // Mixes the two holes and starts with A, so the output must be grouped by connection and not
    // by position in the list.
    const std::vector<int> selection = {a.firstHalf, b.secondHalf, a.secondHalf, a.bottom};
    model->selectedFaces = selection;
    model->pickedFace = a.bottom;
    auto features = std::make_shared<FixedFeatures>();
    features->featureFaces = {
        {a.firstHalf, a.secondHalf, a.bottom, b.firstHalf, b.secondHalf, b.bottom}};

    ToolpathBuilder builder(&scene);
    builder.setFeatureQueries(features);
    // Listing the model twice must not drill it twice.
    builder.setInputMeshes({model, model});
    std::int32_t result = 0;
    const MeshNameMap names = drill(builder, drillRequest(), result);
    ASSERT_EQ(result, kGenerationDone);
    const auto markers = meshesOfKind(names, MeshKind::Hidden);
    ASSERT_EQ(markers.size(), 2u);
    expectAt(glm::vec3(markers[0]->localMatrix[3]), 0.0f, 0.0f);
    expectAt(glm::vec3(markers[1]->localMatrix[3]), 20.0f, 0.0f);
    const auto previews = previewMoves(names);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_NEAR(previews[0].back().p.z, -6.0f, 1e-4f);
    // Only the selected wall of B: its faces reach -4.
    EXPECT_NEAR(previews[1].back().p.z, -4.0f, 1e-4f);

    // Compared in order, so a run that sorts or regroups the selection while working has to put it
    // back as it was.
    EXPECT_EQ(model->selectedFaces, selection);
    EXPECT_EQ(model->pickedFace, a.bottom);

    // The whole feature selected: one hole.
    model->selectedFaces = {a.firstHalf, a.secondHalf, a.bottom,
                            b.firstHalf, b.secondHalf, b.bottom};
    // A and B do not touch, but a feature selected in full is not split, so the two count as one
    // hole.
    EXPECT_EQ(meshesOfKind(drill(builder, drillRequest(), result), MeshKind::Hidden).size(), 1u);
}

TEST_F(Drill3DTest, FeaturesOfModelsOutsideTheInputsAreLeftAlone)
{
    // A recogniser that answers with another model's faces: that model is not drilled and
    // its selection is not touched.
    struct ForeignFeatures : FeatureQueries
    {
        Mesh *other = nullptr;
        std::vector<FaceFeature> threadFeatureList(const std::vector<Mesh *> &) override
        {
            // Ignores the models asked about, so the builder itself has to notice that the answer
            // is not one of its inputs.
            return {{other, {1}}};
        }
    };
    Mesh *model = addSelectedHole();
    Mesh *other = addSelectedHole();
    other->selectedFaces = {1, 2};
    auto features = std::make_shared<ForeignFeatures>();
    features->other = other;
    ToolpathBuilder builder(&scene);
    builder.setFeatureQueries(features);
    builder.setInputMeshes({model});
    std::int32_t result = 0;
    EXPECT_TRUE(drill(builder, drillRequest(), result).empty());
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(other->selectedFaces, (std::vector<int>{1, 2}));
}

TEST_F(Drill3DTest, MarkerSinksToTheMiddleOnlyWhenTheHoleIsOpenFromAbove)
{
    // The recogniser knows the axis: the marker then starts at the middle of the hole's height
    // (-3) and an open hole lowers it by half that height.
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "open");
        // A scene per round, so the lid is present in the covered round and nowhere else.
        Scene local;
        AxisNodeMesh *localNode = addWorkNode(local);
        FaceModelBuilder plate;
        const HoleFaces hole = test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
        Mesh *model = preview::addModel(localNode, plate.build());
        if (covered) {
            FaceModelBuilder lid;
            // A lid at height 5 above the hole's mouth at 0, wide enough to close off the way down
            // to it.
            lid.addQuad({-10, -10, 5}, {10, -10, 5}, {10, 10, 5}, {-10, 10, 5});
            preview::addModel(localNode, lid.build());
        }
        model->selectedFaces = {hole.firstHalf, hole.secondHalf, hole.bottom};
        auto features = std::make_shared<FixedFeatures>();
        features->featureFaces = {{hole.firstHalf, hole.secondHalf, hole.bottom}};
        // The recognised point lies beside the hole's real centre, so a marker at (0.5, -0.5)
        // proves that the recogniser's axis is used. Its height 123 must not show up in the
        // marker.
        features->axes = {{hole.bottom, true, {0.5f, -0.5f, 123.0f}}};
        ToolpathBuilder builder(&local);
        builder.setFeatureQueries(features);
        builder.setInputMeshes({model});
        PathGenParams params = drillRequest();
        std::int32_t result = 0;
        const MeshNameMap names = builder.generateDrill3DForWorkArea(params, result);
        ASSERT_EQ(result, kGenerationDone);
        std::vector<Mesh *> markers;
        for (const std::string &id : names.at(0))
            if (Mesh *m = local.findMeshRecursive(id); m && m->kind == MeshKind::Hidden)
                markers.push_back(m);
        ASSERT_EQ(markers.size(), 1u);
        const glm::vec3 at(markers[0]->localMatrix[3]);
        expectAt(at, 0.5f, -0.5f);
        EXPECT_NEAR(at.z, covered ? -3.0f : -6.0f, 1e-4f);
    }
}

TEST_F(Drill3DTest, OtherKindsAndModelsWithoutSelectionDrillNothing)
{
    FaceModelBuilder plate;
    test::addHole(plate, {0, 0}, 3.0f, 6.0f, 16, true);
    Mesh *model = addModel(plate);
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({model});
    std::int32_t result = 0;
    EXPECT_TRUE(drill(builder, drillRequest(), result).empty());
    EXPECT_EQ(result, kGenerationDone);
    // Now a face is selected, so the path kind alone is what stops the drilling.
    model->selectedFaces = {1};
    PathGenParams params = drillRequest();
    params.pathKind = OnPathInside;
    EXPECT_TRUE(drill(builder, params, result).empty());
    EXPECT_EQ(result, kGenerationDone);
}

// ---- the hole's axis from its points ----

std::vector<glm::vec3> cylinderPoints(const glm::vec3 &centre, float radius, float length,
                                      int segments, int rings, bool alongY)
{
    // The given centre is the middle of the first ring; the others follow along the axis towards
    // -length. The middle of the hole is therefore half a length further: from z 0 with length 6
    // it is -3.
    std::vector<glm::vec3> points;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const double a = 2.0 * M_PI * k / segments;
            const auto u = radius * static_cast<float>(std::cos(a));
            const auto v = radius * static_cast<float>(std::sin(a));
            // A single ring would divide by zero, so it stays at the centre.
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
        // The coordinate along the hole says nothing about its centre line, so it is not compared:
        // y for the hole along Y, z for the vertical ones.
        if (std::string(c.name) == "hole along Y")
            EXPECT_NEAR(axis.point.z, c.centre.z, 0.05f);
        else
            EXPECT_NEAR(axis.point.y, c.centre.y, 0.05f);
        EXPECT_NEAR(axis.diameter, c.diameter, 0.02);
    }
    // One point is its own centre with width 0, and an empty list gives width 0 without failing.
    EXPECT_EQ(findHoleAxis({{1, 2, 3}}).point, glm::vec3(1, 2, 3));
    EXPECT_EQ(findHoleAxis({{1, 2, 3}}).diameter, 0.0);
    EXPECT_EQ(findHoleAxis({}).diameter, 0.0);
}

TEST(FeatureQueries, SelectedFacesAndConnectedPieces)
{
    Mesh model("model", nullptr, MeshKind::FaceSelectable);
    // Face ids start at 1: -1 and 0 are dropped and the second 3 as well. The picked face 7 stays
    // out while the list holds a usable id, and steps in when it holds none.
    model.selectedFaces = {3, -1, 0, 3, 5};
    model.pickedFace = 7;
    EXPECT_EQ(selectedFaceIds(model), (std::vector<std::int32_t>{3, 5}));
    model.selectedFaces = {0};
    EXPECT_EQ(selectedFaceIds(model), std::vector<std::int32_t>{7});
    model.pickedFace = -1;
    EXPECT_TRUE(selectedFaceIds(model).empty());

    // Faces 1-2-3 in a row, 4 alone, 5 next to 1 but outside the feature.
    const std::vector<std::vector<std::int32_t>> adjacency = {{2, 5}, {1, 3}, {2}, {}, {1}};
    // The neighbours of face f are at index f - 1. Faces 3 and 1 meet through 2 alone, and 2 is
    // not chosen, so they stay apart; 5 touches 1 but is not of the feature. Pieces come in
    // selection order.
    EXPECT_EQ(cam::connectedFacePieces({1, 2, 3, 4}, {4, 3, 1, 5}, adjacency),
              (std::vector<std::vector<std::int32_t>>{{4}, {3}, {1}}));
    // With 2 chosen the row joins into one piece, listed in rising order although it was selected
    // in falling order, and the unknown 9 is dropped.
    EXPECT_EQ(cam::connectedFacePieces({1, 2, 3, 4}, {3, 2, 1, 9}, adjacency),
              (std::vector<std::vector<std::int32_t>>{{1, 2, 3}}));
    EXPECT_TRUE(cam::connectedFacePieces({1, 2}, {4}, adjacency).empty());
}

TEST(FeatureQueries, RecognisedHoleWallsGiveTheirAxisInTheUserFrame)
{
    Scene scene;
    AxisNodeMesh *node =
        scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(scene.setCurrentAxisNode(node->id));
    node->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(2, 1, 0)), false);
    FaceModelBuilder builder;
    const HoleFaces hole = addHole(builder, {12, 9}, 3.0f, 6.0f, 32, true);
    Mesh *model = builder.build().release();
    node->add(model);
    model->updateMatrixWorld();

    RecognisedFeatureQueries queries(&scene);
    // Without records nothing is known.
    queries.updateMeshWorldTriangles(*model);
    EXPECT_TRUE(queries.faceAxes(*model).empty());

    ASSERT_TRUE(buildFaceRecordsFromMesh(model, &scene));
    queries.updateMeshWorldTriangles(*model);
    const std::vector<FaceAxis> axes = queries.faceAxes(*model);
    // The two halves of the wall give an axis; the floor gives none.
    ASSERT_EQ(axes.size(), 2u);
    // The hole's centre goes from model to world and from there into the node's frame, where the
    // axes are reported.
    const glm::vec4 expected =
        glm::inverse(node->worldMatrix) * model->worldMatrix * glm::vec4(12, 9, 0, 1);
    for (const FaceAxis &a : axes) {
        EXPECT_TRUE(a.faceId == hole.firstHalf || a.faceId == hole.secondHalf) << a.faceId;
        EXPECT_TRUE(a.valid);
        EXPECT_NEAR(a.axis.x, expected.x, 0.02f);
        EXPECT_NEAR(a.axis.y, expected.y, 0.02f);
    }
}

} // namespace
} // namespace preview

namespace preview {
namespace {

// A blind hole, a through hole and a plain face of a model.
struct TwoHoles
{
    // Keeps the face ids handed out while building, so a test can name faces by their role. The
    // plain face lies at -8, below the floor of the blind hole at -6, and belongs to neither hole.
    Scene scene;
    Mesh *model = nullptr;
    HoleFaces a, b;
    std::int32_t plain = 0;

    TwoHoles()
    {
        FaceModelBuilder builder;
        a = addHole(builder, {0, 0}, 3.0f, 6.0f, 32, true);
        b = addHole(builder, {20, 0}, 3.0f, 6.0f, 32, false);
        plain = builder.addQuad({-10, -10, -8}, {30, -10, -8}, {30, 10, -8}, {-10, 10, -8});
        model = builder.build().release();
        scene.add(model);
        model->updateMatrixWorld();
    }
};

// Drops the models and keeps the face lists in order, so one comparison covers the number, order
// and content of the features.
std::vector<std::vector<std::int32_t>> facesOf(const std::vector<FaceFeature> &features)
{
    std::vector<std::vector<std::int32_t>> faces;
    for (const FaceFeature &f : features)
        faces.push_back(f.faces);
    return faces;
}

TEST(FeatureQueries, RecognisedFeaturesAreWholeHolesAndNoFaceMarkedAsNoHole)
{
    TwoHoles part;
    RecognisedFeatureQueries queries(&part.scene);
    part.model->selectedFaces = {part.a.firstHalf, part.plain, part.b.secondHalf};
    // Without records the selection stands for one feature.
    EXPECT_EQ(facesOf(queries.threadFeatureList({part.model})),
              (std::vector<std::vector<std::int32_t>>{
                  {part.a.firstHalf, part.plain, part.b.secondHalf}}));

    ASSERT_TRUE(buildFaceRecordsFromMesh(part.model, &part.scene));
    // A hole's one selected half brings the whole hole; a model listed twice counts once. The
    // plain face, which the records mark as no hole's, is no hole to drill.
    EXPECT_EQ(facesOf(queries.threadFeatureList({part.model, part.model})),
              (std::vector<std::vector<std::int32_t>>{{part.a.firstHalf, part.a.secondHalf},
                                                      {part.b.firstHalf, part.b.secondHalf}}));
    // Chosen alone, the plain face leaves nothing over, unlike the fallback without records.
    part.model->selectedFaces = {part.plain};
    EXPECT_TRUE(queries.threadFeatureList({part.model}).empty());
    // A blind hole's floor chosen with it is drilled with it; holes come in selection order.
    part.model->selectedFaces = {part.a.bottom, part.b.firstHalf, part.a.firstHalf};
    // A's floor heads the selection but opens no hole by itself, so B comes first; the floor is
    // added at the end of A's faces.
    EXPECT_EQ(facesOf(queries.threadFeatureList({part.model})),
              (std::vector<std::vector<std::int32_t>>{
                  {part.b.firstHalf, part.b.secondHalf},
                  {part.a.firstHalf, part.a.secondHalf, part.a.bottom}}));
    // With the list empty and no picked face there is nothing to fall back on.
    part.model->selectedFaces.clear();
    part.model->pickedFace = -1;
    EXPECT_TRUE(queries.threadFeatureList({part.model}).empty());
}

} // namespace
} // namespace preview
