// The Bottom alignment page of a two-sided board in the main window on the X screen, its
// centre alignment running with the move dialog in its centre mode, in English and
// Simplified Chinese: no label clipped, none left English in Chinese.

#include "SchemeTestSupport.h"

#include "SchemeScreens.h"

#include <support/BoardLayers.h>

#include <editing/MoveDlg.h>
#include <operations/ModeSelectorWidget.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBWorkflowController.h>
#include <schemeui/SchemeSetUpPage.h>
#include <support/Wait.h>

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>

#include <algorithm>

namespace fenrik::test {
namespace {

class PcbAlignmentScreens : public LanguageWindowTest
{
protected:
    void SetUp() override
    {
        LanguageWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->resize(1280, 900);
        window->show();
    }
    // A shown board layer of the side: one pad.
    Mesh *addPad(Scene *view, PcbSourceSide side, const glm::vec3 &at, int id)
    {
        Mesh *pad = view->createCubeMesh(glm::vec3(0.0f), 12.0f, 8.0f, 0.5f);
        pad->setPosition(at);
        if (!view->attachToAxisNode(pad))
            return nullptr;
        pad->updateMatrixWorld();
        pad->updateBoundingBox();
        addBoardLayer(side, {pad->id}, id);
        return pad;
    }
    // Opens a 30 x 20 mm copper pour with four pads, written into the folder, as a board.
    bool openCopperFile(const QTemporaryDir &folder)
    {
        const QString path = folder.filePath(QStringLiteral("board-F_Cu.gtl"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,2.0*%\nG36*\nX0Y0D02*\nX300000Y0D01*\n"
                   "X300000Y200000D01*\nX0Y200000D01*\nX0Y0D01*\nG37*\nD10*\nX50000Y250000D03*\n"
                   "X100000Y250000D03*\nX200000Y250000D03*\nX250000Y250000D03*\nM02*\n");
        file.close();
        window->sltOpenProject(path);
        auto *selector = window->findChild<ModeSelectorWidget *>();
        if (!selector)
            return false;
        emit selector->sigModeSelector(ModePCB);
        QCoreApplication::processEvents();
        return true;
    }
};

TEST_P(PcbAlignmentScreens, TheBottomPagesCentreAlignmentInTheWindow)
{
    CutterPathDesignArea *area = startProject(ModePCB);
    ASSERT_TRUE(area);
    QCoreApplication::processEvents();
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.emSchemeType, SchemePCB);
    project.bCurSchemeWidget = true;
    project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
    Scene *view = DesignAreaController::instance()->scene();
    ASSERT_TRUE(view && view->currentAxisNode());
    Mesh *topPad = addPad(view, PcbSourceSide::Top, glm::vec3(30, 20, 0), 501);
    Mesh *bottomPad = addPad(view, PcbSourceSide::Bottom, glm::vec3(5, 4, 0), 502);
    ASSERT_TRUE(topPad && bottomPad);

    auto *panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_TRUE(panel);
    auto *page = new PCBAlignmentWidget(*ProjectManager::instance(), 2);
    panel->addWidget(page);
    panel->setCurrentWidget(page);
    page->findChild<QPushButton *>("btnCenterAlignBottom")->click();
    QCoreApplication::processEvents();
    PCBWorkflowController *pcb = area->pcbBridge().pcbWorkflowController();
    ASSERT_TRUE(pcb && pcb->isCenterAlignmentActive());
    auto *dialog = area->findChild<MoveDlg *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(dialog->isCenterToCenter());
    // The Bottom reference picked: the page asks for the Top one.
    Sigs::instance()->moveFinished(bottomPad);
    QCoreApplication::processEvents();
    EXPECT_EQ(pcb->alignmentController()->centerAlignmentStep(), 1);

    expectLabelsReadable(page);
    expectLabelsReadable(dialog);
    if (chinese()) {
        EXPECT_NE(page->findChild<QPushButton *>("btnCenterAlignBottom")->text(),
                  QStringLiteral("Exit center alignment"));
    }
    saveScreenshot(window->grab(), QStringLiteral("pcb-centre-alignment-%1").arg(GetParam()));

