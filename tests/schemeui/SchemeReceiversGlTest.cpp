// What the work area hands on to the scheme pages of a project started in the main window:
// the chosen mode's file kinds to the set-up form's drop area, and the four-axis supports'
// sizes, once given defaults, to the relief page's boxes.

#include "SchemeTestSupport.h"

#include "../app/window/WindowTestSupport.h"
#include "SchemeScreens.h"

#include <project/Graphics.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <schemeui/ProjectBasicInfoWidget.h>
#include <schemeui/Relief4DSchemeWgt.h>
#include <schemeui/SchemeSession.h>
#include <schemeui/SchemeSetUpPage.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/DesignAreaController.h>

#include <QGuiApplication>

namespace fenrik::test {
namespace {

class SchemeReceivers : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        window->resize(1280, 900);
        window->show();
    }
    void TearDown() override
    {
        if (window) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }
};

TEST_F(SchemeReceivers, TheChosenModeGivesTheSetUpDropAreaItsFileKinds)
{
    const struct
    {
        ModeSelectorType mode;
        int kind;
    } cases[] = {
        {ModeVector2D, 1}, {Mode3DModel, 4}, {ModePCB, 3}, {ModeRelief3Axis, 2}, {ModeLaser, 1}};
    for (const auto &c : cases) {
        CutterPathDesignArea *area = startProject(c.mode);
        ASSERT_TRUE(area);
        SchemeSetUpPage *page = SchemeSetUpPage::existing(area);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->form()->fileDropArea()->fileType(), c.kind) << int(c.mode);
        ProjectManager::instance()->setProjectModified(false);
        window->confirmCloseProject();
    }
}

// A file dropped on the set-up form is the project's at once: closing before its import
// has ended still asks to save. An empty drop changes nothing.
TEST_F(SchemeReceivers, AFileDroppedOnTheSetUpFormModifiesTheProject)
{
    CutterPathDesignArea *area = startProject(Mode3DModel);
    ASSERT_TRUE(area);
    SchemeSetUpPage *page = SchemeSetUpPage::existing(area);
    ASSERT_TRUE(page);
    CustomFileDragWidget *drop = page->form()->fileDropArea();
    ProjectManager::instance()->setProjectModified(false);
    emit drop->sigFilterStrings({});
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    emit drop->sigFilterStrings({testDataPath(QStringLiteral("render/step_block.stl"))});
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    ASSERT_TRUE(waitUntil([area] { return !area->isImporting(); }, 30000));
    SchemeSession *session = SchemeSession::of(area);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->workspaceHoldsModel());
}

TEST_F(SchemeReceivers, DefaultSupportSizesShowOnTheReliefPage)
{
    CutterPathDesignArea *area = startProject(ModeRotary4Axis);
    ASSERT_TRUE(area);
    Relief4DSchemeWgt *page = reliefPageOf(area);
    ASSERT_TRUE(page);
    auto *d1 = page->findChild<UnitDoubleSpinBox *>("dspbDiameter1");
    auto *d2 = page->findChild<UnitDoubleSpinBox *>("dspbDiameter2");
    auto *length = page->findChild<UnitDoubleSpinBox *>("dspbLength");
    ASSERT_TRUE(d1 && d2 && length);

    ProjectData &project = ProjectManager::instance()->projectData();
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 100.0;
    project.stStockInfo.width = 40.0;
    project.stStockInfo.height = 30.0;
    project.stStockInfo.material.metalDuty = 0;
    Relief4DSchemeInfo &scheme = project.relief4DScheme;
    scheme.bAutoTab = true;
    scheme.dDiameter1 = scheme.dDiameter2 = scheme.dLength = 0.0;

    // A model the supports hold, in the current frame.
    QCoreApplication::processEvents();
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    Scene *view = DesignAreaController::instance()->scene();
    ASSERT_TRUE(view && view->currentAxisNode());
    Mesh *model = view->createCubeMesh(glm::vec3(0.0f), 40.0f, 12.0f, 10.0f);
    ASSERT_TRUE(view->attachToAxisNode(model));
    model->updateMatrixWorld();
    model->updateBoundingBox();
    auto graphic = std::make_unique<Graphics>();
    graphic->setListMeshesUuids({model->id});
    project.lst3DModels.push_back(std::move(graphic));
    scheme.lstSelectMashID = {model->id};
    page->setChosenObjects({model->id}, 1, true, true);

    ASSERT_GT(area->updateFourAxisSupports(), 0);
    EXPECT_DOUBLE_EQ(scheme.dDiameter1, 30.0);
    EXPECT_DOUBLE_EQ(d1->value(), scheme.dDiameter1);
    EXPECT_DOUBLE_EQ(d2->value(), scheme.dDiameter2);
    EXPECT_DOUBLE_EQ(length->value(), scheme.dLength);

    // Sizes the user set stay as they are, on the page and in the record.
    scheme.dDiameter1 = 22.0;
    d1->setValue(22.0);
    ASSERT_GT(area->updateFourAxisSupports(), 0);
    EXPECT_DOUBLE_EQ(scheme.dDiameter1, 22.0);
    EXPECT_DOUBLE_EQ(d1->value(), 22.0);
}

} // namespace
} // namespace fenrik::test
