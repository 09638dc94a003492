// A reopened scene gets the face records of its STEP models back from their files, and a file
// changed since the import is not taken for the model's faces.

#include <workarea/DesignAreaController.h>

#include <import/step/StepReader.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Saves a scene holding a STEP model, loads that save twice and checks the face records of the
// loaded mesh: first with the model's file untouched, then with another model copied to the same
// path. The mesh tree is built from a real read of the file, and the mesh carrying the faces is
// looked up again by kind and name after each load. The controller is a shared instance, so its
// scene and its list of model files are emptied both before and after the checks.
const char *const kScrew = "/usr/share/opencascade/data/step/screw.step";
const char *const kLinkrods = "/usr/share/opencascade/data/step/linkrods.step";

// The model as the import makes it: a root named by the file with a "Faces" child.
Mesh *importedModel(const std::string &path)
{
    StepMeshData faces, edges;
    if (!readStepFile(path, faces, edges))
        return nullptr;
    auto *g = new Geometry;
    g->position.setData(faces.positions);
    g->indices.setData(faces.indices);
    g->face_id.setData(faces.faceIds);
    g->face_id.enabled = true;
    auto *child = new Mesh(g, nullptr, MeshKind::FaceSelectable);
    child->name = "Faces";
    // The highest id serves as the face count, which holds only while ids run from 1 without gaps:
    // ids 1, 1, 2, 3 give 3 faces, and an empty list gives 0.
    float highest = 0.0f;
    for (const float id : faces.faceIds)
        highest = std::max(highest, id);
    child->faceCount = static_cast<int>(highest);
    child->faceRecords = std::move(faces.faceRecords);
    child->faceAdjacency = std::move(faces.faceAdjacency);
    auto *root = new Mesh(path, nullptr, MeshKind::FaceSelectable);
    root->pickChildren = true;
    root->add(child);
    return root;
}

// Returns the first match in layer order, or null when there is none. The walk goes on after a
// match, so the test of found keeps a later mesh from replacing it.
Mesh *facesOf(Scene *scene)
{
    Mesh *found = nullptr;
    for (const auto &[layer, meshes] : scene->layers)
        for (const MeshRef &m : meshes)
            m->traverse([&found](Mesh *mesh) {
                if (!found && mesh->kind == MeshKind::FaceSelectable && mesh->name == "Faces")
                    found = mesh;
            });
    return found;
}

} // namespace

TEST(ModelFaceReload, StepRecordsComeBackAndAChangedFileIsRefused)
{
    if (!QFile::exists(kScrew) || !QFile::exists(kLinkrods))
        GTEST_SKIP() << "screw.step and linkrods.step not installed (package occt-misc)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The scene refers to a copy in a temporary directory, so the file at that path can be swapped
    // later without touching the installed sample.
    const QString part = dir.filePath("part.step");
    ASSERT_TRUE(QFile::copy(kScrew, part));

    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    controller->clearProjectModelFiles();
    Scene *scene = controller->scene();
    ASSERT_TRUE(scene->setCurrentAxisNode(
        scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string())));
    Mesh *root = importedModel(part.toStdString());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(scene->attachToAxisNode(root), nullptr);
    // Copied by value, because the mesh that holds these records belongs to a scene that the loads
    // below replace.
    const std::vector<FaceRecord> imported = facesOf(scene)->faceRecords;
    ASSERT_EQ(imported.size(), 10u);
    controller->addProjectModelFile(part);
    const QString saved = dir.filePath("scene.bin");
    ASSERT_TRUE(controller->saveScene(saved));

    ASSERT_TRUE(controller->loadScene(saved));
    Mesh *faces = facesOf(controller->scene());
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->faceRecords.size(), imported.size());
    for (std::size_t k = 0; k < imported.size(); ++k) {
        // The B-rep records exactly, not ones fitted to the triangles.
        EXPECT_EQ(faces->faceRecords[k].surfaceKind, imported[k].surfaceKind) << k + 1;
        EXPECT_EQ(faces->faceRecords[k].radius, imported[k].radius) << k + 1;
        EXPECT_EQ(faces->faceRecords[k].groupId, imported[k].groupId) << k + 1;
        EXPECT_EQ(faces->faceRecords[k].holeGroup, imported[k].holeGroup) << k + 1;
    }
    EXPECT_FALSE(faces->faceAdjacency.empty());

    // Another model in the file's place: its 37 faces are not the model's 10.
    ASSERT_TRUE(QFile::remove(part));
    // QFile::copy does not overwrite, so the old file has to be removed first.
    ASSERT_TRUE(QFile::copy(kLinkrods, part));
    ASSERT_TRUE(controller->loadScene(saved));
    faces = facesOf(controller->scene());
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->faceRecords.size(), imported.size());
    // The adjacency holds one entry per face, so it too stays at 10 and does not become 37.
    EXPECT_EQ(faces->faceAdjacency.size(), imported.size());
    controller->clearProjectModelFiles();
    controller->resetScene();
}