    // The Top pick ends it: the page says where the Bottom side went.
    Sigs::instance()->moveFinished(topPad);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pcb->isCenterAlignmentActive());
    EXPECT_FALSE(dialog->isVisible());
    expectLabelsReadable(page);
    saveScreenshot(window->grab(), QStringLiteral("pcb-centre-aligned-%1").arg(GetParam()));
}

// A board file opened in the window with the board mode: its layer is in the view.
TEST_P(PcbAlignmentScreens, ABoardFileOpensAsABoardProject)
{
    QTemporaryDir folder;
    ASSERT_TRUE(openCopperFile(folder));
    const ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.emSchemeType, SchemePCB);
    ASSERT_EQ(project.pcbProject.sources.size(), 1);
    const PcbSource &source = project.pcbProject.sources.first();
    EXPECT_EQ(source.sourceSide, PcbSourceSide::Top);
    // Its drawing and its pads, each a layer entry; the drawing's five outlines are drawn
    // as one mesh, the four pads as another.
    const QList<Graphics *> layers = source.primaryReferences(project);
    ASSERT_EQ(layers.size(), 2);
    Scene *view = DesignAreaController::instance()->scene();
    ASSERT_TRUE(view);
    for (Graphics *layer : layers) {
        ASSERT_EQ(layer->getListMeshesUuids().size(), 1u);
        const Mesh *group = view->findMeshRecursive(layer->getListMeshesUuids().front());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->children.size(), 1u) << group->name;
    }
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    saveScreenshot(window->grab(), QStringLiteral("pcb-board-opened-%1").arg(GetParam()));
}

