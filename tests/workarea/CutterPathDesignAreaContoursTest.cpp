// The contours a 3D contour or 3D chamfer operation is machined along, made and cleared from
// the page.
#include "ControllerFixture.h"

#include <operations/KnifePathControl.h>
#include <workarea/CutterPathDesignArea.h>

#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controllertest::ControllerTest;

// Each test sets picks on a mesh, names that mesh in a record, and calls the page's generate or
// clear slot with the record. The result is then read from three places: the contour ids in the
// record, the scene's meshes and view mode, and the model's pickable flag.
class PageContours : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        // Warnings are collected as "title|text", so one string comparison checks both parts.
        area->showWarning = [this](const QString &title, const QString &text) {
            warnings.push_back(title + QLatin1Char('|') + text);
        };
    }
    void TearDown() override
    {
        // The page must go before the base fixture is torn down. Its warning callback also writes
        // to warnings, which is declared after area and so would be destroyed before it.
        area.reset();
        ControllerTest::TearDown();
    }
    // Counts the ids that the scene can still find. A result equal to ids.size() means all are
    // present, and 0 means all are gone.
    std::size_t inScene(const std::vector<std::string> &ids) const
    {
        std::size_t found = 0;
        for (const std::string &id : ids)
            found += scene->findMeshRecursive(id) ? 1 : 0;
        return found;
    }

    std::unique_ptr<CutterPathDesignArea> area;
    QStringList warnings;
};

TEST_F(PageContours, ChosenFacesGiveTheirContoursAndClearingRestoresTheModel)
{
    Mesh *solid = addFaceSquares();
    solid->selectedFaces = {3, 5};
    Contour3DPath record;
    // Choose type 1 works from the model's chosen faces, here 3 and 5, giving two contours. Type 0
    // takes the whole model, and type 2 makes nothing.
    record.setChooseType(1);
    record.setModelMeshIds({solid->id});

    area->sltGenerateContour(&record);
    // Kept as a copy, because the second generation changes the record's list while these old ids
    // must still be looked up in the scene.
    const std::vector<std::string> first = record.getContourMeshIds();
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(inScene(first), first.size());
    EXPECT_FALSE(solid->pickable) << "the model is dimmed behind its contours";
    EXPECT_EQ(scene->viewMode, MeshKind::FaceSelectable);
    EXPECT_TRUE(warnings.isEmpty());

    // Made again: the first contours leave the scene, the record names only the new ones.
    area->sltGenerateContour(&record);
    const std::vector<std::string> second = record.getContourMeshIds();
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(inScene(first), 0u);
    EXPECT_EQ(inScene(second), second.size());

    area->sltClearContour(&record);
    EXPECT_TRUE(record.getContourMeshIds().empty());
    EXPECT_EQ(inScene(second), 0u);
    EXPECT_TRUE(solid->pickable);
    EXPECT_EQ(scene->viewMode, 0);
}

TEST_F(PageContours, FacesThatLostTheirChoiceComeBackFromTheHighlight)
{
    Mesh *solid = addFaceSquares();
    // Only the highlight in secondFaces is left to work from. Generating must write it back to
    // selectedFaces, with pickedFace taking the last entry, 8.
    solid->selectedFaces.clear();
    solid->pickedFace = -1;
    solid->secondFaces = {2, 6, 8};
    Contour3DPath record;
    record.setChooseType(1);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    EXPECT_EQ(record.getContourMeshIds().size(), 3u);
    EXPECT_EQ(solid->selectedFaces, (std::vector<int>{2, 6, 8}));
    EXPECT_EQ(solid->pickedFace, 8);

    // One highlighted face alone.
    Mesh *other = addFaceSquares();
    other->secondFace = 4;
    record.setModelMeshIds({other->id});
    area->sltGenerateContour(&record);
    // The record held three contours from the first model. One, not four, shows that generating
    // replaces the list instead of adding to it.
    EXPECT_EQ(record.getContourMeshIds().size(), 1u);
    EXPECT_EQ(other->pickedFace, 4);
}

TEST_F(PageContours, WholeModelsGiveTheirOutlineOnTheWorkPlane)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    // The count does not follow the number of models: one id in the record yields nine contours.
    EXPECT_EQ(record.getContourMeshIds().size(), 9u);
    EXPECT_EQ(inScene(record.getContourMeshIds()), 9u);
    EXPECT_FALSE(solid->pickable);
    EXPECT_EQ(scene->viewMode, MeshKind::FaceSelectable);
}

