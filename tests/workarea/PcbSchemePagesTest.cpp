// A board's scheme pages: their order from the board document, when Next may leave a page,
// the placement of the mapped layers on their sides, the page a reopened project returns to
// and the side shown while a side is worked on.

#include "ControllerFixture.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>

#include <pcb/PcbProcessParameters.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ToolGroup.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <sections/SectionModals.h>
#include <toolrec/RecommendationServices.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/PCBGenerationContext.h>
#include <workarea/board/internal/PCBDerivedGraphics.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/internal/PCBLayerPlacement.h>
#include <workarea/board/PCBRegistrationPinMeshes.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace controllertest {
namespace {

// The switch of a process card of the page: the first card's, or that of the layer type.
QCheckBox *processSwitch(QWidget *page, int layerType = 0)
{
    for (QFrame *card : page->findChildren<QFrame *>("strategyCard")) {
        if (layerType != 0 && card->property("pcbLayerType").toInt() != layerType)
            continue;
        for (QCheckBox *box : card->findChildren<QCheckBox *>())
            if (box->property("cardEnable").toBool())
                return box;
    }
    return nullptr;
}

// A drill and two corn bits, the library a drill file's holes are planned from.
class BoardLibrary : public RecommendationLibrary
{
public:
    BoardLibrary()
    {
        const auto tool = [](const char *id, int type, double d, int number) {
            Tool t;
            t.setId(id);
            t.setToolName(id);
            t.setToolType(type);
            t.setDiameter(d);
            t.setDrillDiameter(type == 5 ? d : 0.0);
            t.setToolNumber(number);
            return t;
        };
        drills.setName("Drills");
        drills.setTools({tool("d0.8", 5, 0.8, 1)});
        corn.setName("Corn Bits");
        corn.setTools({tool("c0.6", 1, 0.6, 2), tool("c1.0", 1, 1.0, 3)});
    }
    bool loadToolById(const QString &, Tool &) override { return false; }
    QList<Tool> toolsForChucks(const QList<double> &, const QString &) override { return {}; }
    QList<ToolGroup> officialGroups() override { return {drills, corn}; }

    ToolGroup drills;
    ToolGroup corn;
};

class PcbSchemePages : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.designItems[0] = std::make_unique<DesignItem>();
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        setUp = new QWidget;
        stack.addWidget(setUp);
        workflow = std::make_unique<PCBWorkflowController>(*ProjectManager::instance(), controller,
                                                           &stack, nullptr, &view);
        workflow->buildSchemePages(setUp);
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                          const QString &text) { told << title + ": " + text; };
    }
    void TearDown() override
    {
        SectionModals::reset();
        RecommendationServices::setLibrary(nullptr);
        workflow.reset();
        ControllerTest::TearDown();
    }
    PcbProjectState &board() { return manager->projectData().pcbProject; }
    // A layer of one box; its source is ready to machine.
    Mesh *addLayer(PcbSourceSide side, PcbLayerType type, float x)
    {
        static int nextId = 700;
        Mesh *box = addBox({x, 0, 0}, {4, 2, 1});
        fenrik::test::addBoardLayer(side, {box->id}, ++nextId, type);
        board().refreshBoardMode();
        for (PcbSource &s : board().sources)
            s.machiningEnabled = s.isReadyForMachining();
        return box;
    }
    // The face's entries of the board's files, not those the program draws itself.
    static int fileLayers(const DesignItem &face)
    {
        int count = 0;
        for (const Graphics *g : face.getGraphicsList())
            count += g && pcbDerivedKind(*g) == 0 ? 1 : 0;
        return count;
    }
    // A drill layer whose one feature is a 0.8 mm hole, with the library that drills it.
    void addHoleLayer(float x)
    {
        RecommendationServices::setLibrary(&library);
        std::vector<glm::vec2> hole;
        for (int k = 0; k < 8; ++k)
            hole.emplace_back(x + 0.4f * std::cos(0.785398f * k), 0.4f * std::sin(0.785398f * k));
        Mesh *outline = addOutline(hole);
        ASSERT_NE(outline, nullptr);
        fenrik::test::addBoardLayer(PcbSourceSide::Unknown, {outline->id}, 4711,
                                    PcbLayerType::Drill);
        manager->currentDesignItem()->getGraphicsList().last()->setName(
            QStringLiteral("drl--hole--0.80mm"));
        board().refreshBoardMode();
        for (PcbSource &s : board().sources)
            s.machiningEnabled = s.isReadyForMachining();
    }
    QString currentId() { return workflow->pageId(workflow->schemeIndexOf(stack.currentWidget())); }
    void clickNext()
    {
        QWidget *page = stack.currentWidget();
        const char *name = isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext";
        page->findChild<QPushButton *>(name)->click();
    }
    void clickPrevious()
    {
        QWidget *page = stack.currentWidget();
        const char *name = isPCBAlignmentPage(page) ? "btnAlignmentPrevious" : "btnPcbPagePrevious";
        page->findChild<QPushButton *>(name)->click();
    }
    QStringList walk(bool forward)
    {
        QStringList ids{currentId()};
        for (int i = 0; i < 8; ++i) {
            forward ? clickNext() : clickPrevious();
            if (currentId() == ids.last())
                break;
            ids << currentId();
        }
        return ids;
    }

    QStackedWidget stack;
    QWidget view;
    QWidget *setUp = nullptr;
    std::unique_ptr<PCBWorkflowController> workflow;
    QStringList told;
    BoardLibrary library;
};

TEST_F(PcbSchemePages, EveryPageHasItsIdAndAnUnknownOneIsNone)
{
    const QStringList ids{"setup",        "layer_mapping",   "alignment_top", "alignment_bottom",
                          "strategy_top", "strategy_bottom", "strategy_drill"};
    ASSERT_EQ(workflow->schemePageCount(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(workflow->pageId(i), ids[i]);
        EXPECT_EQ(workflow->indexOfPage(ids[i]), i);
    }
    EXPECT_EQ(workflow->pageId(-1), "setup");
    EXPECT_EQ(workflow->pageId(99), "setup");
    EXPECT_EQ(workflow->indexOfPage(QString()), -1);
    EXPECT_EQ(workflow->indexOfPage("strategy_side"), -1);
    EXPECT_TRUE(workflow->isDrillStrategyPage(6));
    EXPECT_FALSE(workflow->isDrillStrategyPage(4));
}

TEST_F(PcbSchemePages, ATwoSidedBoardWalksEveryStepAndOnlyTheDrillPageGenerates)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10);
    addHoleLayer(20);
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    // A board laid out before with its dowel pins off: the steps alone are walked here.
    board().registrationPins.layoutRuleVersion =
        QStringLiteral("horizontal_stock_y_axis_mirror_v1");
    board().registrationPins.enabled = false;
    int generated = 0;
    int backs = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigGenerateRequested,
                     [&] { ++generated; });
    QObject::connect(workflow.get(), &PCBWorkflowController::sigBackToSetUpRequested,
                     [&] { ++backs; });
    workflow->showSchemePage(workflow->nextPageIndex(0));
    EXPECT_EQ(walk(true), QStringList({"layer_mapping", "alignment_top", "alignment_bottom",
                                       "strategy_top", "strategy_bottom", "strategy_drill"}));
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    auto *drill = qobject_cast<PCBStrategyWidget *>(stack.currentWidget());
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->buttons()->nextText(), "Generate Path");
    EXPECT_EQ(drill->cardCount(), 1);
    // The copper has no tool yet: Generate would refuse it, so the page does, and says why.
    EXPECT_EQ(generated, 0);
    EXPECT_FALSE(drill->buttons()->isNextEnabled());
    EXPECT_EQ(drill->buttons()->nextToolTip(), "Select a machining tool for the Top copper layer.");
    for (PcbSource &s : board().sources)
        if (s.layerType == PcbLayerType::Copper)
            workflow->setSourceMachining(s.sourceId, false);
    EXPECT_TRUE(drill->buttons()->isNextEnabled());
    EXPECT_TRUE(drill->buttons()->nextToolTip().isEmpty());
    clickNext();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(generated, 1) << "Next on the final page generates";
    for (int i = 1; i < 6; ++i)
        EXPECT_FALSE(workflow->isFinalPage(i)) << i;
    // Nothing left to machine: the final page holds Next.
    for (PcbSource &s : board().sources)
        workflow->setSourceMachining(s.sourceId, false);
    workflow->refreshCurrentPage();
    EXPECT_FALSE(workflow->canLeavePage(6));
    EXPECT_FALSE(drill->buttons()->isNextEnabled());
    ASSERT_TRUE(processSwitch(drill, 4));
    processSwitch(drill, 4)->click();
    EXPECT_TRUE(drill->buttons()->isNextEnabled());

    EXPECT_EQ(walk(false), QStringList({"strategy_drill", "strategy_bottom", "strategy_top",
                                        "alignment_bottom", "alignment_top", "layer_mapping"}));
    EXPECT_EQ(backs, 1) << "Previous on the mapping page goes back to the set-up";
}

