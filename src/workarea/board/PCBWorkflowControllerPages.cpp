// The board's scheme pages in order and the way through them: which step comes next from the
// board document, when Next may be pressed, what it does, and the page a reopened project
// comes back to.

#include "PCBWorkflowController.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentController.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBAutoAlignment.h"
#include "PCBBoardGeneration.h"
#include "internal/PCBLayerPlacement.h"
#include "internal/PCBLayerVisibility.h"
#include "PCBSchemePages.h"
#include "internal/PCBSharedOutline.h"
#include "internal/PCBOutlineState.h"
#include "PCBStrategySync.h"
#include "internal/PCBImportDriver.h"

#include "internal/PCBSceneMeshes.h"

#include <pcb/PcbGenerationDriver.h>
#include <pcb/PcbGenerationPlan.h>
#include <pcb/PcbOutlineState.h>

#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <pcb/PcbProcessParameters.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <sections/SectionModals.h>

#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace {

// QT_TRANSLATE_NOOP only marks these texts for the translation tools and leaves the English
// pointer in place. The lookup happens at tr(), under this class's context, so the context string
// here has to stay equal to the class name or the translated text is not found.
const char *const kTip = QT_TRANSLATE_NOOP("PCBWorkflowController", "Tip");
const char *const kPlacementFailed = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The PCB layers could not be placed on their mapped sides.");
const char *const kWarning = QT_TRANSLATE_NOOP("PCBWorkflowController", "Warning");
const char *const kGenerateFailed =
    QT_TRANSLATE_NOOP("PCBWorkflowController", "Generate Toolpath Failed!");
const char *const kCopperAnalysing = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The copper is being analysed to choose its tools: Generate Path waits until it is done.");

// These ids are written into the project as currentWizardPageId and read back by restorePage, so
// changing one sends a stored board to the mapping or the set-up page. reachedPageIndex also
// relies on the "strategy_" beginning, and the strategy ids are compared with what
// PCBStrategyWidget::pageId() returns.
const QString kSetUp = QStringLiteral("setup");
const QString kMapping = QStringLiteral("layer_mapping");
const QString kAlignTop = QStringLiteral("alignment_top");
const QString kAlignBottom = QStringLiteral("alignment_bottom");
const QString kStrategyTop = QStringLiteral("strategy_top");
const QString kStrategyBottom = QStringLiteral("strategy_bottom");
const QString kStrategyDrill = QStringLiteral("strategy_drill");

// Gives the live document, not a copy: what a caller writes through it is in the project at once,
// and the caller has to mark the project modified itself.
PcbProjectState &board(ProjectManager &project)
{
    return project.projectData().pcbProject;
}

bool boardProject(ProjectManager &project)
{
    return project.projectData().emSchemeType == SchemePCB;
}

// The mapping page's rule for one source: Ignore and empty files do not count.
enum class MappingVerdict
{
    Skip,
    Pass,
    Fail
};
// The order of the tests matters. Ignore is asked first, so an unreadable file the user set to
// Ignore does not block Next, while an unreadable file of another type fails. canLeavePage treats
// Skip as neither a pass nor an obstacle.
MappingVerdict mappingVerdict(const PcbSource &s)
{
    if (s.layerType == PcbLayerType::Ignore)
        return MappingVerdict::Skip;
    const PcbParserStatus status = s.parserState.status;
    if (status == PcbParserStatus::Unsupported || status == PcbParserStatus::Error)
        return MappingVerdict::Fail;
    if (status == PcbParserStatus::Empty)
        return MappingVerdict::Skip;
    // A readable file passes when its coordinates are absolute, no unsupported construct was met,
    // its mapping is settled and both side and type are known. The shared mechanical side goes
    // with Drill or Outline alone: a drill file there passes, another layer type on that side
    // fails.
    const bool ok =
        !s.parserState.usesRelativeCoordinates && s.parserState.unsupportedConstructs.isEmpty() &&
        s.mappingState != QLatin1String("NeedsReview") &&
        s.mappingState != QLatin1String("Conflict") && s.sourceSide != PcbSourceSide::Unknown &&
        s.layerType != PcbLayerType::Unknown &&
        (s.sourceSide != PcbSourceSide::SharedMechanical || s.layerType == PcbLayerType::Drill ||
         s.layerType == PcbLayerType::Outline);
    return ok ? MappingVerdict::Pass : MappingVerdict::Fail;
}

} // namespace

int pcbDerivedKind(const Graphics &entry)
{
    // rfind with position 0 is a starts-with test. The colon belongs to the prefix, so
    // "pcb-derived-2:x" gives 2 but "pcb-derived-12:x" gives 0. The first id that matches decides
    // for the entry.
    for (const std::string &id : entry.getListMeshesUuids())
        for (int kind = 1; kind <= 3; ++kind)
            if (id.rfind("pcb-derived-" + std::to_string(kind) + ":", 0) == 0)
                return kind;
    return 0;
}

