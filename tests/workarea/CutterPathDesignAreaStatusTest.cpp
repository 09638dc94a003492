// The status bar under the page's 3D view: the selection's position and size, or the keys of
// the left-button modes while nothing is selected.
#include "ControllerFixture.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>

#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/board/internal/PCBLayerVisibility.h>

#include <project/DesignItem.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Sigs.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using controllertest::ControllerTest;

const QString kModeHelp = QStringLiteral(
    "\u3010Switch Left Button Mode\u3011 [A] - Pointer mode | [W] - Pan view | [X] - Rotate "
    "view | [Z] - Zoom in / Alt Zoom out");

class PageStatus : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    QString text(const char *name) const
    {
        // The whole text: the bar cuts what does not fit and shows the rest as its tooltip.
        auto *label = area->findChild<QLabel *>(QLatin1String(name));
        return label ? label->property("fullText").toString() : QStringLiteral("<none>");
    }

    QString sizeText(const glm::vec3 &s) const
    {
        return QStringLiteral("Size Length:%1 Width:%2 Height:%3").arg(n(s.x), n(s.y), n(s.z));
    }
    static QString n(float v) { return QString::number(static_cast<double>(v), 'f', 3); }

    std::unique_ptr<CutterPathDesignArea> area;
};

// The board pages select and drop objects from code, not by a pick in the view: a file's card
// pressed on the mapping page, the Top side taken for its move and let go after it.
TEST_F(PageStatus, WhatTheBoardPagesSelectShowsAndWhatTheyDropGivesTheHelpBack)
{
    ProjectData &project = manager->projectData();
    project.emSchemeType = SchemePCB;
    project.designItems[0] = std::make_unique<DesignItem>();
    project.designItems[0]->setUuid(scene->currentAxisNode()->id);
    Mesh *top = addBox({10, 20, 0}, {4, 6, 2});
    Mesh *bottom = addBox({40, 20, 0}, {8, 3, 1});
    fenrik::test::addBoardLayer(PcbSourceSide::Top, {top->id}, 701);
    fenrik::test::addBoardLayer(PcbSourceSide::Bottom, {bottom->id}, 702);
    project.pcbProject.refreshBoardMode();
    const QString bottomFile = project.pcbProject.sources[1].sourceId;

    // The card's press, as the workflow hands it on.
    highlightPcbSource(ProjectManager::instance()->projectData(), bottomFile, controller);
    ASSERT_EQ(scene->selection, std::vector<Mesh *>{bottom});
    EXPECT_EQ(text("lblGraphSize"), sizeText({8, 3, 1}));
    const glm::vec3 c = bottom->worldBoundingBox().center();
    EXPECT_EQ(text("lblGraphPos"),
              QStringLiteral("Position X: %1 Y: %2 Z: %3").arg(n(c.x), n(c.y), n(c.z)));
    // Leaving the mapping page lets the file go.
    highlightPcbSource(ProjectManager::instance()->projectData(), QString(), controller);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);

    PCBWorkflowController *workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    workflow->alignmentController()->beginTopObjectsMove();
    ASSERT_EQ(scene->selection, std::vector<Mesh *>{top});
    EXPECT_EQ(text("lblGraphSize"), sizeText({4, 6, 2}));
    workflow->exitTopObjectsMoveMode();
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);

    // A page that drops the selection straight in the scene: the bar reads it on the next page.
    highlightPcbSource(ProjectManager::instance()->projectData(), bottomFile, controller);
    ASSERT_EQ(text("lblGraphSize"), sizeText({8, 3, 1}));
    scene->clearSelectionHighlight();
    auto *pages = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(pages, nullptr);
    pages->setCurrentIndex(pages->addWidget(new QWidget));
    QCoreApplication::processEvents();
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);
}

TEST_F(PageStatus, TheSelectionShowsWhereItStandsAndHowLargeItIs)
{
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);

    Mesh *a = addBox({10, 20, 0}, {4, 6, 2});
    Mesh *b = addBox({30, 20, 0}, {4, 6, 2});
    scene->selection = {a, b};
    Sigs::instance()->selectMeshes(scene->selection);
    // The texts follow once the view has selected.
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);
    QCoreApplication::processEvents();
    const Box3 box = scene->selectionBoundingBox();
    const glm::vec3 c = box.center();
    const auto n = [](float v) { return QString::number(static_cast<double>(v), 'f', 3); };
    EXPECT_EQ(text("lblGraphPos"),
              QStringLiteral("Position X: %1 Y: %2 Z: %3").arg(n(c.x), n(c.y), n(c.z)));
    const glm::vec3 s = box.size();
    EXPECT_EQ(text("lblGraphSize"), QStringLiteral("Size Length:%1 Width:%2 Height:%3")
                                        .arg(n(s.x), n(s.y), n(s.z)));
    EXPECT_FLOAT_EQ(area->selectionSize().x, s.x);

    scene->selection.clear();
    Sigs::instance()->selectionCleared({});
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);
}

