// The workflow's answers to the strategy pages: a strategy change re-plans the board, the
// outline commands of the outline cards change the board outline, and "Show current layer
// only" narrows the view to the card's layer.

#include "PCBWorkflowController.h"

#include "PcbSceneHost.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerVisibility.h"
#include "internal/PCBOutlineState.h"
#include "PCBStrategyWidget.h"

#include <pcb/PcbOutlineState.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>

#include <QStackedWidget>

#include <functional>

namespace {

// QT_TRANSLATE_NOOP only marks the literal for extraction; the lookup happens when tr(kOutlineTip)
// runs. The context string has to match the class whose tr() is called, or the translation is not
// found.
const char *const kOutlineTip = QT_TRANSLATE_NOOP("PCBWorkflowController", "Tip");

} // namespace

// Wires one page to the workflow. The lambdas hold the raw page pointer, which is sound because
// the page is also the sender and its connections end with it. Call it once per page: a second
// call would connect every handler again, and each command would run twice.
void PCBWorkflowController::bindStrategyPage(PCBStrategyWidget *page)
{
    connect(page, &PCBStrategyWidget::sigStrategyChanged, this, [this] {
        refreshNavigation();
        emit sigPCBDataChanged();
        emit sigMappingValidityChanged();
    });
    // Generate waits for the analysis and says so.
    connect(page, &PCBStrategyWidget::sigCopperAnalysisStarted, this,
            &PCBWorkflowController::refreshNavigation);
    connect(page, &PCBStrategyWidget::sigCopperAnalysisFinished, this,
            &PCBWorkflowController::refreshNavigation);
    // Navigation is refreshed for any page, but the validity signal goes out only when this page
    // is the one showing and is a drill page.
    connect(page, &PCBStrategyWidget::sigCopperToolReplaced, this, [this, page] {
        refreshNavigation();
        if (m_pageStack && m_pageStack->currentWidget() == page && page->isDrillPage())
            emit sigMappingValidityChanged();
    });
    // Each outline command runs against the scene; a change rebuilds the page.
    const auto outlineCommand =
        [this, page](const std::function<bool(PcbSceneOutlineServices &)> &command) {
            ProjectData &project = m_project.projectData();
            // The command is not even started on a preserved newer document, so nothing in it
            // changes and no signal is sent.
            if (project.pcbProject.preservedNewerSchema)
                return;
            Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
            PcbSceneOutlineServices services(m_project, scene);
            // False means the command changed nothing: the project stays unmodified and the page
            // is not rebuilt.
            if (!command(services))
                return;
            m_project.setProjectModified(true);
            // The outline card stays where the user was looking while the page is rebuilt.
            page->keepScrollAnchor();
            page->refreshStrategyCards();
            if (scene) {
                // General pickability comes back first and is then narrowed to the outline source;
                // the other way round, the restore would undo the restriction. Both follow the
                // card refresh, so the selection state is read from the rebuilt page.
                restoreOutlinePickability(scene);
                if (page->isOutlineSelectionActive())
                    restrictPickingToOutlineSource(m_project, scene, page->side());
            }
            refreshNavigation();
            emit sigPCBDataChanged();
            emit sigMappingValidityChanged();
            emit sigViewUpdateRequested();
        };
    // outlineCommand is captured by value because the local ends when bindStrategyPage returns.
    // The inner lambdas may capture by reference, as the command has finished before
    // outlineCommand returns.
    connect(page, &PCBStrategyWidget::sigOutlineSourceFileChanged, this,
            [this, outlineCommand](int side, const QString &sourceId) {
                outlineCommand([&](PcbSceneOutlineServices &services) {
                    return pcbSelectOutlineSource(m_project.projectData().pcbProject, side,
                                                  sourceId, services);
                });
            });
    connect(page, &PCBStrategyWidget::sigOutlineModeChanged, this,
            [this, outlineCommand](int side, int mode) {
                outlineCommand([&](PcbSceneOutlineServices &services) {
                    return pcbSetOutlineMode(m_project.projectData().pcbProject, side, mode,
                                             services);
                });
            });
    connect(page, &PCBStrategyWidget::sigOutlineSourceSideChanged, this,
            [this, outlineCommand](int side) {
                outlineCommand([&](PcbSceneOutlineServices &services) {
                    return pcbSetOutlineSourceSide(m_project.projectData().pcbProject, side,
                                                   services);
                });
            });
    connect(page, &PCBStrategyWidget::sigOutlineSelectionCleared, this,
            [this, outlineCommand](int side) {
                outlineCommand([&](PcbSceneOutlineServices &services) {
                    return pcbClearOutline(m_project.projectData().pcbProject, side, false,
                                           services);
                });
            });
    connect(page, &PCBStrategyWidget::sigOutlineUseCurrentSelectionRequested, this,
            [this, outlineCommand](int side) {
                QString message;
                outlineCommand([&](PcbSceneOutlineServices &) {
                    return useSelectionAsOutline(m_project, side, &message,
                                                 m_designArea ? m_designArea->scene() : nullptr);
                });
                // The message is read after the command has run and any rebuild is done. It is
                // shown whether or not the outline changed, and stays empty when the command was
                // never started.
                if (!message.isEmpty())
                    SectionModals::warn(m_host, tr(kOutlineTip), message);
            });
    // The signal's side and flag are ignored; showStrategyLayers asks the page for its present
    // state.
    connect(page, &PCBStrategyWidget::sigCurrentLayerOnlyVisibilityChanged, this,
            [this, page](int, bool) {
                // A page that is not showing must not alter the view.
                if (m_pageStack && m_pageStack->currentWidget() == page)
                    showStrategyLayers(page);
            });
}

// Sets the layers first, then settles the generated outline on top of them.
void PCBWorkflowController::showStrategyLayers(PCBStrategyWidget *page)
{
    if (!page || !m_designArea)
        return;
    ProjectData &project = m_project.projectData();
    if (page->isCurrentLayerOnlyActive())
        showSelectedPcbLayers(project, page->side(), page->currentLayerOnlySourceIds(),
                              m_designArea);
    else
        showSideObjects(page->side());
    // The generated outline belongs to the view only while no other single layer is in focus.
    Scene *scene = m_designArea->scene();
    // The fallback is looked up by the effective outline side, while the preview below is placed
    // on the page's side. With outline side 1 and a page on side 2, side 1's fallback is drawn on
    // side 2.
    const int outlineSide = pcbEffectiveOutlineSide(project.pcbProject);
    const PcbOutlineFallback *fallback = pcbFindOutlineFallback(project.pcbProject, outlineSide);
    // A null fallback ends here, so the dereference below is valid. With a fallback and the whole
    // side shown, neither branch runs and the outline stays as showSideObjects left it.
    if (!page->outlineShownForCurrentLayer() || !fallback)
        hideGeneratedOutlines(project, scene);
    else if (page->isCurrentLayerOnlyActive())
        showFallbackOutlinePreview(m_project, *fallback, page->side(), scene);
    emit sigViewUpdateRequested();
}
