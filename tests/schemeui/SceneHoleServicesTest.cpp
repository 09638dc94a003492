// The 3D CNC generation on real STEP parts in the work area's scene: the selection digest
// that lets a hole analysis be reused, and the program's hole classification, face kinds and
// small-hole operations as the strategy builds them.

#include "SchemeTestSupport.h"

#include "../selection/ChooserScene.h"
#include "../toolrec/StepPlate.h"
#include "../toolrec/ToolrecFakes.h"

#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/internal/CNC3DStrategy.h>
#include <schemeui/Drill2DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeToolAdvisor.h>
#include <schemeui/internal/RootModel.h>
#include <schemeui/internal/SceneTopClearance.h>

#include <geometry/features/FaceChoice.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>
#include <toolrec/HoleAnalysisCache.h>
#include <toolrecui/SceneSelectionDigest.h>
#include <workarea/DesignAreaController.h>
#include <workarea/TopClearancePlan.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <widgets/MyMessageBox.h>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace schemeui_test;

namespace scene_hole_test {

// A fresh project and work-area scene with one coordinate node at the world origin, the
// program's hole services and a fake tool library.
class SceneHoleTest : public ::testing::Test
{
protected:
    // The order matters: the scene is reset before its pointer is read, and the coordinate node
    // exists before a part is loaded, since load() attaches parts to the current node. The
    // analysis cache is emptied so that no test is answered by another's result.
    void SetUp() override
    {
        controller->resetScene();
        scene = controller->scene();
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
        installProgramCNC3DSchemeServices();
        HoleAnalysisCache::clear();
        // The ids are the ones roughEntry() writes into its record; a different id here would
        // leave the entry's tools unresolvable in this library.
        fakes.library.tools = {toolrec_test::makeTool("main", 1, 6.0, 6.0, 1),
                               toolrec_test::makeTool("small", 1, 1.0, 3.175, 1)};
    }
    // The fixture owns the paths that buildPaths returned and frees them here. The services, the
    // preview's ring source and the cache are process-wide, so each is cleared before the next
    // test begins.
    void TearDown() override
    {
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
        // Anything but exactly one root counts as failure, so callers can treat the result as the
        // whole part. A failed attach gives null as well.
        const std::vector<Mesh *> roots =
            loader.load(QString::fromStdString(path).toStdWString(), 0, false);
        if (roots.size() != 1)
            return nullptr;
        if (!scene->attachToAxisNode(roots[0]))
            return nullptr;
        // World matrices are not taken for granted after attaching; the bounding boxes and digests
        // read later depend on them.
        roots[0]->updateMatrixWorld();
        return roots[0];
    }

    // The id list and the object count are separate fields and have to agree: one id, count 1. A
    // test that selects more parts must change both.
    Pocket3DScheme roughEntry(const Mesh *part) const
    {
        Pocket3DScheme entry;
        entry.cutterID = QStringLiteral("main");
        entry.smallHoleCutterID = QStringLiteral("small");
        entry.lstSelectMashID = {part->id};
        entry.nSelectObjCount = 1;
        return entry;
    }

    // The plate with one 5 mm through hole, its bottom at z (mm) about the work origin, under
    // a 14 mm stock centred on the origin; null when the file cannot be read.
    Mesh *plateUnderStock(const QTemporaryDir &in, float z)
    {
        // Each pair is a hole's diameter and depth, with depth 0 meaning through. For z = -7 the 5
        // mm plate spans -7 to -2 while the stock spans -7 to 7.
        Mesh *part = load(writePlate(in, {{5.0, 0}}));
        if (!part)
            return nullptr;
        part->translate(glm::vec3(0.0f, 0.0f, z));
        // The translation changes the local placement; world boxes follow only after this update.
        part->updateMatrixWorld();
        setStock(14.0);
        return part;
    }

    // A 200 x 200 mm stock of the height, centred on the work origin.
    void setStock(double height)
    {
        fixture.project().stStockInfo.length = 200.0;
        fixture.project().stStockInfo.width = 200.0;
        fixture.project().stStockInfo.height = height;
    }

    // Matches the text anywhere in the name, not just at its start, and returns the first hit in
    // path order. "Small Hole" therefore finds a small-hole pocket as well as a small-hole
    // contour.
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
    // Not owned. The controller's reset can put another scene in place, so this pointer is read
    // again after each reset that is followed by more work.
    Scene *scene = nullptr;
    QTemporaryDir dir;
    // Raw pointers owned by the fixture: results of buildPaths go here so that TearDown frees them
    // even when an assertion ends the test early.
    QList<Paths *> paths;
};

} // namespace scene_hole_test

using scene_hole_test::SceneHoleTest;

