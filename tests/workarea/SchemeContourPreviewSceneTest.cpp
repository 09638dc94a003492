// The scheme contour preview in the scene: rings named in the record, shown and selected on
// the next passes of the event loop unless a take-down came first.
#include "ControllerFixture.h"

#include <preview/SchemeContourPreview.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <project/operation/Contour3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/SchemeContourLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using controllertest::ControllerTest;

// Adds a design area to the controller's fixture. The tests drive the area or the preview
// functions directly, run the event loop by hand, and then look at the record and at the
// controller's selection.
class ContourPreviewScene : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        // Warnings are swallowed: the tests judge by the record and the scene.
        area->showWarning = [](const QString &, const QString &) {};
    }
    void TearDown() override
    {
        // A test that never ran the event loop leaves its preview's selection steps queued:
        // they would select in the next test's scene.
        SchemeContourPreview::advanceGeneration();
        // Released before the base fixture is taken down, in the reverse of the order in SetUp.
        area.reset();
        ControllerTest::TearDown();
    }
    // Two rounds, so that a step queued by a handler of the first round gets its turn in the
    // second.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Sorted, so that comparisons do not depend on the order of selection. Expected lists of
    // several ids must be sorted too.
    std::vector<std::string> selectedIds() const
    {
        std::vector<std::string> ids;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes())
            ids.push_back(mesh->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

TEST_F(ContourPreviewScene, RingsAreNamedInTheRecordAndSelectedOnALaterPass)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    // A copy, because it is sorted further down, after it has been compared with the record in the
    // record's own order.
    std::vector<std::string> rings = record.getContourMeshIds();
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(record.getSelectedMeshes(), rings);
    EXPECT_EQ(record.getSelectObjCount(), int(rings.size()));
    // Up to here only the record names the rings. The controller's selection follows when the
    // queued steps run.
    settle();
    std::sort(rings.begin(), rings.end());
    EXPECT_EQ(selectedIds(), rings);
}

TEST_F(ContourPreviewScene, RingsWearTheContourLineAndAreReplacedWhenMadeAgain)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    // Has to be a copy: making the contour again replaces the record's list, and these ids are
    // needed to look for the old rings.
    const std::vector<std::string> first = record.getContourMeshIds();
    // Without rings the loop below would check nothing.
    ASSERT_FALSE(first.empty());
    for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(first))
        EXPECT_TRUE(dynamic_cast<SchemeContourLineMaterial *>(ring->material));
    // The rings made before leave the scene instead of piling up behind the new ones.
    area->sltGenerateContour(&record);
    EXPECT_TRUE(SchemeContourPreview::findMeshesByUuid(first).empty());
    // Each id the record now names is found in the scene, so none of the new rings went with the
    // old ones.
    EXPECT_EQ(SchemeContourPreview::findMeshesByUuid(record.getContourMeshIds()).size(),
              record.getContourMeshIds().size());
}

