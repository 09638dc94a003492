/*
 * Checks how the shared design area controller writes and reads the binary scene file, and how the
 * project manager packs that file into a project archive and hands it back. The plain tests build
 * files byte by byte, call loadScene and read the verdict from lastLoadAccepted. The project tests
 * construct a CutterPathDesignArea first, because that registers the controller as the manager's
 * scene store, and then save or open an archive. Controller, scene and manager outlive a single
 * test, so tests that need a known state reset the scene or clear the project themselves.
 */
#include "../project/ProjectTestSupport.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/ProjectManager.h>
#include <archive/ZipUtil.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <glm/gtc/matrix_transform.hpp>

#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fenrik::test::TempAppData;

namespace {

// The scene file of a scene without objects and groups: "scene_v3", no
// objects, the "group" tag, no groups; every count little-endian.
const QByteArray kEmptyScene = QByteArray::fromHex("08000000" "7363656e655f7633"
                                                   "00000000"
                                                   "05000000" "67726f7570"
                                                   "00000000");

// A file that cannot be opened reads as empty, just like an empty one; comparing the result with
// non-empty bytes still fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, and the
// calling test runs on. WriteOnly truncates, so earlier content is gone.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Four bytes, lowest first: 5 becomes 05 00 00 00 and -1 becomes ff ff ff ff. The cast to quint32
// makes the shifts work on the plain bit pattern of negative values.
QByteArray int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<quint32>(value) >> (8 * i)) & 0xff);
    return bytes;
}

// The length counts bytes and no terminator follows, so text("group") is 4 + 5 = 9 bytes and
// text("") is just four zero bytes.
QByteArray text(const QByteArray &value)
{
    return int32(value.size()) + value;
}

} // namespace

TEST(DesignAreaController, WritesTheEmptySceneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fenrik.bin");
    writeBytes(path, QByteArray(100, 'x')); // an older, longer file is replaced whole

    // The scene is not reset here, so the expected bytes hold only while the shared controller has
    // no objects or groups.
    DesignAreaController::instance()->saveScene(path);

    // 29 is 4 + 8 for the header, 4 for the object count, 4 + 5 for the tag and 4 for the group
    // count. The hex form makes a mismatch readable.
    EXPECT_EQ(kEmptyScene.size(), 29);
    EXPECT_EQ(readAll(path).toHex(), kEmptyScene.toHex());
}

TEST(DesignAreaController, UnwritablePathLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/folder/fenrik.bin");

    // The parent folders do not exist. Saving must neither create them nor bring the test down.
    DesignAreaController::instance()->saveScene(path);

    EXPECT_FALSE(QFile::exists(path));
}

struct SceneFileCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores only.
    const char *name;
    QByteArray bytes;
    bool accepted;
};

class SceneFileLoad : public ::testing::TestWithParam<SceneFileCase>
{
};

TEST_P(SceneFileLoad, AcceptsOnlyWellFormedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.bin");
    writeBytes(path, GetParam().bytes);
    DesignAreaController *controller = DesignAreaController::instance();

    // The verdict stays in the shared controller between cases. A refused file must therefore
    // actively set it to false, or a case run after an accepted one would still read true.
    controller->loadScene(path);

    EXPECT_EQ(controller->lastLoadAccepted(), GetParam().accepted);
}

// A well-formed file is header, object count, objects, the "group" tag, group count, groups.
// Cutting the 29 bytes to 28 loses one byte of the group count; cutting to 16 ends right after the
// header (12) and object count (4). The huge header length claims 2147483647 bytes where 8 follow.
// Three header names are accepted, and any new accepted version needs its own row here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileLoad,
    ::testing::Values(
        SceneFileCase{"written", kEmptyScene, true},
        SceneFileCase{"version1", text("scene") + int32(0) + text("group") + int32(0), true},
        SceneFileCase{"version2", text("scene_v2") + int32(0) + text("group") + int32(0), true},
        // A group whose only member names no layer, as the writer stores it.
        SceneFileCase{"groupOfNothing",
                      text("scene_v3") + int32(0) + text("group") + int32(1) + int32(1)
                          + text("") + int32(-1),
                      true},
        SceneFileCase{"otherHeader", text("scene_v9") + int32(0) + text("group") + int32(0),
                      false},
        SceneFileCase{"truncated", kEmptyScene.left(28), false},
        SceneFileCase{"noGroupSection", kEmptyScene.left(16), false},
        SceneFileCase{"empty", QByteArray(), false},
        SceneFileCase{"hugeHeaderLength", int32(0x7fffffff) + QByteArray("scene_v3"), false},
        SceneFileCase{"negativeObjectCount",
                      text("scene_v3") + int32(-1) + text("group") + int32(0), false},
        SceneFileCase{"negativeGroupCount",
                      text("scene_v3") + int32(0) + text("group") + int32(-2), false},
        // A record count with no record behind it.
        SceneFileCase{"withObjects", text("scene_v3") + int32(1) + QByteArray(64, '\0'), false}),
    [](const ::testing::TestParamInfo<SceneFileCase> &scene) { return scene.param.name; });

