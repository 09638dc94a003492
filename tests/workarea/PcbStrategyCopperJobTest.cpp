// The copper tool analysis of a strategy page, run as a job beside the page: it starts when
// the page shows a switched-on copper process without tools and with a usable outline, and
// its tools are kept only when nothing it started from changed meanwhile; Stop keeps nothing,
// and a run for a project since closed leaves the next project alone.

#include "ControllerFixture.h"

#include <support/BoardTools.h>
#include <support/Wait.h>

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbOutlineFilter.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbToolRules.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <toolrec/RecommendationServices.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBStrategyWidget.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/board/internal/PCBCopperAnalysis.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QJsonArray>

#include <functional>

namespace controllertest {
namespace {

using fenrik::test::waitUntil;

// A library of one engraving tool that isolates a 0.3 mm gap.
class EngravingLibrary : public RecommendationLibrary
{
public:
    EngravingLibrary()
    {
        group = fenrik::test::engravingGroup(fenrik::test::boardEngravingBit());
    }
    bool loadToolById(const QString &toolId, Tool &tool) override
    {
        for (const Tool &t : group.getTools())
            if (t.getId() == toolId) {
                tool = t;
                return true;
            }
        return false;
    }
    QList<Tool> toolsForChucks(const QList<double> &, const QString &) override { return {}; }
    QList<ToolGroup> officialGroups() override { return {group}; }

    ToolGroup group;
};

class PcbStrategyCopperJob : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.designItems[0] = std::make_unique<DesignItem>();
        RecommendationServices::setLibrary(&library);
        Mesh *padA = addOutline({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
        Mesh *padB = addOutline({{8.3, 5}, {11, 5}, {11, 8}, {8.3, 8}});
        Mesh *board = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", {padA, padB});
        addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
        project.pcbProject.refreshBoardMode();
        panel = std::make_unique<PCBStrategyWidget>(*ProjectManager::instance());
        panel->setDesignArea(controller);
        panel->configure(static_cast<int>(project.pcbProject.boardMode), 1);
        QObject::connect(panel.get(), &PCBStrategyWidget::sigCopperAnalysisFinished,
                         [this](bool stored) { finished << stored; });
        QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged,
                         [this] { ++changed; });
    }
    void TearDown() override
    {
        panel.reset();
        RecommendationServices::setLibrary(nullptr);
        ControllerTest::TearDown();
    }
    void addSource(const QString &id, PcbLayerType type, int graphicsId, const QString &name,
                   const std::vector<Mesh *> &meshes)
    {
        ProjectData &project = manager->projectData();
        auto *graphics = new Graphics;
        graphics->setId(graphicsId);
        graphics->setType(2);
        graphics->setName(name);
        std::vector<std::string> uuids;
        for (const Mesh *mesh : meshes)
            uuids.push_back(mesh->id);
        graphics->setListMeshesUuids(uuids);
        QList<Graphics *> list = project.designItems[0]->getGraphicsList();
        list << graphics;
        project.designItems[0]->setGraphicsList(list);
        PcbSource source;
        source.sourceId = id;
        source.displayName = id;
        source.layerType = type;
        source.executionSide = PcbSide::Top;
        source.sourceSide = PcbSourceSide::Top;
        source.parserState.status = PcbParserStatus::Ready;
        source.mappingState = QStringLiteral("Mapped");
        source.objectReference.addGraphics({graphics});
        source.machiningEnabled = true;
        project.pcbProject.sources << source;
    }
    PcbLayerStrategy *copper()
    {
        return pcbFindLayerStrategy(manager->projectData().pcbProject, 1, PcbLayerType::Copper);
    }
    bool waitFinished()
    {
        return waitUntil([this] { return !finished.isEmpty(); }, 30000);
    }
    // Until no run works nor follows: the check of a held back pick starts from the loop.
    static bool settle(const PCBStrategyWidget &page)
    {
        while (waitUntil([&page] { return !page.isAnalysing(); }, 30000)) {
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            if (!page.isAnalysing())
                return true;
        }
        return false;
    }
    // A second engraving bit, E-3, wider than the gap E-1 isolates.
    void addWideBit()
    {
        QList<Tool> tools = library.group.getTools();
        Tool wide = tools[0];
        wide.setId(QStringLiteral("E-3"));
        wide.setToolName(QStringLiteral("Engraving 0.3 20"));
        wide.setTipDiameter(0.3);
        tools << wide;
        library.group.setTools(tools);
    }