void PCBWorkflowController::buildSchemePages(QWidget *setUpPage)
{
    // The mode is read on every call, although the pages are built once: a later call with the
    // pages still there swaps the set-up page and configures the strategy pages for the board as
    // it is now.
    const int mode = static_cast<int>(board(m_project).boardMode);
    if (m_schemePages.isEmpty() || !m_schemePages.first()) {
        m_schemePages.clear();
        m_schemePages << setUpPage;
        auto *mapping = new PCBLayerMappingPanel;
        connect(mapping, &PCBLayerMappingPanel::sigMappingChanged, this,
                &PCBWorkflowController::applySourceMapping);
        connect(mapping, &PCBLayerMappingPanel::sigSourceSelected, this,
                &PCBWorkflowController::showItemOf);
        // Hiding belongs to the mapping page. A visibility signal that comes while another page is
        // current is ignored, as it would otherwise take objects out of that page's view;
        // onSchemePageChanged applies the hidden set when the mapping page is shown again.
        connect(mapping, &PCBLayerMappingPanel::sigSourceVisibilityChanged, this, [this, mapping] {
            if (m_pageStack && m_pageStack->currentWidget() == mapping)
                applyHiddenSources(mapping->hiddenSourceIds());
        });
        connect(mapping, &PCBLayerMappingPanel::sigDeleteSourceRequested, this,
                &PCBWorkflowController::deleteSource);
        // The cards changed as the user sees them: Next and the menus are asked again.
        connect(mapping, &PCBLayerMappingPanel::sigItemsChanged, this, [this] {
            refreshNavigation();
            emit sigPCBDataChanged();
            emit sigMappingValidityChanged();
        });
        // The order of insertion fixes the indexes the rest relies on: 1 mapping, 2 and 3 the Top
        // and Bottom alignment, 4 and 5 the Top and Bottom strategy, 6 the drills. The configure
        // step below finds the Top strategy page by index 4.
        m_schemePages << mapping << new PCBAlignmentWidget(m_project, 1)
                      << new PCBAlignmentWidget(m_project, 2);
        for (int i = 0; i < 3; ++i) {
            auto *strategy = new PCBStrategyWidget(m_project);
            strategy->setDesignArea(m_designArea);
            strategy->setDrillPage(i == 2);
            bindStrategyPage(strategy);
            m_schemePages << strategy;
        }
        // Starts at 1 because the set-up page is the caller's, neither added to the stack nor
        // bound here. The other pages are created without a parent; addWidget makes the stack
        // their owner.
        for (int i = 1; i < m_schemePages.size(); ++i) {
            QWidget *page = m_schemePages[i];
            if (m_pageStack)
                m_pageStack->addWidget(page);
            registerPage(page);
            bindNavigation(page);
        }
        // Connected after the pages are added: the first widget put on an empty stack becomes
        // current and emits currentChanged, which would run the page work while the pages are
        // still being set up.
        if (m_pageStack)
            connect(m_pageStack, &QStackedWidget::currentChanged, this, [this](int) {
                onPageShown(m_pageStack->currentWidget());
                const int index = schemeIndexOf(m_pageStack->currentWidget());
                // The set-up page (0) and a page that is no scheme page (-1) stop here.
                // onPageShown above has still been told of them, so the mapping page's choice is
                // dropped in those cases too.
                if (index > 0)
                    onSchemePageChanged(index);
            });
    } else if (setUpPage) {
        m_schemePages[0] = setUpPage;
    }
    // The strategy pages follow the board: the sides first, then the drills.
    for (const QPointer<QWidget> &page : m_schemePages)
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page.data())) {
            // A drill page works from one side of the board: the Top on a single-sided Top board,
            // the Bottom in the other modes. For a double-sided board the three pages are
            // therefore configured as sides 1, 2 and 2.
            const int side = !strategy->isDrillPage()
                                 ? (strategy == m_schemePages[4] ? 1 : 2)
                                 : (board(m_project).boardMode == PcbBoardMode::SingleTop ? 1 : 2);
            strategy->configure(mode, side);
        }
    // Comes after configure, since the Next states depend on which page is final and on what the
    // strategy pages report about their analysis.
    refreshNavigation();
}