// Changes one input at a time and puts it back before the next, so each difference in the digest
// has a single cause. An unchanged scene must give the same digest again, or an analysis could
// never be found in the cache.
TEST_F(SceneHoleTest, DigestFollowsEverythingTheAnalysisReads)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    const std::string id = part->id;
    const QString first = sceneSelectionDigest(fixture.project(), {id}, scene);
    ASSERT_EQ(first.size(), 64);
    EXPECT_EQ(sceneSelectionDigest(fixture.project(), {id}, scene), first);
    // Naming a part twice selects nothing more, so the digest stays the same.
    EXPECT_EQ(sceneSelectionDigest(fixture.project(), {id, id}, scene), first);
    // One unknown id voids the digest of the whole selection, even beside a valid one; an empty
    // selection has none either.
    EXPECT_TRUE(sceneSelectionDigest(fixture.project(), {id, "missing"}, scene).isEmpty());
    EXPECT_TRUE(sceneSelectionDigest(fixture.project(), {}, scene).isEmpty());

    // A thread operation taking faces changes which holes are free.
    Thread3DScheme thread;
    thread.stepmesh_face_selection_map = {{id, {3}}};
    fixture.project().cnc3DScheme.lstThread3DScheme = {thread};
    const QString claimed = sceneSelectionDigest(fixture.project(), {id}, scene);
    EXPECT_NE(claimed, first);
    fixture.project().cnc3DScheme.lstThread3DScheme.clear();
    // With the thread gone the first digest returns: it depends on the present content, not on how
    // the project got there.
    EXPECT_EQ(sceneSelectionDigest(fixture.project(), {id}, scene), first);

    // A changed recognition tolerance.
    features::FaceMatchSettings &settings = scene->featureCache.settings;
    const double kept = settings.holeRadiusTolerance;
    settings.holeRadiusTolerance = kept + 1.0;
    EXPECT_NE(sceneSelectionDigest(fixture.project(), {id}, scene), first);
    // Restored before the part is moved, otherwise the last comparison would differ for this
    // reason already.
    settings.holeRadiusTolerance = kept;

    // The part moved.
    part->localMatrix[3][0] += 1.0f;
    part->updateMatrixWorld();
    EXPECT_NE(sceneSelectionDigest(fixture.project(), {id}, scene), first);
}

// The faces claimed are those of the project the digest is asked about.
TEST_F(SceneHoleTest, DigestReadsTheClaimedFacesOfTheProjectItIsGiven)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    const std::string id = part->id;
    // A project apart from the singleton. The thread added to it must change its digest only; the
    // fixture's project, without threads, still gives the unclaimed value.
    ProjectData own;
    const QString unclaimed = sceneSelectionDigest(own, {id}, scene);
    Thread3DScheme thread;
    thread.stepmesh_face_selection_map = {{id, {3}}};
    own.cnc3DScheme.lstThread3DScheme = {thread};
    EXPECT_NE(sceneSelectionDigest(own, {id}, scene), unclaimed);
    EXPECT_EQ(sceneSelectionDigest(fixture.project(), {id}, scene), unclaimed);
}

TEST_F(SceneHoleTest, DigestIsEmptyWithoutTheCoordinateLayer)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    const std::string id = part->id;
    ASSERT_FALSE(sceneSelectionDigest(fixture.project(), {id}, scene).isEmpty());
    // extract takes the layer out of the container without destroying it, so it can be put back
    // below and TearDown meets a complete scene.
    auto layer = scene->layers.extract(SceneLayer::Coordinate);
    EXPECT_TRUE(sceneSelectionDigest(fixture.project(), {id}, scene).isEmpty());
    scene->layers.insert(std::move(layer));
}

// Holes of 5 and 6 mm are large for the 6 mm entry's rules here: they get a contour of their own
// while the roughing pocket remains, and the small-hole tool is not used.
TEST_F(SceneHoleTest, LargeHolesKeepTheRoughingPocketBesideTheirContour)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}, {6.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy{*ProjectManager::instance()};
    // The strategy reads the scheme record from the project, so the entry must be stored there
    // before this call.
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
    // The loop below checks nothing on an empty map, so an empty selection has to fail here first.
    ASSERT_FALSE(faces.empty());
    for (const auto &[mesh, ids] : faces) {
        Mesh *m = scene->findMeshRecursive(mesh);
        ASSERT_NE(m, nullptr) << mesh;
        for (int faceId : ids) {
            // Face ids are looked up by value; they are not positions in faceRecords.
            const auto rec = std::find_if(m->faceRecords.begin(), m->faceRecords.end(),
                                          [&](const FaceRecord &r) { return r.faceId == faceId; });
            ASSERT_NE(rec, m->faceRecords.end()) << faceId;
            EXPECT_EQ(rec->surfaceKind, SurfaceKind::Plane) << faceId;
            EXPECT_FALSE(rec->isHoleFace) << faceId;
        }
    }
}

