#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/ProjectManager.h>
#include <project/ZipUtil.h>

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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<quint32>(value) >> (8 * i)) & 0xff);
    return bytes;
}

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

    DesignAreaController::instance()->saveScene(path);

    EXPECT_EQ(kEmptyScene.size(), 29);
    EXPECT_EQ(readAll(path).toHex(), kEmptyScene.toHex());
}

TEST(DesignAreaController, UnwritablePathLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/folder/fenrik.bin");

    DesignAreaController::instance()->saveScene(path);

    EXPECT_FALSE(QFile::exists(path));
}

struct SceneFileCase
{
    const char *name;
    QByteArray bytes;
    bool accepted;
};

class SceneFileLoad : public ::testing::TestWithParam<SceneFileCase>
{
};

TEST_P(SceneFileLoad, AcceptsOnlyWellFormedEmptyScenes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.bin");
    writeBytes(path, GetParam().bytes);
    DesignAreaController *controller = DesignAreaController::instance();

    controller->loadScene(path);

    EXPECT_EQ(controller->lastLoadAccepted(), GetParam().accepted);
}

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

    DesignAreaController::instance()->renderThumbnail(path);

    EXPECT_FALSE(QFile::exists(path));
}

// The project archive through the process-wide project manager, with the scene
// store the work area registers.
class WorkAreaProject : public ::testing::Test
{
protected:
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

    TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    QObject context;
    QStringList warnings;
};

TEST_F(WorkAreaProject, WorkAreaRegistersTheSceneController)
{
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

    EXPECT_EQ(error, "Save Bin File Error!");
    EXPECT_EQ(warnings, QStringList{"Save Bin File Error!"});
    EXPECT_FALSE(QFile::exists(path));
}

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
    DesignAreaController::instance()->loadScene(source.filePath("absent"));
    ASSERT_FALSE(DesignAreaController::instance()->lastLoadAccepted());

    QString error;
    ASSERT_TRUE(manager->openProjectFile(path, error)) << error.toStdString();

    EXPECT_TRUE(DesignAreaController::instance()->lastLoadAccepted());
    EXPECT_EQ(manager->projectData().emSchemeType, Scheme3DCNC);
    EXPECT_DOUBLE_EQ(manager->projectData().stStockInfo.height, 12.5);
    EXPECT_EQ(manager->projectFilePath(), path);
}
