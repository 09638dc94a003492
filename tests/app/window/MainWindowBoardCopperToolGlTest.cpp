// A board whose narrowest copper gap (0.1 mm) is narrower than the cut of every engraving bit
// the program's start installs, imported into a board project in the shown window: the Top
// strategy page falls back on the narrowest bit and its copper card says that this bit does
// not isolate every copper feature, with the gap and the cut. Generated, the operations list's
// way back to the pages asks before the operations go, and No keeps them. Pictures in English
// and Simplified Chinese.

#include "StarterWindowTest.h"

#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbToolRules.h>
#include <project/DesignItem.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <schemeui/SchemeSetUpPage.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBStrategyWidget.h>
#include <operations/CutterCmbWgt.h>
#include <operations/KnifePathControl.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace fenrik::test {
namespace {

// Two 3 mm pads 0.1 mm apart on a 20 mm board, in millimetres.
const char *const kCopper = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,3.0X3.0*%\nD10*\n"
                            "X6500000Y6500000D03*\nX9600000Y6500000D03*\nM02*\n";
const char *const kEdge = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\n"
                          "X20000000Y0D01*\nX20000000Y20000000D01*\nX0Y20000000D01*\nX0Y0D01*\n"
                          "M02*\n";

bool writeFile(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

class MainWindowBoardCopperTool : public StarterWindowTest
{
protected:
    QStackedWidget *stack(CutterPathDesignArea *area) const
    {
        return qobject_cast<QStackedWidget *>(area->sidePanel());
    }
    bool clickNext(CutterPathDesignArea *area) const
    {
        QWidget *page = stack(area)->currentWidget();
        auto *next = page->findChild<QPushButton *>(isPCBAlignmentPage(page) ? "btnAlignmentNext"
                                                                             : "btnPcbPageNext");
        if (!next || !next->isEnabled())
            return false;
        next->click();
        QCoreApplication::processEvents();
        return true;
    }

    // The board imported into a new board project and the pages followed to its Top strategy,
    // whose copper check may still run.
    PCBStrategyWidget *openTopStrategy(QTemporaryDir &dir, CutterPathDesignArea *&area)
    {
        const QString copper = dir.filePath(QStringLiteral("gap-F_Cu.gbr"));
        const QString edge = dir.filePath(QStringLiteral("gap-Edge_Cuts.gbr"));
        const auto fail = [](const std::string &why) -> PCBStrategyWidget * {
            ADD_FAILURE() << why;
            return nullptr;
        };
        if (!writeFile(copper, kCopper) || !writeFile(edge, kEdge))
            return fail("the board's files were not written");
        area = startProject(ModePCB);
        if (!area)
            return fail("no board project");
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        for (const QString &file : {copper, edge}) {
            ModalDriver driver({file});
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
            if (!waitUntil([area] { return !area->isImporting(); }, 60000))
                return fail("the import did not end");
        }
        const auto sources = ProjectManager::instance()->projectData().pcbProject.sources.size();
        if (sources != 2)
            return fail(std::to_string(sources) + " sources instead of 2");
        SchemeSetUpPage::existing(area)
            ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
            ->click();
        QCoreApplication::processEvents();
        if (!qobject_cast<PCBLayerMappingPanel *>(stack(area)->currentWidget()))
            return fail("the layer mapping did not follow the set-up");
        PCBStrategyWidget *top = nullptr;
        for (int k = 0; k < 3 && !top; ++k) {
            if (!clickNext(area))
                return fail("no Next on " +
                            stack(area)->currentWidget()->objectName().toStdString());
            top = qobject_cast<PCBStrategyWidget *>(stack(area)->currentWidget());
        }
        return top;
    }
};

TEST_P(MainWindowBoardCopperTool, ABitWiderThanTheNarrowestGapIsSaidAndTheOperationsAreAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CutterPathDesignArea *area = nullptr;
    PCBStrategyWidget *top = openTopStrategy(dir, area);
    ASSERT_TRUE(top) << "the board reached its Top strategy page";
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([top] { return !top->isAnalysing(); }, 120000));
    QCoreApplication::processEvents();

    // The narrowest bit of the library is taken, and the card says its cut and margin are wider
    // than the gap.
    const PcbLayerStrategy *copperStrategy =
        pcbFindLayerStrategy(ProjectManager::instance()->projectData().pcbProject, 1,
                             PcbLayerType::Copper);
    ASSERT_TRUE(copperStrategy);
    EXPECT_TRUE(copperStrategy->parameters.value("copperToolIds")
                    .toArray()
                    .contains(QStringLiteral("fenrik-starter-tool-engrave-0_1-20")));
    const QString said =
        QCoreApplication::translate(
            "PcbCopperToolRecommendation",
            "No engraving tool isolates every copper feature: a copper gap of %1 mm was found, "
            "narrower than the %2 mm the recommended engraving tool needs (its %3 mm cut at a "
            "depth of %4 mm plus a %5 mm margin).")
            .arg(QStringLiteral("0.100"), QStringLiteral("0.128"), QStringLiteral("0.118"),
                 QStringLiteral("0.05"), QStringLiteral("0.010"));
    auto *note = top->findChild<QLabel *>(QStringLiteral("copperToolNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(said)) << note->text().toStdString();
    if (*GetParam().suffix)
        EXPECT_NE(note->text().left(10), QStringLiteral("No engravi"));
    if (auto *scroll = top->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
        scroll->ensureWidgetVisible(note);
    shoot(QStringLiteral("board_copper_tool_too_wide"));

    // A wider bit picked by hand is held to the same rules, and the card says so too.
    {
        CutterCmbWgt *engraving = nullptr;
        const QJsonArray ids = copperStrategy->parameters.value("copperToolIds").toArray();
        for (int slot = 0; slot < ids.size(); ++slot)
            if (ids[slot].toString() == QLatin1String("fenrik-starter-tool-engrave-0_1-20"))
                engraving = top->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot%1").arg(slot));
        ASSERT_NE(engraving, nullptr);
        Tool wider;
        ASSERT_TRUE(pcbToolLibrarySnapshot().findTool(
            QStringLiteral("fenrik-starter-tool-engrave-0_2-30"), wider));
        emit engraving->sigCutterChanged(wider);
        ASSERT_TRUE(waitUntil([top] { return !top->isAnalysing(); }, 120000));
        QCoreApplication::processEvents();
        note = top->findChild<QLabel *>(QStringLiteral("copperToolNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(),
                  QCoreApplication::translate("PCBStrategyWidget",
                                              "The chosen engraving tool cuts %1 mm at a depth of "
                                              "%2 mm and does not isolate every copper feature.")
                      .arg(QStringLiteral("0.227"), QStringLiteral("0.05")))
            << note->text().toStdString();
        if (auto *scroll = top->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
            scroll->ensureWidgetVisible(note);
        shoot(QStringLiteral("board_copper_tool_chosen_too_wide"));
    }

    // Generated: the way back to the pages asks first, and a closed question keeps all.
    // The solder mask opening waits for a tool the user picks: it is switched off here.
    for (QFrame *card : top->findChildren<QFrame *>(QStringLiteral("strategyCard")))
        if (card->property("pcbLayerType").toInt() == 2)
            for (QCheckBox *box : card->findChildren<QCheckBox *>())
                if (box->property("cardEnable").toBool() && box->isChecked())
                    box->click();
    QCoreApplication::processEvents();
    {
        // The calculation's progress is left to run.
        ModalDriver driver;
        ASSERT_TRUE(clickNext(area)) << top->buttons()->nextToolTip().toStdString();
        ASSERT_TRUE(waitUntil([area] { return !area->isGenerating(); }, 120000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join('\n').toStdString();
    }
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(item);
    const int made = item->getPathList().size();
    ASSERT_GT(made, 0);
    auto *back = area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnImgReturn"));
    ASSERT_TRUE(back && back->isVisible());
    shoot(QStringLiteral("board_operations_list"));
    {
        ModalDriver driver({QString::fromLatin1(ModalDriver::kClose)});
        driver.shotPrefix = QStringLiteral("board_back_to_steps") + QLatin1String(GetParam().suffix);
        back->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(driver.seen.size(), 1);
        EXPECT_TRUE(driver.seen[0].contains(QString::number(made)))
            << driver.seen[0].toStdString();
    }
    EXPECT_EQ(ProjectManager::instance()->currentDesignItem()->getPathList().size(), made);
    EXPECT_EQ(area->pathControl()->cards().size(), made);
    EXPECT_FALSE(ProjectManager::instance()->projectData().bCurSchemeWidget);
}

// The user picks the wider bit on the copper card while the page still looks for the bit to
// recommend: once that ends, the pick is the card's bit and the card says it does not isolate.
TEST_P(MainWindowBoardCopperTool, ABitPickedWhileTheRecommendationRunsIsCheckedOnceItEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CutterPathDesignArea *area = nullptr;
    PCBStrategyWidget *top = openTopStrategy(dir, area);
    ASSERT_TRUE(top) << "the board reached its Top strategy page";
    ASSERT_TRUE(waitUntil([top] { return top->isAnalysing(); }, 60000));
    // The copper card's bit list, as it stands now (the card is built again as it changes).
    const auto bitList = [top]() -> QComboBox * {
        for (QFrame *card : top->findChildren<QFrame *>(QStringLiteral("strategyCard")))
            if (card->property("pcbLayerType").toInt() == static_cast<int>(PcbLayerType::Copper))
                if (auto *slot =
                        card->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0")))
                    return slot->findChild<QComboBox *>(QStringLiteral("cmbCutter"));
        return nullptr;
    };
    Tool wider;
    ASSERT_TRUE(pcbToolLibrarySnapshot().findTool(
        QStringLiteral("fenrik-starter-tool-engrave-0_2-30"), wider));
    // Picked from the list as a click on its row does.
    QComboBox *list = bitList();
    ASSERT_NE(list, nullptr);
    const int row = list->findText(wider.getToolName());
    ASSERT_GE(row, 0) << wider.getToolName().toStdString();
    list->setCurrentIndex(row);
    emit list->activated(row);
    ASSERT_TRUE(top->isAnalysing()) << "picked while the recommendation runs";
    // Until nothing runs nor follows: the held pick's check starts from the event loop.
    bool settled = false;
    while (!settled && waitUntil([top] { return !top->isAnalysing(); }, 120000)) {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        settled = !top->isAnalysing();
    }
    ASSERT_TRUE(settled);

    const PcbLayerStrategy *copperStrategy = pcbFindLayerStrategy(
        ProjectManager::instance()->projectData().pcbProject, 1, PcbLayerType::Copper);
    ASSERT_TRUE(copperStrategy);
    const QJsonArray ids = copperStrategy->parameters.value("copperToolIds").toArray();
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids[0].toString(), QStringLiteral("fenrik-starter-tool-engrave-0_2-30"));
    list = bitList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), wider.getToolName());
    const QString said =
        QCoreApplication::translate("PCBStrategyWidget",
                                    "The chosen engraving tool cuts %1 mm at a depth of %2 mm and "
                                    "does not isolate every copper feature.")
            .arg(QStringLiteral("0.227"), QStringLiteral("0.05"));
    if (*GetParam().suffix)
        EXPECT_NE(said.left(10), QStringLiteral("The chosen"));
    auto *note = top->findChild<QLabel *>(QStringLiteral("copperToolNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), said.toStdString());
    if (auto *scroll = top->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
        scroll->ensureWidgetVisible(note);
    shoot(QStringLiteral("board_copper_tool_picked_while_recommending"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowBoardCopperTool,
                         ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