    EngravingLibrary library;
    std::unique_ptr<PCBStrategyWidget> panel;
    QList<bool> finished;
    int changed = 0;
};

TEST_F(PcbStrategyCopperJob, ShowingThePageAnalysesAndKeepsTheTools)
{
    panel->show();
    ASSERT_TRUE(waitUntil([this] { return panel->isAnalysing() || !finished.isEmpty(); }));
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished, QList<bool>{true});
    ASSERT_TRUE(copper());
    EXPECT_EQ(jsonArrayToStringList(copper()->parameters.value("copperToolIds")),
              QStringList{"E-1"});
    EXPECT_FALSE(copper()->parameters.value("copperSecondToolVisible").toBool(true));
    EXPECT_EQ(copper()->toolId, "E-1");
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_TRUE(panel->findChild<QWidget *>("copperAnalysisBar")->isHidden());
    // The tool isolates; only the corn the large area would want is missing, and said so.
    const QString noCorn =
        "The 1.0 mm Corn tool was not found; only the engraving tool was recommended.";
    EXPECT_EQ(panel->copperNote().toStdString(), noCorn.toStdString());
    ASSERT_TRUE(panel->findChild<QLabel *>("copperToolNote"));
    EXPECT_FALSE(panel->findChild<QLabel *>("copperToolNote")->isHidden());
    // With its tools set, showing the page again analyses nothing.
    finished.clear();
    panel->hide();
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isAnalysing());
    EXPECT_FALSE(panel->analyseCopperTools());
    EXPECT_TRUE(finished.isEmpty());
}

// The side's copper is made of its drawings on the analysis job, the board outline taken out
// of them there too: the window only reads the drawings, and answers on while the contours of
// a large board are made.
TEST_F(PcbStrategyCopperJob, TheSidesCopperIsMadeOnTheJobNotInTheWindow)
{
    // Made afresh: another test may have left the same copper made.
    forgetPcbBoardMemos();
    panel->show();
    const int before = pcbCopperGeometryBuilds();
    // Nor is the board outline taken out of the copper's segments there: it welds them all.
    const int filtered = pcbOutlineFiltersHere();
    ASSERT_TRUE(panel->analyseCopperTools());
    EXPECT_EQ(pcbCopperGeometryBuilds() - before, 0) << "the copper was made in the window";
    EXPECT_EQ(pcbOutlineFiltersHere() - filtered, 0) << "the outline was taken out in the window";
    EXPECT_FALSE(panel->findChild<QWidget *>("copperAnalysisBar")->isHidden());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(pcbCopperGeometryBuilds() - before, 0);
    EXPECT_EQ(pcbOutlineFiltersHere() - filtered, 0);
    ASSERT_TRUE(copper());
    EXPECT_EQ(copper()->toolId, "E-1");
}

// A library whose only engraving tool cuts wider than the board's narrowest gap: the tool is
// still offered, but the copper card says it does not isolate every feature, with the gap and
// what the tool needs of it, its cut and the margin. Never a silent success.
TEST_F(PcbStrategyCopperJob, AToolWiderThanTheNarrowestGapIsSaidOnTheCard)
{
    QList<Tool> tools = library.group.getTools();
    tools[0].setTipDiameter(0.3);
    library.group.setTools(tools);
    panel->show();
    ASSERT_TRUE(waitUntil([this] { return panel->isAnalysing() || !finished.isEmpty(); }));
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(copper());
    EXPECT_EQ(copper()->toolId, "E-1");
    const QString said = "No engraving tool isolates every copper feature: a copper gap of "
                         "0.300 mm was found, narrower than the 0.328 mm the recommended "
                         "engraving tool needs (its 0.318 mm cut at a depth of 0.05 mm plus a "
                         "0.010 mm margin).";
    const QString noCorn =
        "The 1.0 mm Corn tool was not found; only the engraving tool was recommended.";
    EXPECT_EQ(panel->copperNote().toStdString(), (said + '\n' + noCorn).toStdString());
    auto *note = panel->findChild<QLabel *>("copperToolNote");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), panel->copperNote());
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
}

