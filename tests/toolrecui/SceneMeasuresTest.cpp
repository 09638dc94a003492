// The recommendation's scene seam on a real STEP plate in a scene: the holes feature
// recognition finds in the user coordinate system, and the selection's world box.

#include "../toolrec/StepPlate.h"
#include "../toolrec/ToolrecFakes.h"

#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <toolrecui/SceneMeasures.h>

#include <import/step/StepReader.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <workarea/DesignAreaController.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The plate's face mesh as model import leaves it, added to the scene; null when it failed.
Mesh *addPlate(Scene &scene, const std::string &path)
{
    StepMeshData faces, edges;
    if (!readStepFile(path, faces, edges))
        return nullptr;
    auto *mesh = new Mesh("plate", nullptr, MeshKind::FaceSelectable);
    auto *g = new Geometry();
    g->position.setData(faces.positions);
    g->indices.setData(faces.indices);
    g->face_id.setData(faces.faceIds);
    g->face_id.enabled = true;
    mesh->setGeometry(g);
    mesh->faceRecords = faces.faceRecords;
    mesh->faceAdjacency = faces.faceAdjacency;
    mesh->faceCount = int(faces.faceRecords.size());
    return scene.add(mesh) ? mesh : nullptr;
}

// The ids of the hole faces of the given diameter.
QList<std::int32_t> holeFaces(Mesh &mesh, Scene &scene, double diameter)
{
    QList<std::int32_t> ids;
    if (!updateMeshUcsFaces(&mesh, &scene))
        return ids;
    for (const FaceRecord &r : mesh.ucsFaceRecords)
        if (r.isHoleFace && std::fabs(2 * r.radius - diameter) < 1e-3)
            ids.push_back(r.faceId);
    return ids;
}

} // namespace

TEST(SceneMeasures, PlateHolesAreFoundThroughTheScene)
{
    QTemporaryDir dir;
    const std::vector<PlateHole> plate{{1.5, 0}, {2.0, 3}, {3.19, 0}, {5.0, 0}};
    Scene scene;
    Mesh *mesh = addPlate(scene, writePlate(dir, plate));
    ASSERT_NE(mesh, nullptr);
    const QByteArray id = QByteArray::fromStdString(mesh->id);

    const std::vector<MeasuredHole> holes = SceneHoleSource(&scene).holes({id, "missing"});
    ASSERT_EQ(holes.size(), plate.size());
    std::vector<double> found;
    for (const MeasuredHole &h : holes)
        found.push_back(h.diameter);
    std::sort(found.begin(), found.end());
    for (std::size_t k = 0; k < plate.size(); ++k)
        EXPECT_NEAR(found[k], plate[k].diameter, 1e-3) << k;
    const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(holes);
    EXPECT_EQ(a.smallHoles.size(), 2u);
    EXPECT_EQ(a.largeHoles.size(), 2u);

    double min[3], max[3];
    EXPECT_FALSE(SceneSelection(&scene).meshesBoundingBox({"missing"}, min, max));
    ASSERT_TRUE(SceneSelection(&scene).meshesBoundingBox({id}, min, max));
    EXPECT_NEAR(max[0] - min[0], 50, 1e-3);
    EXPECT_NEAR(max[1] - min[1], 20, 1e-3);
    EXPECT_NEAR(max[2] - min[2], 5, 1e-3);
}

// The tallest wall a 3D pocket's tool must reach: of the chosen faces, of the scene's selected
// faces when finishing, else of the whole objects; hole walls under 3.2 mm do not count.
TEST(SceneMeasures, TallestVerticalWallOfTheSelection)
{
    QTemporaryDir dir;
    Scene scene;
    Mesh *mesh = addPlate(scene, writePlate(dir, {{8.0, 3.0}, {3.0, 4.0}, {6.0, 0}}));
    ASSERT_NE(mesh, nullptr);
    const QByteArray id = QByteArray::fromStdString(mesh->id);
    const QList<std::int32_t> blind = holeFaces(*mesh, scene, 8.0);
    const QList<std::int32_t> small = holeFaces(*mesh, scene, 3.0);
    ASSERT_FALSE(blind.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    using Faces = QMap<QByteArray, QList<std::int32_t>>;

    struct Row
    {
        const char *what;
        Faces faces;
        QList<QByteArray> meshes;
        bool finishing;
        bool found;
        double height;
    };
    const std::vector<Row> rows{
        {"whole plate: its 5 mm sides", {}, {id}, false, true, 5.0},
        {"the blind hole alone", {{id, blind}}, {id}, false, true, 3.0},
        {"a hole under 3.2 mm alone", {{id, small}}, {id}, false, false, 0.0},
        {"nothing chosen", {}, {}, false, false, 0.0},
        {"a mesh the scene lacks", {}, {"missing"}, false, false, 0.0},
        {"finishing, nothing selected in the scene", {{id, blind}}, {id}, true, true, 3.0},
    };
    for (const Row &row : rows) {
        double height = -1.0;
        EXPECT_EQ(
            SceneSelection(&scene).verticalFaceHeight(row.faces, row.meshes, row.finishing, height),
            row.found)
            << row.what;
        if (row.found) {
            EXPECT_NEAR(height, row.height, 1e-3) << row.what;
        }
    }

    // Finishing takes the scene's selected faces over the stored choice.
    mesh->selectedFaces.assign(blind.cbegin(), blind.cend());
    scene.selection = {mesh};
    double height = 0.0;
    ASSERT_TRUE(SceneSelection(&scene).verticalFaceHeight({}, {id}, true, height));
    EXPECT_NEAR(height, 3.0, 1e-3);
    ASSERT_TRUE(SceneSelection(&scene).verticalFaceHeight({}, {id}, false, height));
    EXPECT_NEAR(height, 5.0, 1e-3);
}

// A 3D pocket's roughing tool chosen over the real scene: its depth is the plate's tallest wall,
// where it was refused for want of a vertical face before the scene measured walls.
TEST(SceneMeasures, PocketRoughingTakesItsDepthFromTheSceneWalls)
{
    QTemporaryDir dir;
    Scene scene;
    Mesh *mesh = addPlate(scene, writePlate(dir, {{8.0, 3.0}}));
    ASSERT_NE(mesh, nullptr);
    ToolFilter::clearCache();
    ToolRecommendationAPI::resetEngines();
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F6", 1, 6, 6, 1, 30),
                           toolrec_test::makeTool("F2", 1, 2, 6, 1, 8)};
    SceneSelection selection(&scene);
    RecommendationServices::setSelection(&selection);

    RecommendationRequest request;
    request.name = "Step";
    request.stage = QStringLiteral("roughing");
    request.meshIds = {QByteArray::fromStdString(mesh->id)};
    const RecommendationResult result = OperationToolChoice::recommendPocket3D(request);
    EXPECT_NE(result.error.message, "No valid vertical face found for the current selection.");
    EXPECT_NEAR(request.machiningEndDepth, 5.0, 1e-3);
    ToolFilter::clearCache();
}