// Of three holes only the two blind ones reach the small-hole pocket, which machines their floors.
// The 5 mm through hole has no floor and is too large for it.
TEST_F(SceneHoleTest, SmallBlindHolesGetTheirFloorPocketWithTheSmallHoleTool)
{
    Mesh *part = load(writePlate(dir, {{2.0, 3}, {1.5, 2}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy{*ProjectManager::instance()};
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
    // The pocket selects the solid that carries the floor faces, the same id that keys the face
    // map.
    EXPECT_EQ(small->getSelectedMeshes(), std::vector<std::string>{mesh});
    ASSERT_EQ(ids.size(), 2u);
    Mesh *m = scene->findMeshRecursive(mesh);
    ASSERT_NE(m, nullptr);
    for (int faceId : ids) {
        const auto rec = std::find_if(m->faceRecords.begin(), m->faceRecords.end(),
                                      [&](const FaceRecord &r) { return r.faceId == faceId; });
        ASSERT_NE(rec, m->faceRecords.end());
        EXPECT_EQ(rec->surfaceKind, SurfaceKind::Plane);
        // In the 5 mm plate, holes 3 and 2 mm deep leave floors at 5 - 3 = 2 and 5 - 2 = 3, both
        // between the limits 1 and 4; the plate's own faces lie at 0 and 5.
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
    // The first call does the analysis and also reads the faces, which changes what the digest
    // covers. A digest taken before it would not be the one to look for.
    const HoleClassificationView a = CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
    ASSERT_TRUE(a.detail);
    // Reading the faces fills the records the digest covers; from then on it holds still.
    const QString digest = sceneSelectionDigest(fixture.project(), {part->id}, scene);
    CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
    // The cache is keyed by the selection digest. Finding the entry and then the same digest again
    // shows that a further call on this scene can reuse it.
    EXPECT_TRUE(HoleAnalysisCache::contains(digest));
    EXPECT_EQ(sceneSelectionDigest(fixture.project(), {part->id}, scene), digest);
    EXPECT_FALSE(a.hasLargeHoles);
}

TEST_F(SceneHoleTest, InstalledSamplePartsClassifyAndKeepTheirRoughingPocket)
{
    // Counts the sample files actually tested, so a machine that has none of them reports a skip
    // and not a pass.
    int checked = 0;
    for (const char *path : {"/usr/share/opencascade/data/step/linkrods.step",
                             "/usr/share/opencascade/data/step/screw.step"}) {
        if (!QFileInfo::exists(QString::fromLatin1(path)))
            continue;
        // Each sample gets a scene of its own, set up as in SetUp: reset, fetch the new pointer,
        // add the coordinate node. Without this the earlier sample would still be in the scene.
        controller->resetScene();
        scene = controller->scene();
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
        Mesh *part = load(path);
        ASSERT_NE(part, nullptr) << path;
        fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
        CNC3DStrategy strategy{*ProjectManager::instance()};
        // qDeleteAll frees the objects but leaves the pointers in the list; the assignment right
        // after replaces them before anything reads the list.
        qDeleteAll(paths);
        paths = strategy.buildPaths(nullptr);
        const QStringList names = pathNames(paths);
        EXPECT_NE(named(QStringLiteral("3D Pocket Rough-")), nullptr)
            << path << ": " << names.join(", ").toStdString();
        const HoleClassificationView view =
            CNC3DSchemeServices::instance().classifyHoles({part->id}, true);
        // What holes a sample has is not fixed here, so the contour is required only when the
        // classification itself reports large holes.
        if (view.hasLargeHoles) {
            EXPECT_NE(named(QStringLiteral("3D Contour(Large Hole)")), nullptr) << path;
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no installed sample part (package occt-misc)";
}

// The same part is classified twice, first visible as the baseline, then hidden. Hiding must empty
// the large and the small holes alike.
TEST_F(SceneHoleTest, AHiddenModelHasNoHolesToMachine)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    const HoleClassificationView shown = services.classifyHoles({part->id}, true);
    EXPECT_TRUE(shown.hasLargeHoles);
    part->visible = false;
    // Forces a new analysis, so the second answer cannot be the cached one of the visible part.
    HoleAnalysisCache::clear();
    const HoleClassificationView hidden = services.classifyHoles({part->id}, true);
    EXPECT_FALSE(hidden.hasLargeHoles);
    // Hidden parts still yield an analysis object; it is the lists inside that are empty. The cast
    // below needs this pointer to be set.
    ASSERT_TRUE(hidden.detail);
    const auto *analysis = static_cast<const HoleFeatureAnalysis *>(hidden.detail.get());
    EXPECT_TRUE(analysis->holes.empty());
    EXPECT_TRUE(analysis->smallHoles.empty());
}

namespace scene_hole_test {

// The view holds its detail untyped, so the cast relies on the hole services having put a
// HoleFeatureAnalysis there, and on it not being null. The reference is good only while something
// holds the detail: keep the view alive, or copy the analysis within the same expression.
const HoleFeatureAnalysis &analysisOf(const HoleClassificationView &view)
{
    return *static_cast<const HoleFeatureAnalysis *>(view.detail.get());
}

} // namespace scene_hole_test

// Follows two through holes, 1.5 mm at x = 10 and 5 mm at x = 20, from their round features to the
// outlines that stand for them, including the link between the two and the size class.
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
    // Sorted by left edge because the order of the outlines is not part of what is tested. This
    // works on a copy, as the index lists checked at the end refer to the original order.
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
        // The box holds x min, x max, y min, y max, so the mean of each pair is the hole's centre.
        EXPECT_NEAR((o.box[0] + o.box[1]) / 2, expected[k].x, 0.02);
        EXPECT_NEAR((o.box[2] + o.box[3]) / 2, 10.0, 0.02);
        EXPECT_NEAR(o.diameter, expected[k].diameter, 0.02);
        EXPECT_FALSE(o.ambiguous);
        EXPECT_GT(o.featureId, 0);
        EXPECT_FALSE(o.featureName.isEmpty());
        EXPECT_EQ(o.optional, 0);
        // Only the 5 mm outline starts out selected; the 1.5 mm one is listed but left to the
        // small-hole operations.
        EXPECT_EQ(o.selected, expected[k].selected);
        EXPECT_EQ(o.displayMesh, nullptr);
        // level has a meaning only when this flag is set, hence the assertion before reading it.
        ASSERT_TRUE(o.levelKnown);
        EXPECT_NEAR(o.level, 0.0, 0.02); // the plate's bottom
    }
    EXPECT_EQ(a.conflictCount, 0);
    EXPECT_TRUE(a.reliable);
    EXPECT_TRUE(a.smallCountsMatch);
    EXPECT_EQ(a.largeOutlineIndices.size(), 1u);
    ASSERT_EQ(a.smallOutlineIndices.size(), 1u);
    // The stored index points into a.outlines, not into the sorted copy.
    EXPECT_NEAR(a.outlines[std::size_t(a.smallOutlineIndices[0])].diameter, 1.5, 0.02);
}

// The counterpart of the blind-hole case: a small through hole has no floor to pocket, so it is
// cut along its inner contour, again with the small-hole tool alone.
TEST_F(SceneHoleTest, SmallThroughHolesGetTheirInnerContour)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy{*ProjectManager::instance()};
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    const Paths *contour = named(QStringLiteral("3D Contour(Small Hole)"));
    ASSERT_NE(contour, nullptr) << names.join(", ").toStdString();
    ASSERT_EQ(contour->getTools().size(), 1u);
    EXPECT_EQ(contour->getTools().front()->getId(), QStringLiteral("small"));
}

// Classifies the same part before and after a thread takes the large hole. The hole has to move
// from the large list to the claimed list, and its outline has to go, while the small hole is
// untouched.
TEST_F(SceneHoleTest, HolesTakenByThreadOperationsAreClaimed)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}}));
    ASSERT_NE(part, nullptr);
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    // Copied by value within the expression: the view returned by classifyHoles is a temporary,
    // and a reference into it would dangle after this line.
    const HoleFeatureAnalysis open = scene_hole_test::analysisOf(services.classifyHoles({part->id}, true));
    ASSERT_TRUE(open.claimedHoles.empty());
    ASSERT_EQ(open.outlines.size(), 2u);
    // The large hole's wall, chosen for a thread.
    const auto large = std::find_if(open.largeHoles.begin(), open.largeHoles.end(),
                                    [](const HoleFeature &h) { return h.special == 0; });
    ASSERT_NE(large, open.largeHoles.end());
    ASSERT_FALSE(large->wallFaces.empty());
    Thread3DScheme thread;
    // One wall face is enough to claim the hole it belongs to.
    thread.stepmesh_face_selection_map = {{large->meshName.toStdString(), {large->wallFaces[0]}}};
    fixture.project().cnc3DScheme.lstThread3DScheme = {thread};
    // No cache clearing is needed in between, because the thread's faces are part of the digest
    // and the earlier entry no longer matches.
    const HoleFeatureAnalysis taken = scene_hole_test::analysisOf(services.classifyHoles({part->id}, true));
    ASSERT_EQ(taken.claimedHoles.size(), 1u);
    // The key stays the same across two separate analyses, which is what allows a hole to be
    // recognised again.
    EXPECT_EQ(taken.claimedHoles[0].key, large->key);
    EXPECT_TRUE(taken.largeHoles.empty());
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
        schemeui_internal::sceneTopClearanceRegions({part->id});
    ASSERT_EQ(regions.size(), 1u);
    const TopClearanceRegion &r = regions[0];
    EXPECT_TRUE(r.valid);
    // Half of the 14 mm stock stands above the origin, so its top is at 7. Less the plate's top at
    // 5 and the 0.1 mm kept above the part, 1.9 mm remain.
    EXPECT_NEAR(r.height, 7.0 - 5.0 - 0.1, 1e-4);
    ASSERT_FALSE(r.faces.empty());
    for (const TopClearanceFace &f : r.faces) {
        // meshId names the model that was asked for, stepMeshId the mesh in the scene whose faces
        // are listed.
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
        fixture.project().stStockInfo.height = c.stockHeight;
        EXPECT_EQ(schemeui_internal::sceneTopClearanceRegions({part->id}).size(), c.regions);
    }
    // An empty selection and an unknown id both give an empty result, not an error.
    EXPECT_TRUE(schemeui_internal::sceneTopClearanceRegions({}).empty());
    EXPECT_TRUE(schemeui_internal::sceneTopClearanceRegions({"missing"}).empty());
}