// The card's warning is kept with the tools it speaks of: saved and reopened with the board,
// the reopened card says it again without a new analysis; once the tools change it is not
// said of them.
TEST_F(PcbStrategyCopperJob, TheCardsWarningIsSavedAndReopenedWithItsTools)
{
    QList<Tool> tools = library.group.getTools();
    tools[0].setTipDiameter(0.3);
    library.group.setTools(tools);
    panel->show();
    ASSERT_TRUE(waitUntil([this] { return panel->isAnalysing() || !finished.isEmpty(); }));
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(copper());
    const QString warning = panel->copperNote();
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_EQ(pcbCopperToolNote(*copper()), warning);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("warned.fks"));
    manager->setSceneStore(controller);
    const auto noStore = qScopeGuard([this] { manager->setSceneStore(nullptr); });
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
    panel.reset();
    manager->clearProject();
    ASSERT_TRUE(copper() == nullptr);
    ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
    ASSERT_TRUE(copper());
    EXPECT_EQ(copper()->toolId, "E-1");
    EXPECT_EQ(pcbCopperToolNote(*copper()), warning);
    finished.clear();
    panel = std::make_unique<PCBStrategyWidget>(*ProjectManager::instance());
    panel->setDesignArea(controller);
    panel->configure(static_cast<int>(manager->projectData().pcbProject.boardMode), 1);
    panel->show();
    auto *note = panel->findChild<QLabel *>("copperToolNote");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), warning);
    EXPECT_FALSE(panel->isAnalysing()) << "the stored tools are not analysed again";

    // Other tools: the warning is not theirs.
    PcbLayerStrategy changedTools = *copper();
    changedTools.parameters.insert("copperToolIds", QJsonArray{"E-2"});
    changedTools.toolId = "E-2";
    EXPECT_TRUE(pcbCopperToolNote(changedTools).isEmpty());
    pcbSetCopperToolNote(changedTools, QString());
    EXPECT_FALSE(changedTools.parameters.contains("copperToolNote"));
}

// A bit the user picks is held to the same rules: one that cuts wider than the 0.3 mm gap is
// said on the card, and picking one that isolates takes the remark away.
TEST_F(PcbStrategyCopperJob, AChosenBitThatDoesNotIsolateIsSaidOnTheCard)
{
    QList<Tool> tools = library.group.getTools();
    Tool wide = tools[0];
    wide.setId(QStringLiteral("E-3"));
    wide.setToolName(QStringLiteral("Engraving 0.3 20"));
    wide.setTipDiameter(0.3);
    tools << wide;
    library.group.setTools(tools);
    panel->show();
    ASSERT_TRUE(waitUntil([this] { return panel->isAnalysing() || !finished.isEmpty(); }));
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(copper());
    ASSERT_EQ(copper()->toolId, "E-1") << "the widest bit that isolates";
    const auto pick = [&](const Tool &tool) {
        auto *slot = panel->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
        EXPECT_TRUE(slot);
        if (!slot)
            return false;
        finished.clear();
        emit slot->sigCutterChanged(tool);
        return waitFinished();
    };
    ASSERT_TRUE(pick(wide));
    EXPECT_EQ(copper()->toolId, "E-3") << "the user's choice stands";
    EXPECT_EQ(panel->copperNote().toStdString(),
              "The chosen engraving tool cuts 0.318 mm at a depth of 0.05 mm and does not "
              "isolate every copper feature.");
    auto *note = panel->findChild<QLabel *>("copperToolNote");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    ASSERT_TRUE(pick(tools[0]));
    EXPECT_TRUE(panel->copperNote().isEmpty()) << panel->copperNote().toStdString();
    EXPECT_TRUE(panel->findChild<QLabel *>("copperToolNote")->isHidden());
}