// A board opened from its files walks the set-up, mapping, Top alignment and Top strategy
// pages in the window, the last one generating; saved there and opened again, it comes back
// on that page.
TEST_P(PcbAlignmentScreens, ABoardWalksItsPagesAndReopensOnTheStoredOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(openCopperFile(folder));
    auto *area = window->findChild<CutterPathDesignArea *>();
    ASSERT_TRUE(area);
    PCBWorkflowController *pcb = area->pcbBridge().pcbWorkflowController();
    ASSERT_TRUE(pcb);
    auto *panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_TRUE(panel);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    QCoreApplication::processEvents();
    auto *mapping = qobject_cast<PCBLayerMappingPanel *>(panel->currentWidget());
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->rowCount(), 1);
    expectLabelsReadable(mapping);
    // The row's own controls, in the window's language; a click on the file selects its layer.
    auto *shown = mapping->findChild<QCheckBox *>("chkIsShowMappingSource");
    auto *remove = mapping->findChild<QToolButton *>("mappingDeleteButton");
    ASSERT_TRUE(shown && remove);
    EXPECT_EQ(shown->toolTip(),
              chinese() ? QStringLiteral("隐藏此文件") : QStringLiteral("Hide this file"));
    EXPECT_EQ(remove->toolTip(), chinese() ? QStringLiteral("删除此电路板文件")
                                           : QStringLiteral("Delete this PCB file"));
    EXPECT_FALSE(remove->icon().isNull()) << "the delete button is a picture";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(mapping->findChild<QLabel *>("mappingFileName"), &press);
    QCoreApplication::processEvents();
    EXPECT_FALSE(DesignAreaController::instance()->scene()->selection.empty());
    saveScreenshot(window->grab(), QStringLiteral("pcb-layer-mapping-%1").arg(GetParam()));

    const auto next = [&] {
        QWidget *page = panel->currentWidget();
        auto *button = page->findChild<QPushButton *>(
            isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext");
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        QCoreApplication::processEvents();
    };
    next();
    ASSERT_TRUE(isPCBAlignmentPage(panel->currentWidget()));
    next();
    auto *strategy = qobject_cast<PCBStrategyWidget *>(panel->currentWidget());
    ASSERT_TRUE(strategy);
    EXPECT_EQ(strategy->pageId(), "strategy_top");
    EXPECT_EQ(strategy->buttons()->nextText(),
              chinese() ? QStringLiteral("生成刀路") : QStringLiteral("Generate Path"));
    // The outline setup, the copper, the mask opened over the copper's pads and the outline
    // to cut, in that order.
    const QList<QFrame *> frames =
        strategy->findChild<QWidget *>("scrollAreaWidgetContents")
            ->findChildren<QFrame *>("strategyCard", Qt::FindDirectChildrenOnly);
    QList<int> cards;
    for (QFrame *card : frames)
        cards << card->property("pcbLayerType").toInt();
    EXPECT_EQ(cards, (QList<int>{0, 1, 2, 6}));
    EXPECT_EQ(strategy->cardCount(), 4);
    // The new cards are shown and laid out a few turns later; then none is squeezed.
    const auto settled = [&] {
        return std::all_of(frames.begin(), frames.end(), [](QFrame *card) {
            return card->height() >= card->minimumSizeHint().height();
        });
    };
    for (int turn = 0; turn < 20 && !settled(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(settled());
    expectLabelsReadable(strategy);
    saveScreenshot(window->grab(), QStringLiteral("pcb-strategy-top-%1").arg(GetParam()));

    const QString saved = folder.filePath(QStringLiteral("board.fks"));
    QString error;
    ASSERT_TRUE(ProjectManager::instance()->saveProjectFile(saved, error)) << error.toStdString();
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    window->sltOpenProject(saved);
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ProjectManager::instance()->projectData().pcbProject.currentWizardPageId,
              "strategy_top");
    auto *back = qobject_cast<PCBStrategyWidget *>(panel->currentWidget());
    ASSERT_TRUE(back) << "reopened on " << panel->currentWidget()->objectName().toStdString();
    EXPECT_EQ(back->pageId(), "strategy_top");
}

// A two-sided board in the window: past the mapping page each side's layer hangs under its
// own machining coordinate and the Bottom alignment page shows both sides.
TEST_P(PcbAlignmentScreens, ATwoSidedBoardIsPlacedOnBothSidesPastTheMapping)
{
    QTemporaryDir folder;
    ASSERT_TRUE(openCopperFile(folder));
    auto *area = window->findChild<CutterPathDesignArea *>();
    ASSERT_TRUE(area);
    const QString bottomFile = folder.filePath(QStringLiteral("board-B_Cu.gbl"));
    QFile file(bottomFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,2.0*%\nD10*\nX50000Y50000D03*\n"
               "X250000Y150000D03*\nM02*\n");
    file.close();
    area->importModelFiles({bottomFile});
    QCoreApplication::processEvents();
    const ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.pcbProject.sources.size(), 2);
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    auto *panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_TRUE(panel);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    QCoreApplication::processEvents();
    auto *mapping = qobject_cast<PCBLayerMappingPanel *>(panel->currentWidget());
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->rowCount(), 2);
    for (const char *page : {"btnPcbPageNext", "btnAlignmentNext"}) {
        auto *button = panel->currentWidget()->findChild<QPushButton *>(page);
        ASSERT_TRUE(button && button->isEnabled()) << page;
        button->click();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(pcbAlignmentPageMode(panel->currentWidget()), 2);
    Scene *view = DesignAreaController::instance()->scene();
    const auto bottomFace = project.designItems.find(1);
    ASSERT_TRUE(bottomFace != project.designItems.end() && bottomFace->second);
    ASSERT_TRUE(view->findAxisNodeMesh(bottomFace->second->getUuid()));
    EXPECT_TRUE(project.pcbProject.bottomFace.manualMirrorApplied);
    for (const PcbSource &source : project.pcbProject.sources)
        for (const QString &id : source.objectReference.meshUuids) {
            Mesh *mesh = view->findMeshRecursive(id.toStdString());
            ASSERT_TRUE(mesh);
            EXPECT_TRUE(mesh->isVisible());
        }
    expectLabelsReadable(panel->currentWidget());
    saveScreenshot(window->grab(), QStringLiteral("pcb-two-sided-bottom-%1").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, PcbAlignmentScreens,
                         ::testing::Values(QString("en"), QString("zh_CN")),
                         [](const auto &language) { return language.param.toStdString(); });

} // namespace
} // namespace fenrik::test
