// The 3D CNC generation on real STEP parts in the work area's scene: the selection digest
// that lets a hole analysis be reused, and the program's hole classification, face kinds and
// small-hole operations as the strategy builds them.

#include "SchemeTestSupport.h"

#include "../toolrec/StepPlate.h"
#include "../toolrec/ToolrecFakes.h"

#include <scheme/CNC3DSchemeServices.h>
#include <scheme/CNC3DStrategy.h>
#include <scheme/internal/SceneTopClearance.h>

#include <geometry/features/FaceChoice.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>
#include <toolrec/HoleAnalysisCache.h>
#include <toolrecui/SceneSelectionDigest.h>
#include <workarea/DesignAreaController.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace scheme_test;

namespace scene_hole_test {

// A fresh project and work-area scene with one coordinate node at the world origin, the
// program's hole services and a fake tool library.
class SceneHoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is shared by the whole process, so the scene is reset before and after
        // each test. The scene pointer is read only after the reset.
        controller->resetScene();
        scene = controller->scene();
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
        // The services, the hole ring source and the analysis cache are global too; TearDown()
        // takes them out again so that the next test starts without them.
        installProgramCNC3DSchemeServices();
        HoleAnalysisCache::clear();
        // The ids "main" and "small" are the ones roughEntry() refers to, so a path's tool shows
        // which of the two the strategy chose.
        fakes.library.tools = {toolrec_test::makeTool("main", 1, 6.0, 6.0, 1),
                               toolrec_test::makeTool("small", 1, 1.0, 3.175, 1)};
    }
    void TearDown() override
    {
        // The fixture owns the paths a test stores here, and they are deleted before the scene is
        // reset.
        qDeleteAll(paths);
        CNC3DSchemeServices::install(nullptr);
        SchemeContourPreview::holeRingSource() = nullptr;
        HoleAnalysisCache::clear();
        controller->resetScene();
    }

    // The part under the coordinate node; null when the file cannot be read.
    Mesh *load(const std::string &path)
    {
        ModelLoader loader;
        const std::vector<Mesh *> roots =
            loader.load(QString::fromStdString(path).toStdWString(), 0, false);
        // A file that yields several roots fails as well, since the tests work on one part.
        if (roots.size() != 1)
            return nullptr;
        if (!scene->attachToAxisNode(roots[0]))
            return nullptr;
        // Attaching gives the mesh a new parent, so its world matrix is brought up to date before
        // anything measures it.
        roots[0]->updateMatrixWorld();
        return roots[0];
    }

    // Builds a roughing entry for one part. The object count has to agree with the single id in
    // the list, and the second tool id is the one small-hole operations are expected to use.
    Pocket3DScheme roughEntry(const Mesh *part) const
    {
        Pocket3DScheme entry;
        entry.cutterID = QStringLiteral("main");
        entry.smallHoleCutterID = QStringLiteral("small");
        entry.lstSelectMashID = {part->id};
        entry.nSelectObjCount = 1;
        return entry;
    }

    // Finds the text anywhere in the name, not only at its start, and returns the first match in
    // build order, or null. The path still belongs to the list.
    const Paths *named(const QString &prefix) const
    {
        for (const Paths *p : paths)
            if (p->getPathName().contains(prefix))
                return p;
        return nullptr;
    }

    SchemeProjectFixture fixture;
    toolrec_test::InstalledFakes fakes;
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = nullptr;
    QTemporaryDir dir;
    QList<Paths *> paths;
};

} // namespace scene_hole_test

using scene_hole_test::SceneHoleTest;

