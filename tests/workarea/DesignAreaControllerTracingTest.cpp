// Pictures traced through the controller: each picture keeps the meshes its last trace made,
// previews are listed for the trace dialog's cancel, and models are outlined into a vector
// entry named after their file.
#include "ControllerFixture.h"

#include <import/ImportResult.h>
#include <operations/ImageAdjustHooks.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/Sigs.h>
#include <render/scene/commands/CommandStack.h>
#include <render/view/ImageOutline.h>
#include <render/view/ImportedMeshes.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <memory>

namespace controllertest {
namespace {

// How often the hub announced a changed entry list; the hub keeps its slots for good.
int objectListChanges()
{
    // Connected on the first call only, so repeated calls do not count double and changes before
    // it are missed. Callers therefore take a starting value and compare against it.
    static const std::shared_ptr<int> count = [] {
        auto made = std::make_shared<int>(0);
        Sigs::instance()->objectListChanged.connect([made] { ++*made; });
        return made;
    }();
    return *count;
}

// Gives the project a design item for the current machining angle, which is where the traces'
// entries are looked up and added.
class ControllerTracing : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        // Replaces whatever item the angle had. The project owns it; the fixture's pointer is
        // borrowed and stays good only until this slot is assigned again.
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
        item = manager->currentDesignItem();
        ASSERT_NE(item, nullptr);
    }

    // An empty list counts as a failure. all_of is true for no elements, so a trace that made
    // nothing would otherwise pass.
    bool inScene(const std::vector<std::string> &ids) const
    {
        return !ids.empty() && std::all_of(ids.begin(), ids.end(), [this](const std::string &id) {
            return scene->findMeshRecursive(id) != nullptr;
        });
    }
    // Unlike inScene, this accepts an empty list.
    bool noneInScene(const std::vector<std::string> &ids) const
    {
        return std::none_of(ids.begin(), ids.end(), [this](const std::string &id) {
            return scene->findMeshRecursive(id) != nullptr;
        });
    }
    // One fixed set of arguments, so that differences between previews come only from the
    // selection and from earlier traces.
    void preview()
    {
        controller->tracing().previewTrace(0, 100, QColor(255, 0, 0), false, 1.0, 0.0);
    }

    DesignItem *item = nullptr;
};

TEST_F(ControllerTracing, PreviewsOfTwoPicturesAreReplacedByTheFinalTrace)
{
    Mesh *a = addPicture(0.0f);
    Mesh *b = addPicture(40.0f);
    Mesh *outline = addOutline({{0, 0}, {5, 0}, {5, 5}});
    // The outline sits between the pictures on purpose: tracing has to skip it, still reach the
    // second picture, and leave the outline in the scene.
    scene->selectMeshes({a, outline, b}, true);
    preview();
    ASSERT_EQ(a->traceMeshIds.size(), 1u);
    ASSERT_EQ(b->traceMeshIds.size(), 1u);
    // A copy, because the final trace empties the controller's list and the old ids are still
    // needed to show that their meshes are gone.
    const std::vector<std::string> previews = controller->tracing().tracePreviewIds;
    EXPECT_EQ(previews, (std::vector<std::string>{a->traceMeshIds[0], b->traceMeshIds[0]}));
    EXPECT_TRUE(inScene(previews));

    controller->tracing().applyTrace(0, 100, QColor(), 1.0, 0.0);
    EXPECT_TRUE(noneInScene(previews));
    EXPECT_TRUE(controller->tracing().tracePreviewIds.empty());
    EXPECT_TRUE(inScene(a->traceMeshIds));
    EXPECT_TRUE(inScene(b->traceMeshIds));
    // The final trace must make new meshes; keeping the preview's mesh under its old id would not
    // do.
    EXPECT_NE(a->traceMeshIds, std::vector<std::string>{previews[0]});
    EXPECT_NE(scene->findMeshRecursive(outline->id), nullptr);
}

TEST_F(ControllerTracing, TracingAgainReplacesThePicturesEarlierMeshes)
{
    Mesh *a = addPicture(0.0f);
    scene->selectMeshes({a}, true);
    controller->tracing().applyTrace(0, 100, QColor(), 1.0, 0.0);
    const std::vector<std::string> first = a->traceMeshIds;
    ASSERT_TRUE(inScene(first));
    // The other way round from the test above: here a preview pushes out the meshes of a finished
    // trace, so the replacement goes by the picture's own list and not only by the list of
    // previews.
    preview();
    EXPECT_TRUE(noneInScene(first));
    EXPECT_TRUE(inScene(a->traceMeshIds));
}

TEST_F(ControllerTracing, APreviewOfAPictureNoLongerSelectedLeavesWithTheNext)
{
    Mesh *a = addPicture(0.0f);
    Mesh *b = addPicture(40.0f);
    scene->selectMeshes({a}, true);
    preview();
    const std::vector<std::string> ofA = a->traceMeshIds;
    scene->selectMeshes({b}, true);
    // Picture a is not selected any more, so going through the selected pictures alone would leave
    // its preview behind. Afterwards the list holds only the ids made for b.
    preview();
    EXPECT_TRUE(noneInScene(ofA));
    EXPECT_EQ(controller->tracing().tracePreviewIds, b->traceMeshIds);
}

