// A 2D pocket run headless from a saved project: the window's side (a child running the work
// area's Calculate and export over a real drawing) saves the project and its program; this
// process, without a GUI application or GL, opens the project, reads its scene file, takes the
// record's shapes and tools as the window does, runs the pocket and exports, and must write the
// same program byte for byte.

#include <cam/ExportSnapshots.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/RecordRequests.h>

#include <gcode/export/GcodeExport.h>
#include <platform/Job.h>
#include <preview/CamShapes.h>
#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/SceneStore.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/SceneFile.h>

#include <support/TempAppData.h>
#include <support/TestData.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Real drawings from the Debian package librecad-data; the first one installed is used.
const char *const kDrawings[] = {"/usr/share/librecad/library/misc/t-part.dxf",
                                 "/usr/share/librecad/library/block/block21.dxf",
                                 "/usr/share/librecad/library/algoritm/alg1.dxf"};

// The scene file read into meshes that no scene shows: what a headless run has of a project.
class SceneFileReader : public SceneStore
{
public:
    bool saveScene(const QString &, QString &error) override
    {
        error = QStringLiteral("a headless run writes no scene");
        return false;
    }
    bool loadScene(const QString &path, QString &error) override
    {
        InlineJobContext job;
        std::string why;
        loaded = LoadedScene{};
        if (readLoadedScene(QFile::encodeName(path).toStdString(), FaceFeatureSources(), job,
                            loaded, &why))
            return true;
        error = QString::fromStdString(why);
        return false;
    }
    void renderThumbnail(const QString &) override {}

    LoadedScene loaded;
};

void visitTree(Mesh *mesh, const std::function<void(Mesh *)> &visit)
{
    if (!mesh)
        return;
    visit(mesh);
    for (Mesh *child : mesh->children)
        visitTree(child, visit);
}

Mesh *findLoaded(const LoadedScene &scene, const std::function<bool(const Mesh &)> &wanted)
{
    Mesh *found = nullptr;
    for (const MeshRef &top : scene.meshes)
        visitTree(top.get(), [&](Mesh *m) {
            if (!found && wanted(*m))
                found = m;
        });
    return found;
}

TEST(ProjectPocket, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = nullptr;
    for (const char *candidate : kDrawings)
        if (QFileInfo::exists(QString::fromUtf8(candidate))) {
            drawing = candidate;
            break;
        }
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";

    // The window's side: Calculate and the export in the work area, in a process of its own.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
        environment.remove(name);
    environment.insert(QStringLiteral("FENRIK_TEST_CAM_OUTPUT"), out.path());
    environment.insert(QStringLiteral("FENRIK_TEST_CAM_DRAWING"), QString::fromUtf8(drawing));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(fenrik::test::builtFile(FENRIK_WORKAREA_TESTS),
                 {"--gtest_filter=WindowPocketProgram.SavesTheProjectAndTheProgramCalculateWrites"});
    ASSERT_TRUE(window.waitForFinished(180000)) << "the window's side did not end";
    const QByteArray windowLog = window.readAll();
    ASSERT_EQ(window.exitCode(), 0) << windowLog.toStdString();
    QFile programFile(QDir(out.path()).filePath("pocket.nc"));
    ASSERT_TRUE(programFile.open(QIODevice::ReadOnly)) << windowLog.toStdString();
    const QByteArray windowProgram = programFile.readAll();
    ASSERT_FALSE(windowProgram.isEmpty());

    // This side: the saved project and its scene file, no view.
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    SceneFileReader sceneFile;
    manager->setSceneStore(&sceneFile);
    QString error;
    ASSERT_TRUE(manager->openProjectFile(QDir(out.path()).filePath("pocket.fks"), error))
        << error.toStdString();
    const ProjectData &project = manager->projectData();
    DesignItem *item = manager->currentDesignItem();
    ASSERT_NE(item, nullptr);
    Pocket2DPath *record = nullptr;
    for (Paths *path : item->getPathList())
        if (auto *pocket = dynamic_cast<Pocket2DPath *>(path))
            record = pocket;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->getPathState(), 1);

    // World matrices from the file's placements, then the work frame of the item's node.
    for (const MeshRef &top : sceneFile.loaded.meshes)
        top->updateBoundingBox();
    const std::string nodeId = item->getUuid();
    Mesh *node = findLoaded(sceneFile.loaded, [&](const Mesh &m) {
        return nodeId.empty() ? m.kind == MeshKind::AxisNode : m.id == nodeId;
    });
    ASSERT_NE(node, nullptr);
    const glm::mat4 workFrame = glm::inverse(node->worldMatrix);
    std::vector<Mesh *> shapes;
    for (const std::string &id : record->getSelectedMeshes()) {
        Mesh *mesh = findLoaded(sceneFile.loaded, [&](const Mesh &m) { return m.id == id; });
        ASSERT_NE(mesh, nullptr) << id;
        shapes.push_back(mesh);
    }

    std::vector<toolpath::PathGenParams> requests;
    ASSERT_EQ(cam::pocket2DRequests(*record, project.machine, requests), 0);
    std::vector<toolpath::PathGenParams> further(requests.begin() + 1, requests.end());
    const cam::Pocket2DInput input = preview::pocket2DInputOf(
        shapes, requests.front(), std::move(further), workFrame, glm::vec3(0.0f));
    InlineJobContext job;
    const cam::OperationResult made = cam::generatePocket2D(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone);
    ASSERT_FALSE(made.empty());
    // The estimate the window stored with the record is the one made here.
    EXPECT_DOUBLE_EQ(made.processingTime, record->getProcessingTime());

    cam::StoredLayers stored;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths) {
            cam::StoredToolpath t;
            t.previewId = "headless";
            t.value.path = path;
            stored[layer].push_back(std::move(t));
        }
    gcode::ExportProject header = cam::exportProject(project, Box3(), std::string());
    header.arcFitting = project.bEnableArcFit;
    const gcode::ExportResult program =
        gcode::exportProgram(header, {cam::exportOperation(*record, project, stored)});
    ASSERT_EQ(program.status, gcode::ExportStatus::Done);
    EXPECT_EQ(program.text, windowProgram.toStdString());

    manager->clearProject();
    manager->setSceneStore(nullptr);
}

} // namespace