TEST_F(SceneHoleTest, DigestFollowsEverythingTheAnalysisReads)
{
    // Each pair is a hole's diameter and depth, where depth 0 means a through hole. The tests
    // below find the holes at x = 10, 20, 30 and so on in the order given, at y = 10, in a plate 5
    // mm thick whose bottom is at z = 0.
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    const std::string id = part->id;
    const QString first = sceneSelectionDigest({id}, scene);
    ASSERT_EQ(first.size(), 64);
    EXPECT_EQ(sceneSelectionDigest({id}, scene), first);
    // Naming a part twice does not change the digest, but one unknown id makes the whole result
    // empty, even beside a valid one.
    EXPECT_EQ(sceneSelectionDigest({id, id}, scene), first);
    EXPECT_TRUE(sceneSelectionDigest({id, "missing"}, scene).isEmpty());
    EXPECT_TRUE(sceneSelectionDigest({}, scene).isEmpty());

    // A thread operation taking faces changes which holes are free.
    Thread3DScheme thread;
    thread.stepmesh_face_selection_map = {{id, {3}}};
    fixture.project().cnc3DScheme.lstThread3DScheme = {thread};
    const QString claimed = sceneSelectionDigest({id}, scene);
    EXPECT_NE(claimed, first);
    // Taking the thread away must bring back the first digest exactly: it depends on the present
    // state, not on what happened in between.
    fixture.project().cnc3DScheme.lstThread3DScheme.clear();
    EXPECT_EQ(sceneSelectionDigest({id}, scene), first);

    // A changed recognition tolerance.
    features::FaceMatchSettings &settings = features::faceMatchSettings();
    // The settings are one shared object, so the old value has to be put back or later tests would
    // run with the wrong tolerance. The check in between is an EXPECT, which lets the restore run
    // even when it fails.
    const double kept = settings.holeRadiusTolerance;
    settings.holeRadiusTolerance = kept + 1.0;
    EXPECT_NE(sceneSelectionDigest({id}, scene), first);
    settings.holeRadiusTolerance = kept;

    // The part moved.
    part->localMatrix[3][0] += 1.0f;
    // Column 3 of the matrix holds the translation, so the part has moved by 1 along x. The world
    // matrix follows only after this call.
    part->updateMatrixWorld();
    EXPECT_NE(sceneSelectionDigest({id}, scene), first);
}

TEST_F(SceneHoleTest, DigestIsEmptyWithoutTheCoordinateLayer)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    const std::string id = part->id;
    ASSERT_FALSE(sceneSelectionDigest({id}, scene).isEmpty());
    // extract() lifts the layer out of the container without destroying it, and insert() puts the
    // same one back. The check between them does not return early, so TearDown() meets a complete
    // scene.
    auto layer = scene->layers.extract(SceneLayer::Coordinate);
    EXPECT_TRUE(sceneSelectionDigest({id}, scene).isEmpty());
    scene->layers.insert(std::move(layer));
}