TEST_F(SceneHoleTest, SmallThroughHolesGetHiddenContourMeshesAtTheirBottoms)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}, {1.0, 0}, {2.0, 3}}));
    ASSERT_NE(part, nullptr);
    // Returns the ids of meshes newly placed in the scene; they remain there until removed by id,
    // as done further down.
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
        // Centre and width in x of each ring, so that sorting the pairs orders the holes by
        // position whatever order the ids came in.
        centresAndSizes.emplace_back((box.min.x + box.max.x) / 2, box.max.x - box.min.x);
    }
    std::sort(centresAndSizes.begin(), centresAndSizes.end());
    EXPECT_NEAR(centresAndSizes[0].first, 10.0, 0.02);
    EXPECT_NEAR(centresAndSizes[0].second, 1.5, 0.02);
    EXPECT_NEAR(centresAndSizes[1].first, 30.0, 0.02);
    EXPECT_NEAR(centresAndSizes[1].second, 1.0, 0.02);

    // A plate without small through holes gives none.
    controller->removeMeshesByUuid(ids);
    Mesh *large = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(CNC3DSchemeServices::instance().smallHoleContours({large->id}).empty());
}

namespace scene_hole_test {

// The face-selectable solid under the part.
Mesh *solidOf(Mesh *part)
{
    Mesh *solid = nullptr;
    part->traverse([&solid](Mesh *m) {
        if (!solid && m->kind == MeshKind::FaceSelectable)
            solid = m;
    });
    return solid;
}

// Counts line meshes under the current coordinate node, zero when there is no node. Comparing the
// count before and after a call shows whether that call left meshes behind.
std::size_t lineMeshes(Scene *scene)
{
    std::size_t lines = 0;
    if (AxisNodeMesh *node = scene->currentAxisNode())
        node->traverse([&lines](Mesh *mesh) { lines += mesh->kind == MeshKind::Shape ? 1 : 0; });
    return lines;
}

} // namespace scene_hole_test