TEST_F(PageStatus, ATextTooLongForTheBarIsCutAndShownWholeAsItsTooltip)
{
    area->resize(700, 400);
    area->show();
    QCoreApplication::processEvents();
    auto *label = area->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    ASSERT_NE(label, nullptr);
    ASSERT_LT(label->width(), label->fontMetrics().horizontalAdvance(kModeHelp));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), kModeHelp);
    area->resize(4000, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), kModeHelp);
    EXPECT_TRUE(label->toolTip().isEmpty());
}

// The read-out of the point under the pointer takes its room only while the pointer moves over
// the view; the hint beside it yields then and has the whole bar back when the pointer leaves.
TEST_F(PageStatus, TheMouseReadOutTakesItsRoomOnlyWhileThePointerIsOverTheView)
{
    area->resize(900, 400);
    area->show();
    QCoreApplication::processEvents();
    auto *hint = area->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    auto *readOut = area->findChild<QLabel *>(QStringLiteral("lblMousePos"));
    QWidget *view = area->findChild<MainWidget *>();
    ASSERT_TRUE(hint && readOut && view);
    ASSERT_EQ(readOut->parentWidget(), hint->parentWidget());
    EXPECT_TRUE(readOut->isHidden());
    // The narrowest page on which the hint is whole, and a little to spare: too little for
    // the read-out beside it.
    int width = 600;
    for (; hint->text() != kModeHelp && width < 4000; width += 8) {
        area->resize(width, 400);
        QCoreApplication::processEvents();
    }
    area->resize(width + 40, 400);
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->text(), kModeHelp);

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QCoreApplication::processEvents();
    EXPECT_TRUE(readOut->isVisible());
    EXPECT_GE(readOut->width(), 100);
    EXPECT_LE(readOut->geometry().right(), hint->parentWidget()->contentsRect().right());
    EXPECT_LT(hint->geometry().right(), readOut->geometry().left());
    EXPECT_NE(hint->text(), kModeHelp);
    EXPECT_EQ(hint->toolTip(), kModeHelp);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    QCoreApplication::processEvents();
    EXPECT_TRUE(readOut->isHidden());
    EXPECT_EQ(readOut->property("fullText").toString(), QString());
    EXPECT_EQ(hint->text(), kModeHelp);
}

// On a page lower than the tool column the column reaches over the bar: the bar's texts begin
// right of it, where they can be read.
TEST_F(PageStatus, TheBarsTextsBeginRightOfAToolColumnThatReachesOverIt)
{
    area->resize(900, 700);
    area->show();
    QCoreApplication::processEvents();
    // The column as the edit dialogs' host lays it over the view.
    auto *column = new MenuListWidget(area.get());
    column->move(area->findChild<MainWidget *>()->mapTo(area.get(), QPoint(12, 12)));
    column->show();
    column->raise();
    auto *hint = area->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    ASSERT_TRUE(column && hint);
    QWidget *bar = hint->parentWidget();
    const auto columnInBar = [&] {
        return QRect(bar->mapFromGlobal(column->mapToGlobal(QPoint(0, 0))), column->size());
    };
    const auto firstText = [&] {
        int left = bar->width();
        for (QLabel *label : bar->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                left = std::min(left, label->geometry().left());
        return left;
    };
    // A narrow page crowds the texts up to the bar's left end.
    const int low = bar->mapTo(area.get(), QPoint(0, 0)).y() - column->height() / 2;
    area->resize(420, 700);
    QCoreApplication::processEvents();
    if (!columnInBar().intersects(bar->rect()))
        area->resize(420, std::max(200, low));
    QCoreApplication::processEvents();
    ASSERT_TRUE(columnInBar().intersects(bar->rect())) << "the column ends above the bar";
    EXPECT_GT(firstText(), columnInBar().right());

    // A page high enough for the column leaves the bar its own margin.
    area->resize(420, 2000);
    QCoreApplication::processEvents();
    ASSERT_FALSE(columnInBar().intersects(bar->rect()));
    EXPECT_LT(firstText(), columnInBar().right());
}

TEST_F(PageStatus, AGonePageHearsNothing)
{
    Mesh *a = addBox({0, 0, 0}, {1, 1, 1});
    scene->selection = {a};
    Sigs::instance()->selectMeshes(scene->selection);
    area.reset();
    // The queued refresh and later announcements find no page.
    QCoreApplication::processEvents();
    Sigs::instance()->selectionCleared({});
    SUCCEED();
}

} // namespace