TEST_F(SceneHoleTest, LargeHolesKeepTheRoughingPocketBesideTheirContour)
{
    // Holes of 5.0 and 6.0 mm both count as large, whereas those of 2.0 mm and less in the other
    // tests count as small.
    Mesh *part = load(writePlate(dir, {{5.0, 0}, {6.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy;
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    const Paths *rough = named(QStringLiteral("3D Pocket Rough-1"));
    ASSERT_NE(rough, nullptr) << names.join(", ").toStdString();
    EXPECT_NE(named(QStringLiteral("3D Contour(Large Hole)")), nullptr)
        << names.join(", ").toStdString();
    // Holes this size need no tool of their own.
    EXPECT_EQ(named(QStringLiteral("Small Hole")), nullptr) << names.join(", ").toStdString();
    ASSERT_EQ(rough->getTools().size(), 1u);
    EXPECT_EQ(rough->getTools().front()->getId(), QStringLiteral("main"));
    // The roughing pocket machines the plate's top: upward flat faces only, hole walls left out.
    const FaceSelectionMap faces = rough->getStepMeshFaceSelectionMap();
    ASSERT_FALSE(faces.empty());
    for (const auto &[mesh, ids] : faces) {
        Mesh *m = scene->findMeshRecursive(mesh);
        ASSERT_NE(m, nullptr) << mesh;
        for (int faceId : ids) {
            // The selection holds face ids, not positions in faceRecords, so each record has to be
            // searched for.
            const auto rec = std::find_if(m->faceRecords.begin(), m->faceRecords.end(),
                                          [&](const FaceRecord &r) { return r.faceId == faceId; });
            ASSERT_NE(rec, m->faceRecords.end()) << faceId;
            EXPECT_EQ(rec->surfaceKind, SurfaceKind::Plane) << faceId;
            EXPECT_FALSE(rec->isHoleFace) << faceId;
        }
    }
}

TEST_F(SceneHoleTest, SmallBlindHolesGetTheirFloorPocketWithTheSmallHoleTool)
{
    // Depths of 3 and 2 mm in the 5 mm plate put the two floors at z = 2 and z = 3, both between
    // the limits of 1.0 and 4.0 checked below. The 5.0 mm hole goes through and has no floor.
    Mesh *part = load(writePlate(dir, {{2.0, 3}, {1.5, 2}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy;
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    EXPECT_NE(named(QStringLiteral("3D Pocket Rough-1")), nullptr)
        << names.join(", ").toStdString();
    const Paths *small = named(QStringLiteral("3D Pocket Small Hole-1"));
    ASSERT_NE(small, nullptr) << names.join(", ").toStdString();
    ASSERT_EQ(small->getTools().size(), 1u);
    EXPECT_EQ(small->getTools().front()->getId(), QStringLiteral("small"));
    const FaceSelectionMap floors = small->getStepMeshFaceSelectionMap();
    ASSERT_EQ(floors.size(), 1u);
    const auto &[mesh, ids] = *floors.begin();
    EXPECT_EQ(small->getSelectedMeshes(), std::vector<std::string>{mesh});
    // One floor for each blind hole. Both lie on the same mesh, so the map has one key with two
    // face ids.
    ASSERT_EQ(ids.size(), 2u);
    Mesh *m = scene->findMeshRecursive(mesh);
    ASSERT_NE(m, nullptr);
    for (int faceId : ids) {
        const auto rec = std::find_if(m->faceRecords.begin(), m->faceRecords.end(),
                                      [&](const FaceRecord &r) { return r.faceId == faceId; });
        ASSERT_NE(rec, m->faceRecords.end());
        EXPECT_EQ(rec->surfaceKind, SurfaceKind::Plane);
        EXPECT_GT(rec->zMin, 1.0); // a floor inside the plate, not its top or bottom
        EXPECT_LT(rec->zMax, 4.0);
    }
    // Two floors apart from each other: two objects.
    EXPECT_EQ(small->getSelectObjCount(), 2);
    // The small-hole pocket comes after the roughing records.
    EXPECT_EQ(paths.back(), small);
}

TEST_F(SceneHoleTest, AnalysisIsReusedWhileTheSceneIsUnchanged)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}}));
    ASSERT_NE(part, nullptr);
    const HoleClassificationView a = CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
    ASSERT_TRUE(a.detail);
    // Reading the faces fills the records the digest covers; from then on it holds still.
    const QString digest = sceneSelectionDigest({part->id}, scene);
    // The records are already filled when this call runs, so its key is the digest just taken, and
    // the cache must hold that entry afterwards.
    CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
    EXPECT_TRUE(HoleAnalysisCache::contains(digest));
    EXPECT_EQ(sceneSelectionDigest({part->id}, scene), digest);
    // The plate's one hole, 1.5 mm wide, counts as small.
    EXPECT_FALSE(a.hasLargeHoles);
}

TEST_F(SceneHoleTest, InstalledSamplePartsClassifyAndKeepTheirRoughingPocket)
{
    // Counts the parts that were really loaded. With none installed the test reports a skip, not a
    // pass that checked nothing.
    int checked = 0;
    for (const char *path : {"/usr/share/opencascade/data/step/linkrods.step",
                             "/usr/share/opencascade/data/step/screw.step"}) {
        if (!QFileInfo::exists(QString::fromLatin1(path)))
            continue;
        // Each part gets a scene of its own. The reset takes the coordinate node away with the old
        // scene content, so the pointer is read again and the node added anew before load()
        // attaches to it.
        controller->resetScene();
        scene = controller->scene();
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
        Mesh *part = load(path);
        ASSERT_NE(part, nullptr) << path;
        fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
        CNC3DStrategy strategy;
        // The list still holds the previous part's paths, which must be deleted before it is
        // overwritten. It is empty in the first round.
        qDeleteAll(paths);
        paths = strategy.buildPaths(nullptr);
        const QStringList names = pathNames(paths);
        EXPECT_NE(named(QStringLiteral("3D Pocket Rough-")), nullptr)
            << path << ": " << names.join(", ").toStdString();
        const HoleClassificationView view =
            CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
        // The test does not fix in advance whether a sample part has large holes, so the contour
        // is required only where the classification reports some.
        if (view.hasLargeHoles) {
            EXPECT_NE(named(QStringLiteral("3D Contour(Large Hole)")), nullptr) << path;
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no installed sample part (package occt-misc)";
}

TEST_F(SceneHoleTest, AHiddenModelHasNoHolesToMachine)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    const HoleClassificationView shown = services.classifyHoles({part->id}, true);
    EXPECT_TRUE(shown.hasLargeHoles);
    part->visible = false;
    // Without this the second call could be answered from the cached analysis of the visible part.
    HoleAnalysisCache::clear();
    const HoleClassificationView hidden = services.classifyHoles({part->id}, true);
    EXPECT_FALSE(hidden.hasLargeHoles);
    // Finding no holes is a result in its own right: the analysis is present and its lists are
    // empty, as opposed to a missing detail.
    ASSERT_TRUE(hidden.detail);
    const auto *analysis = static_cast<const HoleFeatureAnalysis *>(hidden.detail.get());
    EXPECT_TRUE(analysis->holes.empty());
    EXPECT_TRUE(analysis->smallHoles.empty());
}

namespace scene_hole_test {

// The view must have its detail set, and the cast is not checked, so this suits only views from
// the program's own services. The reference is good while something keeps the detail alive: a
// caller that passes a temporary view copies the analysis, as the thread test below does.
const HoleFeatureAnalysis &analysisOf(const HoleClassificationView &view)
{
    return *static_cast<const HoleFeatureAnalysis *>(view.detail.get());
}

} // namespace scene_hole_test

TEST_F(SceneHoleTest, ContourOutlinesOfThroughHolesMatchTheirRoundHoles)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}, {2.0, 3}}));
    ASSERT_NE(part, nullptr);
    const HoleClassificationView view =
        CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
    ASSERT_TRUE(view.detail);
    const HoleFeatureAnalysis &a = scene_hole_test::analysisOf(view);
    // The blind hole shows no outline from above; the two through holes do.
    ASSERT_EQ(a.outlines.size(), 2u);
    std::vector<HoleOutline> byX = a.outlines;
    // Sorted by the left edge so that the checks do not depend on the order in which outlines are
    // found.
    std::sort(byX.begin(), byX.end(),
              [](const HoleOutline &l, const HoleOutline &r) { return l.box[0] < r.box[0]; });
    struct Expected
    {
        double x;
        double diameter;
        bool selected;
    };
    const Expected expected[] = {{10, 1.5, false}, {20, 5.0, true}};
    for (std::size_t k = 0; k < 2; ++k) {
        const HoleOutline &o = byX[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(o.objectName, QString::fromStdString(part->id));
        EXPECT_GE(o.outlineIndex, 0);
        EXPECT_TRUE(o.throughCandidate);
        // The box holds the x limits first and then the y limits. A 1.5 mm hole at x = 10 spans
        // 9.25 to 10.75, whose middle is 10 again.
        EXPECT_NEAR((o.box[0] + o.box[1]) / 2, expected[k].x, 0.02);
        EXPECT_NEAR((o.box[2] + o.box[3]) / 2, 10.0, 0.02);
        EXPECT_NEAR(o.diameter, expected[k].diameter, 0.02);
        EXPECT_FALSE(o.ambiguous);
        EXPECT_GT(o.featureId, 0);
        EXPECT_FALSE(o.featureName.isEmpty());
        EXPECT_EQ(o.optional, 0);
        // The 5.0 mm outline comes out selected and the 1.5 mm one does not, although both are
        // through holes.
        EXPECT_EQ(o.selected, expected[k].selected);
        EXPECT_EQ(o.displayMesh, nullptr);
        ASSERT_TRUE(o.levelKnown);
        EXPECT_NEAR(o.level, 0.0, 0.02); // the plate's bottom
    }
    EXPECT_EQ(a.conflictCount, 0);
    EXPECT_TRUE(a.reliable);
    EXPECT_TRUE(a.smallCountsMatch);
    EXPECT_EQ(a.largeOutlineIndices.size(), 1u);
    ASSERT_EQ(a.smallOutlineIndices.size(), 1u);
    // The index lists refer to a.outlines in its own order, so the sorted copy must not be used
    // here.
    EXPECT_NEAR(a.outlines[std::size_t(a.smallOutlineIndices[0])].diameter, 1.5, 0.02);
}