TEST_F(PcbSchemePages, TheNeighbourStepsFollowTheBoard)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<PcbSourceSide, PcbLayerType>> layers;
        const char *from;
        const char *next; // "" for none
        const char *previous;
    } cases[] = {
        {"single Bottom",
         {{PcbSourceSide::Bottom, PcbLayerType::Copper}},
         "layer_mapping",
         "alignment_bottom",
         "setup"},
        {"single Bottom",
         {{PcbSourceSide::Bottom, PcbLayerType::Copper}},
         "alignment_bottom",
         "strategy_bottom",
         "layer_mapping"},
        {"single Top",
         {{PcbSourceSide::Top, PcbLayerType::Copper}},
         "alignment_top",
         "strategy_top",
         "layer_mapping"},
        {"single Top",
         {{PcbSourceSide::Top, PcbLayerType::Copper}},
         "strategy_top",
         "",
         "alignment_top"},
        {"Top with drills",
         {{PcbSourceSide::Top, PcbLayerType::Copper}, {PcbSourceSide::Top, PcbLayerType::Drill}},
         "strategy_top",
         "strategy_drill",
         "alignment_top"},
        {"drills only",
         {{PcbSourceSide::Top, PcbLayerType::Drill}},
         "alignment_top",
         "",
         "layer_mapping"},
    };
    for (const auto &c : cases) {
        board().sources.clear();
        float x = 0;
        for (const auto &[side, type] : c.layers)
            addLayer(side, type, x += 10);
        const int at = workflow->indexOfPage(c.from);
        EXPECT_EQ(workflow->pageId(workflow->nextPageIndex(at)), *c.next ? c.next : "setup")
            << c.name << " from " << c.from;
        EXPECT_EQ(workflow->nextPageIndex(at) < 0, !*c.next) << c.name << " from " << c.from;
        EXPECT_EQ(workflow->pageId(workflow->previousPageIndex(at)), c.previous)
            << c.name << " from " << c.from;
        if (!*c.next && !workflow->isFinalPage(at)) {
            EXPECT_FALSE(workflow->canLeavePage(at)) << "no step after " << c.from;
        }
    }
}

TEST_F(PcbSchemePages, TheMappingPageIsLeftOnlyWhenEveryLayerIsMapped)
{
    const int mapping = workflow->indexOfPage("layer_mapping");
    const auto source = [](PcbSourceSide side, PcbLayerType type, PcbParserStatus status) {
        PcbSource s;
        s.sourceId = QStringLiteral("s%1%2%3").arg(int(side)).arg(int(type)).arg(int(status));
        s.sourceSide = side;
        s.executionSide = side == PcbSourceSide::Bottom ? PcbSide::Bottom : PcbSide::Top;
        s.layerType = type;
        s.parserState.status = status;
        s.mappingState = QStringLiteral("AutoClassified");
        return s;
    };
    const PcbSource topCopper =
        source(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Ready);
    const PcbSource outline =
        source(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, PcbParserStatus::Ready);
    PcbSource review = topCopper;
    review.mappingState = QStringLiteral("NeedsReview");
    PcbSource conflict = topCopper;
    conflict.mappingState = QStringLiteral("Conflict");
    PcbSource relative = topCopper;
    relative.parserState.usesRelativeCoordinates = true;
    const struct
    {
        const char *name;
        QList<PcbSource> sources;
        bool leaves;
    } cases[] = {
        {"no file", {}, false},
        {"one Top copper", {topCopper}, true},
        {"one outline", {topCopper, outline}, true},
        {"two outlines", {topCopper, outline, outline}, false},
        {"to be reviewed", {topCopper, review}, false},
        {"in conflict", {topCopper, conflict}, false},
        {"relative coordinates", {topCopper, relative}, false},
        {"unreadable",
         {topCopper, source(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Error)},
         false},
        {"unsupported",
         {topCopper,
          source(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Unsupported)},
         false},
        {"an empty file beside",
         {topCopper, source(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Empty)},
         true},
        {"only empty files",
         {source(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Empty)},
         false},
        {"unknown type",
         {topCopper, source(PcbSourceSide::Top, PcbLayerType::Unknown, PcbParserStatus::Ready)},
         false},
        {"unknown side",
         {topCopper, source(PcbSourceSide::Unknown, PcbLayerType::Copper, PcbParserStatus::Ready)},
         false},
        {"shared copper",
         {topCopper,
          source(PcbSourceSide::SharedMechanical, PcbLayerType::Copper, PcbParserStatus::Ready)},
         false},
        {"an ignored file",
         {topCopper, source(PcbSourceSide::Unknown, PcbLayerType::Unknown, PcbParserStatus::Error)},
         false},
        {"ignored",
         {topCopper, source(PcbSourceSide::Unknown, PcbLayerType::Ignore, PcbParserStatus::Error)},
         true},
    };
    for (const auto &c : cases) {
        board().sources = c.sources;
        board().refreshBoardMode();
        EXPECT_EQ(workflow->canLeavePage(mapping), c.leaves) << c.name;
    }
}

TEST_F(PcbSchemePages, AChoiceOnTheMappingPageIsStoredAndFreesNext)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Unknown, PcbLayerType::Unknown, 10);
    board().sources[1].mappingState = QStringLiteral("NeedsReview");
    workflow->showSchemePage(1);
    auto *panel = workflow->mappingPanel();
    ASSERT_EQ(panel->rowCount(), 2);
    EXPECT_FALSE(panel->buttons()->isNextEnabled());

    // The file to look at stands first.
    QComboBox *side = panel->findChildren<QComboBox *>("pcbSideCombo").at(0);
    QComboBox *type = panel->findChildren<QComboBox *>("pcbLayerTypeCombo").at(0);
    side->setCurrentIndex(side->findData(int(PcbSourceSide::Bottom)));
    emit side->activated(side->currentIndex());
    EXPECT_EQ(board().sources[1].mappingState, "NeedsReview") << "the type is still unknown";
    EXPECT_FALSE(panel->buttons()->isNextEnabled());
    type->setCurrentIndex(type->findData(int(PcbLayerType::Silkscreen)));
    emit type->activated(type->currentIndex());
    const PcbSource &chosen = board().sources[1];
    EXPECT_EQ(chosen.sourceSide, PcbSourceSide::Bottom);
    EXPECT_EQ(chosen.executionSide, PcbSide::Bottom);
    EXPECT_EQ(chosen.layerType, PcbLayerType::Silkscreen);
    EXPECT_EQ(chosen.mappingState, "UserConfirmed");
    EXPECT_EQ(chosen.classificationSource, PcbClassificationSource::User);
    EXPECT_TRUE(chosen.machiningEnabled);
    EXPECT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    EXPECT_TRUE(panel->buttons()->isNextEnabled());
    EXPECT_TRUE(manager->isProjectModified());
    // The rows are rebuilt from the document a turn later; the card keeps its place.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->findChildren<QComboBox *>("pcbLayerTypeCombo").at(0)->currentData().toInt(),
              int(PcbLayerType::Silkscreen));
}