// A bit picked while another copper check runs is checked once that one ends, on the layers
// the strategy has then; of several picks meanwhile the last one is the one checked.
TEST_F(PcbStrategyCopperJob, ABitPickedWhileAnotherCheckRunsIsCheckedAfterIt)
{
    addWideBit();
    const Tool narrow = library.group.getTools()[0];
    const Tool wide = library.group.getTools()[1];
    const QString doesNot = "The chosen engraving tool cuts 0.318 mm at a depth of 0.05 mm and "
                            "does not isolate every copper feature.";
    const auto slot = [this] {
        return panel->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    };

    // Picked while the recommendation runs.
    panel->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isAnalysing());
    ASSERT_TRUE(slot());
    emit slot()->sigCutterChanged(wide);
    ASSERT_TRUE(settle(*panel));
    ASSERT_TRUE(copper());
    EXPECT_EQ(copper()->toolId, "E-3");
    EXPECT_EQ(pcbCopperToolNote(*copper()).toStdString(), doesNot.toStdString());
    EXPECT_EQ(panel->copperNote().toStdString(), doesNot.toStdString());

    // Picked while the check of an earlier pick runs: the last pick wins, either way round.
    const struct
    {
        const char *name;
        QList<Tool> picks;
        QString id;
        QString note;
    } cases[] = {
        {"the wide bit last", {narrow, wide}, "E-3", doesNot},
        {"the narrow bit last of three", {narrow, wide, narrow}, "E-1", QString()},
        {"the wide bit last of three", {wide, narrow, wide}, "E-3", doesNot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        finished.clear();
        for (const Tool &tool : c.picks) {
            ASSERT_TRUE(slot());
            emit slot()->sigCutterChanged(tool);
            ASSERT_TRUE(panel->isAnalysing());
        }
        ASSERT_TRUE(settle(*panel));
        EXPECT_EQ(finished.size(), 2) << "the picks between the first and the last go unchecked";
        EXPECT_EQ(copper()->toolId, c.id);
        EXPECT_EQ(pcbCopperToolNote(*copper()).toStdString(), c.note.toStdString());
        EXPECT_EQ(panel->copperNote().toStdString(), c.note.toStdString());
        auto *note = panel->findChild<QLabel *>(QStringLiteral("copperToolNote"));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->isHidden(), c.note.isEmpty());
    }
}

// The layers trade sides while a picked bit is checked: what the check found was for the copper
// that left, so it is neither shown nor saved with the strategy of the layers there now; the
// bit is checked again on those.
TEST_F(PcbStrategyCopperJob, AChosenBitsCheckIsNotKeptForLayersMovedMeanwhile)
{
    QList<Tool> tools = library.group.getTools();
    Tool wide = tools[0];
    wide.setId(QStringLiteral("E-3"));
    wide.setToolName(QStringLiteral("Engraving 0.3 20"));
    wide.setTipDiameter(0.3);
    tools << wide;
    library.group.setTools(tools);
    // Bottom copper whose pads stand 2 mm apart, which the wide bit isolates.
    Mesh *farA = addOutline({{5, 12}, {7, 12}, {7, 14}, {5, 14}});
    Mesh *farB = addOutline({{9, 12}, {11, 12}, {11, 14}, {9, 14}});
    addSource("cu2", PcbLayerType::Copper, 4, "B_Cu--far", {farA, farB});
    PcbProjectState &pcb = manager->projectData().pcbProject;
    const auto place = [&pcb](const QString &id, bool top) {
        PcbSource *source = pcb.findSource(id);
        ASSERT_TRUE(source);
        source->executionSide = top ? PcbSide::Top : PcbSide::Bottom;
        source->sourceSide = top ? PcbSourceSide::Top : PcbSourceSide::Bottom;
    };
    place("cu2", false);
    pcb.refreshBoardMode();
    panel->show();
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(copper());
    ASSERT_EQ(copper()->sourceIds, QStringList{"cu"});
    auto *slot = panel->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    finished.clear();
    emit slot->sigCutterChanged(wide);
    ASSERT_TRUE(panel->isAnalysing());
    place("cu", false);
    place("cu2", true);
    panel->refreshStrategyCards();
    ASSERT_EQ(copper()->sourceIds, QStringList{"cu2"});
    ASSERT_TRUE(waitFinished());
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(pcbCopperToolNote(*copper()).contains("does not isolate"))
        << pcbCopperToolNote(*copper()).toStdString();
    EXPECT_FALSE(panel->copperNote().contains("does not isolate"))
        << panel->copperNote().toStdString();
    ASSERT_TRUE(waitUntil([this] { return finished.size() == 2; }));
    EXPECT_EQ(copper()->toolId, "E-3");
    EXPECT_TRUE(pcbCopperToolNote(*copper()).isEmpty())
        << pcbCopperToolNote(*copper()).toStdString();
    EXPECT_TRUE(panel->copperNote().isEmpty()) << panel->copperNote().toStdString();
}