TEST_F(SceneHoleTest, SmallThroughHolesGetTheirInnerContour)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy;
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    const Paths *contour = named(QStringLiteral("3D Contour(Small Hole)"));
    ASSERT_NE(contour, nullptr) << names.join(", ").toStdString();
    ASSERT_EQ(contour->getTools().size(), 1u);
    // Although the entry's main cutter is "main", the contour of the 1.5 mm hole is cut with the
    // tool named for small holes.
    EXPECT_EQ(contour->getTools().front()->getId(), QStringLiteral("small"));
}

TEST_F(SceneHoleTest, HolesTakenByThreadOperationsAreClaimed)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    // Copied by value, because the view is a temporary. The copy also keeps the iterator into its
    // large holes valid after the second analysis.
    const HoleFeatureAnalysis open = scene_hole_test::analysisOf(services.classifyHoles({part->id}, true));
    ASSERT_TRUE(open.claimedHoles.empty());
    ASSERT_EQ(open.outlines.size(), 2u);
    // The large hole's wall, chosen for a thread.
    const auto large = std::find_if(open.largeHoles.begin(), open.largeHoles.end(),
                                    [](const HoleFeature &h) { return h.special == 0; });
    ASSERT_NE(large, open.largeHoles.end());
    ASSERT_FALSE(large->wallFaces.empty());
    Thread3DScheme thread;
    // A single wall face is enough to claim the whole hole.
    thread.stepmesh_face_selection_map = {{large->meshName.toStdString(), {large->wallFaces[0]}}};
    fixture.project().cnc3DScheme.lstThread3DScheme = {thread};
    // The cache needs no clearing here: the thread's faces are part of the selection digest, so
    // the earlier analysis no longer matches.
    const HoleFeatureAnalysis taken = scene_hole_test::analysisOf(services.classifyHoles({part->id}, true));
    ASSERT_EQ(taken.claimedHoles.size(), 1u);
    EXPECT_EQ(taken.claimedHoles[0].key, large->key);
    EXPECT_TRUE(taken.largeHoles.empty());
    // Counts claims that fit no hole; the chosen face belongs to a hole that was found, so there
    // is none.
    EXPECT_EQ(taken.missingClaimedCount, 0);
    // The claimed hole's outline is no longer the analysis's to machine.
    ASSERT_EQ(taken.outlines.size(), 1u);
    EXPECT_NEAR(taken.outlines[0].diameter, 1.5, 0.02);
    EXPECT_EQ(taken.smallHoles.size(), 1u);
    fixture.project().cnc3DScheme.lstThread3DScheme.clear();
}