// A change of the mapping page's cards is a change of the board: the work area hears of it
// and Next is asked again.
TEST_F(PcbSchemePages, TheMappingPagesChangedCardsAskNextAgain)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    PCBLayerMappingPanel *panel = workflow->mappingPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->buttons()->isNextEnabled());
    int data = 0;
    int validity = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigPCBDataChanged, [&] { ++data; });
    QObject::connect(workflow.get(), &PCBWorkflowController::sigMappingValidityChanged,
                     [&] { ++validity; });
    board().sources.first().mappingState = QStringLiteral("NeedsReview");
    emit panel->sigItemsChanged();
    EXPECT_EQ(data, 1);
    EXPECT_EQ(validity, 1);
    EXPECT_FALSE(panel->buttons()->isNextEnabled());
}

TEST_F(PcbSchemePages, AReopenedBoardComesBackToItsStoredPage)
{
    ProjectData &project = manager->projectData();
    const struct
    {
        const char *stored;
        bool withFiles;
        int index;
    } cases[] = {
        {"strategy_bottom", true, 5},
        {"alignment_top", false, 2},
        {"setup", true, 0},
        {"gone_page", true, 1},
        {"", true, 1},
        {"gone_page", false, 0},
    };
    for (const auto &c : cases) {
        board().sources.clear();
        if (c.withFiles)
            addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
        project.nSchemePageIndex = 3;
        EXPECT_EQ(workflow->restorePage(c.stored), c.index) << c.stored;
        EXPECT_EQ(project.nSchemePageIndex, c.index) << c.stored;
        EXPECT_EQ(board().currentWizardPageId, workflow->pageId(c.index)) << c.stored;
    }
    // A board saved before its shown page was kept says "setup" whatever page it was on: its
    // strategies, or its checked Bottom face, tell how far it went.
    board().sources.clear();
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10);
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    board().bottomFace.alignmentState = PcbAlignmentState::Aligned;
    EXPECT_EQ(workflow->pageId(workflow->restorePage("setup")), "alignment_bottom");
    PcbLayerStrategy strategy;
    strategy.layerType = PcbLayerType::Copper;
    strategy.executionSide = PcbSide::Bottom;
    board().layerStrategies << strategy;
    EXPECT_EQ(workflow->pageId(workflow->restorePage("setup")), "strategy_top")
        << "the strategies start on the Top page";
    EXPECT_EQ(board().currentWizardPageId, "strategy_top");
    EXPECT_EQ(workflow->pageId(workflow->restorePage("alignment_top")), "alignment_top")
        << "a kept page is the page";
    board().layerStrategies.clear();
    board().bottomFace.alignmentState = PcbAlignmentState::NotChecked;
    EXPECT_EQ(workflow->restorePage("setup"), 0) << "nothing done past the set-up";

    // Shown pages are remembered as the project's.
    workflow->showSchemePage(3);
    EXPECT_EQ(board().currentWizardPageId, "alignment_bottom");
    EXPECT_EQ(project.nSchemePageIndex, 3);
}

// The final page refuses what Generate refuses, with Generate's own reason: a plan without an
// enabled process, copper without its tool, a drill tool gone from the library. A refused plan
// keeps the page (or shows the process that stops it) and hands the pages' switches to the
// document first.
TEST_F(PcbSchemePages, TheFinalPageRefusesWhatGenerateRefuses)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addHoleLayer(20);
    ASSERT_EQ(board().boardMode, PcbBoardMode::SingleTop);
    const int drill = workflow->indexOfPage("strategy_drill");
    ASSERT_TRUE(workflow->isFinalPage(drill));
    const auto copperOff = [this] {
        for (PcbLayerStrategy &s : board().layerStrategies)
            if (s.layerType == PcbLayerType::Copper)
                s.machiningEnabled = false;
    };
    const auto allOff = [this] {
        for (PcbSource &s : board().sources)
            s.machiningEnabled = false;
        // Switched off, not forgotten: a page shown makes the strategies a board lacks.
        for (PcbLayerStrategy &s : board().layerStrategies)
            s.machiningEnabled = false;
        board().outlineFallbacks.clear();
    };
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        bool generates;
        const char *page;
    } cases[] = {
        {"the holes with their tool", copperOff, true, "strategy_drill"},
        {"copper without its tool", [] {}, false, "strategy_top"},
        {"the copper's tool gone from the library",
         [this] {
             for (PcbLayerStrategy &s : board().layerStrategies)
                 if (s.layerType == PcbLayerType::Copper)
                     s.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray{"gone"});
         },
         false, "strategy_top"},
        {"nothing switched on", allOff, false, "strategy_drill"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every process on, the copper without tools, as a first visit leaves them.
        workflow->showSchemePage(drill);
        for (PcbSource &s : board().sources)
            s.machiningEnabled = s.isReadyForMachining();
        for (PcbLayerStrategy &s : board().layerStrategies) {
            s.machiningEnabled = true;
            if (s.layerType == PcbLayerType::Copper)
                s.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray());
        }
        for (PcbDrillGroup &g : board().drillGroups)
            g.machiningEnabled = true;
        c.arrange();
        PcbGenerationTables tables;
        QString refused;
        const QList<Paths *> run = buildBoardOperations(*manager, scene, tables, &refused);
        EXPECT_EQ(!run.isEmpty(), c.generates) << refused.toStdString();
        qDeleteAll(run);
        told.clear();
        EXPECT_EQ(workflow->canLeavePage(drill), c.generates);
        EXPECT_EQ(workflow->commitPage(drill), c.generates);
        EXPECT_EQ(currentId(), c.page);
        EXPECT_EQ(told, c.generates ? QStringList() : QStringList("Warning: " + refused));
    }
    // The page's switches reach the document before the failure is told. Every page is shown
    // with everything off first, as the user would have switched it.
    allOff();
    for (const char *id : {"strategy_top", "strategy_drill"})
        workflow->showSchemePage(workflow->indexOfPage(id));
    auto *page = qobject_cast<PCBStrategyWidget *>(stack.currentWidget());
    ASSERT_TRUE(page);
    QCheckBox *card = processSwitch(page, 4);
    ASSERT_TRUE(card);
    {
        const QSignalBlocker quiet(card);
        card->setChecked(true);
    }
    told.clear();
    EXPECT_FALSE(workflow->commitPage(drill));
    EXPECT_EQ(told, QStringList("Warning: Enable at least one PCB machining process."));
    EXPECT_TRUE(board().sources.last().machiningEnabled) << "the switch the user set is kept";
    told.clear();
    EXPECT_TRUE(workflow->commitPage(drill)) << told.join('\n').toStdString();
}

