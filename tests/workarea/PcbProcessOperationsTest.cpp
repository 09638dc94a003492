// The silkscreen and solder-mask operations of a real two-sided board (gerbv's Protel example,
// skipped where it is absent): each record selects the line meshes of its own side's file, and
// their extent is the extent gerbv draws of that file.

#include "ControllerFixture.h"

#include <pcb/PcbLaserOperations.h>
#include <pcb/PcbSolderMaskOperations.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/ToolGroup.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/board/internal/PCBLayerGeometry.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBWorkflowController.h>

#include <support/Wait.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>
#include <set>

namespace controllertest {
namespace {

// Imports a two-sided board, builds its silkscreen and solder-mask records and checks them against
// two independent measures. SceneGeometry answers the operation builders' requests for mesh ids
// from the live scene, while the fixture walks that same scene on its own to list what a file
// contains. The ids a record selected must equal that list, and their world extent must match the
// size of a picture gerbv renders. The order matters: files are imported, strategies are
// synchronized, the mask tool is assigned, and then the records are made. Records and their sides
// live in the test body, which discards them at the end.
const QString kProtel = QStringLiteral("/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2");

// The work area's collectors over its scene.
class SceneGeometry : public PcbGeometrySource
{
public:
    // Project and scene are held without ownership, so both must outlive this object; the test
    // creates it on the stack after the fixture has set them up.
    SceneGeometry(ProjectManager &project, Scene *scene) : m_project(project), m_scene(scene) {}
    bool copperMeshIds(const PcbLayerStrategy &s, QStringList &ids, QString *message) override
    {
        return copperMeshIdsOfStrategy(m_project.projectData(), s, m_scene, ids, message);
    }
    bool silkscreenMeshIds(const PcbLayerStrategy &s, QStringList &ids, QString *message) override
    {
        // The leading :: is needed: inside the class the plain name finds this member first, which
        // hides the free function of the same name.
        return ::silkscreenMeshIds(m_project, s, m_scene, ids, message);
    }
    bool solderMaskMeshIds(const PcbLayerStrategy &s, QStringList &ids, QString *message) override
    {
        return ::solderMaskMeshIds(m_project, s, m_scene, ids, message);
    }
    // The feature and outline queries answer with nothing, so no record can gain meshes through
    // them. The int pointer is left unwritten, so a caller has to initialize its count itself.
    QStringList featureMeshIds(const QList<PcbGraphicsReference> &, int *) override { return {}; }
    QStringList outlineFallbackMeshIds(const PcbOutlineFallback &, int, QString *) override
    {
        return {};
    }
    QStringList outlineSourceMeshIds(const PcbLayerStrategy &, int) override { return {}; }
    QStringList outlineMeshIdsForSide(int) override { return {}; }
    bool filterCopperMeshesForSide(int, const QStringList &ids, QStringList &kept,
                                   QString *) override
    {
        // Passes the ids through unchanged and reports success, so no side filtering takes place
        // here.
        kept = ids;
        return true;
    }
    PcbOutlineSideStatus outlineStatusForSide(int) override { return {}; }

private:
    ProjectManager &m_project;
    Scene *m_scene;
};

// A bounding rectangle in world x and y, grown point by point by extentOf.
struct Extent
{
    // Starts inverted, with the minimum at the largest double and the maximum at its negative, so
    // the first point replaces all four values. The initializers rely on declaration order, since
    // minX has to be set before the others read it. With no points width() is minus infinity,
    // which no real size matches.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

class PcbProcessOperations : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.stStockInfo.height = 1.6;
        project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
        project.designItems[0] = std::make_unique<DesignItem>();
        // Ties the design item to the scene's current axis node by id, the link between the
        // project's face and its node in the scene. It is set before the controller is built and
        // before files are imported.
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        workflow = std::make_unique<PCBWorkflowController>(*ProjectManager::instance(), controller,
                                                           &stack, nullptr, &view);
        Tool maskTool;
        // The id is what the test writes into the mask strategies, and the tool number 6 comes
        // back as "[T6]" in the record's path name, so neither can change here alone.
        maskTool.setId(QStringLiteral("mask-bit"));
        maskTool.setToolType(1);
        maskTool.setDiameter(2.0);
        maskTool.setToolNumber(6);
        ToolGroup group;
        group.setName(QStringLiteral("Solder mask"));
        group.setTools({maskTool});
        library.officialGroups = {group};
    }
    void TearDown() override
    {
        // The controller goes first, because it was built on the project and the design area that
        // the base fixture tears down next.
        workflow.reset();
        ControllerTest::TearDown();
    }
    // Returns the first source whose display name ends in the suffix, case-sensitively, or null.
    // The pointer leads into the project's source list, so it holds only while that list is
    // unchanged.
    const PcbSource *sourceNamed(const QString &suffix) const
    {
        for (const PcbSource &s : manager->projectData().pcbProject.sources)
            if (s.displayName.endsWith(suffix))
                return &s;
        return nullptr;
    }
    // The line meshes under the source's graphics (only its layer of every outline, not the
    // flashed pads drawn again on their own, when basicOnly), found by walking the scene.
    std::set<std::string> lineMeshesOf(const PcbSource &source, bool basicOnly = false) const
    {
        std::set<std::string> out;
        // An explicit stack replaces recursion. It is seeded with the listed meshes that are still
        // found in the scene; other ids are passed over.
        std::vector<Mesh *> pending;
        for (Graphics *g : source.primaryReferences(manager->projectData()))
            if (!basicOnly || g->getName().endsWith(QLatin1String("--basic")))
                for (const std::string &id : g->getListMeshesUuids())
                    if (Mesh *mesh = scene->findMeshRecursive(id))
                        pending.push_back(mesh);
        while (!pending.empty()) {
            Mesh *mesh = pending.back();
            pending.pop_back();
            // A mesh without points is not counted, but its children are still visited, so
            // grouping nodes lead on to the lines beneath them. The set absorbs a mesh reached
            // twice, once as a listed id and once as a child.
            if (mesh->geometry && !mesh->geometry->position.values.empty())
                out.insert(mesh->id);
            for (Mesh *child : mesh->children)
                pending.push_back(child);
        }
        return out;
    }
    // Joins the world positions of the given meshes. Ids not found are skipped, but a mesh that is
    // found must have geometry, as its positions are read directly.
    Extent extentOf(const std::vector<std::string> &ids) const
    {
        Extent e;
        for (const std::string &id : ids) {
            Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh)
                continue;
            // Collected from the mesh up to the root and then updated in reverse, so a parent's
            // matrix is current before its child's is computed from it.
            std::vector<Mesh *> chain;
            for (Mesh *up = mesh; up; up = up->parent)
                chain.push_back(up);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*it)->updateMatrixWorld();
            for (const glm::vec3 &p : mesh->geometry->position.values) {
                const glm::vec4 w = mesh->worldMatrix * glm::vec4(p, 1.0f);
                e.minX = std::min(e.minX, double(w.x));
                e.maxX = std::max(e.maxX, double(w.x));
                e.minY = std::min(e.minY, double(w.y));
                e.maxY = std::max(e.maxY, double(w.y));
            }
        }
        return e;
    }
    // gerbv's picture of the file without a border spans the file's image: its size in mm.
    static bool gerbvExtent(const QString &file, double &width, double &height)
    {
        const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
        QTemporaryDir dir;
        // False means that no measure is available, not that the sizes differ; the caller then
        // leaves out the extent check alone.
        if (gerbv.isEmpty() || !dir.isValid())
            return false;
        const QString png = dir.filePath(QStringLiteral("layer.png"));
        QProcess process;
        process.start(gerbv, {QStringLiteral("-x"), QStringLiteral("png"),
                              QStringLiteral("--dpi=%1").arg(kDpi), QStringLiteral("--border=0"),
                              QStringLiteral("-o"), png, file});
        // waitForFinished also returns false when the program could not start, so that case ends
        // here along with a timeout.
        if (!process.waitForFinished(fenrik::test::guardMs(60000)) || process.exitCode() != 0)
            return false;
        const QImage image(png);
        // Pixels to millimetres: at 500 dpi one pixel is 25.4 / 500 = 0.0508 mm, so 1000 pixels
        // give 50.8 mm. An unreadable picture has width 0 and is turned down by the isNull test
        // below.
        width = image.width() * 25.4 / kDpi;
        height = image.height() * 25.4 / kDpi;
        return !image.isNull();
    }
    static constexpr int kDpi = 500;

    // Declared before the controller that receives pointers to them, so they are destroyed after
    // it.
    QStackedWidget stack;
    QWidget view;
    std::unique_ptr<PCBWorkflowController> workflow;
    PcbToolLibrary library;
};