// What happens to a run while it works: the tools are kept only for the strategy it began
// with, unchanged; a page that is hidden, a Stop or an edit keeps nothing.
TEST_F(PcbStrategyCopperJob, ARunKeepsNothingWhenItsStartingPointChanged)
{
    // rerun: the changed strategy is analysed again and gets its tools then.
    const struct
    {
        const char *name;
        std::function<void()> meanwhile;
        bool stored;
        bool rerun;
    } cases[] = {
        {"left alone", [] {}, true, false},
        {"stopped", [this] { panel->findChild<QPushButton *>("copperAnalysisStop")->click(); },
         false, false},
        {"its depth changed", [this] { copper()->parameters.insert("endDepthMm", 0.07); }, false,
         true},
        {"switched off", [this] { copper()->machiningEnabled = false; }, false, false},
        {"a tool chosen by hand", [this] { copper()->toolId = "T-hand"; }, false, false},
        {"the page hidden", [this] { panel->hide(); }, false, false},
    };
    panel->show();
    waitFinished();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PcbLayerStrategy *s = copper();
        ASSERT_TRUE(s);
        s->parameters = QJsonObject();
        s->toolId.clear();
        s->machiningEnabled = true;
        panel->show();
        QCoreApplication::processEvents();
        finished.clear();
        if (!panel->isAnalysing())
            ASSERT_TRUE(panel->analyseCopperTools());
        EXPECT_FALSE(panel->findChild<QWidget *>("copperAnalysisBar")->isHidden());
        c.meanwhile();
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(finished, QList<bool>{c.stored});
        EXPECT_EQ(pcbCopperToolIds(*copper()).contains("E-1"), c.stored);
        if (c.rerun) {
            ASSERT_TRUE(waitUntil([this] { return finished.size() == 2; }));
            EXPECT_EQ(finished, QList<bool>({false, true}));
            EXPECT_TRUE(pcbCopperToolIds(*copper()).contains("E-1"));
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(panel->isAnalysing()) << "no run starts on its own otherwise";
        EXPECT_EQ(finished.size(), c.rerun ? 2 : 1);
    }
}

// The work area's strategy page outlives its project. A run still working when the project is
// closed and its saved file opened again was for the closed session's board, whose pads the user
// had moved 1 mm apart (unsaved): what it found was stored into the board opened, whose gap is
// 0.3 mm, since its strategy matched the run's.
class PcbStrategyCopperJobClose : public PcbStrategyCopperJob
{
protected:
    void SetUp() override
    {
        PcbStrategyCopperJob::SetUp();
        addWideBit();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        workflow = area->pcbBridge().pcbWorkflowController();
        ASSERT_TRUE(workflow);
        workflow->buildSchemePages(new QWidget);
        page = qobject_cast<PCBStrategyWidget *>(workflow->schemePage(4));
        ASSERT_TRUE(page);
        ASSERT_EQ(page->side(), 1);
        QObject::connect(page, &PCBStrategyWidget::sigCopperAnalysisFinished,
                         [this](bool stored) { ended << stored; });
        pages = qobject_cast<QStackedWidget *>(area->sidePanel());
        ASSERT_TRUE(pages);
        area->show();
        pages->setCurrentWidget(page);
        ASSERT_TRUE(page->isVisible());
        ASSERT_TRUE(copper());
        ASSERT_TRUE(dir.isValid());
        manager->setSceneStore(controller);
    }
    void TearDown() override
    {
        manager->setSceneStore(nullptr);
        if (area)
            area->closeProject();
        area.reset();
        PcbStrategyCopperJob::TearDown();
    }
    bool save()
    {
        QString error;
        const bool done =
            manager->saveProjectFile(dir.filePath(QStringLiteral("board.fks")), error);
        EXPECT_TRUE(done) << error.toStdString();
        return done;
    }
    // Unsaved: the second pad 1 mm from the first, where the 0.3 mm bit isolates.
    bool movePadsApart()
    {
        const Graphics *layer = manager->projectData().designItems[0]->getGraphicsList().first();
        Mesh *padB = layer->getListMeshesUuids().size() == 2
                         ? scene->findMeshRecursive(layer->getListMeshesUuids()[1])
                         : nullptr;
        if (padB)
            padB->translate({0.7f, 0.0f, 0.0f});
        return padB != nullptr;
    }
    // Closed as the window closes a project, and the saved board opened and shown again, all
    // before the event loop hands the run's end over.
    bool closeAndReopen()
    {
        manager->setProjectOpen(false);
        area->closeProject();
        manager->clearProject();
        QString error;
        const bool opened =
            manager->openProjectFile(dir.filePath(QStringLiteral("board.fks")), error);
        EXPECT_TRUE(opened) << error.toStdString();
        scene = controller->scene();
        pages->setCurrentWidget(workflow->schemePage(5));
        pages->setCurrentWidget(page);
        manager->setProjectModified(false);
        return opened && copper();
    }
    bool waitEnded(int count)
    {
        return waitUntil([this, count] { return ended.size() >= count; }, 30000);
    }

