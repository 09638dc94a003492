// The trace dialog on pictures of the controller's scene: the opening preview traces with the
// values shown, a change replaces the preview, Cancel leaves none, OK keeps the outlines.

#include "ControllerFixture.h"

#include <editing/internal/EditModals.h>
#include <editing/internal/TraceDlg.h>

#include <project/DesignItem.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/scene/commands/CommandStack.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

namespace controllertest {

// Each test drives a real TraceDlg against the scene and controller inherited from the base
// fixture, then judges it by the mesh ids and points left in that scene. Warnings are collected in
// a list, so tests can count them.
class TraceDlgTest : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        ControllerCommandsTest::SetUp();
        ProjectData &project = manager->projectData();
        // Assigning here replaces whatever item the current machining angle already had, so each
        // test starts from an empty one.
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
        // The hook outlives the test and captures this fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        EditModals::warning() = [this](QWidget *, const QString &, const QString &text) {
            warnings << text;
        };
    }
    void TearDown() override
    {
        EditModals::warning() = nullptr;
        ControllerCommandsTest::TearDown();
    }
    // The points of the picture's trace meshes, in order.
    std::vector<glm::vec3> tracePoints(const Mesh *picture) const
    {
        std::vector<glm::vec3> points;
        // Ids with no mesh in the scene, or a mesh without geometry, are skipped. An empty result
        // would equal another empty one, so check for points before comparing two traces.
        for (const std::string &id : picture->traceMeshIds)
            if (Mesh *m = scene->findMeshRecursive(id); m && m->geometry)
                points.insert(points.end(), m->geometry->position.values.begin(),
                              m->geometry->position.values.end());
        return points;
    }
    // Zero means all the given meshes are gone; a result equal to ids.size() means all are still
    // there.
    std::size_t inScene(const std::vector<std::string> &ids) const
    {
        std::size_t n = 0;
        for (const std::string &id : ids)
            n += scene->findMeshRecursive(id) ? 1 : 0;
        return n;
    }

    QStringList warnings;
};

// The opening preview used to trace with smoothness 1 and optimize 0 whatever the fields
// showed, while OK used the fields.
TEST_F(TraceDlgTest, OpeningPreviewTracesWithTheValuesShown)
{
    Mesh *picture = addPicture(0.0f);
    TraceDlg dlg;
    // The fields are set before the trace starts. Set afterwards, they would trigger a new preview
    // and hide which values the opening one used.
    dlg.smoothnessField()->setValue(0.25);
    dlg.optimizeField()->setValue(2.0);
    dlg.startImageTrace({picture->id});
    EXPECT_TRUE(dlg.isImagePage());
    const std::vector<glm::vec3> shown = tracePoints(picture);
    ASSERT_FALSE(shown.empty());
    // Tracing again directly with 0.25 and 2.0 must give the same points in the same order as the
    // dialog's opening preview.
    controller->tracing().previewTrace(0, 128, QColor(255, 0, 255), false, 0.25, 2.0);
    EXPECT_EQ(tracePoints(picture), shown);
}

TEST_F(TraceDlgTest, AChangeReplacesThePreviewAndCancelLeavesNone)
{
    Mesh *picture = addPicture(0.0f);
    TraceDlg dlg;
    dlg.startImageTrace({picture->id});
    // A copy, because the controller's own list changes with the next preview.
    const std::vector<std::string> first = controller->tracing().tracePreviewIds;
    ASSERT_FALSE(first.empty());
    dlg.thresholdField()->setValue(200);
    EXPECT_EQ(inScene(first), 0u);
    EXPECT_EQ(inScene(controller->tracing().tracePreviewIds),
              controller->tracing().tracePreviewIds.size());
    // A cut-off above the threshold is brought down to it.
    dlg.cutOffField()->setValue(230);
    EXPECT_EQ(dlg.cutOffField()->value(), 200);
    const std::vector<std::string> last = controller->tracing().tracePreviewIds;
    dlg.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
    EXPECT_EQ(inScene(last), 0u);
    EXPECT_TRUE(controller->tracing().tracePreviewIds.empty());
    EXPECT_NE(scene->findMeshRecursive(picture->id), nullptr);
}

TEST_F(TraceDlgTest, OkWithDeleteKeepsTheOutlinesAndRemovesThePictureInOneStep)
{
    Mesh *picture = addPicture(0.0f);
    // The id is copied because the picture is looked up by it after OK has taken it out of the
    // scene.
    const std::string pictureId = picture->id;
    TraceDlg dlg;
    dlg.startImageTrace({pictureId});
    dlg.deleteBox()->setChecked(true);
    const std::size_t steps = controller->commandStack()->undoList.size();
    dlg.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    const std::vector<std::string> outlines = picture->traceMeshIds;
    EXPECT_EQ(scene->findMeshRecursive(pictureId), nullptr);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(inScene(outlines), outlines.size());
    // One more undo entry than before: keeping the outlines and deleting the picture are undone
    // together.
    EXPECT_EQ(controller->commandStack()->undoList.size(), steps + 1);
    EXPECT_TRUE(controller->tracing().tracePreviewIds.empty());
}

TEST_F(TraceDlgTest, ASliderHeldDownTracesOnlyWhenLetGo)
{
    Mesh *picture = addPicture(0.0f);
    TraceDlg dlg;
    dlg.startImageTrace({picture->id});
    const std::vector<std::string> opening = controller->tracing().tracePreviewIds;
    // Pressed without the focus: the flag must still be set and cleared.
    QSlider *threshold = dlg.findChild<QSlider *>(QStringLiteral("horizontalSlider_threshold"));
    // Emitting the signal by hand leaves the slider's own isSliderDown() false, so the dialog has
    // to go by the signals.
    emit threshold->sliderPressed();
    threshold->setValue(200);
    EXPECT_EQ(dlg.thresholdField()->value(), 200);
    // The field follows the slider to 200 while it is held, but the ids stay those of the opening
    // preview.
    EXPECT_EQ(controller->tracing().tracePreviewIds, opening);
    emit threshold->sliderReleased();
    EXPECT_NE(controller->tracing().tracePreviewIds, opening);
    const std::vector<std::string> released = controller->tracing().tracePreviewIds;
    ASSERT_FALSE(released.empty());
    // With the slider released, a field change must trace at once; a flag still set would leave
    // the ids unchanged.
    dlg.thresholdField()->setValue(100);
    EXPECT_NE(controller->tracing().tracePreviewIds, released);
}

TEST_F(TraceDlgTest, ModelPageWithoutAModelWarnsAndStaysOpen)
{
    TraceDlg dlg;
    dlg.startModelTrace();
    // A dialog that was never shown is not visible, so without this the check after Cancel would
    // prove nothing.
    dlg.show();
    dlg.findChild<QPushButton *>(QStringLiteral("pushButton_ok_3D"))->click();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(dlg.isVisible());
    dlg.findChild<QPushButton *>(QStringLiteral("pushButton_cancel_3D"))->click();
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace controllertest