TEST_F(PcbProcessOperations, SilkscreenAndMaskRecordsSelectTheirOwnSidesLayers)
{
    // One file stands for the whole example set; if another were absent, the test would go on to
    // the import instead of being skipped.
    if (!QFile::exists(kProtel + ".GTO"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({kProtel + ".GTL", kProtel + ".GBL", kProtel + ".GTO",
                                       kProtel + ".GBO", kProtel + ".GTS", kProtel + ".GBS",
                                       kProtel + ".GM1"}));
    for (int side : {1, 2})
        synchronizePcbStrategies(*manager, scene, side);
    // Runs after the synchronization because it can only reach strategies already in the list. The
    // id must be one the library holds.
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Soldermask)
            s.toolId = QStringLiteral("mask-bit");
    SceneGeometry geometry(*manager, scene);
    PcbOperationInputs inputs;
    inputs.project = &project;
    inputs.library = &library;
    inputs.geometry = &geometry;

    int counter = 1;
    PcbOperationSides sides;
    QString message;
    QList<Paths *> silk = createSilkscreenOperations(inputs, &counter, &sides, &message);
    ASSERT_EQ(silk.size(), 2) << message.toStdString();
    QList<Paths *> masks = createSolderMaskOperations(inputs, &counter, &sides, &message);
    ASSERT_EQ(masks.size(), 2) << message.toStdString();
    // The counter is shared by both calls: it starts at 1 and four records bring it to 5.
    EXPECT_EQ(counter, 5);

    const struct
    {
        Paths *record;
        int side;
        const char *file;
        const char *otherSideFile;
        // True for the masks, whose selection is compared with the "--basic" graphics alone;
        // silkscreen is compared with all graphics of its file.
        bool basicOnly;
    } cases[] = {{silk[0], 1, ".GTO", ".GBO", false},
                 {silk[1], 2, ".GBO", ".GTO", false},
                 {masks[0], 1, ".GTS", ".GBS", true},
                 {masks[1], 2, ".GBS", ".GTS", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sides.value(c.record), c.side);
        const PcbSource *own = sourceNamed(QLatin1String(c.file));
        const PcbSource *other = sourceNamed(QLatin1String(c.otherSideFile));
        ASSERT_TRUE(own && other);
        EXPECT_EQ(int(own->executionSide), c.side);
        const std::vector<std::string> ids = c.record->getSelectedMeshes();
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(c.record->getSelectObjCount(), int(ids.size()));
        // No duplicates here, membership in the loop below and equal counts after it together
        // prove that the selection equals the file's set. A missing mesh shows up only in the
        // count.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
        // Every line mesh of the side's own file, and nothing of the other side's.
        const std::set<std::string> ownMeshes = lineMeshesOf(*own, c.basicOnly);
        // Taken without the basic restriction, so even a separately drawn pad of the other side
        // counts as a wrong selection.
        const std::set<std::string> otherMeshes = lineMeshesOf(*other);
        for (const std::string &id : ids) {
            EXPECT_TRUE(ownMeshes.count(id)) << id;
            EXPECT_FALSE(otherMeshes.count(id)) << id;
        }
        EXPECT_EQ(ids.size(), ownMeshes.size());

        double width = 0.0, height = 0.0;
        if (!gerbvExtent(kProtel + QLatin1String(c.file), width, height))
            continue;
        const Extent e = extentOf(ids);
        // Within two pixels of the viewer's picture; the other side's file differs by far more.
        const double tolerance = 2 * 25.4 / kDpi;
        EXPECT_NEAR(e.width(), width, tolerance);
        EXPECT_NEAR(e.height(), height, tolerance);
    }
    // The casts check the concrete operation type, one record of each kind: the Top silkscreen and
    // the Bottom mask.
    const auto *laser = dynamic_cast<LaserVectorPath *>(silk[0]);
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->getLinesPerInch(), 169);
    const auto *pocket = dynamic_cast<Pocket2DPath *>(masks[1]);
    ASSERT_TRUE(pocket);
    EXPECT_EQ(pocket->getPathName(), QStringLiteral("[T6]Solder Mask"));
    EXPECT_DOUBLE_EQ(pocket->depth().getEndDepth(), 0.2);
    // Comes last because the checks above still use the records. Discarding must also take their
    // entries out of the side map, which the final check confirms by finding it empty.
    discardPcbRecords(silk, &sides);
    discardPcbRecords(masks, &sides);
    EXPECT_TRUE(sides.isEmpty());
}

} // namespace
} // namespace controllertest