TEST_F(ContourPreviewScene, ATakeDownBeforeTheNextPassDropsThePendingSelection)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    ASSERT_FALSE(record.getContourMeshIds().empty());
    // Read after the rings are made, so that the difference below belongs to the take-down alone.
    const std::int64_t before = SchemeContourPreview::generation();
    area->clearSchemeContourPreviews();
    // The count is how queued steps learn that they are out of date, so a take-down must move it
    // on even though the steps themselves stay queued.
    EXPECT_EQ(SchemeContourPreview::generation(), before + 1);
    EXPECT_FALSE(area->isChoosingObj());
    // The steps get their chance to run here. Without this the selection would be empty simply
    // because nothing had happened yet.
    settle();
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(ContourPreviewScene, RemovingTheRingsDropsTheirPendingSelectionAndKeepsTheUsers)
{
    // Three ways for the rings to go, each brought to the same signature so that one loop can run
    // them. Some need only the record and ignore the area.
    struct Case
    {
        const char *what;
        std::function<void(CutterPathDesignArea &, Contour3DPath &)> takeDown;
    } cases[] = {
        {"contour cleared",
         [](CutterPathDesignArea &a, Contour3DPath &r) { a.sltClearContour(&r); }},
        {"preview hidden",
         [](CutterPathDesignArea &, Contour3DPath &r) {
             SchemeContourPreview::hidePathContourPreview(&r, DesignAreaController::instance());
         }},
        {"operation removed",
         [](CutterPathDesignArea &, Contour3DPath &r) {
             DesignAreaController::instance()->removeOperationMeshes(&r);
         }},
    };
    for (const Case &c : cases) {
        Mesh *solid = addFaceSquares();
        // Stands well away from the squares, as the thing the user picks next.
        Mesh *other = addBox({50.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
        Contour3DPath record;
        record.setChooseType(0);
        record.setModelMeshIds({solid->id});
        area->sltGenerateContour(&record);
        ASSERT_FALSE(record.getContourMeshIds().empty()) << c.what;
        c.takeDown(*area, record);
        // The user picks something else before the queued steps get their turn.
        DesignAreaController::instance()->selectMeshesByUuid({other->id});
        settle();
        // Exactly the user's mesh: a late step would have added the rings or put them in its
        // place.
        EXPECT_EQ(selectedIds(), (std::vector<std::string>{other->id})) << c.what;
        // The selection is dropped before its meshes are removed, and both models go, so that the
        // next case starts afresh.
        DesignAreaController::instance()->clearSelectionHighlight();
        DesignAreaController::instance()->removeMeshesByUuid(
            {solid->id, other->id});
        // Any rings the record still names go as well.
        DesignAreaController::instance()->removeMeshesByUuid(record.getContourMeshIds());
    }
}

TEST_F(ContourPreviewScene, WithoutPagesOnlyTheGenerationMovesOn)
{
    std::vector<std::string> saved = {"kept"};
    // Both flags start as true and the list holds an entry, so that a reset of any of them would
    // show.
    bool choosing = true;
    bool second = true;
    const std::int64_t before = SchemeContourPreview::generation();
    // The null first argument stands for the missing pages. The controller is a real one, so only
    // the pages are lacking.
    SchemeContourPreview::clearSchemeContourPreviews(nullptr, DesignAreaController::instance(),
                                                     saved, choosing, second);
    EXPECT_EQ(SchemeContourPreview::generation(), before + 1);
    EXPECT_EQ(saved, (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(choosing);
    EXPECT_TRUE(second);
}

TEST_F(ContourPreviewScene, NoChosenMeshLeavesTheRecordAlone)
{
    Contour3DPath record;
    // An id set beforehand shows whether a refused call still writes to the record.
    record.setContourMeshIds({"before"});
    std::vector<std::string> uuids;
    EXPECT_FALSE(SchemeContourPreview::generateContourPreview(
        &record, DesignAreaController::instance(), {}, uuids));
    EXPECT_EQ(record.getContourMeshIds(), (std::vector<std::string>{"before"}));
    // A missing record and a missing controller are refused in the same way, without a crash.
    EXPECT_FALSE(SchemeContourPreview::generateContourPreview(nullptr, nullptr, {}, uuids));
}

// Stands in for the hole analysis above the work area: the rings it makes and what it was
// asked for.
struct FakeHoleRings
{
    // Ids in the order the rings were made, over all the calls since the last reset.
    std::vector<std::string> made;
    // One entry for each call, holding the size flag it was given. An empty list means that the
    // source was not asked.
    std::vector<bool> asked;
};

// Puts a fake in place of the hole analysis, so the tests can tell its rings from those found on
// the model and see which size was asked for.
class ContourPreviewOptions : public ContourPreviewScene
{
protected:
    void SetUp() override
    {
        ContourPreviewScene::SetUp();
        solid = addFaceSquares();
        // The source outlives the test, and the function put there captures this fixture, which is
        // why TearDown has to take it out again.
        SchemeContourPreview::holeRingSource() = [this](const std::vector<Mesh *> &chosen,
                                                        bool small) {
            holes.asked.push_back(small);
            // The source must be handed the chosen meshes themselves, here the one model.
            EXPECT_EQ(chosen, std::vector<Mesh *>{solid});
            std::vector<Mesh *> rings{ringAt(100.0f), ringAt(110.0f)};
            for (Mesh *ring : rings)
                holes.made.push_back(ring->id);
            return rings;
        };
    }
    // A one-by-one square ring in the scene at (x, 0).
    Mesh *ringAt(float x)
    {
        return addOutline({{x, 0.0f}, {x + 1.0f, 0.0f}, {x + 1.0f, 1.0f}, {x, 1.0f}});
    }
    void TearDown() override
    {
        // Before the base fixture goes, so that nothing can call into a fixture that no longer
        // exists.
        SchemeContourPreview::holeRingSource() = nullptr;
        ContourPreviewScene::TearDown();
    }
    // Calls the preview directly, without the area. The record is a member and is reused, so a
    // second call in a test meets the ids left by the first.
    std::vector<std::string> generate(bool inner, bool outer, bool small)
    {
        record.setModelMeshIds({solid->id});
        record.innerContourOnly = inner;
        record.outerContourOnly = outer;
        record.smallHoleInnerContourOnly = small;
        std::vector<std::string> uuids;
        SchemeContourPreview::generateContourPreview(&record, DesignAreaController::instance(),
                                                     {solid}, uuids);
        // The ids come back twice, in the record and in the output list, and the two must agree in
        // order as well.
        EXPECT_EQ(record.getContourMeshIds(), uuids);
        return uuids;
    }
    // Line meshes left in the scene besides the model.
    int ringsInScene() const
    {
        int n = 0;
        // The fake's rings count too, since they are drawn as lines like the others.
        scene->currentAxisNode()->traverse([&n, this](Mesh *mesh) {
            if (mesh != solid && mesh->geometry && mesh->kind != MeshKind::FaceSelectable &&
                mesh->geometry->drawMode == kDrawLines)
                ++n;
        });
        return n;
    }

    Mesh *solid = nullptr;
    Contour3DPath record;
    FakeHoleRings holes;
};

TEST_F(ContourPreviewOptions, TheInnerOptionShowsTheHoleRingsOfTheChosenSize)
{
    struct Case
    {
        const char *what;
        bool inner, outer, small;
        // The size flags the source should have been asked with, one for each call. Empty where
        // the model's own contour is shown instead.
        std::vector<bool> asked;
    } cases[] = {
        {"large holes", true, false, false, {false}},
        {"small holes", true, false, true, {true}},
        {"inner wins over outer", true, true, false, {false}},
        {"small alone is no option", false, false, true, {}},
    };
    for (const Case &c : cases) {
        // Starts both lists afresh, so that what was made and what was asked belong to this case
        // alone.
        holes = FakeHoleRings{};
        const std::vector<std::string> uuids = generate(c.inner, c.outer, c.small);
        EXPECT_EQ(holes.asked, c.asked) << c.what;
        if (c.inner) {
            // Exactly the fake's two rings in their order, so nothing of the outer contour is
            // mixed in, even when both options are set.
            EXPECT_EQ(uuids, holes.made) << c.what;
        } else {
            EXPECT_FALSE(uuids.empty()) << c.what;
            // The rings shown must come from the model, so none of their ids may be one the fake
            // has made.
            EXPECT_TRUE(std::none_of(uuids.begin(), uuids.end(), [&](const std::string &id) {
                return std::find(holes.made.begin(), holes.made.end(), id) != holes.made.end();
            })) << c.what;
        }
        for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(uuids))
            EXPECT_TRUE(dynamic_cast<SchemeContourLineMaterial *>(ring->material)) << c.what;
        // Clears this case's rings out of the scene before the next one adds its own.
        DesignAreaController::instance()->removeMeshesByUuid(uuids);
    }
}

TEST_F(ContourPreviewOptions, WithoutTheHoleAnalysisTheInnerOptionShowsNothing)
{
    // Takes out the fake that SetUp installed.
    SchemeContourPreview::holeRingSource() = nullptr;
    record.setSelectedMeshes({"before"});
    EXPECT_TRUE(generate(true, false, false).empty());
    // The contour list is emptied, while the selected meshes checked next keep the id set before
    // the call.
    EXPECT_TRUE(record.getContourMeshIds().empty());
    EXPECT_EQ(record.getSelectedMeshes(), (std::vector<std::string>{"before"}));
}

TEST_F(ContourPreviewOptions, AModelOfSeveralBodiesShowsTheLargestRingOfEach)
{
    // Without face neighbours the bodies cannot be told apart: every outer ring of the model.
    const std::vector<std::string> byGroup = generate(false, true, false);
    EXPECT_EQ(byGroup.size(), 9u);
    // Cleared away because the counts below take in each line mesh left in the scene.
    DesignAreaController::instance()->removeMeshesByUuid(byGroup);

    // Faces 1-4 and 5-9 touch each other: two bodies, one ring each.
    solid->faceAdjacency = {{2}, {1, 3}, {2, 4}, {3}, {6}, {5, 7}, {6, 8}, {7, 9}, {8}};
    // Faces are counted from 1 while the lists start at 0: the first list is that of face 1, which
    // touches 2, and the fifth that of face 5, which touches 6. No list links 4 and 5, and that is
    // what parts the bodies.
    solid->faceCount = 9;
    const std::vector<std::string> byFaces = generate(false, true, false);
    EXPECT_EQ(byFaces.size(), 2u);
    // Counted in the scene as well as in the ids, so a ring that was made but not reported would
    // show.
    EXPECT_EQ(ringsInScene(), 2);
    DesignAreaController::instance()->removeMeshesByUuid(byFaces);

    // A third body without a ring of its own: the rings already made leave the scene and
    // the body groups answer.
    solid->faceAdjacency.push_back({});
    const std::vector<std::string> fallback = generate(false, true, false);
    // Nine again, as in the first call, so the answer comes from the body groups. Had the two
    // rings of the face path stayed, the scene would hold eleven.
    EXPECT_EQ(fallback.size(), 9u);
    EXPECT_EQ(ringsInScene(), 9) << "no ring of the abandoned face path is left behind";
}

TEST_F(ContourPreviewScene, ResettingModelsHidesTheirBoxOutlinesEvenWhenDimmed)
{
    Mesh *solid = addFaceSquares();
    solid->rebuildBoxOutline(true);
    // Fatal, because the outline is followed through its pointer below.
    ASSERT_NE(solid->boxOutline, nullptr);
    // Dimmed with a face selected, so that the reset has both an outline to hide and a selection
    // to empty on a mesh in this state.
    solid->dimmed = true;
    solid->selectedFaces = {3};
    SchemeContourPreview::resetMeshSelectionState({solid->id});
    EXPECT_FALSE(solid->boxOutline->visible);
    EXPECT_TRUE(solid->selectedFaces.empty());
}

} // namespace