// The jobs measure depths down from the work origin, here the centre of the stock: the plan
// ends 0.1 mm above the plate's top below the origin, however far the stock top stands above.
TEST_F(SceneHoleTest, TopClearancePlanEndsJustAboveThePartBelowTheWorkOrigin)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    struct Case
    {
        float bottom; // of the 5 mm plate, about the origin
        double stockHeight;
        bool bodies;
        double depth;
    };
    // For a bottom at -7 the plate's top is at -2; 0.1 mm above it is -1.9, hence a depth of 1.9.
    // A 4.2 mm stock has its top at 2.1, not 7, and the depth is the same. For a bottom at -4 the
    // top is at 1, above the origin.
    const Case cases[] = {
        {-7.0f, 14.0, true, 1.9},
        {-7.0f, 4.2, true, 1.9},
        // Its top above the origin: nothing to clear below it.
        {-4.0f, 14.0, false, 0.0},
        // The stock top level with the plate's: no room at all.
        {-4.0f, 2.0, false, 0.0},
    };
    float at = 0.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottom << " in " << c.stockHeight);
        // translate adds to the present position, so only the difference is applied: going from -7
        // to -4 moves the part by 3.
        part->translate(glm::vec3(0.0f, 0.0f, c.bottom - at));
        at = c.bottom;
        part->updateMatrixWorld();
        setStock(c.stockHeight);
        const TopClearancePlan plan = schemeui_internal::sceneTopClearancePlan({part->id}, {});
        // Having nothing to clear is a valid plan with no bodies; ok stays true and does not tell
        // the two outcomes apart.
        EXPECT_TRUE(plan.ok);
        if (!c.bodies) {
            EXPECT_TRUE(plan.bodies.empty());
            continue;
        }
        EXPECT_NEAR(plan.depth, c.depth, 1e-4);
        ASSERT_EQ(plan.bodies.size(), 1u);
        EXPECT_EQ(plan.bodies[0].bodyId, part->id);
        // With a single body all outlines belong to it, so its expected number equals the size of
        // the whole list.
        EXPECT_EQ(static_cast<std::size_t>(plan.bodies[0].expectedContours),
                  plan.outlines.size());
    }
}

// The plan's outlines become the plate's outer outline raised to 0.1 mm above its top, hidden
// and named as the run's; limiting the plan to the faces of its outlines changes nothing.
TEST_F(SceneHoleTest, TopClearanceContoursRingThePlateAboveItsTop)
{
    Mesh *part = plateUnderStock(dir, -7.0f);
    ASSERT_NE(part, nullptr);
    const TopClearancePlan plan = schemeui_internal::sceneTopClearancePlan({part->id}, {});
    ASSERT_TRUE(plan.ok);
    ASSERT_FALSE(plan.outlines.empty());
    // Gathers the face ids of all outlines per mesh. Outlines without a mesh name have no faces to
    // limit by and are passed over.
    FaceSelectionMap faces;
    for (const TopClearanceOutline &o : plan.outlines)
        if (!o.meshName.empty())
            faces[o.meshName].insert(faces[o.meshName].end(), o.faceIds.begin(), o.faceIds.end());
    // An empty face map, as above, means no restriction. Restricting to the plan's own faces must
    // reproduce its depth and contour count.
    const TopClearancePlan limited = schemeui_internal::sceneTopClearancePlan({part->id}, faces);
    EXPECT_NEAR(limited.depth, plan.depth, 1e-9);
    ASSERT_EQ(limited.bodies.size(), 1u);
    EXPECT_EQ(limited.bodies[0].expectedContours, plan.bodies[0].expectedContours);

    const std::vector<std::string> rings =
        CNC3DSchemeServices::instance().buildTopClearanceContours(plan);
    ASSERT_EQ(rings.size(), plan.outlines.size());
    const Box3 plate = part->worldBoundingBox();
    for (const std::string &id : rings) {
        Mesh *ring = scene->findMeshRecursive(id);
        ASSERT_NE(ring, nullptr) << id;
        EXPECT_EQ(ring->kind, MeshKind::Shape);
        EXPECT_FALSE(ring->isVisible());
        // rfind with position 0 returns 0 only when the name starts with this text.
        EXPECT_EQ(ring->name.rfind("pocket_rough_top_clearance_contour_", 0), 0u) << ring->name;
        const Box3 box = ring->worldBoundingBox();
        // The ring is flat, so the lowest and highest z agree: -7 + 5 + 0.1 = -1.9.
        EXPECT_NEAR(box.min.z, -1.9, 1e-4);
        EXPECT_NEAR(box.max.z, -1.9, 1e-4);
        EXPECT_NEAR(box.min.x, plate.min.x, 0.02);
        EXPECT_NEAR(box.max.x, plate.max.x, 0.02);
        EXPECT_NEAR(box.min.y, plate.min.y, 0.02);
        EXPECT_NEAR(box.max.y, plate.max.y, 0.02);
    }
    // Ties the two sides together: the depth that the stock reads off the finished rings has to
    // equal the depth the plan announced.
    EXPECT_NEAR(controller->stock().commonBottomDepth(rings).depth, plan.depth, 1e-4)
        << "the contour's job ends where the plan does";
    // The real rings go first, so the mesh count taken below has none of them in it.
    controller->removeMeshesByUuid(rings);

    // Tops apart by more than 0.001 mm share no height: no outline at all.
    TopClearancePlan apart = plan;
    // Repeats the first outline with its top 0.002 mm higher, twice the permitted spread, to make
    // an otherwise valid plan inconsistent.
    apart.outlines.push_back(apart.outlines.front());
    apart.outlines.back().topZ += 0.002;
    const std::size_t before = scene_hole_test::lineMeshes(scene);
    EXPECT_TRUE(CNC3DSchemeServices::instance().buildTopClearanceContours(apart).empty());
    // An unchanged count shows that the refusal leaves no partly built set of rings in the scene.
    EXPECT_EQ(scene_hole_test::lineMeshes(scene), before);
}

// Ids of meshes are resolved upward to the models that contain them. The solid and the part are
// the same model, so its id comes back once. An unknown id is passed over as long as another one
// resolves; if none does, or none is given, the result is false.
TEST_F(SceneHoleTest, BodiesOfMeshesAreTheirModels)
{
    Mesh *part = load(writePlate(dir, {{5.0, 0}}));
    ASSERT_NE(part, nullptr);
    Mesh *solid = scene_hole_test::solidOf(part);
    ASSERT_NE(solid, nullptr);
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    std::vector<std::string> bodies;
    EXPECT_TRUE(services.bodyIdsOfMeshes({solid->id, part->id, "missing"}, bodies));
    EXPECT_EQ(bodies, std::vector<std::string>{part->id});
    EXPECT_FALSE(services.bodyIdsOfMeshes({"missing"}, bodies));
    EXPECT_FALSE(services.bodyIdsOfMeshes({}, bodies));
}

