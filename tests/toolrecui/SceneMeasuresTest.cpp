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
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <workarea/DesignAreaController.h>

#include <BRepPrimAPI_MakeSphere.hxx>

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

// What a finishing tool's flutes must reach: how far below the stock's top the lowest chosen
// face lies (the scene's selected faces first when finishing), else the whole model's bottom.
// A ball chosen for a blind hole's floor needs no longer flutes than its floor lies deep.
TEST_F(WorkAreaSelection, ReachDepthIsTheLowestChosenFaceBelowTheStockTop)
{
    StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    const StockInfo saved = stock;
    stock.length = 200.0;
    stock.width = 200.0;
    stock.height = 20.0; // its top 10 mm above the node
    QTemporaryDir dir;
    Mesh *plate = addPlate(*scene, writePlate(dir, {{8.0, 3.0}}));
    ASSERT_NE(plate, nullptr);
    plate->updateMatrixWorld();
    plate->updateBoundingBox();
    const QByteArray id = QByteArray::fromStdString(plate->id);
    const QList<std::int32_t> blind = holeFaces(*plate, *scene, 8.0);
    ASSERT_FALSE(blind.isEmpty());
    using Faces = QMap<QByteArray, QList<std::int32_t>>;
    const struct
    {
        const char *what;
        Faces faces;
        QList<QByteArray> meshes;
        bool known;
        double depth;
    } rows[] = {
        // The plate stands from 0 to 5 mm, the hole's floor at 2 mm.
        {"the whole plate", {}, {id}, true, 10.0},
        {"the blind hole's faces", {{id, blind}}, {id}, true, 8.0},
        {"faces of a mesh the scene lacks", {{"missing", blind}}, {id}, false, 0.0},
        {"nothing chosen", {}, {}, false, 0.0},
    };
    for (const auto &row : rows) {
        double depth = -1.0;
        EXPECT_EQ(SceneSelection().reachDepth(row.faces, row.meshes, false, depth), row.known)
            << row.what;
        if (row.known) {
            EXPECT_NEAR(depth, row.depth, 1e-3) << row.what;
        }
    }
    // Finishing takes the faces selected in the scene over the stored choice.
    plate->selectedFaces.assign(blind.cbegin(), blind.cend());
    scene->selection = {plate};
    double depth = 0.0;
    ASSERT_TRUE(SceneSelection().reachDepth({}, {id}, true, depth));
    EXPECT_NEAR(depth, 8.0, 1e-3);
    ASSERT_TRUE(SceneSelection().reachDepth({}, {id}, false, depth));
    EXPECT_NEAR(depth, 10.0, 1e-3);
    scene->selection.clear();
    stock = saved;
}

// The guided finishing of a bowl: no vertical wall bounds the tool, and the ball chosen for it
// had the library's shortest flutes (3 mm for a floor 8 mm below the stock top), which the
// reach check then refused or the cut went past. Its flutes now reach the bowl's floor.
TEST_F(WorkAreaSelection, FinishingABowlTakesABallWhoseFlutesReachItsFloor)
{
    StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    const StockInfo saved = stock;
    stock.length = 200.0;
    stock.width = 200.0;
    stock.height = 20.0; // its top 10 mm above the node
    // A 5 mm plate with a spherical bowl 3 mm deep: its floor 8 mm below the stock top.
    QTemporaryDir dir;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 20, 5).Shape();
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(15, 10, 6), 4).Shape();
    const std::string path = dir.filePath(QStringLiteral("bowl.step")).toStdString();
    STEPControl_Writer writer;
    ASSERT_EQ(writer.Transfer(BRepAlgoAPI_Cut(box, ball).Shape(), STEPControl_AsIs),
              IFSelect_RetDone);
    ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
    Mesh *plate = addPlate(*scene, path);
    ASSERT_NE(plate, nullptr);
    plate->updateMatrixWorld();
    plate->updateBoundingBox();
    // The bowl is the one face reaching below the top but not to the bottom.
    QList<std::int32_t> bowl;
    for (int face = 1; face <= plate->faceCount; ++face) {
        std::vector<std::vector<glm::vec3>> points;
        std::vector<Box3> boxes;
        DesignAreaController::faceVertexSets(plate, {face}, plate->worldMatrix, points, boxes);
        if (!boxes.empty() && boxes[0].min.z > 1.0f && boxes[0].min.z < 4.0f)
            bowl.push_back(face);
    }
    ASSERT_EQ(bowl.size(), 1);

    toolrec_test::InstalledFakes fakes;
    SceneSelection selection;
    RecommendationServices::setSelection(&selection);
    ToolFilter::clearCache();
    ToolRecommendationAPI::resetEngines();
    fakes.library.tools = {toolrec_test::makeTool("B1", 0, 1, 6, 1, 3),
                           toolrec_test::makeTool("B2", 0, 2, 6, 1, 6),
                           toolrec_test::makeTool("B4", 0, 4, 6, 1, 12)};
    RecommendationRequest request;
    request.name = QStringLiteral("3D Pocket Finishing");
    request.stage = QStringLiteral("finishing");
    request.meshIds = {QByteArray::fromStdString(plate->id)};
    request.faceSelection.insert(request.meshIds.front(), bowl);
    const RecommendationResult result = OperationToolChoice::recommendPocket3D(request);
    EXPECT_EQ(result.status, 0) << result.error.message.toStdString();
    EXPECT_NEAR(request.machiningEndDepth, 8.0, 1e-3);
    ASSERT_FALSE(result.tools.isEmpty());
    EXPECT_EQ(result.tools.first().tool.getId(), "B4");
    ToolFilter::clearCache();
    stock = saved;
}

} // namespace scene_selection_test