// The strategy page of a failing process is brought up with it in view: the drills on the
// drill page, every other process on its side's page.
TEST_F(PcbSchemePages, AFailingProcessIsShownOnItsPage)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10);
    addLayer(PcbSourceSide::Unknown, PcbLayerType::Drill, 20);
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    const struct
    {
        int side;
        int process;
        const char *page;
        int focused;
    } cases[] = {
        {1, 1, "strategy_top", 1},   {2, 1, "strategy_bottom", 1}, {2, 4, "strategy_drill", 4},
        {1, 4, "strategy_drill", 4}, {1, 3, "strategy_top", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + "/" + std::to_string(c.process));
        workflow->showStrategyProcess(c.side, c.process);
        EXPECT_EQ(currentId(), c.page);
        auto *page = qobject_cast<PCBStrategyWidget *>(stack.currentWidget());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->focusedProcess(), c.focused) << "a process the page has no card of";
        EXPECT_EQ(board().currentWizardPageId, c.page);
    }
}

// A page shown checks the outline picked by hand against the layers: a reference to a layer
// that is gone is dropped, with the copper tools chosen around it, and the project is to be
// saved; a reference whose layer is there is trusted again and nothing is to be saved.
TEST_F(PcbSchemePages, AShownPageLetsGoOfAnOutlinePickedFromAGoneLayer)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    const PcbSource layer = board().sources.first();
    PcbOutlineFallback outline;
    outline.side = outline.executionSide = PcbSide::Top;
    outline.enabled = true;
    outline.contourMode = PcbContourMode::SingleLine;
    PcbGraphicsReference kept = layer.objectReference;
    kept.referenceState = PcbReferenceState::Unresolved;
    outline.objectReferences << kept;
    PcbLayerStrategy copper;
    copper.layerType = PcbLayerType::Copper;
    copper.toolId = QStringLiteral("T-1");
    copper.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray{QStringLiteral("T-1")});
    board().layerStrategies << copper;
    board().outlineFallbacks << outline;

    manager->setProjectModified(false);
    workflow->showSchemePage(workflow->indexOfPage("alignment_top"));
    EXPECT_FALSE(manager->isProjectModified());
    ASSERT_EQ(board().outlineFallbacks.first().objectReferences.size(), 1);
    EXPECT_EQ(board().outlineFallbacks.first().objectReferences.first().referenceState,
              PcbReferenceState::Valid);
    EXPECT_EQ(board().layerStrategies.first().toolId, "T-1");

    PcbGraphicsReference gone;
    gone.graphicsId = 9999;
    gone.meshUuids << QStringLiteral("no-such-mesh");
    board().outlineFallbacks.first().objectReferences << gone;
    workflow->showSchemePage(workflow->indexOfPage("strategy_top"));
    EXPECT_TRUE(manager->isProjectModified());
    ASSERT_EQ(board().outlineFallbacks.first().objectReferences.size(), 1);
    EXPECT_EQ(board().outlineFallbacks.first().objectReferences.first().graphicsId,
              layer.objectReference.graphicsId);
    const PcbLayerStrategy &reset = board().layerStrategies.first();
    EXPECT_TRUE(reset.toolId.isEmpty());
    EXPECT_EQ(reset.parameters.value("copperToolIds").toArray(), QJsonArray());
    EXPECT_EQ(reset.parameters.value("copperSecondToolVisible").toBool(true), false);

    // A read-only board is only shown.
    board().outlineFallbacks.first().objectReferences << gone;
    board().preservedNewerSchema = true;
    manager->setProjectModified(false);
    workflow->showSchemePage(workflow->indexOfPage("alignment_top"));
    EXPECT_EQ(board().outlineFallbacks.first().objectReferences.size(), 2);
    EXPECT_FALSE(manager->isProjectModified());
}

// A board's generation run: each operation is made on its side's coordinate, and handed to
// that side's coordinate item at the end, in place of what the previous run left there. A run
// that stops before the commit keeps the previous operations and shows the side it started on.
TEST_F(PcbSchemePages, ARunMakesEachOperationOnItsSideAndAFailedRunKeepsThePreviousOnes)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    ProjectData &project = manager->projectData();
    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    EXPECT_FALSE(run.prepare(nullptr, &message));
    EXPECT_EQ(message, "PCB toolpath interaction is unavailable.");
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    ASSERT_TRUE(project.designItems[1]);
    DesignItem *topItem = project.designItems[0].get();
    DesignItem *bottomItem = project.designItems[1].get();
    auto *previousTop = new Pocket2DPath;
    auto *previousBottom = new Pocket2DPath;
    topItem->setPathList({previousTop});
    bottomItem->setPathList({previousBottom});

    auto *copperTop = new Pocket2DPath;
    auto *copperBottom = new Pocket2DPath;
    Pocket2DPath stray;
    run.registerOperation(copperTop, 1, 1);
    run.registerOperation(copperBottom, 2, 1);
    int side = -1;
    int type = -1;
    EXPECT_TRUE(run.classifyOperation(copperBottom, side, type));
    EXPECT_EQ(side, 2);
    EXPECT_EQ(type, 1);
    EXPECT_FALSE(run.classifyOperation(&stray, side, type));
    EXPECT_EQ(side, 0);
    EXPECT_EQ(type, 0);
    const struct
    {
        const Paths *operation;
        bool made;
        int angle;
        const char *message;
    } activations[] = {
        {copperBottom, true, 1, ""},
        {copperTop, true, 0, ""},
        {&stray, false, 0, "PCB toolpath execution side is unavailable."},
        {nullptr, false, 0, "PCB toolpath execution side is unavailable."},
    };
    for (const auto &a : activations) {
        EXPECT_EQ(run.activateCoordinateForOperation(a.operation, controller, &message), a.made);
        EXPECT_EQ(message, a.message);
        EXPECT_EQ(project.emCurMachiningAngle, a.angle);
        EXPECT_EQ(scene->currentAxisNode()->id, project.designItems[a.angle]->getUuid());
    }
    // An operation the run did not make stops the commit, and nothing is handed over.
    EXPECT_FALSE(run.commitExecutionCoordinates({copperTop, &stray}, controller, &message));
    EXPECT_EQ(message, "PCB toolpath execution side is unavailable.");
    EXPECT_EQ(topItem->getPathList(), QList<Paths *>{previousTop});
    // The run ends there: the previous operations stay, the side it started on is shown.
    run.activateCoordinateForOperation(copperBottom, controller, &message);
    run.finish(controller);
    EXPECT_FALSE(run.isActive());
    EXPECT_EQ(project.emCurMachiningAngle, 0);
    EXPECT_EQ(topItem->getPathList(), QList<Paths *>{previousTop});
    EXPECT_EQ(bottomItem->getPathList(), QList<Paths *>{previousBottom});
    EXPECT_FALSE(run.classifyOperation(copperTop, side, type)) << "asked after the run";

    // Only Bottom operations, started on Top: they go to the Bottom item, the Top item is
    // emptied of the previous run's, and the Bottom side is shown at the end.
    ASSERT_TRUE(run.prepare(controller, &message));
    run.registerOperation(copperBottom, 2, 1);
    ASSERT_TRUE(run.commitExecutionCoordinates({copperBottom}, controller, &message))
        << message.toStdString();
    EXPECT_TRUE(topItem->getPathList().isEmpty());
    EXPECT_EQ(bottomItem->getPathList(), QList<Paths *>{copperBottom});
    EXPECT_EQ(project.emCurMachiningAngle, 1);
    EXPECT_FALSE(run.isActive());
    run.finish(controller);
    EXPECT_EQ(project.emCurMachiningAngle, 1) << "finish after a commit does nothing";

    // Both sides, started on Bottom: the Bottom side stays shown.
    ASSERT_TRUE(run.prepare(controller, &message));
    run.registerOperation(copperTop, 1, 1);
    auto *drill = new Pocket2DPath;
    run.registerOperation(drill, 2, 4);
    ASSERT_TRUE(run.commitExecutionCoordinates({copperTop, drill}, controller, &message));
    EXPECT_EQ(topItem->getPathList(), QList<Paths *>{copperTop});
    EXPECT_EQ(bottomItem->getPathList(), QList<Paths *>{drill});
    EXPECT_EQ(project.emCurMachiningAngle, 1);
}