void PCBWorkflowController::bindNavigation(QWidget *page)
{
    // The index is looked up at the click through a guarded pointer and not stored in the lambda.
    // A page no longer in the list gives -1, which canLeavePage and previousPageIndex both refuse,
    // so nothing happens.
    const QPointer<QWidget> held = page;
    const auto next = [this, held] {
        if (held)
            goNext(schemeIndexOf(held));
    };
    const auto previous = [this, held] {
        if (held)
            goPrevious(schemeIndexOf(held));
    };
    // Mapping and strategy pages share one button row type, while the alignment pages send Next
    // and Previous themselves. That is why the held card is offered on the button row only.
    PcbPageButtons *buttons = nullptr;
    if (auto *mapping = qobject_cast<PCBLayerMappingPanel *>(page))
        buttons = mapping->buttons();
    else if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page))
        buttons = strategy->buttons();
    if (buttons) {
        connect(buttons, &PcbPageButtons::sigNextRequested, this, next);
        connect(buttons, &PcbPageButtons::sigPreviousRequested, this, previous);
        // The card a held Generate waits for, as the last check named it.
        connect(buttons, &PcbPageButtons::sigHeldCardRequested, this, [this] {
            // Both values come from the last refreshNavigation that met a final page. They are
            // zero when Generate was free, when the copper was being analysed, or when the refusal
            // named no card.
            if (m_heldSide != 0 && m_heldProcess != 0)
                showStrategyProcess(m_heldSide, m_heldProcess);
        });
    } else if (auto *alignment = qobject_cast<PCBAlignmentWidget *>(page)) {
        connect(alignment, &PCBAlignmentWidget::sigNextRequested, this, next);
        connect(alignment, &PCBAlignmentWidget::sigPreviousRequested, this, previous);
    }
}

QWidget *PCBWorkflowController::schemePage(int index) const
{
    return index >= 0 && index < m_schemePages.size() ? m_schemePages[index].data() : nullptr;
}

int PCBWorkflowController::schemeIndexOf(const QWidget *page) const
{
    // Without this test a null page would compare equal to the guarded pointer of a destroyed page
    // and be given that page's index.
    if (!page)
        return -1;
    for (int i = 0; i < m_schemePages.size(); ++i)
        if (m_schemePages[i] == page)
            return i;
    return -1;
}

PCBLayerMappingPanel *PCBWorkflowController::mappingPanel() const
{
    return qobject_cast<PCBLayerMappingPanel *>(schemePage(1));
}

QString PCBWorkflowController::pageId(int index) const
{
    // Index 0, an index out of range and a destroyed page all leave a null pointer; the casts
    // below then fail and the id falls through to "setup".
    QWidget *page = index > 0 ? schemePage(index) : nullptr;
    if (qobject_cast<PCBLayerMappingPanel *>(page))
        return kMapping;
    if (auto *alignment = qobject_cast<PCBAlignmentWidget *>(page))
        return alignment->pageKind() == 2 ? kAlignBottom : kAlignTop;
    if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page))
        return strategy->pageId();
    return kSetUp;
}

int PCBWorkflowController::indexOfPage(const QString &id) const
{
    // An empty id is how nextPageIndex and previousPageIndex say that there is no step, so it has
    // to turn into -1 here.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_schemePages.size(); ++i)
        if (pageId(i) == id)
            return i;
    return -1;
}

bool PCBWorkflowController::hasMachinableSide(int side) const
{
    const PcbProjectState &pcb = board(m_project);
    // Drill files are left out because they have a strategy page of their own, asked for by
    // hasDrillSource. A side holding nothing but drills thus gets no side strategy page on their
    // account.
    for (const PcbSource &s : pcb.sources)
        if (static_cast<int>(s.executionSide) == side && s.layerType != PcbLayerType::Drill &&
            s.isReadyForMachining())
            return true;
    // Registration pins alone make the Top side machinable. A double-sided board with copper on
    // the Bottom only and two enabled pins still goes from alignment_bottom to strategy_top before
    // strategy_bottom.
    return side == 1 && pcb.registrationPins.enabled && !pcb.registrationPins.positions.isEmpty();
}

bool PCBWorkflowController::hasDrillSource() const
{
    const QList<PcbSource> &sources = board(m_project).sources;
    return std::any_of(sources.begin(), sources.end(), [](const PcbSource &s) {
        return s.layerType == PcbLayerType::Drill && s.isReadyForMachining();
    });
}

int PCBWorkflowController::nextPageIndex(int index) const
{
    if (index < 0 || index >= m_schemePages.size())
        return -1;
    const QString id = pageId(index);
    const PcbBoardMode mode = board(m_project).boardMode;
    const bool twoSided = mode == PcbBoardMode::DoubleSided;
    // Stays empty when no branch finds a step, which ends as -1. A double-sided board with work on
    // both sides and drills runs setup, layer_mapping, alignment_top, alignment_bottom,
    // strategy_top, strategy_bottom, strategy_drill; a single Bottom board skips the two Top
    // pages.
    QString next;
    if (id == kSetUp)
        next = kMapping;
    else if (id == kMapping)
        next = mode == PcbBoardMode::SingleBottom ? kAlignBottom : kAlignTop;
    else if (id == kAlignTop)
        next = twoSided ? kAlignBottom : hasMachinableSide(1) ? kStrategyTop : QString();
    else if (id == kAlignBottom)
        next = twoSided && hasMachinableSide(1) ? kStrategyTop
               : hasMachinableSide(2)           ? kStrategyBottom
                                                : QString();
    else if (id == kStrategyTop)
        next = hasMachinableSide(2) ? kStrategyBottom
               : hasDrillSource()   ? kStrategyDrill
                                    : QString();
    else if (id == kStrategyBottom)
        next = hasDrillSource() ? kStrategyDrill : QString();
    return indexOfPage(next);
}