TEST(DesignAreaController, MissingFileIsNotAccepted)
{
    QTemporaryDir dir;
    DesignAreaController *controller = DesignAreaController::instance();
    const QString written = dir.filePath("written.bin");
    // A good file is loaded first to turn the verdict to true, so the false at the end can only
    // come from the absent file.
    controller->saveScene(written);
    controller->loadScene(written);
    ASSERT_TRUE(controller->lastLoadAccepted());

    controller->loadScene(dir.filePath("absent.bin"));

    EXPECT_FALSE(controller->lastLoadAccepted());
}

TEST(DesignAreaController, ThumbnailWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prjImg.png");

    // The folder exists and is writable, so a missing file means that the call itself wrote none.
    DesignAreaController::instance()->renderThumbnail(path);

    EXPECT_FALSE(QFile::exists(path));
}

// The project archive through the process-wide project manager, with the scene
// store the work area registers.
class WorkAreaProject : public ::testing::Test
{
protected:
    // Project and scene store live in the process-wide manager. Both are dropped so that a test
    // sees only what its own work area registers; a store left by an earlier test would let the
    // registration test pass without cause.
    void SetUp() override
    {
        manager->clearProject();
        manager->setSceneStore(nullptr);
        // The fixture's own context ends the connection with the test.
        QObject::connect(
            manager, &ProjectManager::sigShowWarning, &context,
            [this](const QString &, const QString &textShown) { warnings << textShown; });
    }
    void TearDown() override { manager->clearProject(); }

    // Declared first, so it is set up before the manager is fetched and goes last, after TearDown
    // has cleared the project.
    TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    QObject context;
    QStringList warnings;
};

TEST_F(WorkAreaProject, WorkAreaRegistersTheSceneController)
{
    // SetUp left the store null, so constructing the page is the only thing that can have put the
    // controller there.
    CutterPathDesignArea area(1.0);

    EXPECT_EQ(manager->sceneStore(), DesignAreaController::instance());
}

// The archive refuses scene files of 32 bytes or less, so a project whose
// scene is still empty cannot be saved; nothing must be left behind.
TEST_F(WorkAreaProject, EmptySceneIsRefusedByTheArchive)
{
    CutterPathDesignArea area(1.0);
    manager->projectData().emSchemeType = Scheme2DCNC;
    const QString path = appData.root() + "/projects/Empty.fks";

    QString error;
    EXPECT_FALSE(manager->saveProjectFile(path, error));

    // The failure is reported twice with the same text: through the out parameter and through the
    // warning signal, which must fire exactly once.
    EXPECT_EQ(error, "Save Bin File Error!");
    EXPECT_EQ(warnings, QStringList{"Save Bin File Error!"});
    EXPECT_FALSE(QFile::exists(path));
}

