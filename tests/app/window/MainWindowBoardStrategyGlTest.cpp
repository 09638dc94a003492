// A two-sided board imported into a board project in the shown window, on a library as the
// program's start installs it: the Top and Bottom strategy pages count the process cards they
// show and their Solder Mask Opening cards take the shipped remover. Without one, the card
// says why its tool list offers nothing, and the held Generate Path says which card lacks a
// tool, with a way to it. Generated with the mask switched off, the copper that crosses the board edge is told
// once. On a real board of gerbv's examples, Next from the Top page to the Bottom page leaves
// the Bottom copper's analysis to its job, with its bar up. Pictures of both pages in English
// and Simplified Chinese.

#include "StarterWindowTest.h"

#include <libraryui/CutterLibWgt.h>
#include <operations/CutterCmbWgt.h>
#include <operations/KnifePathControl.h>
#include <pcb/PcbOutlineFilter.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbToolRules.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <schemeui/SchemeSetUpPage.h>
#include <support/StallMeter.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBStrategyWidget.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <iostream>

namespace fenrik::test {
namespace {

// A 20 mm board, in millimetres: 3 mm pads on both sides, one Top pad lying across the
// right edge.
const char *const kTopCopper = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,3.0X3.0*%\nD10*\n"
                               "X5000000Y5000000D03*\nX10000000Y5000000D03*\n"
                               "X20000000Y12000000D03*\nM02*\n";
const char *const kBottomCopper = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,3.0X3.0*%\nD10*\n"
                                  "X5000000Y15000000D03*\nX12000000Y15000000D03*\nM02*\n";
const char *const kEdge = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\n"
                          "X20000000Y0D01*\nX20000000Y20000000D01*\nX0Y20000000D01*\nX0Y0D01*\n"
                          "M02*\n";

bool writeFile(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

class MainWindowBoardStrategy : public StarterWindowTest
{
protected:
    QStackedWidget *stack() const { return qobject_cast<QStackedWidget *>(area->sidePanel()); }

    bool clickNext() const
    {
        QWidget *page = stack()->currentWidget();
        auto *next = page->findChild<QPushButton *>(isPCBAlignmentPage(page) ? "btnAlignmentNext"
                                                                             : "btnPcbPageNext");
        if (!next || !next->isEnabled())
            return false;
        next->click();
        QCoreApplication::processEvents();
        return true;
    }

    // Until the page's copper analysis, and what it sets off, has ended.
    static bool settle(PCBStrategyWidget *page)
    {
        for (int round = 0; round < 20; ++round) {
            if (!waitUntil([page] { return !page->isAnalysing(); }, 120000))
                return false;
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            if (!page->isAnalysing())
                return true;
        }
        return false;
    }

    // The small board imported into a new board project, and the pages followed to the Top
    // strategy page.
    PCBStrategyWidget *openTopStrategy()
    {
        if (!dir.isValid()) {
            ADD_FAILURE() << "no folder for the board";
            return nullptr;
        }
        const QStringList files{dir.filePath(QStringLiteral("two-F_Cu.gbr")),
                                dir.filePath(QStringLiteral("two-B_Cu.gbr")),
                                dir.filePath(QStringLiteral("two-Edge_Cuts.gbr"))};
        if (!writeFile(files[0], kTopCopper) || !writeFile(files[1], kBottomCopper) ||
            !writeFile(files[2], kEdge)) {
            ADD_FAILURE() << "the board's files were not written";
            return nullptr;
        }
        return openTopStrategy(files);
    }

    // The files imported into a new board project, one after the other as the user adds
    // them, and the pages followed to the Top strategy page.
    PCBStrategyWidget *openTopStrategy(const QStringList &files)
    {
        const auto fail = [](const std::string &why) -> PCBStrategyWidget * {
            ADD_FAILURE() << why;
            return nullptr;
        };
        area = startProject(ModePCB);
        if (!area)
            return fail("no board project");
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        for (const QString &file : files) {
            ModalDriver driver({file});
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
            if (!waitUntil([this] { return !area->isImporting(); }, 60000))
                return fail("the import did not end");
        }
        SchemeSetUpPage::existing(area)
            ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
            ->click();
        QCoreApplication::processEvents();
        if (!qobject_cast<PCBLayerMappingPanel *>(stack()->currentWidget()))
            return fail("the layer mapping did not follow the set-up");
        for (int k = 0; k < 4; ++k) {
            if (auto *page = qobject_cast<PCBStrategyWidget *>(stack()->currentWidget()))
                return settle(page) ? page : fail("the Top page's analysis did not end");
            ModalDriver driver;
            if (!clickNext())
                return fail("no Next on " + stack()->currentWidget()->objectName().toStdString());
        }
        return fail("no strategy page after the alignment");
    }

    static QList<QFrame *> processCards(PCBStrategyWidget *page)
    {
        QList<QFrame *> cards;
        for (QFrame *card : page->findChildren<QFrame *>(QStringLiteral("strategyCard")))
            if (card->isVisible() && card->property("pcbLayerType").toInt() != 0)
                cards << card;
        return cards;
    }

    static QFrame *card(PCBStrategyWidget *page, PcbLayerType type)
    {
        for (QFrame *card : processCards(page))
            if (card->property("pcbLayerType").toInt() == static_cast<int>(type))
                return card;
        return nullptr;
    }

    static QString summaryOf(int processes, int enabled)
    {
        return QCoreApplication::translate("PCBStrategyWidget", "%1 processes  ·  %2 enabled")
            .arg(processes)
            .arg(enabled);
    }

    QTemporaryDir dir;
    CutterPathDesignArea *area = nullptr;
};

// The shipped library's solder mask remover: the mask cards take it, and nothing holds
// Generate Path on the last page.
TEST_P(MainWindowBoardStrategy, EachPageCountsItsCardsAndTheMaskCardsTakeTheShippedRemover)
{
    PCBStrategyWidget *top = openTopStrategy();
    ASSERT_TRUE(top);
    const PcbProjectState &board = ProjectManager::instance()->projectData().pcbProject;
    ASSERT_EQ(board.boardMode, PcbBoardMode::DoubleSided);

    // Copper, solder mask and the dowel pins the two sides are turned over on: three
    // process cards, three processes.
    QList<QFrame *> cards = processCards(top);
    EXPECT_EQ(cards.size(), 3);
    EXPECT_TRUE(card(top, PcbLayerType::Drill)) << "the Dowel Pins card";
    auto *summary = top->findChild<QLabel *>(QStringLiteral("labelSummary"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text(), summaryOf(int(cards.size()), int(cards.size())));

    const QString remover = recommendedPcbToolId(pcbToolLibrarySnapshot(), PcbToolKind::SolderMask, 0);
    ASSERT_FALSE(remover.isEmpty()) << "the shipped library has no solder mask remover";
    const auto expectRemover = [&remover](PCBStrategyWidget *page) {
        QFrame *mask = card(page, PcbLayerType::Soldermask);
        ASSERT_TRUE(mask);
        EXPECT_FALSE(mask->property("attention").toBool());
        auto *slot = mask->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->currentCutter().getId(), remover);
        EXPECT_FALSE(mask->findChild<QLabel *>(QStringLiteral("solderMaskToolNote")));
        if (auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
            scroll->ensureWidgetVisible(slot);
    };
    expectRemover(top);
    shoot(QStringLiteral("board_strategy_top"));

    ASSERT_TRUE(clickNext());
    auto *bottom = qobject_cast<PCBStrategyWidget *>(stack()->currentWidget());
    ASSERT_TRUE(bottom);
    ASSERT_EQ(bottom->side(), 2);
    ASSERT_TRUE(settle(bottom));
    cards = processCards(bottom);
    EXPECT_EQ(cards.size(), 3) << "copper, solder mask and the board outline";
    summary = bottom->findChild<QLabel *>(QStringLiteral("labelSummary"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text(), summaryOf(int(cards.size()), int(cards.size())));
    expectRemover(bottom);
    PcbPageButtons *buttons = bottom->buttons();
    EXPECT_EQ(buttons->nextText(), QCoreApplication::translate("PcbPageButtons", "Generate Path"));
    EXPECT_TRUE(buttons->isNextEnabled()) << buttons->nextToolTip().toStdString();
    EXPECT_TRUE(buttons->heldText().isEmpty());
    shoot(QStringLiteral("board_strategy_bottom"));

    // Generated: each side's mask openings are cleared with the remover.
    ModalDriver driver;
    ASSERT_TRUE(clickNext());
    ASSERT_TRUE(waitUntil([this] { return !area->isGenerating(); }, 120000));
    QCoreApplication::processEvents();
    const QString maskName = QCoreApplication::translate("PcbSolderMaskOperations", "Solder Mask");
    int masks = 0;
    for (const auto &entry : ProjectManager::instance()->projectData().designItems)
        if (entry.second)
            for (const Paths *path : entry.second->getPathList())
                if (path->getPathName().contains(maskName)) {
                    ++masks;
                    EXPECT_EQ(path->getPathState(), 1) << path->getPathName().toStdString();
                    ASSERT_FALSE(path->getTools().isEmpty());
                    EXPECT_EQ(path->getTools().first()->getId(), remover);
                }
    EXPECT_EQ(masks, 2) << driver.seen.join('\n').toStdString();
}

// A library without a solder mask remover (the user deleted the shipped one): the mask card's
// list offers "None" alone and the card says what the process takes; the held Generate Path
// says which card waits, with a way to it.
TEST_P(MainWindowBoardStrategy, WithoutARemoverTheMaskCardSaysSoAndGenerateNamesIt)
{
    {
        QSqlDatabase db = QSqlDatabase::database();
        ASSERT_TRUE(db.isOpen() || db.open());
        QSqlQuery drop(db);
        ASSERT_TRUE(drop.exec(
            QStringLiteral("DELETE FROM t_FenrikCutterList WHERE groupId LIKE '%group-mask'")))
            << drop.lastError().text().toStdString();
    }
    CutterLibWgt::instance()->reloadGroups();
    ASSERT_TRUE(
        collectPcbToolsOfKind(pcbToolLibrarySnapshot().groups(), PcbToolKind::SolderMask).isEmpty());
    PCBStrategyWidget *top = openTopStrategy();
    ASSERT_TRUE(top);
    QFrame *mask = card(top, PcbLayerType::Soldermask);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->property("attention").toBool());
    auto *slot = mask->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    auto *list = slot->findChild<QComboBox *>(QStringLiteral("cmbCutter"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    auto *why = mask->findChild<QLabel *>(QStringLiteral("solderMaskToolNote"));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(),
              QCoreApplication::translate(
                  "PCBStrategyWidget",
                  "The tool library has no solder mask remover: an engraving tool named \"Solder "
                  "Mask Remover\", or one in a tool group named \"Solder Mask Removal\". Add one "
                  "in the tool library, or switch this process off."));
    if (auto *scroll = top->findChild<QScrollArea *>(QStringLiteral("scrollArea")))
        scroll->ensureWidgetVisible(why);
    shoot(QStringLiteral("board_strategy_top_no_remover"));

    ASSERT_TRUE(clickNext());
    auto *bottom = qobject_cast<PCBStrategyWidget *>(stack()->currentWidget());
    ASSERT_TRUE(bottom);
    ASSERT_TRUE(settle(bottom));
    // The last page's Generate Path waits for the Top mask's tool, and says so beside it.
    PcbPageButtons *buttons = bottom->buttons();
    EXPECT_FALSE(buttons->isNextEnabled());
    const QString held = QCoreApplication::translate(
                             "PcbSolderMaskOperations",
                             "Select a machining tool for the %1 solder mask opening.")
                             .arg(QCoreApplication::translate("PcbOperationRecords", "Top"));
    auto *line = bottom->findChild<QLabel *>(QStringLiteral("labelPcbPageNextHeld"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(buttons->heldText(), buttons->nextToolTip());
    EXPECT_FALSE(buttons->heldText().isEmpty());
    EXPECT_TRUE(line->text().contains(held.toHtmlEscaped())) << line->text().toStdString();
    shoot(QStringLiteral("board_strategy_bottom_no_remover"));

    // Its link shows the card on the Top page.
    emit line->linkActivated(QStringLiteral("card"));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->currentWidget(), top);
    mask = card(top, PcbLayerType::Soldermask);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->property("generationError").toBool());
}

// Each run that cuts copper at the edge tells it once: the first, and another made after
// the user went back to the pages; on a two-sided board and on a Top-only one.
TEST_P(MainWindowBoardStrategy, CopperAcrossTheBoardEdgeIsToldOnceARun)
{
    ASSERT_TRUE(dir.isValid());
    const QString topCopper = dir.filePath(QStringLiteral("two-F_Cu.gbr"));
    const QString bottomCopper = dir.filePath(QStringLiteral("two-B_Cu.gbr"));
    const QString edge = dir.filePath(QStringLiteral("two-Edge_Cuts.gbr"));
    ASSERT_TRUE(writeFile(topCopper, kTopCopper) && writeFile(bottomCopper, kBottomCopper) &&
                writeFile(edge, kEdge));
    // The copper alone: the solder mask openings switched off.
    const auto maskOff = [](PCBStrategyWidget *page) {
        if (QFrame *mask = card(page, PcbLayerType::Soldermask))
            for (QCheckBox *box : mask->findChildren<QCheckBox *>())
                if (box->property("cardEnable").toBool() && box->isChecked())
                    box->click();
        QCoreApplication::processEvents();
    };
    const struct
    {
        QStringList files;
        const char *shot;
    } boards[] = {{{topCopper, bottomCopper, edge}, "board_copper_edge"},
                  {{topCopper, edge}, "board_copper_edge_top"}};
    for (const auto &board : boards) {
        SCOPED_TRACE(board.shot);
        if (ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        PCBStrategyWidget *page = openTopStrategy(board.files);
        ASSERT_TRUE(page);
        // Up to the last page, each side's mask off on the way.
        for (int k = 0; k < 3; ++k) {
            maskOff(page);
            if (page->buttons()->nextText() ==
                QCoreApplication::translate("PcbPageButtons", "Generate Path"))
                break;
            ASSERT_TRUE(clickNext());
            page = qobject_cast<PCBStrategyWidget *>(stack()->currentWidget());
            ASSERT_TRUE(page);
            ASSERT_TRUE(settle(page));
        }
        const QString told = pcbCopperClippedText(1, 0);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ASSERT_TRUE(page->buttons()->isNextEnabled())
                << page->buttons()->nextToolTip().toStdString();
            {
                ModalDriver driver;
                driver.shotPrefix = QLatin1String(board.shot) + QLatin1String(GetParam().suffix);
                ASSERT_TRUE(clickNext());
                ASSERT_TRUE(waitUntil([this] { return !area->isGenerating(); }, 120000));
                for (int turn = 0; turn < 5; ++turn)
                    QCoreApplication::processEvents();
                EXPECT_EQ(driver.seen.filter(told).size(), 1)
                    << driver.seen.join('\n').toStdString();
            }
            if (run == 2)
                break;
            // Back to the pages from the operations list, the operations let go.
            auto *back =
                area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnImgReturn"));
            ASSERT_TRUE(back && back->isVisible());
            ModalDriver goBack({QCoreApplication::translate("MyMessageBox", "Yes")});
            back->click();
            QCoreApplication::processEvents();
            ASSERT_EQ(stack()->currentWidget(), page) << goBack.seen.join('\n').toStdString();
            ASSERT_TRUE(settle(page));
        }
    }
}

// A real two-sided board of gerbv's examples: both coppers, both solder masks and the outline.
const char *const kProtelBoard = "/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2";

// Next from its Top page to its Bottom page: the Bottom copper's tools are analysed beside the
// page, with their bar up as the page shows, and neither the copper's contours nor the outline
// taken out of them are made on the window's thread (they held it for most of a second).
TEST_P(MainWindowBoardStrategy, ARealBoardsBottomPageFollowsTopWithoutHoldingTheWindow)
{
    QStringList files;
    for (const char *suffix : {".GTL", ".GBL", ".GTS", ".GBS", ".GM1"})
        files << QLatin1String(kProtelBoard) + QLatin1String(suffix);
    for (const QString &file : files)
        if (!QFile::exists(file))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    PCBStrategyWidget *top = openTopStrategy(files);
    ASSERT_TRUE(top);
    EXPECT_EQ(processCards(top).size(), 3) << "copper, solder mask and dowel pins";
    const int filtered = pcbOutlineFiltersHere();
    const StallMeter stall;
    ASSERT_TRUE(clickNext());
    auto *bottom = qobject_cast<PCBStrategyWidget *>(stack()->currentWidget());
    ASSERT_TRUE(bottom);
    ASSERT_EQ(bottom->side(), 2);
    EXPECT_TRUE(bottom->isAnalysing());
    // Generate waits for the analysis and says so, not what the plan lacks until it ends. Read
    // before the events are let in: the analysis may end with the next of them.
    const QString analysing = QCoreApplication::translate(
        "PCBWorkflowController",
        "The copper is being analysed to choose its tools: Generate Path waits until it is done.");
    EXPECT_EQ(bottom->buttons()->heldText().toStdString(), analysing.toStdString());
    EXPECT_TRUE(bottom->findChild<QWidget *>(QStringLiteral("copperAnalysisBar"))->isVisible());
    // Its words are read whole, not cut short by the bar beside them.
    auto *doing = bottom->findChild<QLabel *>(QStringLiteral("copperAnalysisLabel"));
    ASSERT_TRUE(doing);
    QCoreApplication::processEvents();
    if (doing->wordWrap())
        EXPECT_GE(doing->height(), doing->heightForWidth(doing->width()));
    else
        EXPECT_GE(doing->width(), doing->fontMetrics().horizontalAdvance(doing->text()))
            << doing->text().toStdString();
    shoot(QStringLiteral("board_real_bottom_analysing"));
    ASSERT_TRUE(settle(bottom));
    QCoreApplication::processEvents();
    EXPECT_NE(bottom->buttons()->heldText().toStdString(), analysing.toStdString())
        << "the held line stayed after the end";
    EXPECT_EQ(pcbOutlineFiltersHere() - filtered, 0) << "the outline was taken out in the window";
    // Told, not held: a loaded machine's scheduler decides it as much as the program does.
    RecordProperty("next_to_bottom_stall_ms", int(stall.longestMs()));
    std::cout << "Next to the Bottom page: longest stall " << stall.longestMs() << " ms"
              << std::endl;
    shoot(QStringLiteral("board_real_bottom"));
}

// The set-up page pictures the stock of a board project as the copper-clad board it is, and
// a milling project's as the block.
TEST_P(MainWindowBoardStrategy, TheSetUpPagePicturesABoardProjectsStockAsABoard)
{
    const struct
    {
        ModeSelectorType mode;
        const char *picture;
        const char *shot;
    } cases[] = {{ModePCB, ":/images/rough-pcb.png", "board_setup_stock"},
                 {ModeCustom3Axis, ":/images/rough-4axis-1.png", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        if (ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        area = startProject(c.mode);
        ASSERT_TRUE(area);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        QCoreApplication::processEvents();
        SchemeSetUpPage *setUp = SchemeSetUpPage::existing(area);
        ASSERT_TRUE(setUp);
        auto *stock = setUp->findChild<QLabel *>(QStringLiteral("lblRoughcast"));
        ASSERT_TRUE(stock);
        const QImage want(QLatin1String(c.picture));
        ASSERT_FALSE(want.isNull());
        EXPECT_EQ(stock->pixmap(Qt::ReturnByValue).toImage().convertToFormat(want.format()), want);
        if (c.shot) {
            EXPECT_TRUE(stock->isVisible());
            shoot(QLatin1String(c.shot));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowBoardStrategy, ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