    QTemporaryDir dir;
    std::unique_ptr<CutterPathDesignArea> area;
    PCBWorkflowController *workflow = nullptr;
    PCBStrategyWidget *page = nullptr;
    QStackedWidget *pages = nullptr;
    QList<bool> ended;
};

// The closed session's recommendation, the 0.3 mm bit, cut into the opened board's gap.
TEST_F(PcbStrategyCopperJobClose, ARecommendationForAClosedProjectIsNotStoredInTheNextOne)
{
    // Showing the page synchronised its strategy; its run is queued, not started yet.
    ASSERT_TRUE(pcbCopperToolIds(*copper()).isEmpty());
    ASSERT_TRUE(save());
    ASSERT_TRUE(movePadsApart());
    ASSERT_TRUE(page->isAnalysing() || page->analyseCopperTools());
    ASSERT_TRUE(closeAndReopen());
    ASSERT_TRUE(pcbCopperToolIds(*copper()).isEmpty());

    ASSERT_TRUE(waitEnded(1));
    EXPECT_EQ(ended.first(), false);
    EXPECT_FALSE(pcbCopperToolIds(*copper()).contains("E-3"));
    // The opened board's own run, held back by the closed one's, follows.
    ASSERT_TRUE(waitEnded(2));
    EXPECT_EQ(ended, QList<bool>({false, true}));
    EXPECT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-1"});
}