// The archive is put together by hand from the three members a project has here: the scene file,
// an empty "fenrik" and the JSON with the data under "project". Opening is thus tested without
// relying on saveProjectFile.
TEST_F(WorkAreaProject, OpenedProjectHandsItsSceneToTheController)
{
    CutterPathDesignArea area(1.0);
    QTemporaryDir source;
    DesignAreaController::instance()->saveScene(source.filePath("fenrik.bin"));
    writeBytes(source.filePath("fenrik"), QByteArray());
    ProjectData data;
    data.emSchemeType = Scheme3DCNC;
    data.stStockInfo.height = 12.5;
    QJsonObject document;
    document.insert("project", data.toJson());
    writeBytes(source.filePath("fenrik.prj"), QJsonDocument(document).toJson());
    const QString path = appData.root() + "/Part.fks";
    ASSERT_TRUE(ZipUtil::compressDirectory(source.path(), path).success);
    // Loading a path that does not exist sets the verdict to false, so the true after opening
    // proves that the archive's scene went through the controller.
    DesignAreaController::instance()->loadScene(source.filePath("absent"));
    ASSERT_FALSE(DesignAreaController::instance()->lastLoadAccepted());

    QString error;
    ASSERT_TRUE(manager->openProjectFile(path, error)) << error.toStdString();

    EXPECT_TRUE(DesignAreaController::instance()->lastLoadAccepted());
    EXPECT_EQ(manager->projectData().emSchemeType, Scheme3DCNC);
    EXPECT_DOUBLE_EQ(manager->projectData().stStockInfo.height, 12.5);
    EXPECT_EQ(manager->projectFilePath(), path);
}

namespace {

// A model as an importer leaves it: positions and indices, placed by a matrix.
Mesh *placedModel(const std::string &name, const glm::mat4 &matrix)
{
    // The mesh is handed out as a raw pointer, and the tests pass it straight to attachToAxisNode.
    auto *g = new Geometry();
    // Four corners and two triangles sharing the edge 0-2. The last corner lies at height 3, so
    // the model is not flat and a lost Z value would show.
    g->position.setData({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 3}});
    g->normal.setData({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    g->indices.setData({0, 1, 2, 0, 2, 3});
    auto *model = new Mesh(g, new MeshBasicMaterial(glm::vec3(0.2f, 0.6f, 0.4f)), 1);
    model->name = name;
    model->setMatrix(matrix, false);
    return model;
}

} // namespace

// Saving works again: the archive carries the work area's real scene, and a
// fresh scene (as a new process has) gets the same meshes and matrices back.
TEST_F(WorkAreaProject, ProjectWithModelsSavesAndReopensInAFreshScene)
{
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    // Earlier tests may have left meshes in the shared scene. The node made next has to become the
    // current one before models are attached, since attachToAxisNode puts them under the current
    // node.
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string nodeUuid = scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0),
                                                    glm::vec3(0, 1, 0), std::string());
    ASSERT_TRUE(scene->setCurrentAxisNode(nodeUuid));
    const glm::mat4 first = glm::translate(glm::mat4(1.0f), glm::vec3(12, 3, 0));
    // The first matrix only moves, the second only scales and turns: it takes (1, 0, 0) to about
    // (1.91, 0.59, 0). Together they cover all the parts of a placement.
    const glm::mat4 second =
        glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1)), 0.3f, glm::vec3(0, 0, 1));
    Mesh *a = scene->attachToAxisNode(placedModel("bracket.stl", first));
    Mesh *b = scene->attachToAxisNode(placedModel("plate.obj", second));
    ASSERT_TRUE(a && b);
    // Ids and positions are copied now because closeProject removes the meshes; a and b must not
    // be used after that.
    const std::string uuidA = a->id, uuidB = b->id;
    const std::vector<glm::vec3> positions = a->geometry->position.values;
    manager->projectData().emSchemeType = Scheme3DCNC;
    const QString path = appData.root() + "/projects/Models.fks";

    QString error;
    ASSERT_TRUE(manager->saveProjectFile(path, error)) << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty());

    area.closeProject(); // the scene goes; what follows reads the file alone
    ASSERT_EQ(controller->scene()->findMeshRecursive(uuidA), nullptr);
    // The manager forgets the project too, so the scheme type checked at the end has to come from
    // the file.
    manager->clearProject();
    ASSERT_TRUE(manager->openProjectFile(path, error)) << error.toStdString();

    Scene *reopened = controller->scene();
    AxisNodeMesh *node = reopened->currentAxisNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->id, nodeUuid);
    // Asserted before the children are indexed. They must come back in the order in which they
    // were attached.
    ASSERT_EQ(node->children.size(), 2u);
    const Mesh *backA = node->children[0];
    const Mesh *backB = node->children[1];
    EXPECT_EQ(backA->id, uuidA);
    EXPECT_EQ(backB->id, uuidB);
    EXPECT_EQ(backA->name, "bracket.stl");
    // Compared exactly, without tolerance: the matrices have to survive as stored numbers and not
    // be rebuilt from angles and scales.
    EXPECT_EQ(backA->localMatrix, first);
    EXPECT_EQ(backB->localMatrix, second);
    // World matrices must be up to date after loading, as the node's world matrix times the mesh's
    // own.
    EXPECT_EQ(backB->worldMatrix, node->worldMatrix * second);
    EXPECT_EQ(backA->geometry->position.values, positions);
    EXPECT_EQ(backA->geometry->indices.values, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(manager->projectData().emSchemeType, Scheme3DCNC);
    // New models go under the reopened node.
    EXPECT_NE(reopened->attachToAxisNode(placedModel("more.stl", glm::mat4(1.0f))), nullptr);
    area.closeProject();
}