TEST_F(PageContours, NothingIsMadeWithoutModelsOrWhileChoosingAmongContours)
{
    Mesh *solid = addFaceSquares();
    struct Case
    {
        // Passed to setChooseType. Mode 2 is given a valid model, so the mode alone must stop the
        // generation, and without a warning.
        int chooseMode;
        std::vector<std::string> models;
        bool warned;
    };
    const Case cases[] = {
        {0, {"not-in-scene"}, true},
        {1, {}, true},
        {2, {solid->id}, false},
    };
    for (const Case &c : cases) {
        warnings.clear();
        // View mode and warnings outlive an iteration, so both are reset to keep one case from
        // affecting the next.
        scene->viewMode = 0;
        Contour3DPath record;
        record.setChooseType(c.chooseMode);
        record.setModelMeshIds(c.models);
        area->sltGenerateContour(&record);
        EXPECT_TRUE(record.getContourMeshIds().empty()) << c.chooseMode;
        EXPECT_EQ(scene->viewMode, 0) << c.chooseMode;
        EXPECT_TRUE(solid->pickable) << c.chooseMode;
        if (c.warned)
            EXPECT_EQ(warnings, QStringList{QStringLiteral("error|no mesh selected ")});
        else
            EXPECT_TRUE(warnings.isEmpty()) << c.chooseMode;
    }
}

TEST_F(PageContours, ChamferFacesAndOutlinesSwitchToFacePicking)
{
    Mesh *solid = addFaceSquares();
    solid->selectedFaces = {2};
    Chamfer3DPath faces;
    // For a chamfer, selectModel plays the part of the choose type: false uses the chosen faces,
    // true the whole model's outline.
    faces.selectModel = false;
    faces.setModelMeshIds({solid->id});
    area->sltGenerateContour(&faces);
    EXPECT_EQ(faces.getContourMeshIds().size(), 1u);
    EXPECT_FALSE(solid->pickable);
    EXPECT_EQ(scene->viewMode, MeshKind::FaceSelectable);
    area->sltClearContour(&faces);
    EXPECT_TRUE(solid->pickable);

    // A model that is no solid gives no face contours, yet faces are picked from then on.
    Mesh *box = addBox({50, 50, 0}, {5, 5, 5});
    Chamfer3DPath none;
    none.selectModel = false;
    none.setModelMeshIds({box->id});
    area->sltGenerateContour(&none);
    EXPECT_TRUE(none.getContourMeshIds().empty());
    EXPECT_EQ(scene->viewMode, MeshKind::FaceSelectable);

    Chamfer3DPath outline;
    outline.selectModel = true;
    outline.setModelMeshIds({solid->id});
    area->sltGenerateContour(&outline);
    // The solid that gave one contour from face 2 now gives nine, as a 3D contour of the whole
    // model does.
    EXPECT_EQ(outline.getContourMeshIds().size(), 9u);
}

TEST_F(PageContours, OtherOperationsAreLeftAlone)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto pocket = controllertest::pocketOf({outline}, {});
    // Clearing a contour operation sets the view mode to 0, so starting from another value would
    // reveal a clear that acted on the pocket.
    scene->viewMode = MeshKind::FaceSelectable;
    area->sltGenerateContour(pocket.get());
    area->sltClearContour(pocket.get());
    // A null record must be accepted by both slots, without a warning or a change of view mode.
    area->sltGenerateContour(nullptr);
    area->sltClearContour(nullptr);
    EXPECT_EQ(scene->viewMode, MeshKind::FaceSelectable);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_NE(scene->findMeshRecursive(outline->id), nullptr);
}

} // namespace

namespace {

// The operations list's chooser asks the page for the contours of the record it chooses for.
TEST_F(PageContours, TheListsChooserReachesThePage)
{
    Mesh *solid = addFaceSquares();
    solid->selectedFaces = {3};
    Contour3DPath record;
    record.setChooseType(1);
    record.setModelMeshIds({solid->id});
    // The record is read right after the emit with no event loop run, so the page has to handle
    // the signal synchronously.
    emit area->pathControl()->sigGenerateContour(&record);
    EXPECT_EQ(record.getContourMeshIds().size(), 1u);
    emit area->pathControl()->sigClearContour(&record);
    EXPECT_TRUE(record.getContourMeshIds().empty());
}

} // namespace