TEST_F(PcbSchemePages, LeavingTheMappingPagePutsEachLayerOnItsSideAndMirrorsTheBottomOnce)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    const Box3 before = bottom->worldBoundingBox();
    workflow->showSchemePage(1);
    clickNext();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(currentId(), "alignment_top");
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(project.designItems[1]);
    DesignItem *bottomFace = project.designItems[1].get();
    AxisNodeMesh *bottomNode = scene->findAxisNodeMesh(bottomFace->getUuid());
    ASSERT_TRUE(bottomNode);
    EXPECT_EQ(bottom->parent, bottomNode);
    EXPECT_EQ(top->parent, scene->findAxisNodeMesh(project.designItems[0]->getUuid()));
    ASSERT_EQ(bottomFace->getGraphicsList().size(), 1);
    EXPECT_EQ(fileLayers(*project.designItems[0]), 1);
    EXPECT_TRUE(board().bottomFace.manualMirrorApplied);
    const Box3 mirrored = bottom->worldBoundingBox();

    // Again with the same mapping: nothing moves and it is not mirrored twice.
    manager->setProjectModified(false);
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_TRUE(bottom->worldBoundingBox().nearlyEqual(mirrored, 1e-4f));
    EXPECT_EQ(scene->axisNodes().size(), 2u);
    (void)before;
}

// An outline that counts how often a walk of the scene passes it.
class CountedOutline : public Mesh
{
public:
    explicit CountedOutline(float x)
        : Mesh(makeLine(x), new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape)
    {
    }
    void traverse(const std::function<void(Mesh *)> &f) override
    {
        ++visits;
        Mesh::traverse(f);
    }
    static inline long visits = 0;

private:
    static LineGeometry *makeLine(float x)
    {
        auto *line = new LineGeometry;
        line->setPolyline({{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}}, 0.0f);
        return line;
    }
};

// A board brings tens of thousands of outlines. Its pages found each by a walk of the whole
// scene, so Next took seconds on a real board and grew with the square of its size: the walks
// over the outlines must grow with their number alone.
TEST_F(PcbSchemePages, PagesOfALargeBoardWalkItsOutlinesLinearly)
{
    constexpr int kPerSide = 400;
    for (PcbSourceSide side : {PcbSourceSide::Top, PcbSourceSide::Bottom}) {
        std::vector<std::string> ids;
        for (int i = 0; i < kPerSide; ++i) {
            auto *outline = new CountedOutline(2.0f * static_cast<float>(i));
            ASSERT_TRUE(scene->attachToAxisNode(outline));
            outline->updateMatrixWorld();
            outline->updateBoundingBox();
            ids.push_back(outline->id);
        }
        fenrik::test::addBoardLayer(side, ids, side == PcbSourceSide::Top ? 901 : 902);
        controller->colorMeshesByUuid(ids, QColor(Qt::red));
    }
    board().refreshBoardMode();
    for (PcbSource &s : board().sources)
        s.machiningEnabled = s.isReadyForMachining();
    const long outlines = 2 * kPerSide;
    // Colouring a layer walks the scene once, not once per outline.
    EXPECT_LE(CountedOutline::visits, 10 * outlines);

    CountedOutline::visits = 0;
    workflow->showSchemePage(1);
    const QStringList pages = walk(true);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_GE(pages.size(), 3) << pages.join(',').toStdString();
    EXPECT_TRUE(board().bottomFace.manualMirrorApplied);
    // Every page's work together passes each outline a bounded number of times.
    EXPECT_LE(CountedOutline::visits, 100 * outlines) << pages.join(',').toStdString();
}

TEST_F(PcbSchemePages, APlacementThatCannotBeDoneIsToldAndKeepsThePage)
{
    // A board without files needs no side: nothing is made.
    QString error;
    EXPECT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error));
    EXPECT_EQ(scene->axisNodes().size(), 1u);
    EXPECT_FALSE(manager->projectData().designItems.count(1));
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    board().sources[0].displayName = QStringLiteral("front.gtl");
    board().sources[0].executionSide = PcbSide::Unassigned;
    EXPECT_FALSE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error));
    EXPECT_EQ(error, "PCB layer front.gtl does not have a valid execution side.");
    board().sources[0].executionSide = PcbSide::Top;
    EXPECT_FALSE(placeMappedPcbLayers(*ProjectManager::instance(), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file whose objects are gone from the project.
    board().sources[0].objectReference.graphicsId = 9999;
    board().sources[0].objectReference.meshUuids.clear();
    workflow->showSchemePage(1);
    clickNext();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(),
              "Tip: The scene objects for PCB layer front.gtl could not be resolved.");
    EXPECT_EQ(currentId(), "layer_mapping");
}

TEST_F(PcbSchemePages, TheMachinedSideIsShownAndTheOtherPutAside)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    Mesh *drill = addLayer(PcbSourceSide::Unknown, PcbLayerType::Drill, 40);
    const auto shown = [&] {
        return std::string() + (top->isVisible() ? 'T' : '-') + (bottom->isVisible() ? 'B' : '-') +
               (drill->isVisible() ? 'D' : '-');
    };
    workflow->setExecutionSide(2);
    EXPECT_EQ(shown(), "-BD");
    EXPECT_FALSE(workflow->alignmentController()->isTopActive());
    // Drills go through the board: both sides show them.
    workflow->setExecutionSide(1);
    EXPECT_EQ(shown(), "T-D");
    EXPECT_TRUE(workflow->alignmentController()->isTopActive());
    workflow->setExecutionSide(0);
    EXPECT_EQ(shown(), "TBD");
    // A layer the user hid in the object list stays hidden when the side changes back.
    for (Graphics *g : manager->currentDesignItem()->getGraphicsList())
        if (g->getListMeshesUuids() == std::vector<std::string>{bottom->id})
            g->setShowState(false);
    workflow->setExecutionSide(1);
    workflow->resetView();
    EXPECT_EQ(shown(), "T-D");
    // The strategy page of a side shows that side.
    workflow->showSchemePage(workflow->indexOfPage("strategy_bottom"));
    EXPECT_EQ(shown(), "--D");
}