// A damaged scene member refuses the open and leaves the scene as it was.
TEST_F(WorkAreaProject, DamagedSceneMemberRefusesTheOpen)
{
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    scene->setCurrentAxisNode(scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0),
                                                 glm::vec3(0, 1, 0), std::string()));
    Mesh *model = scene->attachToAxisNode(placedModel("kept.stl", glm::mat4(1.0f)));
    ASSERT_NE(model, nullptr);

    QTemporaryDir source;
    // Everything but the header name is well formed, and the JSON below is valid as well, so the
    // refusal can only be due to the scene member.
    writeBytes(source.filePath("fenrik.bin"), text("scene_v4") + int32(0) + text("group") + int32(0));
    writeBytes(source.filePath("fenrik"), QByteArray());
    QJsonObject document;
    document.insert("project", ProjectData().toJson());
    writeBytes(source.filePath("fenrik.prj"), QJsonDocument(document).toJson());
    const QString path = appData.root() + "/Later.fks";
    ASSERT_TRUE(ZipUtil::compressDirectory(source.path(), path).success);

    QString error;
    EXPECT_FALSE(manager->openProjectFile(path, error));
    EXPECT_FALSE(error.isEmpty());
    // Compares the pointer, not just the id: the very same mesh must still be there, so the file
    // has to be judged before the old scene is touched.
    EXPECT_EQ(controller->scene()->findMeshRecursive(model->id), model);
    area.closeProject();
}

TEST_F(WorkAreaProject, LoadingASceneLeavesNothingSelectedInTheMeshesItReplaces)
{
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string nodeUuid = scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0),
                                                    glm::vec3(0, 1, 0), std::string());
    ASSERT_TRUE(scene->setCurrentAxisNode(nodeUuid));
    Mesh *a = scene->attachToAxisNode(placedModel("bracket.stl", glm::mat4(1.0f)));
    ASSERT_NE(a, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.bin");
    controller->saveScene(path);
    scene->selectMeshes({a}, true);
    // Starts out non-empty, so an empty list at the end proves that the callback was really called
    // with nothing selected.
    std::vector<Mesh *> told{a};
    scene->selectionChanged = [&told](const std::vector<Mesh *> &s) { told = s; };

    ASSERT_TRUE(controller->loadScene(path));

    EXPECT_TRUE(scene->selection.empty());
    EXPECT_TRUE(told.empty());
    // The callback holds a reference to a local variable, while the scene lives on after the test.
    scene->selectionChanged = nullptr;
}

// The first caller makes the controller on its own project; later callers get that one.
// Runs in a process where no controller is made before the first test.
TEST(DesignAreaControllerMaking, TheFirstCallMakesItOnTheCallersProject)
{
    // In an ordinary run another test has already made the controller, and then the first call can
    // no longer be observed.
    if (!qEnvironmentVariableIsSet("FENRIK_TEST_OWN_CONTROLLER"))
        GTEST_SKIP() << "this program's controller was made on the shared project";
    // Outlives the controller, which lives to the end of the program.
    static fenrik::test::FreshProjectManager own;
    DesignAreaController *made = DesignAreaController::instance(own);
    EXPECT_EQ(&made->project(), &own);
    EXPECT_EQ(DesignAreaController::instance(), made);
    // The manager passed here is ignored because the controller exists already; its project stays
    // the one of the first call.
    EXPECT_EQ(DesignAreaController::instance(*ProjectManager::instance()), made);
    EXPECT_EQ(&made->project(), &own);
}