int PCBWorkflowController::previousPageIndex(int index) const
{
    if (index <= 0 || index >= m_schemePages.size())
        return -1;
    const QString id = pageId(index);
    const PcbBoardMode mode = board(m_project).boardMode;
    const bool twoSided = mode == PcbBoardMode::DoubleSided;
    if (id == kMapping)
        return 0;
    // The way back has to mirror nextPageIndex, so a change to one order needs the same change
    // here. Going back from strategy_bottom on a double-sided board without Top work, for example,
    // gives alignment_bottom, the page Next came from.
    QString previous;
    if (id == kAlignTop)
        previous = kMapping;
    else if (id == kAlignBottom)
        previous = twoSided ? kAlignTop : kMapping;
    else if (id == kStrategyTop)
        previous = twoSided ? kAlignBottom : kAlignTop;
    else if (id == kStrategyBottom)
        previous = twoSided && hasMachinableSide(1) ? kStrategyTop : kAlignBottom;
    else if (id == kStrategyDrill)
        previous = hasMachinableSide(2)              ? kStrategyBottom
                   : hasMachinableSide(1)            ? kStrategyTop
                   : mode == PcbBoardMode::SingleTop ? kAlignTop
                                                     : kAlignBottom;
    return indexOfPage(previous);
}

bool PCBWorkflowController::isFinalPage(int index) const
{
    const QString id = pageId(index);
    if (index <= 0 || index >= m_schemePages.size())
        return false;
    // A strategy page is final when its own work exists and no later strategy page has any. With
    // Top, Bottom and drill work only the drill page qualifies; take the drills away and the
    // Bottom page becomes final.
    if (id == kStrategyDrill)
        return hasDrillSource();
    if (id == kStrategyBottom)
        return hasMachinableSide(2) && !hasDrillSource();
    if (id == kStrategyTop)
        return hasMachinableSide(1) && !hasMachinableSide(2) && !hasDrillSource();
    return false;
}

bool PCBWorkflowController::isDrillStrategyPage(int index) const
{
    return index > 0 && pageId(index) == kStrategyDrill;
}

bool PCBWorkflowController::canLeavePage(int index) const
{
    if (m_schemePages.isEmpty() || index < 0 || index >= m_schemePages.size())
        return false;
    const PcbProjectState &pcb = board(m_project);
    // Asked before the neighbour test, because the final page has no next page and would be
    // refused there for that reason.
    if (isFinalPage(index))
        return checkPcbGenerationPlan(nullptr);
    if (nextPageIndex(index) < 0)
        return false;
    if (pageId(index) != kMapping)
        return true;
    if (pcb.sources.isEmpty())
        return false;
    // Counts by layer type alone, so two files mapped as Outline block Next even when one of them
    // is empty and would be skipped by mappingVerdict.
    const auto outlines =
        std::count_if(pcb.sources.begin(), pcb.sources.end(),
                      [](const PcbSource &s) { return s.layerType == PcbLayerType::Outline; });
    if (outlines > 1)
        return false;
    bool passed = false;
    for (const PcbSource &s : pcb.sources) {
        const MappingVerdict verdict = mappingVerdict(s);
        if (verdict == MappingVerdict::Fail)
            return false;
        passed = passed || verdict == MappingVerdict::Pass;
    }
    // At least one file has to pass. A board whose files are all ignored or empty has no failure
    // but cannot go on either, nor can one whose mode is still unknown.
    return passed && pcb.boardMode != PcbBoardMode::Unknown;
}

bool PCBWorkflowController::checkLayerPlacement(int index)
{
    // Pages other than the mapping page have nothing to place, so commitPage may call this for any
    // of them and gets true.
    if (pageId(index) != kMapping)
        return true;
    QString error;
    if (!placeMappedPcbLayers(m_project, m_designArea, &error)) {
        SectionModals::warn(m_host, tr(kTip), error.isEmpty() ? tr(kPlacementFailed) : error);
        return false;
    }
    emit sigPCBDataChanged();
    emit sigViewUpdateRequested();
    return true;
}