// The Top alignment page, once up, offers the move when the Top board lies off the bed, and
// lets the selection go when it lies on it.
TEST_F(PcbSchemePages, TheTopAlignmentPageOffersTheMoveForABoardOffTheBed)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 5);
    addStock({-20, -20, -1}, {20, 20, 0});
    int offered = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigTopAlignmentMoveRequested,
                     [&offered] { ++offered; });
    const int topPage = workflow->indexOfPage("alignment_top");
    auto *page = qobject_cast<PCBAlignmentWidget *>(workflow->schemePage(topPage));
    ASSERT_TRUE(page);

    workflow->showSchemePage(topPage);
    EXPECT_FALSE(page->isMoveTopObjectsChecked()) << "not before the page is up";
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isMoveTopObjectsChecked());
    EXPECT_EQ(offered, 0);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_FALSE(workflow->isTopMoveActive());

    // Off the bed: the move is switched on with the Top objects selected.
    top->setPosition({60, 0, 0});
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    workflow->showSchemePage(topPage);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isMoveTopObjectsChecked());
    EXPECT_EQ(offered, 1);
    ASSERT_EQ(scene->selection.size(), 1u);
    EXPECT_EQ(scene->selection.front(), top);

    // Shown again on the same visit: offered once.
    workflow->refreshCurrentPage();
    QCoreApplication::processEvents();
    EXPECT_EQ(offered, 1);

    // On the Bottom page the Top side's move is over: nothing of the Top stays selected.
    workflow->showSchemePage(workflow->indexOfPage("alignment_bottom"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isMoveTopObjectsChecked());
    EXPECT_FALSE(workflow->isTopMoveActive());
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_EQ(offered, 1);
}

TEST_F(PcbSchemePages, LeavingTheSetUpDropsFilesWhoseLayersAreGone)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    const QString kept = board().sources[0].sourceId;
    int changes = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigPCBDataChanged,
                     [&changes] { ++changes; });
    manager->setProjectModified(false);
    EXPECT_TRUE(workflow->commitPage(0));
    EXPECT_EQ(board().sources.size(), 2);
    EXPECT_FALSE(manager->isProjectModified()) << "nothing to drop";
    EXPECT_EQ(changes, 0);

    // The Bottom file's layer entry deleted in the object list.
    DesignItem *item = manager->currentDesignItem();
    QList<Graphics *> layers = item->getGraphicsList();
    Graphics *gone = layers.takeLast();
    item->setGraphicsList(layers);
    controller->removeModelMeshes(*gone);
    delete gone;
    EXPECT_TRUE(workflow->commitPage(0));
    ASSERT_EQ(board().sources.size(), 1);
    EXPECT_EQ(board().sources[0].sourceId, kept);
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(board().boardMode, PcbBoardMode::SingleTop);
}

TEST_F(PcbSchemePages, TheMappingPageHidesAndShowsEveryFileAtOnce)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    PCBLayerMappingPanel *panel = workflow->mappingPanel();
    auto *all = panel->findChild<QCheckBox *>("chkIsShowMappingAll");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->isChecked());
    EXPECT_TRUE(all->isEnabled());
    EXPECT_EQ(all->toolTip(), "Hide all files");

    all->click();
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(panel->hiddenSourceIds().size(), 2);
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    for (QCheckBox *one : panel->findChildren<QCheckBox *>("chkIsShowMappingSource"))
        EXPECT_FALSE(one->isChecked());
    EXPECT_EQ(all->toolTip(), "Show all files");

    // One file back: the switch for all is on again, as some file is shown.
    panel->findChildren<QCheckBox *>("chkIsShowMappingSource").first()->click();
    EXPECT_TRUE(all->isChecked());
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    all->click();
    all->click();
    EXPECT_TRUE(panel->hiddenSourceIds().isEmpty());
    EXPECT_TRUE(top->isVisible() && bottom->isVisible());

    panel->setSources({});
    EXPECT_FALSE(all->isEnabled()) << "nothing to show or hide";
}

TEST_F(PcbSchemePages, TheMappingPagePointsOutHidesAndDeletesAFile)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    const std::string topId = top->id;
    const QString topSource = board().sources[0].sourceId;
    const QString bottomSource = board().sources[1].sourceId;
    PcbLayerStrategy onlyTop;
    onlyTop.sourceIds = QStringList{topSource};
    onlyTop.machiningEnabled = true;
    PcbLayerStrategy both;
    both.sourceIds = QStringList{topSource, bottomSource};
    both.machiningEnabled = true;
    board().layerStrategies = {onlyTop, both};
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    PCBLayerMappingPanel *panel = workflow->mappingPanel();
    ASSERT_EQ(stack.currentWidget(), panel);
    const auto row = [panel](int i) { return panel->findChildren<QGroupBox *>("mappingCard")[i]; };
    const auto selected = [this] {
        std::vector<std::string> ids;
        for (const Mesh *m : scene->selection)
            ids.push_back(m->id);
        return ids;
    };

    // A click on a row selects that file's objects, and only those.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(row(0)->findChild<QLabel *>("mappingFileName"), &press);
    EXPECT_EQ(panel->selectedSourceId(), topSource);
    EXPECT_EQ(selected(), std::vector<std::string>{topId});

    // Hidden from the view: its objects go, and it is no longer pointed out.
    row(0)->findChild<QCheckBox *>("chkIsShowMappingSource")->click();
    EXPECT_FALSE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(selected().empty());
    // Other pages show the whole board; the mapping page hides the file again.
    workflow->showSchemePage(workflow->indexOfPage("alignment_top"));
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(panel->selectedSourceId().isEmpty()) << "the choice belongs to the page";
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(row(0)->findChild<QCheckBox *>("chkIsShowMappingSource")->isChecked());
    // A change of the machined side keeps it out too.
    workflow->setExecutionSide(1);
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    workflow->setExecutionSide(0);
    EXPECT_FALSE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());

    int changes = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigPCBDataChanged,
                     [&changes] { ++changes; });
    int listReloads = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigDerivedLayersChanged,
                     [&listReloads] { ++listReloads; });
    QStringList asked;
    bool answer = false;
    SectionModals::question() = [&](QWidget *, const QString &title, const QString &text) {
        asked << title + ": " + text;
        return answer;
    };
    QToolButton *remove = row(0)->findChild<QToolButton *>("mappingDeleteButton");
    remove->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Tip: This action cannot be undone. Delete PCB file \"%1\"?")
                            .arg(board().sources[0].displayName));
    EXPECT_EQ(board().sources.size(), 2) << "declined: nothing goes";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(listReloads, 0);
    ASSERT_NE(scene->findMeshRecursive(topId), nullptr);

    answer = true;
    // Pressed and released as by the mouse: the button's own handling runs to its end.
    const QPointF middle = QRectF(remove->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(remove, &down);
    QCoreApplication::sendEvent(remove, &up);
    ASSERT_EQ(board().sources.size(), 1);
    EXPECT_EQ(board().sources[0].sourceId, bottomSource);
    EXPECT_EQ(scene->findMeshRecursive(topId), nullptr);
    QList<Graphics *> layers;
    for (Graphics *g : manager->projectData().designItems[0]->getGraphicsList())
        if (pcbDerivedKind(*g) == 0)
            layers << g;
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0]->getListMeshesUuids(), std::vector<std::string>{bottom->id});
    EXPECT_FALSE(board().layerStrategies[0].machiningEnabled) << "its only file is gone";
    EXPECT_EQ(board().layerStrategies[1].sourceIds, QStringList{bottomSource});
    EXPECT_TRUE(board().layerStrategies[1].machiningEnabled);
    EXPECT_EQ(board().boardMode, PcbBoardMode::SingleBottom);
    EXPECT_EQ(panel->rowCount(), 2) << "the clicked button lives until its click is over";
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->rowCount(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(listReloads, 1) << "the object list drops the removed layer";

    // A document kept from a newer version is not changed, nor asked about.
    asked.clear();
    board().preservedNewerSchema = true;
    EXPECT_FALSE(workflow->deleteSource(bottomSource));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(board().sources.size(), 1);
    board().preservedNewerSchema = false;
    EXPECT_FALSE(workflow->deleteSource(QStringLiteral("no-such-file")));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(PcbSchemePages, AStoredBoardWithoutItsFileListGetsItBackFromTheScene)
{
    DesignItem *item = manager->projectData().designItems[0].get();
    QList<Graphics *> layers;
    const auto entry = [&](const char *name, const std::string &mesh, int type = 2) {
        auto *g = new Graphics;
        g->setId(800 + layers.size());
        g->setType(type);
        g->setName(QString::fromLatin1(name));
        g->setListMeshesUuids({mesh});
        layers << g;
    };
    entry("front.gtl", "m1");
    entry("FRONT.GTL -- pads", "m2");
    entry("--odd", "m3");
    entry("  ", "m4");
    entry("pins", "pcb-derived-1:pins");
    entry("a model", "m6", 1);
    item->setGraphicsList(layers);
    int changes = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigPCBDataChanged,
                     [&changes] { ++changes; });

    ASSERT_TRUE(workflow->takePendingChange());
    EXPECT_EQ(changes, 1);
    QStringList names;
    for (const PcbSource &s : board().sources) {
        names << s.displayName;
        EXPECT_EQ(s.mappingState, "NeedsReview");
        EXPECT_FALSE(s.machiningEnabled) << "to be checked first";
        EXPECT_EQ(s.parserState.status, PcbParserStatus::Ready);
        EXPECT_FALSE(s.sourceId.isEmpty());
    }
    EXPECT_EQ(names, QStringList({"front.gtl", "--odd", "Imported PCB file"}));
    const PcbSource &front = board().sources[0];
    EXPECT_EQ(front.sourceSide, PcbSourceSide::Top);
    EXPECT_EQ(front.layerType, PcbLayerType::Copper);
    EXPECT_EQ(front.objectReference.meshUuids, QStringList({"m1", "m2"}));
    EXPECT_EQ(
        PcbProjectState::resolveReference(manager->projectData(), front.objectReference).size(), 2);
    // Taken once: the board now lists its files.
    EXPECT_FALSE(workflow->takePendingChange());
    EXPECT_EQ(changes, 1);

    // Other projects and documents kept from a newer version are left alone.
    board().sources.clear();
    board().preservedNewerSchema = true;
    EXPECT_FALSE(workflow->takePendingChange());
    board().preservedNewerSchema = false;
    manager->projectData().emSchemeType = SchemeCustom3D;
    EXPECT_FALSE(workflow->takePendingChange());
    EXPECT_TRUE(board().sources.isEmpty());
    EXPECT_EQ(changes, 1);
}