// What the closed session's last run said is not shown on the opened board's card.
TEST_F(PcbStrategyCopperJobClose, TheClosedProjectsNoteIsNotShownForTheNextOne)
{
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitEnded(1));
    ASSERT_FALSE(page->copperNote().isEmpty());
    ASSERT_TRUE(closeAndReopen());
    ASSERT_TRUE(pcbCopperToolNote(*copper()).isEmpty());
    EXPECT_TRUE(page->copperNote().isEmpty()) << page->copperNote().toStdString();
    auto *note = page->findChild<QLabel *>(QStringLiteral("copperToolNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden());
}

// The check of a bit the user picked: the closed session's "it isolates" took the opened
// board's saved warning away, and marked that board changed.
TEST_F(PcbStrategyCopperJobClose, AChosenBitsCheckForAClosedProjectLeavesTheNextOnesNote)
{
    ASSERT_TRUE(waitEnded(1));
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-1"});
    auto *slot = page->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    const QList<Tool> tools = library.group.getTools();
    emit slot->sigCutterChanged(tools[1]);
    ASSERT_TRUE(waitEnded(2));
    const QString warning = pcbCopperToolNote(*copper());
    ASSERT_TRUE(warning.contains("does not isolate")) << warning.toStdString();
    ASSERT_TRUE(save());
    // Picked again on the moved pads: there the bit isolates.
    emit slot->sigCutterChanged(tools[0]);
    ASSERT_TRUE(waitEnded(3));
    ASSERT_TRUE(movePadsApart());
    slot = page->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    emit slot->sigCutterChanged(tools[1]);
    ASSERT_TRUE(page->isAnalysing());
    ASSERT_TRUE(closeAndReopen());
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-3"});
    ASSERT_EQ(pcbCopperToolNote(*copper()), warning);

    ASSERT_TRUE(waitEnded(4));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(pcbCopperToolNote(*copper()).toStdString(), warning.toStdString());
    EXPECT_FALSE(manager->isProjectModified());
}

// A bit picked on the opened board while the closed one's check is still on its way back is
// checked on the opened board once that check has ended.
TEST_F(PcbStrategyCopperJobClose, ABitPickedWhileAClosedProjectsCheckEndsIsChecked)
{
    ASSERT_TRUE(waitEnded(1));
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-1"});
    ASSERT_TRUE(save());
    const QList<Tool> tools = library.group.getTools();
    auto *slot = page->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    emit slot->sigCutterChanged(tools[1]);
    ASSERT_TRUE(page->isAnalysing());
    ASSERT_TRUE(closeAndReopen());
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-1"});
    slot = page->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    ASSERT_TRUE(slot);
    emit slot->sigCutterChanged(tools[1]);
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-3"});

    // The closed project's check ends; the held pick's check follows from the loop.
    ASSERT_TRUE(waitEnded(2));
    ASSERT_TRUE(settle(*page));
    EXPECT_EQ(ended, QList<bool>({true, false, false}));
    EXPECT_TRUE(pcbCopperToolNote(*copper()).contains("does not isolate"))
        << pcbCopperToolNote(*copper()).toStdString();
    EXPECT_TRUE(page->copperNote().contains("does not isolate"))
        << page->copperNote().toStdString();
}

TEST_F(PcbStrategyCopperJob, NoRunWithoutAUsableOutlineOrOnAReadOnlyBoard)
{
    // The drill page never analyses copper, though the side's copper waits for tools.
    PCBStrategyWidget drill{*ProjectManager::instance()};
    drill.setDesignArea(controller);
    drill.setDrillPage(true);
    drill.configure(static_cast<int>(PcbBoardMode::SingleTop), 1);
    drill.show();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(drill.isAnalysing());
    EXPECT_FALSE(drill.analyseCopperTools());
    drill.hide();

    const struct
    {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"no outline",
         [this] {
             manager->projectData().pcbProject.sources.last().layerType = PcbLayerType::Ignore;
         }},
        {"read-only", [this] { manager->projectData().pcbProject.preservedNewerSchema = true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->hide();
        c.arrange();
        panel->show();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(panel->isAnalysing());
        EXPECT_FALSE(panel->analyseCopperTools());
        EXPECT_TRUE(finished.isEmpty());
    }
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// The page's synchronisation drops the copper's tools while the board outline is not
// confirmed, at every showing. A bit picked by hand then was gone after Previous and Next, so
// none is offered until the outline is confirmed; after that a pick outlives leaving the page.
TEST_F(PcbStrategyCopperJob, CopperToolsAreChosenOnceTheOutlineIsConfirmedAndOutliveThePage)
{
    PcbSource &edge = manager->projectData().pcbProject.sources.last();
    edge.layerType = PcbLayerType::Ignore;
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    };
    const auto slot = [this] {
        return panel->findChild<CutterCmbWgt *>(QStringLiteral("strategyToolSlot0"));
    };
    const auto waitNote = [this] {
        return panel->findChild<QLabel *>(QStringLiteral("copperToolsWaitForOutline"));
    };
    panel->show();
    settle();
    ASSERT_FALSE(panel->isAnalysing());
    ASSERT_TRUE(copper());
    ASSERT_TRUE(slot());
    EXPECT_FALSE(slot()->isEnabled()) << "no pick the next showing would drop";
    ASSERT_TRUE(waitNote());
    EXPECT_TRUE(waitNote()->isVisible());
    EXPECT_EQ(waitNote()->text(), "Confirm the board outline first: the copper tools are chosen "
                                  "once it is set.");
    auto *addSecond = panel->findChild<QPushButton *>(QStringLiteral("btnAddCopperTool"));
    ASSERT_TRUE(addSecond);
    EXPECT_FALSE(addSecond->isEnabled());

    // The outline mapped: the next showing recommends, and the user's pick then stays.
    panel->hide();
    edge.layerType = PcbLayerType::Outline;
    panel->show();
    ASSERT_TRUE(waitFinished());
    settle();
    EXPECT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-1"});
    EXPECT_EQ(waitNote(), nullptr);
    ASSERT_TRUE(slot());
    EXPECT_TRUE(slot()->isEnabled());
    QList<Tool> tools = library.group.getTools();
    Tool other = tools[0];
    other.setId(QStringLiteral("E-2"));
    other.setToolName(QStringLiteral("Engraving 0.1 30"));
    tools << other;
    library.group.setTools(tools);
    finished.clear();
    emit slot()->sigCutterChanged(other);
    ASSERT_TRUE(waitFinished());
    ASSERT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-2"});
    // Previous, then Next.
    panel->hide();
    panel->show();
    settle();
    EXPECT_EQ(pcbCopperToolIds(*copper()), QStringList{"E-2"});
    ASSERT_TRUE(slot());
    EXPECT_EQ(slot()->currentCutter().getId(), "E-2");
}

} // namespace
} // namespace controllertest
