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
#include <render/scene/Scene.h>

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