// The 3D milling scheme over a plate under a taller stock: the roughing step's first record
// is the plate's top-clearance contour, made of the program's regions on the scene.
TEST_F(SceneHoleTest, RoughingOfAPlateUnderATallerStockStartsWithItsTopClearance)
{
    Mesh *part = plateUnderStock(dir, -7.0f);
    ASSERT_NE(part, nullptr);
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {roughEntry(part)};
    CNC3DStrategy strategy{*ProjectManager::instance()};
    // Passing nullptr is enough here: the strategy takes the entry from the project and the
    // geometry from the work area's scene.
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    ASSERT_FALSE(paths.isEmpty());
    ASSERT_EQ(names.front(), QStringLiteral("3D Contour(Top Clearance)-1"))
        << names.join(", ").toStdString();
    // The name must occur once: one plate at one height yields one clearance record, not one per
    // face.
    EXPECT_EQ(names.count(QStringLiteral("3D Contour(Top Clearance)-1")), 1);
    const auto *top = dynamic_cast<const Contour3DPath *>(paths.front());
    ASSERT_NE(top, nullptr);
    PathOrigin origin;
    // The strategy remembers where each path it built came from. The lookup is by the path's
    // pointer, so it is asked while that path still exists.
    ASSERT_TRUE(strategy.pathOrigin(top, origin));
    EXPECT_EQ(origin.stepType, 7);
    EXPECT_FALSE(origin.variant);
    EXPECT_EQ(origin.entryIndex, 0);
    EXPECT_EQ(top->getType(), 8);
    EXPECT_TRUE(top->getTools().isEmpty()) << "the run gives it its tool";
    EXPECT_TRUE(top->isShowStrategy2);
    EXPECT_EQ(top->getContourPosition(), 1);
    EXPECT_EQ(top->getPocketStrategy(), 0);
    EXPECT_EQ(top->getDirection(), 2);
    EXPECT_EQ(top->getWorkDirection(), 1);
    EXPECT_EQ(top->getPathOrder(), 0);
    EXPECT_DOUBLE_EQ(top->getEndOffset(), 0.0);
    EXPECT_FALSE(top->bEnableStartPosition);
    EXPECT_TRUE(top->selectModel);
    EXPECT_FALSE(top->keepModelOpaque);
    EXPECT_TRUE(top->outerContourOnly);
    EXPECT_FALSE(top->innerContourOnly);
    EXPECT_FALSE(top->smallHoleInnerContourOnly);
    EXPECT_EQ(top->getChooseType(), 0);
    // The record names the model to be cleared but holds no contour meshes yet. The contours are
    // made later from a plan, for which the model ids and the faces below are sufficient.
    EXPECT_EQ(top->getModelMeshIds(), std::vector<std::string>{part->id});
    EXPECT_EQ(top->getModelObjCount(), 1);
    EXPECT_TRUE(top->getContourMeshIds().empty());
    EXPECT_EQ(top->getSelectedMeshes(), std::vector<std::string>{part->id});
    EXPECT_EQ(top->getSelectObjCount(), 1);
    EXPECT_DOUBLE_EQ(top->depth().getStartDepth(), 0.0);
    EXPECT_FALSE(top->depth().getEnablelastlayer());
    EXPECT_EQ(top->getTabs().getSupportTabs(), 0);
    // The faces of the plate's top features, on its solid, which the run limits its plan to.
    const FaceSelectionMap faces = top->getStepMeshFaceSelectionMap();
    ASSERT_EQ(faces.size(), 1u);
    Mesh *solid = scene->findMeshRecursive(faces.begin()->first);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->kind, MeshKind::FaceSelectable);
    // The faces are keyed by the solid, not by the plate's own id, so the link back to the plate
    // is checked through its root model.
    EXPECT_EQ(schemeui_internal::rootModelOf(solid), part);
    EXPECT_FALSE(faces.begin()->second.empty());
    EXPECT_TRUE(std::is_sorted(faces.begin()->second.begin(), faces.begin()->second.end()));
    // Plans again from nothing but what the record stores, and must arrive at the 1.9 mm of the
    // direct plan: plate top at -2, plus 0.1.
    const TopClearancePlan plan =
        CNC3DSchemeServices::instance().planTopClearance(top->getModelMeshIds(), faces);
    EXPECT_TRUE(plan.ok);
    EXPECT_NEAR(plan.depth, 1.9, 1e-4);
    ASSERT_EQ(plan.bodies.size(), 1u);
    EXPECT_EQ(plan.bodies[0].bodyId, part->id);
}