// Generate Path on a two-sided board: the toolpaths are prepared with the pins' circles in
// place, and once made the pins stand as the Top side's own objects under the ids the dowel
// drilling names, so they are saved with the project and drilled again after reopening.
TEST_F(PcbSchemePages, GeneratedPinsBecomeTheTopSidesObjectsUnderTheirDrilledIds)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10);
    addLayer(PcbSourceSide::Unknown, PcbLayerType::Drill, 20);
    addHoleLayer(30);
    ProjectData &project = manager->projectData();
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 100;
    project.stStockInfo.width = 80;
    project.stStockInfo.height = 1.6;
    workflow->showSchemePage(workflow->indexOfPage("alignment_top"));
    const std::vector<std::string> drilled = pcbpins::machiningIds();
    ASSERT_EQ(drilled.size(), 2u);
    bool prepared = false;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigGenerateRequested, [&] {
        // As the run does: the preparation first, then the operations leave the scheme pages.
        workflow->reset();
        prepared = pcbpins::machiningIds() == drilled;
        project.bCurSchemeWidget = false;
    });
    // The drilling alone: Generate refuses copper without its tool.
    workflow->showSchemePage(workflow->indexOfPage("strategy_drill"));
    for (PcbLayerStrategy &s : board().layerStrategies)
        if (s.layerType == PcbLayerType::Copper)
            s.machiningEnabled = false;
    ASSERT_TRUE(workflow->canLeavePage(workflow->indexOfPage("strategy_drill")));
    // Shown again, so its Generate follows the copper switched off.
    workflow->showSchemePage(workflow->indexOfPage("strategy_drill"));
    clickNext();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_TRUE(prepared) << "the circles stood while the toolpaths were prepared";
    ASSERT_TRUE(isEditablePinLayout(manager->projectData()));
    Mesh *group = findEditablePinGroup(manager->projectData(), scene);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parent, scene->findAxisNodeMesh(project.designItems[0]->getUuid()));
    const PcbRegistrationPins &pins = board().registrationPins;
    ASSERT_EQ(pins.positions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const std::string id = pins.positions[i].geometryReference.meshUuids.value(0).toStdString();
        EXPECT_EQ(id, drilled[std::size_t(i)]);
        Mesh *pin = scene->findMeshRecursive(id);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->parent, group);
        EXPECT_EQ(scene->layerOf(pin), scene->layerOf(group)) << "saved with the project";
    }
    EXPECT_TRUE(pcbpins::machiningIds().empty());
    project.bCurSchemeWidget = true;
}

TEST_F(PcbSchemePages, AResetEndsTheMoveModesAndShowsWhatWasPutAside)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    workflow->startAlignmentMode(1);
    ASSERT_TRUE(workflow->isTopMoveActive());
    workflow->setExecutionSide(1);
    ASSERT_FALSE(bottom->isVisible());
    QList<bool> modes;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigTopAlignmentMoveModeChanged,
                     [&modes](bool on) { modes << on; });
    workflow->reset();
    EXPECT_FALSE(workflow->isTopMoveActive());
    EXPECT_EQ(modes, QList<bool>{false});
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(scene->selection.empty());
    // Nothing left to end: told no more.
    workflow->reset();
    EXPECT_EQ(modes, QList<bool>{false});

    // The pin placement ends too, its selection with it.
    QList<bool> pins;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigRegistrationPinPlacementModeChanged,
                     [&pins](bool on) { pins << on; });
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.StockShape = 1;
    stock.length = 100;
    stock.width = 80;
    stock.height = 1.6;
    workflow->showSchemePage(workflow->indexOfPage("alignment_top"));
    ASSERT_TRUE(workflow->alignmentController()->beginRegistrationPinPlacement());
    controller->selectMeshesByUuid({top->id});
    ASSERT_FALSE(scene->selection.empty());
    workflow->reset();
    EXPECT_FALSE(workflow->alignmentController()->isRegistrationPinPlacementActive());
    EXPECT_EQ(pins, QList<bool>({true, false}));
    EXPECT_TRUE(scene->selection.empty());
}