bool PCBWorkflowController::commitPage(int index)
{
    if (index < 0 || index >= m_schemePages.size())
        return false;
    if (index == 0) {
        // Files whose layers are gone from the project since they were read are dropped.
        const bool pruned = prunePcbSourcesWithoutGraphics(m_project, m_designArea);
        // The rows are set from the document whether or not files were dropped, so the mapping
        // page is filled before it is shown. The project is marked modified and the signals are
        // sent for a real removal alone.
        if (PCBLayerMappingPanel *panel = mappingPanel())
            panel->setSources(board(m_project).sources);
        if (pruned) {
            m_project.setProjectModified(true);
            refreshNavigation();
            emit sigPCBDataChanged();
            emit sigMappingValidityChanged();
            emit sigViewUpdateRequested();
        }
        return true;
    }
    if (isFinalPage(index)) {
        QString error;
        int side = 0;
        int process = 0;
        // canLeavePage has checked the settings without the scene; this check also asks the
        // layers, so it can refuse a plan that left the Next button enabled.
        if (validatePcbGenerationPlan(error, side, process))
            return true;
        // What the pages hold goes into the document first, so the page shown tells the truth.
        commitStrategyPages();
        // The page and its marked card are brought up before the warning box, so the user sees the
        // place behind the message. A refusal that names no side or no process leaves the page as
        // it is.
        if (side != 0 && process != 0)
            showStrategyProcess(side, process);
        SectionModals::warn(m_host, tr(kWarning), error.isEmpty() ? tr(kGenerateFailed) : error);
        return false;
    }
    return checkLayerPlacement(index);
}

bool PCBWorkflowController::checkPcbGenerationPlan(QString *error, int *side, int *process) const
{
    // The run's own checks, without the scene: the settings alone.
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    // The inputs hold plain pointers to the project and to the local library, so they must not be
    // kept beyond this call.
    PcbOperationInputs inputs;
    inputs.project = &m_project.projectData();
    inputs.library = &library;
    return validatePcbGeneration(inputs, error, side, process, false);
}

bool PCBWorkflowController::validatePcbGenerationPlan(QString &error, int &side, int &process)
{
    // What Generate will ask, against the layers and the library it will use.
    ProjectData &project = m_project.projectData();
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    PcbSceneGeometry geometry(m_project, m_designArea ? m_designArea->scene() : nullptr);
    PcbOperationInputs inputs;
    inputs.project = &project;
    inputs.library = &library;
    // Without a work area the geometry object is still made but not handed on, and the check gets
    // a null geometry. Both it and the library live on this stack frame, like the inputs that
    // point to them.
    inputs.geometry = m_designArea ? &geometry : nullptr;
    return validatePcbGeneration(inputs, &error, &side, &process, true);
}

void PCBWorkflowController::showStrategyProcess(int side, int process)
{
    if (!m_pageStack)
        return;
    // The page is shown first, since that runs onSchemePageChanged and refreshes the strategy
    // cards. The error is marked and the card brought into view on the refreshed page.
    const auto show = [this](int index, PCBStrategyWidget *page, int process) {
        showSchemePage(index);
        page->showGenerationError(process);
        page->focusProcess(process);
    };
    // Process 4 is looked up by the kind of page, so the side is ignored: side 1 and process 4 on
    // a double-sided board still finds the drill page, which is configured as side 2.
    if (process == 4)
        for (int i = 1; i < m_schemePages.size(); ++i)
            if (auto *page = qobject_cast<PCBStrategyWidget *>(m_schemePages[i].data());
                page && page->isDrillPage()) {
                show(i, page, process);
                return;
            }
    for (int i = 1; i < m_schemePages.size(); ++i)
        if (auto *page = qobject_cast<PCBStrategyWidget *>(m_schemePages[i].data());
            page && !page->isDrillPage() && page->side() == side) {
            show(i, page, process);
            return;
        }
}

void PCBWorkflowController::commitStrategyPages()
{
    for (const QPointer<QWidget> &page : m_schemePages)
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page.data()))
            strategy->commitParameters();
}

void PCBWorkflowController::dropProjectWork()
{
    for (const QPointer<QWidget> &page : m_schemePages)
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page.data()))
            strategy->dropProjectAnalysis();
}

void PCBWorkflowController::goNext(int index)
{
    // The button shows the state of the last refresh, so the page is asked again at the click. The
    // order counts: commitPage prunes files, places layers or opens a warning, and must not run
    // for a page that may not be left.
    if (!canLeavePage(index) || !commitPage(index))
        return;
    if (isFinalPage(index)) {
        // A new run: the marks of the last failed one go.
        for (const QPointer<QWidget> &page : m_schemePages)
            if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page.data()))
                strategy->clearGenerationErrors();
        emit sigGenerateRequested();
        // Made: the pins stand as the Top side's objects from now on.
        if (!m_project.projectData().bCurSchemeWidget)
            m_alignment->updatePinDisplay(m_side == 1);
        return;
    }
    // Worked out after commitPage, which may have changed the document, so the step follows the
    // board as it stands now.
    const int next = nextPageIndex(index);
    if (next > 0)
        showSchemePage(next);
}

void PCBWorkflowController::goPrevious(int index)
{
    // showSchemePage refuses index 0, so the way back to the set-up page goes out as a signal.
    // With -1 neither branch runs and the page stays.
    const int previous = previousPageIndex(index);
    if (previous == 0)
        emit sigBackToSetUpRequested();
    else if (previous > 0)
        showSchemePage(previous);
}