// Two plates at different heights give one top-clearance contour each, the higher first, and
// each contour's plan ends just above its own plate.
TEST_F(SceneHoleTest, PlatesAtTwoHeightsAreClearedOneAfterTheOther)
{
    // A directory of its own for the second plate keeps its file apart from the first one's.
    QTemporaryDir other;
    Mesh *low = load(writePlate(dir, {{5.0, 0}}));
    Mesh *high = load(writePlate(other, {{5.0, 0}}));
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // The tops end up at -7 + 5 = -2 and -6 + 5 = -1. With 0.1 mm left above each, the depths are
    // 1.9 and 0.9.
    low->translate(glm::vec3(0.0f, 0.0f, -7.0f));
    high->translate(glm::vec3(30.0f, 0.0f, -6.0f));
    low->updateMatrixWorld();
    high->updateMatrixWorld();
    setStock(14.0);
    Pocket3DScheme entry = roughEntry(low);
    // roughEntry() fills in one part only, so both the ids and the count are replaced to match the
    // two plates.
    entry.lstSelectMashID = {low->id, high->id};
    entry.nSelectObjCount = 2;
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {entry};
    CNC3DStrategy strategy{*ProjectManager::instance()};
    paths = strategy.buildPaths(nullptr);
    const QStringList names = pathNames(paths);
    ASSERT_GE(paths.size(), 2) << names.join(", ").toStdString();
    EXPECT_EQ(names.mid(0, 2), QStringList({"3D Contour(Top Clearance)-1",
                                            "3D Contour(Top Clearance)-2"}));
    struct Expected
    {
        Mesh *plate;
        double depth;
    };
    // The higher plate comes first: its clearance ends at the smaller depth, 0.9, before the lower
    // one goes on to 1.9.
    const Expected expected[] = {{high, 0.9}, {low, 1.9}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto *top = dynamic_cast<const Contour3DPath *>(paths[i]);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getModelMeshIds(), std::vector<std::string>{expected[i].plate->id});
        // Each record's own model and faces go into the plan, so a face of the other plate in the
        // record would show up as an extra body or a wrong depth.
        const TopClearancePlan plan = CNC3DSchemeServices::instance().planTopClearance(
            top->getModelMeshIds(), top->getStepMeshFaceSelectionMap());
        ASSERT_TRUE(plan.ok);
        EXPECT_NEAR(plan.depth, expected[i].depth, 1e-4);
        ASSERT_EQ(plan.bodies.size(), 1u);
        EXPECT_EQ(plan.bodies[0].bodyId, expected[i].plate->id);
        const std::vector<std::string> rings =
            CNC3DSchemeServices::instance().buildTopClearanceContours(plan);
        ASSERT_EQ(rings.size(), 1u);
        const Box3 ring = scene->findMeshRecursive(rings.front())->worldBoundingBox();
        const Box3 plate = expected[i].plate->worldBoundingBox();
        EXPECT_NEAR(ring.max.z, plate.max.z + 0.1, 1e-4);
        EXPECT_NEAR(ring.min.x, plate.min.x, 0.02);
        EXPECT_NEAR(ring.max.x, plate.max.x, 0.02);
        // Cleared away before the next plate's turn, so that its rings are built in a scene
        // without these.
        controller->removeMeshesByUuid(rings);
    }
}

TEST_F(SceneHoleTest, TheContourPreviewsInnerOptionShowsTheLargeOrTheSmallHolesRings)
{
    Mesh *part = load(writePlate(dir, {{1.5, 0}, {5.0, 0}, {1.0, 0}, {2.0, 3}}));
    ASSERT_NE(part, nullptr);
    // A record outside any strategy: the preview gets by with the model ids and the two
    // inner-contour flags set on it here.
    Contour3DPath record;
    record.setModelMeshIds({part->id});
    record.innerContourOnly = true;
    struct Case
    {
        bool small;
        // Pairs of centre x and ring width. The blind 2 mm hole appears in neither case, since it
        // has no opening through the plate's bottom.
        std::vector<std::pair<double, double>> centresAndSizes; // by x
    } cases[] = {
        {false, {{20.0, 5.0}}},
        {true, {{10.0, 1.5}, {30.0, 1.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.small ? "small holes" : "large holes");
        // The same record serves both cases, so the second run also has to replace the contour ids
        // left by the first.
        record.smallHoleInnerContourOnly = c.small;
        std::vector<std::string> uuids;
        ASSERT_TRUE(
            SchemeContourPreview::generateContourPreview(&record, controller, {part}, uuids));
        EXPECT_EQ(record.getContourMeshIds(), uuids);
        std::vector<std::pair<double, double>> found;
        for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(uuids)) {
            // The preview's rings are shown, in contrast to the hidden ones smallHoleContours
            // places for machining.
            EXPECT_TRUE(ring->isVisible());
            const Box3 box = ring->worldBoundingBox();
            EXPECT_NEAR(box.min.z, 0.0, 0.02); // the plate's bottom
            found.emplace_back((box.min.x + box.max.x) / 2, box.max.x - box.min.x);
        }
        std::sort(found.begin(), found.end());
        // Sizes are asserted first, because the loop indexes both lists by the same k.
        ASSERT_EQ(found.size(), c.centresAndSizes.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_NEAR(found[k].first, c.centresAndSizes[k].first, 0.02);
            EXPECT_NEAR(found[k].second, c.centresAndSizes[k].second, 0.02);
        }
        // Takes the shown rings out again; the small-hole case should not start among the large
        // hole's.
        controller->removeMeshesByUuid(uuids);
    }
}

// The 2D drilling step on a drawing's circles, as the work area ends the choice: the program's
// own services find the circles' diameter by their uuids (their names are another text) and
// the library's drill of that size is offered, not "No hole object selected".
TEST_F(SceneHoleTest, ADrawingsChosenCirclesGetTheirDrill)
{
    // An A3 drawing frame from the Debian package librecad-data, with 6 mm holes in its corners.
    const QString drawing = QStringLiteral("/usr/share/librecad/library/misc/a3.dxf");
    // The drawing comes from an optional package, so its absence skips the test and does not fail
    // it.
    if (!QFileInfo::exists(drawing))
        GTEST_SKIP() << "librecad-data is not installed";
    ModelLoader loader;
    // A drawing may load as several roots, one per layer, which is why load() with its single-root
    // rule is not used here.
    for (Mesh *layer : loader.load(drawing.toStdWString(), 0, false)) {
        ASSERT_TRUE(scene->attachToAxisNode(layer));
        layer->updateMatrixWorld();
    }
    std::vector<std::string> holes;
    scene->currentAxisNode()->traverse([&holes](Mesh *mesh) {
        if (mesh->kind == MeshKind::Shape && mesh->geometry) {
            const Box3 box = mesh->worldBoundingBox();
            // Picks the circles by size alone: a line mesh whose box is 6 mm wide and 6 mm high,
            // each within 0.01 mm.
            if (std::fabs(box.max.x - box.min.x - 6.0f) < 0.01f &&
                std::fabs(box.max.y - box.min.y - 6.0f) < 0.01f)
                holes.push_back(mesh->id);
        }
    });
    ASSERT_FALSE(holes.empty());
    // Two drills that differ in id and diameter only; choosing D6 over D5 therefore has to come
    // from the measured 6 mm.
    fakes.library.tools = {toolrec_test::makeTool("D5", 5, 5.0, 6.0, 1, 20),
                           toolrec_test::makeTool("D6", 5, 6.0, 6.0, 1, 20)};
    installProgramToolAdvisor();
    struct Restore
    {
        // Runs on every way out of the test, including an assertion that returns early, so the
        // installed advisor does not reach the next test.
        ~Restore() { SchemeToolAdvisor::install(nullptr); }
    } restore;

    // The program's boxes are answered and their texts kept.
    QStringList boxes;
    QTimer closer;
    // A modal box would block the test inside its own event loop. The timer keeps firing in that
    // loop, records the text and rejects the box, so control returns and the text can be checked.
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    // An interval of 0 fires whenever the event loop has nothing else pending.
    closer.start(0);

    Drill2DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("2D Drilling-1"), 0, {},
                              {});
    // The work area starts a "2D Drill" choice, the user picks the circles and confirms.
    controller->choice().buildChooseCandidates(1);
    // The circles are selected in the scene and then handed to the chooser by the same ids, before
    // the end of the choice is signalled. The item works out the diameter on that signal, so the
    // list has to be in place by then.
    controller->selectMeshesByUuid(holes);
    item.chooser()->setChooseObjList(holes, int(holes.size()), true);
    emit item.chooser()->sigEndChooseObj(false);
    // Lets queued work and the box-closing timer run before the results are read.
    QCoreApplication::processEvents();
    controller->choice().clearChooseCandidates();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_NEAR(item.minDiameter(), 6.0, 1e-3);
    const Drill2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.toolSelected.getId(), "D6");
    EXPECT_EQ(info.machiningModel, 0);
}

