// The recommendation's scene seam on a real STEP plate in a scene: the holes feature
// recognition finds in the user coordinate system, and the selection's world box.

#include "../toolrec/StepPlate.h"

#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrecui/SceneMeasures.h>

#include <import/step/StepReader.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST(SceneMeasures, PlateHolesAreFoundThroughTheScene)
{
    QTemporaryDir dir;
    const std::vector<PlateHole> plate{{1.5, 0}, {2.0, 3}, {3.19, 0}, {5.0, 0}};
    const std::string path = writePlate(dir, plate);
    StepMeshData faces, edges;
    ASSERT_TRUE(readStepFile(path, faces, edges));

    Scene scene;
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
    ASSERT_TRUE(scene.add(mesh));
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