void PCBWorkflowController::showSchemePage(int index)
{
    QWidget *page = schemePage(index);
    if (!page || index == 0)
        return;
    ProjectData &project = m_project.projectData();
    // Stored before the switch, so slots that run on currentChanged already find the new page in
    // the project.
    project.nSchemePageIndex = index;
    project.pcbProject.currentWizardPageId = pageId(index);
    // setCurrentWidget emits currentChanged only on a real change, and that signal runs
    // onSchemePageChanged. When the page is current already, or there is no stack, the page work
    // has to be called directly; doing both would run it twice.
    if (m_pageStack && m_pageStack->currentWidget() != page)
        m_pageStack->setCurrentWidget(page);
    else
        onSchemePageChanged(index);
}

int PCBWorkflowController::reachedPageIndex() const
{
    // Strategies are made only by their pages, and the Bottom face is checked only on its
    // alignment page: the first page of the furthest work the board holds.
    const PcbProjectState &pcb = board(m_project);
    // Walks the steps this board really has, starting at the mapping page, so a single Bottom
    // board is led to its Bottom strategy. The walk ends at -1 when no strategy page can be
    // reached, and the Bottom face is tried next.
    if (!pcb.layerStrategies.isEmpty())
        for (int index = indexOfPage(kMapping); index > 0; index = nextPageIndex(index))
            if (pageId(index).startsWith(QLatin1String("strategy_")))
                return index;
    if (pcb.boardMode == PcbBoardMode::DoubleSided &&
        pcb.bottomFace.alignmentState != PcbAlignmentState::NotChecked)
        return indexOfPage(kAlignBottom);
    return -1;
}

int PCBWorkflowController::restorePage(const QString &id)
{
    int index = indexOfPage(id);
    // An id no page has, such as an empty one, leads to the mapping page when there are files.
    // That lookup is itself -1 while the pages are not built, which the later test turns into 0.
    if (index < 0)
        index = board(m_project).sources.isEmpty() ? 0 : indexOfPage(kMapping);
    // Boards saved before their shown page was kept say "setup" whatever page they were on.
    if (index == 0 && id == kSetUp && reachedPageIndex() > 0)
        index = reachedPageIndex();
    if (index < 0)
        index = 0;
    m_alignment->stopCenterAlignment(false);
    ProjectData &project = m_project.projectData();
    // The page is recorded here but not shown; the caller gets the index and makes the switch.
    project.nSchemePageIndex = index;
    project.pcbProject.currentWizardPageId = pageId(index);
    return index;
}

void PCBWorkflowController::onSchemePageChanged(int index)
{
    QWidget *page = schemePage(index);
    // refreshCurrentPage passes -1 when the stack shows a page that is no scheme page; it is
    // dropped here before anything in the project is touched.
    if (!page || !boardProject(m_project))
        return;
    ProjectData &project = m_project.projectData();
    // An outline picked from layers that are gone since is let go, and the copper tools
    // chosen around it with it.
    if (pcbRepairOutlineSelection(project)) {
        pcbResetCopperToolChoices(project.pcbProject);
        m_project.setProjectModified(true);
    }
    project.nSchemePageIndex = index;
    project.pcbProject.currentWizardPageId = pageId(index);
    m_alignment->onPageShown(page);
    // The Bottom page's grey Top references are its own.
    m_alignment->clearSideReferences();
    // The Top side's move belongs to its page: another page ends it.
    if (pcbAlignmentPageMode(page) != 1) {
        m_topMoveArmed = false;
        exitTopObjectsMove();
    }
    if (auto *mapping = qobject_cast<PCBLayerMappingPanel *>(page)) {
        mapping->setSources(project.pcbProject.sources);
        applyHiddenSources(mapping->hiddenSourceIds());
    } else if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page)) {
        // The pins' machining circles stand before the drilling is planned around them.
        m_alignment->refreshRegistrationPins(strategy->side() == 1);
        // The page brings the document in step with the mapped layers before it shows it.
        strategy->refreshStrategyCards();
        updateStrategySummary(strategy);
        // The side's paths are made in its coordinate.
        activatePcbSide(m_project, strategy->side(), m_designArea);
        showSideObjects(strategy->side());
    } else if (auto *alignment = qobject_cast<PCBAlignmentWidget *>(page)) {
        showSideObjects(0);
        activatePcbSide(m_project, alignment->pageKind(), m_designArea);
        m_alignment->refreshRegistrationPins();
        // Once per visit, after the page is up: a Top board off the bed is offered the move.
        if (alignment->pageKind() == 1 && !m_topMoveArmed) {
            m_topMoveArmed = true;
            QTimer::singleShot(0, this, [this, index] { offerTopMove(index); });
        }
        m_alignment->setTopActive(alignment->pageKind() == 1);
        // Entering the Bottom page lines the sides up unless the user has confirmed them.
        if (alignment->pageKind() == 2 && m_designArea) {
            m_alignment->runAutoAlignment(false);
            m_alignment->refreshPages();
        }
        m_alignment->showSide(alignment->pageKind());
    } else {
        showSideObjects(0);
    }
    // Comes last because the work above can change the document, the strategy cards in particular,
    // and the Next states have to be read from the result.
    refreshNavigation();
    emit sigViewUpdateRequested();
}