TEST(PcbDerivedKind, TheFirstIdMarkedAsDerivedTellsTheKind)
{
    const struct
    {
        std::vector<std::string> ids;
        int kind;
    } cases[] = {
        {{}, 0},
        {{"pcb-derived-2:pin"}, 2},
        {{"mesh-1", "pcb-derived-3:outline", "pcb-derived-1:x"}, 3},
        {{"pcb-derived-4:x", "pcb-derived-:x", "xpcb-derived-1:x"}, 0},
        {{"pcb-derived-1"}, 0},
    };
    for (const auto &c : cases) {
        Graphics entry;
        entry.setListMeshesUuids(c.ids);
        EXPECT_EQ(pcbDerivedKind(entry), c.kind) << (c.ids.empty() ? "" : c.ids.front());
    }
}
// Showing the strategy pages makes the strategies and drill groups a board lacks; a board
// saved and reopened shows them again without anything to save, and a board of a newer
// schema is only shown: its document stays byte for byte as read.
TEST_F(PcbSchemePages, StrategyPagesOfAReopenedBoardChangeNothing)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10);
    addLayer(PcbSourceSide::Unknown, PcbLayerType::Drill, 20);
    const int drillGraphics = board().sources.last().objectReference.graphicsId;
    for (Graphics *g : manager->currentDesignItem()->getGraphicsList())
        if (g->getId() == drillGraphics)
            g->setName(QStringLiteral("board.drl--hole--0.80mm"));
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    const auto showStrategyPages = [&] {
        for (const char *id : {"strategy_top", "strategy_bottom", "strategy_drill"})
            workflow->showSchemePage(workflow->indexOfPage(id));
    };
    manager->setProjectModified(false);
    showStrategyPages();
    EXPECT_TRUE(manager->isProjectModified());
    ASSERT_NE(pcbFindLayerStrategy(board(), 1, PcbLayerType::Copper), nullptr);
    ASSERT_NE(pcbFindLayerStrategy(board(), 2, PcbLayerType::Drill), nullptr);
    // The two dowel pins laid out on the stock are drilled through their hidden circles.
    ASSERT_EQ(board().drillGroups.size(), 2);
    const auto groupOf = [this](const char *key) {
        for (const PcbDrillGroup &group : board().drillGroups)
            if (group.groupKey == QLatin1String(key))
                return group;
        return PcbDrillGroup();
    };
    EXPECT_EQ(groupOf("registration-pins").features.size(), 2);
    // No tool library here: the 0.8 mm hole has no tool to go to and waits for one.
    const PcbDrillGroup unassigned = groupOf("drill-unassigned");
    EXPECT_EQ(unassigned.features.size(), 1);
    EXPECT_TRUE(unassigned.toolId.isEmpty());
    workflow->showSchemePage(workflow->indexOfPage("strategy_top"));
    auto *summary = stack.currentWidget()->findChild<QLabel *>("labelSummary");
    ASSERT_TRUE(summary);
    // The copper and the dowel pins the sides are turned over on: two cards.
    ASSERT_TRUE(processSwitch(stack.currentWidget(), 4));
    EXPECT_EQ(summary->text(), QString::fromUtf8("2 processes  ·  2 enabled"));
    ASSERT_TRUE(processSwitch(stack.currentWidget(), 1));
    processSwitch(stack.currentWidget(), 1)->click();
    EXPECT_EQ(summary->text(), QString::fromUtf8("2 processes  ·  1 enabled"));
    processSwitch(stack.currentWidget(), 1)->click();
    workflow->showSchemePage(workflow->indexOfPage("strategy_drill"));

    const QByteArray saved = QJsonDocument(board().toJson()).toJson();
    board().fromJson(QJsonDocument::fromJson(saved).object());
    // The pins' references are checked against their circles again: trusted, otherwise the
    // same.
    const auto pinsTrusted = [](QJsonObject document) {
        QJsonObject pins = document.value("registrationPins").toObject();
        QJsonArray positions;
        for (const QJsonValue &value : pins.value("positions").toArray()) {
            QJsonObject position = value.toObject();
            QJsonObject reference = position.value("geometryReference").toObject();
            reference.insert("referenceState", "Valid");
            position.insert("geometryReference", reference);
            positions.append(position);
        }
        pins.insert("positions", positions);
        document.insert("registrationPins", pins);
        return QJsonDocument(document).toJson().toStdString();
    };
    const std::string reopened = pinsTrusted(board().toJson());
    manager->setProjectModified(false);
    showStrategyPages();
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(pinsTrusted(board().toJson()), reopened);

    QJsonObject newer = board().toJson();
    newer.insert("schemaVersion", 2);
    newer.remove("layerStrategies");
    newer.remove("drillGroups");
    board().fromJson(newer);
    ASSERT_TRUE(board().preservedNewerSchema);
    const QByteArray readOnly = QJsonDocument(board().toJson()).toJson();
    showStrategyPages();
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(QJsonDocument(board().toJson()).toJson().toStdString(), readOnly.toStdString());
}

// A read-only board's process switches are shown as they are but cannot be changed, and the
// page hands none of them to the document.
TEST_F(PcbSchemePages, AReadOnlyBoardsSwitchesAreOnlyShown)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    PCBStrategyWidget page{*ProjectManager::instance()};
    page.setDesignArea(controller);
    page.configure(static_cast<int>(PcbBoardMode::SingleTop), 1);
    int handed = 0;
    QObject::connect(&page, &PCBStrategyWidget::sigStrategyChanged, [&] { ++handed; });
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        board().preservedNewerSchema = readOnly;
        page.refreshStrategyCards();
        QCheckBox *box = processSwitch(&page, 1);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->isEnabled(), !readOnly);
        // A switch set on the page but not handed over yet goes to the document on commit.
        {
            const QSignalBlocker quiet(box);
            box->setChecked(false);
        }
        handed = 0;
        page.commitParameters();
        EXPECT_EQ(handed, readOnly ? 0 : 1);
        const PcbLayerStrategy *copper = pcbFindLayerStrategy(board(), 1, PcbLayerType::Copper);
        ASSERT_TRUE(copper);
        EXPECT_EQ(copper->machiningEnabled, readOnly);
        if (!readOnly)
            pcbSetProcessEnabled(board(), 1, PcbLayerType::Copper, true);
    }
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// "Show current layer only" on a card narrows the view to that card's files and back; a
// failed process marks its card, and the next generation run takes the mark away.
TEST_F(PcbSchemePages, ACardsLayerAloneIsShownAndANewRunClearsTheMarks)
{
    Mesh *copper = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *silk = addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen, 10);
    workflow->showSchemePage(workflow->indexOfPage("strategy_top"));
    auto *page = qobject_cast<PCBStrategyWidget *>(stack.currentWidget());
    ASSERT_TRUE(page);
    QCheckBox *only = nullptr;
    for (QCheckBox *box : page->findChildren<QCheckBox *>())
        if (box->property("currentLayerOnlyKey").isValid() &&
            box->property("currentLayerOnlyKey").toInt() == 3)
            only = box;
    ASSERT_TRUE(only);
    ASSERT_TRUE(copper->isVisible() && silk->isVisible());
    only->click();
    EXPECT_FALSE(copper->isVisible());
    EXPECT_TRUE(silk->isVisible());
    only->click();
    EXPECT_TRUE(copper->isVisible());
    EXPECT_TRUE(silk->isVisible());

    const auto marked = [&](int type) {
        for (QFrame *card : page->findChildren<QFrame *>("strategyCard"))
            if (card->property("pcbLayerType").toInt() == type)
                return card->property("generationError").toBool();
        return false;
    };
    workflow->showStrategyProcess(1, 3);
    EXPECT_TRUE(marked(3));
    EXPECT_FALSE(marked(1));
    int generated = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigGenerateRequested,
                     [&] { ++generated; });
    // A run the final page lets go: the holes alone.
    addHoleLayer(20);
    for (const PcbLayerType type : {PcbLayerType::Copper, PcbLayerType::Silkscreen})
        pcbSetProcessEnabled(board(), 1, type, false);
    workflow->showSchemePage(workflow->indexOfPage("strategy_drill"));
    ASSERT_TRUE(workflow->isFinalPage(workflow->indexOfPage("strategy_drill")));
    clickNext();
    ASSERT_EQ(generated, 1) << told.join('\n').toStdString();
    EXPECT_FALSE(marked(3));
}

} // namespace
} // namespace controllertest