// The scheme pages start, switch, read and end the face choice on the scene the choosers find,
// the one way to the view's scene; the work area's scene of the moment, here another, keeps
// none of it.
TEST_F(SceneHoleTest, TheSchemePagesFaceChoiceIsOnTheChoosersScene)
{
    installProgramToolAdvisor();
    struct Restore
    {
        ~Restore() { SchemeToolAdvisor::install(nullptr); }
    } restore;
    ChooserScene view;
    // The test only says something if the two scenes differ; otherwise the checks on the work
    // area's cache would look at the very choice being made.
    ASSERT_NE(&view.scene, scene);
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    // A reference, not a copy, so the checks below see any change the advisor might make to the
    // work area's scene.
    const features::FeatureCache &here = scene->featureCache;

    // Every argument is followed into the chooser's scene: the stored count of 2, matching by
    // diameter but not by depth, and the one excluded hole of "part".
    advisor.startHoleChoice({{"part", {4, 5}}}, 2, true, false, {{"part", 1}});
    EXPECT_EQ(view.choice().mode, features::FaceSelectionMode::Hole);
    EXPECT_TRUE(view.choice().matchSameDiameter);
    EXPECT_EQ(view.choice().storedChoiceCount, 2);
    ASSERT_EQ(view.choice().excludedHoles.size(), 1u);
    EXPECT_EQ(view.choice().excludedHoles[0].meshName, "part");
    EXPECT_TRUE(advisor.facePickingEnabled());
    EXPECT_FALSE(here.isPickActive());
    EXPECT_TRUE(here.excludedHoles.empty());

    // Changes the matching of a choice already in progress, without starting it anew.
    advisor.setHoleMatch(false, true);
    EXPECT_FALSE(view.choice().matchSameDiameter);
    EXPECT_TRUE(view.choice().matchSameDepth);
    EXPECT_FALSE(here.matchSameDepth);

    advisor.endFacePicking();
    EXPECT_FALSE(view.choice().isPickActive());
    EXPECT_FALSE(advisor.facePickingEnabled());

    // A face choice replaces the earlier hole choice: the mode turns to Surface and the stored
    // faces are flagged.
    advisor.startFaceChoice({{"part", {7}}}, 1);
    EXPECT_EQ(view.choice().mode, features::FaceSelectionMode::Surface);
    EXPECT_TRUE(view.choice().hasStoredChoice);
    EXPECT_FALSE(here.isPickActive());
    EXPECT_FALSE(here.hasStoredChoice);
    // Picking objects and picking faces exclude each other, so starting the former ends the
    // latter.
    advisor.beginObjectPicking();
    EXPECT_FALSE(view.choice().isPickActive());

    // A stored choice naming a face twice and a 0 shows each face once, the last one picked.
    Mesh *part = new Mesh("chosen part", nullptr, MeshKind::FaceSelectable);
    // The mesh must be in the chooser's scene before picking begins, because the stored faces are
    // looked up by its id.
    ASSERT_TRUE(view.scene.addToLayer(std::string(), part));
    // Traced through: 3 and 5 are taken, the second 3 is already there and the 0 is dropped. That
    // leaves {3, 5}, with 5 as the picked face.
    advisor.beginFacePicking({{part->id, {3, 5, 3, 0}}}, 2);
    EXPECT_EQ(view.choice().mode, features::FaceSelectionMode::Surface);
    EXPECT_FALSE(here.isPickActive());
    EXPECT_EQ(part->selectedFaces, (std::vector<int>{3, 5}));
    EXPECT_EQ(part->pickedFace, 5);
    advisor.endFacePicking();
}