void PCBWorkflowController::offerTopMove(int index)
{
    auto *page = qobject_cast<PCBAlignmentWidget *>(schemePage(index));
    // This runs a turn after the page was shown, so everything is tested again: the user may have
    // moved on to another page meanwhile, and a read-only document is not offered a move.
    if (!page || page->pageKind() != 1 || !m_designArea || isDocumentReadOnly() || !m_pageStack ||
        m_pageStack->currentWidget() != page)
        return;
    // selectionExceedsGridXY looks at the selection, so the Top objects have to be selected first.
    // When they fit on the bed, the selection and its highlight are undone below and the visit
    // counts as offered.
    m_alignment->beginTopObjectsMove();
    if (m_designArea->selectionExceedsGridXY()) {
        page->setMoveTopObjectsActive(true);
        emit sigTopAlignmentMoveRequested();
        return;
    }
    m_alignment->finishTopObjectsMove();
    m_designArea->clearSelectionHighlight();
}

void PCBWorkflowController::refreshCurrentPage()
{
    // Unlike the currentChanged handler, this also passes on index 0, so a set-up page that is
    // current in the stack gets its page work too.
    if (m_pageStack)
        onSchemePageChanged(schemeIndexOf(m_pageStack->currentWidget()));
}

int PCBWorkflowController::shownSide() const
{
    if (!m_pageStack || !boardProject(m_project) ||
        schemeIndexOf(m_pageStack->currentWidget()) <= 0)
        return 0;
    QWidget *page = m_pageStack->currentWidget();
    if (auto *alignment = qobject_cast<PCBAlignmentWidget *>(page))
        return alignment->pageKind() == 2 ? 2 : 1;
    // A drill page answers with the side it works from and not with 0; the mapping page and the
    // set-up page are the scheme pages that give 0.
    if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page))
        return strategy->side() == 2 ? 2 : 1;
    return 0;
}

void PCBWorkflowController::refreshNavigation()
{
    // The tools a side's copper analysis chooses are not in the plan yet: what the plan lacks
    // meanwhile is no reason to give.
    bool analysing = false;
    for (const QPointer<QWidget> &page : m_schemePages)
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page.data()))
            analysing = analysing || strategy->isAnalysing();
    for (int i = 1; i < m_schemePages.size(); ++i) {
        QWidget *page = m_schemePages[i];
        const bool generate = isFinalPage(i);
        // A Generate held back names what Generate would refuse, from the one check, and
        // offers the card that holds it.
        QString held;
        // Stay 0 unless the plan check names a card. During an analysis the check is not run, so
        // the final page shows the waiting text without offering a card, while the other pages
        // keep their normal state.
        int side = 0;
        int process = 0;
        bool enabled = false;
        if (generate && analysing)
            held = tr(kCopperAnalysing);
        else
            enabled = generate ? checkPcbGenerationPlan(&held, &side, &process) : canLeavePage(i);
        if (generate) {
            m_heldSide = enabled ? 0 : side;
            m_heldProcess = enabled ? 0 : process;
        }
        // Both numbers are needed to find a card: side 2 with process 1 can be shown, while side 2
        // with process 0 leaves just the text.
        const bool showable = !enabled && side != 0 && process != 0;
        if (auto *mapping = qobject_cast<PCBLayerMappingPanel *>(page))
            mapping->buttons()->setNextState(enabled, generate, held, showable);
        else if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page))
            strategy->buttons()->setNextState(enabled, generate, held, showable);
        else if (auto *alignment = qobject_cast<PCBAlignmentWidget *>(page))
            alignment->setNextEnabled(enabled);
    }
}