TEST_F(SceneHoleTest, StockAboveThePartGivesOneTopClearanceRegion)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    // The stock box stands about the origin: 14 mm tall, its top 2 mm above the 5 mm plate.
    fixture.project().stStockInfo.length = 200.0;
    fixture.project().stStockInfo.width = 200.0;
    fixture.project().stStockInfo.height = 14.0;
    const std::vector<TopClearanceRegion> regions =
        scheme_internal::sceneTopClearanceRegions({part->id});
    ASSERT_EQ(regions.size(), 1u);
    const TopClearanceRegion &r = regions[0];
    EXPECT_TRUE(r.valid);
    // The stock is centred on the origin, so its top is at 14 / 2 = 7.0. Taking off the plate's
    // top at 5.0 and the lift of 0.1 kept above the part leaves 1.9 mm to clear.
    EXPECT_NEAR(r.height, 7.0 - 5.0 - 0.1, 1e-4);
    ASSERT_FALSE(r.faces.empty());
    for (const TopClearanceFace &f : r.faces) {
        // Two kinds of id appear: meshId is the selected part, while stepMeshId names the mesh
        // that carries the faces and has to be found in the scene.
        EXPECT_EQ(f.meshId, part->id);
        EXPECT_FALSE(f.faces.empty());
        EXPECT_NE(scene->findMeshRecursive(f.stepMeshId), nullptr) << f.stepMeshId;
    }
}

TEST_F(SceneHoleTest, NoTopClearanceWithoutRoomAboveThePart)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().stStockInfo.length = 200.0;
    fixture.project().stStockInfo.width = 200.0;
    struct Case
    {
        double stockHeight;
        std::size_t regions;
    };
    // Tops: 5.0, 5.05 (0.1 lift leaves none), 5.1005 (0.0005: under the minimum), 5.2.
    for (const Case c : {Case{10.0, 0}, Case{10.1, 0}, Case{10.201, 0}, Case{10.4, 1}}) {
        SCOPED_TRACE(c.stockHeight);
        // Half of this height is the stock's top. With 10.4 the top is 5.2, and 5.2 - 5.0 - 0.1
        // leaves 0.1 mm, enough for a region; 10.1 gives -0.05, so there is none.
        fixture.project().stStockInfo.height = c.stockHeight;
        EXPECT_EQ(scheme_internal::sceneTopClearanceRegions({part->id}).size(), c.regions);
    }
    // An empty selection or an unknown id gives an empty list, not an error.
    EXPECT_TRUE(scheme_internal::sceneTopClearanceRegions({}).empty());
    EXPECT_TRUE(scheme_internal::sceneTopClearanceRegions({"missing"}).empty());
}