TEST_F(ControllerTracing, DiscardingTakesOutThePicturesTracesAndOutlineOnce)
{
    Mesh *a = addPicture(0.0f);
    scene->selectMeshes({a}, true);
    preview();
    const std::vector<std::string> previews = controller->tracing().tracePreviewIds;
    buildImageOutlineMesh(nullptr, scene, a, 0, 100, QColor(0, 0, 255));
    ASSERT_NE(imageOutlineMesh(a), nullptr);
    // A preview no picture lists any more goes as well.
    Mesh *stray = addOutline({{0, 0}, {5, 0}, {5, 5}});
    // The id is in the preview list but in no picture's traceMeshIds, so discarding has to go
    // through both.
    controller->tracing().tracePreviewIds.push_back(stray->id);

    controller->tracing().discardTracePreviews();
    EXPECT_TRUE(noneInScene(previews));
    EXPECT_EQ(scene->findMeshRecursive(stray->id), nullptr);
    EXPECT_TRUE(a->traceMeshIds.empty());
    EXPECT_TRUE(controller->tracing().tracePreviewIds.empty());
    EXPECT_EQ(imageOutlineMesh(a), nullptr);
    EXPECT_TRUE(controller->tracing().traceState()->traceMeshNames().isEmpty());
    EXPECT_EQ(scene->findMeshRecursive(a->id), a);
    // A second call finds nothing left to take out and must leave the picture itself alone.
    controller->tracing().discardTracePreviews();
    EXPECT_EQ(scene->findMeshRecursive(a->id), a);
}

TEST_F(ControllerTracing, OnlyPictureEntriesWhoseFirstMeshIsSelectedAreHidden)
{
    Mesh *a = addPicture(0.0f);
    Mesh *b = addPicture(40.0f);
    Mesh *c = addPicture(80.0f);
    auto entry = [](int id, std::vector<std::string> uuids) {
        auto *g = new Graphics;
        g->setType(0);
        g->setId(id);
        g->setShowState(true);
        g->setListMeshesUuids(std::move(uuids));
        return g;
    };
    // Only the first id of an entry decides. This entry starts with the selected a, so it is
    // hidden together with c, which is not selected. The second starts with the unselected b, so
    // it stays shown although it lists a as well.
    Graphics *first = entry(1, {a->id, c->id});
    Graphics *second = entry(2, {b->id, a->id});
    item->setGraphicsList({first, second});
    scene->selectMeshes({a}, true);
    controller->tracing().hideTracedImages();
    EXPECT_FALSE(first->getShowState());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(second->getShowState());
    EXPECT_TRUE(b->isVisible());
    // Hidden meshes must not stay selected.
    EXPECT_TRUE(scene->selection.empty());
}

TEST_F(ControllerTracing, APictureAdjustmentIsOneUndoableStep)
{
    CommandStack *stack = controller->commandStack();
    stack->clear();
    Mesh *picture = addPicture(0.0f);
    Mesh *outline = addOutline({{0, 0}, {5, 0}, {5, 5}});
    // Three attempts with the same values: no selection, outline first, picture first. Only the
    // last may add a step, since the first selected mesh alone decides and an outline behind it
    // does no harm.
    controller->adjustSelectedImage(20.0, 10.0, 1.5);
    EXPECT_TRUE(stack->undoList.empty()) << "nothing selected";
    scene->selectMeshes({outline, picture}, true);
    controller->adjustSelectedImage(20.0, 10.0, 1.5);
    EXPECT_TRUE(stack->undoList.empty()) << "the first selected is no picture";

    scene->selectMeshes({picture, outline}, true);
    controller->adjustSelectedImage(20.0, 10.0, 1.5);
    ASSERT_EQ(stack->undoList.size(), 1u);
    const Image_Attr applied = imageAttributesOf(picture);
    EXPECT_DOUBLE_EQ(applied.brightness, 20.0);
    EXPECT_DOUBLE_EQ(applied.contrast, 10.0);
    EXPECT_DOUBLE_EQ(applied.gamma, 1.5);
    // Undoing brings back the values of an untouched picture, brightness 0 and gamma 1.
    controller->edits().undo();
    const Image_Attr undone = imageAttributesOf(picture);
    EXPECT_DOUBLE_EQ(undone.brightness, 0.0);
    EXPECT_DOUBLE_EQ(undone.gamma, 1.0);
    stack->clear();
}