void PCBWorkflowController::applySourceMapping(const QString &sourceId, int sourceSide,
                                               int layerType)
{
    PcbProjectState &pcb = board(m_project);
    // A document kept from a newer schema is never edited here: it is treated like an unknown file
    // id, and the call ends without a change or a signal.
    PcbSource *source = pcb.preservedNewerSchema ? nullptr : pcb.findSource(sourceId);
    if (!source)
        return;
    // The old state, type and side are read before the lines below overwrite them; the review flag
    // and the reset of the Bottom alignment both compare with them.
    const bool wasReview = source->mappingState == QLatin1String("NeedsReview") ||
                           source->mappingState == QLatin1String("Conflict");
    const PcbLayerType oldType = source->layerType;
    const PcbSourceSide oldSide = source->sourceSide;
    // Numbers from the page are held within the enum's range before the cast: a side of 5 becomes
    // 3 and a negative one becomes 0. The layer type is treated the same way with 0 to 7.
    source->sourceSide = static_cast<PcbSourceSide>(std::clamp(sourceSide, 0, 3));
    source->executionSide = source->sourceSide == PcbSourceSide::Top      ? PcbSide::Top
                            : source->sourceSide == PcbSourceSide::Bottom ? PcbSide::Bottom
                                                                          : PcbSide::Unassigned;
    source->layerType = static_cast<PcbLayerType>(std::clamp(layerType, 0, 7));
    source->classificationSource = PcbClassificationSource::User;
    // Has to follow the new side and type, as the mode is derived from the sources. It also
    // precedes the readiness loop below, which depends on the sides it may assign.
    pcb.refreshBoardMode();
    const bool review = pcbMappingNeedsReview(sourceSide, layerType);
    // Once set, this stays set. The next line replaces the review state, so a second edit of the
    // same file could no longer tell that it had needed a review.
    source->preserveImportMappingPosition = source->preserveImportMappingPosition || wasReview;
    source->mappingState = review ? QStringLiteral("NeedsReview") : QStringLiteral("UserConfirmed");
    source->mappingReason = review
                                ? QStringLiteral("The user mapping is incomplete or incompatible.")
                                : QStringLiteral("Confirmed by the user.");
    source->sourceKind = source->layerType == PcbLayerType::Drill ? QStringLiteral("Excellon")
                                                                  : QStringLiteral("Gerber");
    // Moving a file into or out of Ignore changes which layers count, so the Bottom alignment has
    // to be checked again and reachedPageIndex no longer counts it as work done. Ignore to Drill
    // resets it; Drill to Outline does not.
    if ((oldType == PcbLayerType::Ignore || source->layerType == PcbLayerType::Ignore) &&
        (oldType != source->layerType || oldSide != source->sourceSide)) {
        pcb.bottomFace.alignmentState = PcbAlignmentState::NotChecked;
        pcb.bottomFace.alignmentAlgorithmVersion.clear();
        pcb.bottomFace.alignmentMessage.clear();
    }
    // The board mode may have moved the drills and outlines too.
    for (PcbSource &s : pcb.sources)
        s.machiningEnabled = s.isReadyForMachining();
    m_project.setProjectModified(true);
    refreshMappingRowsLater();
    refreshNavigation();
    emit sigPCBDataChanged();
    emit sigMappingValidityChanged();
}

void PCBWorkflowController::refreshMappingRowsLater()
{
    // The rows are rebuilt once the choice or click that called here has returned: its
    // control goes with them.
    if (PCBLayerMappingPanel *panel = mappingPanel())
        QTimer::singleShot(0, panel, [panel, project = &m_project] {
            // The document is read when the timer fires, so several choices made in one turn all
            // show its latest state. The panel is the timer's context: if it is destroyed first,
            // the call is dropped.
            panel->setSources(project->projectData().pcbProject.sources);
        });
}

void PCBWorkflowController::updateStrategySummary(PCBStrategyWidget *page)
{
    // Null is an expected argument: setSourceMachining passes the cast of whatever page is
    // current, which is null unless that is a strategy page.
    if (page && !page->isDrillPage())
        page->updateSummary();
}

void PCBWorkflowController::setSourceMachining(const QString &sourceId, bool enabled)
{
    PcbProjectState &pcb = board(m_project);
    PcbSource *source = pcb.preservedNewerSchema ? nullptr : pcb.findSource(sourceId);
    if (!source)
        return;
    // A file that is not ready cannot be switched on; the request becomes false. If it was off
    // already, the next test returns before the project is marked modified.
    const bool wanted = enabled && source->isReadyForMachining();
    if (source->machiningEnabled == wanted)
        return;
    source->machiningEnabled = wanted;
    // The process of the file's layer is on while any of its files is.
    const int side = static_cast<int>(source->executionSide);
    if (PcbLayerStrategy *strategy = pcbFindLayerStrategy(pcb, side, source->layerType);
        strategy && strategy->sourceIds.contains(sourceId)) {
        // One file left on keeps the whole process on: with files on, off, off it stays on, and it
        // goes off with the last one. Ids whose file is no longer in the document are passed over.
        bool any = false;
        for (const QString &id : strategy->sourceIds)
            if (const PcbSource *member = pcb.findSource(id))
                any = any || member->machiningEnabled;
        strategy->machiningEnabled = any;
    }
    m_project.setProjectModified(true);
    if (m_pageStack)
        updateStrategySummary(qobject_cast<PCBStrategyWidget *>(m_pageStack->currentWidget()));
    refreshNavigation();
}

void PCBWorkflowController::showSideObjects(int side)
{
    showPcbSideLayers(m_project.projectData(), side, m_designArea);
}

void PCBWorkflowController::resetView()
{
    showAllPcbGraphics(m_project.projectData(), m_designArea);
    if (m_designArea)
        m_designArea->clearSelectionHighlight();
}