TEST_F(SceneHoleTest, SmallThroughHolesGetHiddenContourMeshesAtTheirBottoms)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}, {1.0, 0}, {2.0, 3}}));
    ASSERT_NE(part, nullptr);
    // The call adds the contour meshes to the scene and returns their ids. They stay there,
    // hidden, until removeMeshesByUuid() is called with those ids.
    const std::vector<std::string> ids =
        CNC3DSchemeServices::instance().smallHoleContours({part->id});
    // The 1.5 and 1.0 mm through holes; not the large one, not the blind one.
    ASSERT_EQ(ids.size(), 2u);
    std::vector<std::pair<double, double>> centresAndSizes;
    for (const std::string &id : ids) {
        Mesh *mesh = scene->findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr) << id;
        EXPECT_FALSE(mesh->isVisible());
        const Box3 box = mesh->worldBoundingBox();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.min.z, 0.0, 0.02); // the plate's bottom
        EXPECT_NEAR((box.min.y + box.max.y) / 2, 10.0, 0.02);
        // For a circle the box's width along x is the diameter, so each pair is the hole's
        // position and its size.
        centresAndSizes.emplace_back((box.min.x + box.max.x) / 2, box.max.x - box.min.x);
    }
    // Pairs sort by their first value, here the x position: the 1.5 mm hole at 10 comes before the
    // 1.0 mm hole at 30.
    std::sort(centresAndSizes.begin(), centresAndSizes.end());
    EXPECT_NEAR(centresAndSizes[0].first, 10.0, 0.02);
    EXPECT_NEAR(centresAndSizes[0].second, 1.5, 0.02);
    EXPECT_NEAR(centresAndSizes[1].first, 30.0, 0.02);
    EXPECT_NEAR(centresAndSizes[1].second, 1.0, 0.02);

    // A plate without small through holes gives none.
    controller->removeMeshesByUuid(ids);
    // The first plate, with its small holes, is still in the scene. An empty result therefore also
    // shows that only the parts named in the call are looked at.
    Mesh *large = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(CNC3DSchemeServices::instance().smallHoleContours({large->id}).empty());
}

TEST_F(SceneHoleTest, TheContourPreviewsInnerOptionShowsTheLargeOrTheSmallHolesRings)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}, {1.0, 0}, {2.0, 3}}));
    ASSERT_NE(part, nullptr);
    Contour3DPath record;
    record.setModelMeshIds({part->id});
    // Restricts the preview to inner contours; smallHoleInnerContourOnly, set for each case in the
    // loop, then chooses between large and small holes.
    record.innerContourOnly = true;
    struct Case
    {
        bool small;
        std::vector<std::pair<double, double>> centresAndSizes; // by x
    } cases[] = {
        {false, {{20.0, 5.0}}},
        {true, {{10.0, 1.5}, {30.0, 1.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.small ? "small holes" : "large holes");
        record.smallHoleInnerContourOnly = c.small;
        std::vector<std::string> uuids;
        ASSERT_TRUE(
            SchemeContourPreview::generateContourPreview(&record, controller, {part}, uuids));
        // The ids come back twice, through the output list and on the record itself, and the two
        // must agree.
        EXPECT_EQ(record.getContourMeshIds(), uuids);
        std::vector<std::pair<double, double>> found;
        for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(uuids)) {
            // Preview rings are shown, unlike the meshes from smallHoleContours(), which are
            // hidden.
            EXPECT_TRUE(ring->isVisible());
            const Box3 box = ring->worldBoundingBox();
            EXPECT_NEAR(box.min.z, 0.0, 0.02); // the plate's bottom
            found.emplace_back((box.min.x + box.max.x) / 2, box.max.x - box.min.x);
        }
        std::sort(found.begin(), found.end());
        // Ends the test on a different count, so the indexing below stays within both lists.
        ASSERT_EQ(found.size(), c.centresAndSizes.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_NEAR(found[k].first, c.centresAndSizes[k].first, 0.02);
            EXPECT_NEAR(found[k].second, c.centresAndSizes[k].second, 0.02);
        }
        // Takes this case's rings out of the scene, so that the next case does not start with
        // them.
        controller->removeMeshesByUuid(uuids);
    }
}