// The laser image dialog reaches the pictures through its hooks: the operation's objects
// become the selection, which must be pictures alone, and the first takes the step.
TEST_F(ControllerTracing, ImageDialogHooksSelectAndAdjustThePictures)
{
    CommandStack *stack = controller->commandStack();
    stack->clear();
    Mesh *picture = addPicture(0.0f);
    Mesh *outline = addOutline({{0, 0}, {5, 0}, {5, 5}});
    // Both hooks have to be set before they are called below; calling an empty function object
    // would throw.
    ASSERT_TRUE(ImageAdjustHooks::selectImages() && ImageAdjustHooks::apply());
    EXPECT_FALSE(ImageAdjustHooks::selectImages()({}));
    // A mixed list is refused, yet both objects are selected afterwards. The return value, not the
    // selection, tells the dialog whether it may go on.
    EXPECT_FALSE(ImageAdjustHooks::selectImages()({picture->id, outline->id}));
    EXPECT_EQ(scene->selection.size(), 2u);
    EXPECT_FALSE(ImageAdjustHooks::selectImages()({"gone"}));
    ASSERT_TRUE(ImageAdjustHooks::selectImages()({picture->id}));
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{picture});
    // Takes no ids: it works on the selection that the accepted call before it left.
    ImageAdjustHooks::apply()(-15.0, 30.0, 0.8);
    ASSERT_EQ(stack->undoList.size(), 1u);
    EXPECT_DOUBLE_EQ(imageAttributesOf(picture).brightness, -15.0);
    EXPECT_DOUBLE_EQ(imageAttributesOf(picture).gamma, 0.8);
    stack->clear();
}

class ControllerModelContour : public ControllerTracing
{
protected:
    // A model as the loader attaches it: a group named by its label holding a box.
    Mesh *addModel(const std::string &label, float x)
    {
        auto *group = new Mesh(label);
        group->kind = 256;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(scene->attachToAxisNode(group), nullptr);
        Mesh *box = scene->createCubeMesh(glm::vec3(x, 0, 0), 10, 20, 5);
        box->kind = 1;
        group->add(box);
        // Runs once the box hangs in the group, so its placement is current before the bounding
        // box is worked out.
        group->updateMatrixWorld();
        box->updateBoundingBox();
        return box;
    }
};

TEST_F(ControllerModelContour, OutlinesModelsIntoTheEntryOfTheirFile)
{
    Mesh *box = addModel("C:/parts/bracket.step", 0.0f);
    // Called before tracing so that the counting slot is connected in time; the number itself is
    // only a starting point.
    const int announced = objectListChanges();
    const int firstId = manager->projectData().nGraphihcessMaxNum;
    scene->selectMeshes({box}, true);
    // Cleared so that the flag read after the call can only have been set by the trace. The second
    // round below does the same.
    manager->setProjectModified(false);
    ASSERT_EQ(controller->tracing().traceModelContour(), 0);
    EXPECT_TRUE(manager->isProjectModified());
    ASSERT_EQ(item->getGraphicsList().size(), 1);
    Graphics *entry = item->getGraphicsList().front();
    // Only the last part of the label's path names the entry: "C:/parts/bracket.step" gives
    // "bracket.step".
    EXPECT_EQ(entry->getName(), QStringLiteral("bracket.step"));
    EXPECT_EQ(entry->getType(), 1);
    // The entry takes the project's running number as its id, and the number then moves on by one,
    // so the next entry cannot get the same id.
    EXPECT_EQ(entry->getId(), firstId);
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, firstId + 1);
    EXPECT_TRUE(entry->getShowState());
    EXPECT_FALSE(entry->getActiveState());
    const std::vector<std::string> outlines = entry->getListMeshesUuids();
    ASSERT_EQ(outlines.size(), 1u);
    Mesh *outline = scene->findMeshRecursive(outlines[0]);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->kind, MeshKind::Shape);
    const Box3 around = outline->worldBoundingBox();
    // The box is 10 by 20 by 5. Its outline keeps the 10 and the 20, so it is the shape seen along
    // the height.
    EXPECT_NEAR(around.size().x, 10.0f, 1e-3f);
    EXPECT_NEAR(around.size().y, 20.0f, 1e-3f);
    EXPECT_EQ(objectListChanges(), announced + 1);

    // Again: the same entry grows, and no new entry is announced.
    manager->setProjectModified(false);
    ASSERT_EQ(controller->tracing().traceModelContour(), 0);
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_EQ(item->getGraphicsList().size(), 1);
    EXPECT_EQ(entry->getListMeshesUuids().size(), 2u);
    // The new outline is appended and the earlier one stays in front. Unlike pictures, models keep
    // the outlines of earlier traces.
    EXPECT_EQ(entry->getListMeshesUuids().front(), outlines[0]);
    EXPECT_EQ(objectListChanges(), announced + 1);
}

TEST_F(ControllerModelContour, APictureAmongTheModelsChangesNothing)
{
    Mesh *box = addModel("bracket.step", 0.0f);
    Mesh *picture = addPicture(40.0f);
    const std::size_t children = scene->currentAxisNode()->children.size();
    scene->selectMeshes({box, picture}, true);
    // One picture refuses the whole selection, although the box alone could be outlined. An empty
    // selection gives the same -1, and the unchanged child count shows that no mesh was added on
    // the way.
    EXPECT_EQ(controller->tracing().traceModelContour(), -1);
    scene->clearSelectionHighlight();
    EXPECT_EQ(controller->tracing().traceModelContour(), -1);
    EXPECT_TRUE(item->getGraphicsList().isEmpty());
    EXPECT_EQ(scene->currentAxisNode()->children.size(), children);
}

} // namespace
} // namespace controllertest