namespace scene_selection_test {

// The work-area scene with one coordinate node at the world origin, emptied again after the
// test.
class WorkAreaSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller->resetScene();
        scene = controller->scene();
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    }
    void TearDown() override { controller->resetScene(); }

    // A box of that size with its bottom at z, under the coordinate node.
    Mesh *addBox(float bottom, const glm::vec3 &size)
    {
        Mesh *box = scene->createCubeMesh(glm::vec3(0.0f), size.x, size.y, size.z);
        box->setPosition(glm::vec3(0.0f, 0.0f, bottom + size.z / 2.0f));
        EXPECT_TRUE(scene->attachToAxisNode(box));
        box->updateMatrixWorld();
        box->updateBoundingBox();
        return box;
    }

    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = nullptr;
};

// The depth a 3D contour cuts to without Cut Through: the chosen models' common bottom below
// the work frame's zero; none when they lie at different depths, above zero, or are missing.
TEST_F(WorkAreaSelection, SelectionDepthIsTheModelsCommonBottom)
{
    const QByteArray a = QByteArray::fromStdString(addBox(-12.0f, {20, 10, 12})->id);
    const QByteArray b = QByteArray::fromStdString(addBox(-12.0f, {5, 5, 4})->id);
    const QByteArray c = QByteArray::fromStdString(addBox(-7.5f, {5, 5, 4})->id);
    const QByteArray above = QByteArray::fromStdString(addBox(2.0f, {5, 5, 4})->id);
    const struct
    {
        const char *what;
        QList<QByteArray> ids;
        bool known;
        double depth;
    } rows[] = {
        {"one model", {a}, true, 12.0},
        {"two at one depth", {a, b}, true, 12.0},
        {"two at different depths", {a, c}, false, 0.0},
        {"one above the work zero", {above}, false, 0.0},
        {"missing meshes are skipped", {"missing", c}, true, 7.5},
        {"nothing found", {"missing"}, false, 0.0},
    };
    for (const auto &row : rows) {
        double depth = -1.0;
        EXPECT_EQ(SceneSelection().selectionDepth(row.ids, depth), row.known) << row.what;
        if (row.known) {
            EXPECT_NEAR(depth, row.depth, 1e-4) << row.what;
        }
    }
}

// A 3D contour on a plain chosen model, Cut Through off: the rules get the model's depth and
// a tool comes back instead of "Unable to compute machining depth from the selected objects.".
TEST_F(WorkAreaSelection, AContourOfAChosenModelGetsItsTool)
{
    toolrec_test::InstalledFakes fakes;
    SceneSelection selection;
    RecommendationServices::setSelection(&selection);
    ToolRecommendationAPI::resetEngines();
    fakes.library.tools = {toolrec_test::makeTool("F6", 1, 6, 6, 1, 30)};
    Mesh *model = addBox(-12.0f, {60, 40, 12});
    RecommendationRequest request;
    request.name = QStringLiteral("3D Contour");
    request.stage = QStringLiteral("contour");
    request.useStockHeight = false;
    request.meshIds = {QByteArray::fromStdString(model->id)};
    request.modelMeshIds = request.meshIds;
    const RecommendationResult result = OperationToolChoice::recommendContour3D(request);
    EXPECT_EQ(result.status, 0) << result.error.message.toStdString();
    EXPECT_NEAR(request.machiningEndDepth, 12.0, 1e-4);
    ASSERT_FALSE(result.tools.isEmpty());
    EXPECT_EQ(result.tools.first().tool.getId(), "F6");
}

} // namespace scene_selection_test
