// A project holding an imported STEP solid and a DXF drawing is saved by the
// work area and opened again by another process of this program, which must
// find the same meshes, ids and matrices: nothing of the saved scene may
// depend on what the first process still holds in memory.

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <render/view/ModelLoader.h>
#include <project/ProjectManager.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fenrik::test::TempAppData;

namespace {

// The importing case looks for this file first and is skipped, not failed, where it is not
// installed.
const char *const kScrewStep = "/usr/share/opencascade/data/step/screw.step";
// The importing case sets these two variables for its child only. The reopening case reads them
// back, so in an ordinary run of the whole program it finds them empty and skips itself.
const char *const kReopenProject = "FENRIK_TEST_REOPEN_PROJECT";
const char *const kReopenDigest = "FENRIK_TEST_REOPEN_DIGEST";

// Two layers: a closed square outline and a circle inside it.
const char *const kDrawing = "0\nSECTION\n2\nENTITIES\n"
                             "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                             "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                             "0\nCIRCLE\n8\nholes\n10\n20\n20\n15\n30\n0\n40\n5\n"
                             "0\nENDSEC\n0\nEOF\n";

// One line per mesh below the node, depth first: what a reopened scene must
// reproduce exactly.
void describe(const Mesh &mesh, int depth, QByteArray &out)
{
    // Two spaces a level put the nesting into the text: a mesh that comes back under another
    // parent depth differs even if its own values match.
    out += QByteArray(depth * 2, ' ') + QByteArray::fromStdString(mesh.name) + " " +
           QByteArray::fromStdString(mesh.id) + " kind " + QByteArray::number(mesh.kind);
    // The sixteen floats lie one after another, so their 64 bytes are written as 128 hex digits.
    // That compares the exact bits, where printed decimals could hide a small rounding.
    const float *m = &mesh.localMatrix[0][0];
    out += " matrix " +
           QByteArray(reinterpret_cast<const char *>(m), 16 * sizeof(float)).toHex();
    // A mesh without geometry gets no vertices part, so geometry lost or gained on reopening shows
    // too. The count and hash stand in for the coordinates and keep the line short.
    if (mesh.geometry) {
        const auto &positions = mesh.geometry->position.values;
        const QByteArray bytes(reinterpret_cast<const char *>(positions.data()),
                               int(positions.size() * sizeof(positions[0])));
        out += " vertices " + QByteArray::number(qulonglong(positions.size())) + " " +
               QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    }
    out += "\n";
    // Children are taken in their stored order, so a changed order counts as a difference.
    for (const Mesh *child : mesh.children)
        describe(*child, depth + 1, out);
}

// Gives an empty text when the scene has no current axis node.
QByteArray describeCurrentNode(Scene &scene)
{
    QByteArray out;
    if (AxisNodeMesh *node = scene.currentAxisNode())
        describe(*node, 0, out);
    return out;
}

} // namespace

// The project manager is shared by the whole process, so the project is cleared before and after
// each case. appData is declared first: it exists before the manager is asked for and outlives
// TearDown.
class ImportedProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager->clearProject();
        manager->setSceneStore(nullptr);
    }
    void TearDown() override { manager->clearProject(); }

    TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
};

TEST_F(ImportedProject, StepAndDxfSaveAndReopenInAnotherProcess)
{
    if (!QFileInfo::exists(kScrewStep))
        GTEST_SKIP() << kScrewStep << " is missing (package occt-misc)";
    QTemporaryDir work;
    const QString drawing = work.filePath("plate.dxf");
    {
        // The inner scope closes the file, which flushes it to disk before the loader reads it.
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDrawing);
    }

    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
        glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string())));

    ModelLoader loader;
    const std::vector<Mesh *> solid = loader.load(QString(kScrewStep).toStdWString(), 0, false);
    ASSERT_EQ(solid.size(), 1u) << loader.lastError.toStdString();
    EXPECT_EQ(solid[0]->kind, 1024);
    ASSERT_NE(scene->attachToAxisNode(solid[0]), nullptr);
    // A matrix other than identity, so one lost in saving would show. The turn of 0.4 rad about Z
    // applies first, then the move: the point (1, 0, 0) lands near (30.92, -4.61, 2).
    solid[0]->setMatrix(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(30, -5, 2)),
                                    0.4f, glm::vec3(0, 0, 1)),
                        false);
    const std::vector<Mesh *> layers = loader.load(drawing.toStdWString(), 0, false);
    ASSERT_EQ(layers.size(), 2u) << loader.lastError.toStdString();
    for (Mesh *layer : layers)
        ASSERT_NE(scene->attachToAxisNode(layer), nullptr);

    const QByteArray before = describeCurrentNode(*scene);
    // Without these checks two empty descriptions would compare equal and the case would prove
    // nothing.
    ASSERT_TRUE(before.contains("screw.step")) << before.toStdString();
    ASSERT_TRUE(before.contains("outline")) << before.toStdString();
    manager->projectData().emSchemeType = Scheme3DCNC;
    const QString project = appData.root() + "/projects/Imported.fks";
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(project, error)) << error.toStdString();

    // The child is this program running only the reopening case below, outside
    // any shard and writing no results file of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With 4 shards and index 2 inherited, the child's single selected case would belong to shard
    // 0: nothing would run, and the exit code would still be 0.
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
        environment.remove(name);
    const QString digest = work.filePath("reopened.txt");
    environment.insert(kReopenProject, project);
    environment.insert(kReopenDigest, digest);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ImportedProject.ReopenedByAnotherProcess"});
    ASSERT_TRUE(child.waitForFinished(fenrik::test::guardMs(120000))) << "the reopening process did not end";
    const QByteArray childOutput = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << childOutput.toStdString();

    QFile reopened(digest);
    // A child that skipped its case also exits with 0 but writes no digest, which this catches.
    ASSERT_TRUE(reopened.open(QIODevice::ReadOnly)) << childOutput.toStdString();
    EXPECT_EQ(reopened.readAll().toStdString(), before.toStdString());
    area.closeProject();
}

// Runs only as the child of the case above.
TEST_F(ImportedProject, ReopenedByAnotherProcess)
{
    const QString project = qEnvironmentVariable(kReopenProject);
    const QString digest = qEnvironmentVariable(kReopenDigest);
    if (project.isEmpty() || digest.isEmpty())
        GTEST_SKIP() << "only run by StepAndDxfSaveAndReopenInAnotherProcess";

    CutterPathDesignArea area(1.0);
    QString error;
    // Nothing is imported in this process, so the meshes described below come from the project
    // file.
    ASSERT_TRUE(manager->openProjectFile(project, error)) << error.toStdString();
    QFile out(digest);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Has to come before closeProject, while the opened scene is still there.
    out.write(describeCurrentNode(*DesignAreaController::instance()->scene()));
    area.closeProject();
}
