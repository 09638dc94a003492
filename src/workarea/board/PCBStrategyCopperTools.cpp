// The copper card's tool analysis: which of the library's tools can clear the side's copper,
// worked out on a job while the page is shown, and the check of a tool the user chose.

#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PcbSceneHost.h"
#include "internal/PCBCopperAnalysis.h"
#include "internal/PCBOutlineState.h"
#include "PCBStrategySync.h"

#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <platform/Job.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <render/scene/Scene.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <stdexcept>
#include <utility>

using namespace workarea::strategy;

namespace {

// What the analysis reads on the GUI thread and hands to the worker whole.
struct PanelCopperAnalysisInput
{
    QList<ToolGroup> groups;
    double depth = kPcbDefaultCopperDepthMm;
    // Read on the window thread; its contours are made on the job's.
    PcbSideCopperSnapshot snapshot;
    int side = 0;
};

// On the job: copper the scene's drawings make no contours of ends the run as the reading
// would have refused it, without an answer.
PcbSideCopperGeometry buildCopperOf(PanelCopperAnalysisInput &input)
{
    PcbSideCopperGeometry geometry;
    QString why;
    if (!buildPcbSideCopperGeometry(std::move(input.snapshot), geometry, &why))
        throw std::runtime_error("the side's copper makes no contours: " + why.toStdString());
    return geometry;
}

} // namespace

void PCBStrategyWidget::scheduleCopperToolAnalysis()
{
    if (!isVisible() || m_drill || m_copperAnalysisQueued || m_analysing)
        return;
    m_copperAnalysisQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_copperAnalysisQueued = false;
        analyseCopperTools();
        restoreScrollLater();
    });
}

bool PCBStrategyWidget::analyseCopperTools()
{
    if (!isVisible() || m_drill || m_refreshing || m_analysing || m_copperJob->isRunning())
        return false;
    ProjectData &data = cardProject();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    PcbSceneOutlineServices services(m_project, scene);
    if (!pcbCopperAnalysisDue(data.pcbProject, m_side, services))
        return false;
    const PcbLayerStrategy *copper =
        pcbFindLayerStrategy(data.pcbProject, m_side, PcbLayerType::Copper);
    // What the worker needs is read here, where the scene lives; the work itself runs on the
    // job's thread and sees plain values only.
    auto input = std::make_shared<PanelCopperAnalysisInput>();
    input->side = m_side;
    input->groups = pcbToolLibrarySnapshot().groups();
    if (!readPcbCopperDepth(copper->parameters, data.stStockInfo.height, input->depth, nullptr) ||
        !readPcbSideCopperSnapshot(m_project, m_side, copper->sourceIds, scene, input->snapshot,
                                   nullptr))
        return false;
    const PcbLayerStrategy snapshot = *copper;
    const int side = m_side;
    const int project = m_copperProject;
    m_analysing = true;
    copperAnalysisProgress->setValue(0);
    copperAnalysisBar->show();
    copperAnalysisStop->setEnabled(true);
    const bool started = m_copperJob->start<PcbCopperToolRecommendation>(
        [input](JobContext &context) {
            // A large board's copper takes most of a second to make: here, not in the window.
            PcbSideCopperGeometry g = buildCopperOf(*input);
            // Every analysis is bound to the job, so a Stop reaches the clearance search too.
            return recommendCopperTools(
                input->groups, true, input->depth,
                pcbContourAnalyses(std::move(g.copper), std::move(g.outline), input->side, context,
                                   g.copperContourCount, g.outlineContourCount),
                context);
        },
        [this, snapshot, side, project](JobResult<PcbCopperToolRecommendation> result) {
            // The next project's strategy may look the same, but the geometry was not its.
            if (project != m_copperProject) {
                finishCopperAnalysis(false);
                scheduleCopperToolAnalysis();
                return;
            }
            // A tool that does not isolate every feature, or none at all, is said on the card:
            // never a silent success.
            if (result.ok() && side == m_side && !m_drill)
                showCopperNote(result.value->ok ? result.value->warning : result.value->message);
            bool stored = false;
            if (result.ok() && result.value->ok && !result.value->toolIds.isEmpty() &&
                isVisible() && side == m_side && !m_drill) {
                ProjectData &data = cardProject();
                PcbSceneOutlineServices services(m_project,
                                                 m_designArea ? m_designArea->scene() : nullptr);
                // The warning is kept with the tools it speaks of, and saved with them.
                stored =
                    pcbStoreCopperAnalysis(data.pcbProject, side, snapshot, result.value->toolIds,
                                           services, result.value->warning);
            }
            // Tools found for a strategy that changed meanwhile are dropped; the changed one
            // is analysed again, once the page still shows it.
            const bool stale = result.ok() && result.value->ok && !stored;
            finishCopperAnalysis(stored);
            if (stale)
                scheduleCopperToolAnalysis();
        });
    if (!started) {
        m_analysing = false;
        copperAnalysisBar->hide();
    } else {
        emit sigCopperAnalysisStarted();
    }
    return started;
}

bool PCBStrategyWidget::checkChosenCopperTool(const QString &toolId)
{
    Tool tool;
    if (m_drill || !pcbToolLibrarySnapshot().findTool(toolId, tool) ||
        tool.getToolType() != PcbToolType::Engraving)
        return false;
    if (m_analysing || m_copperJob->isRunning()) {
        // One run at a time: the bit is checked once this one ends, unless another is picked
        // meanwhile.
        m_heldCopperCheck = toolId;
        m_heldCopperCheckSide = m_side;
        return false;
    }
    ProjectData &data = cardProject();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    const PcbLayerStrategy *copper =
        pcbFindLayerStrategy(data.pcbProject, m_side, PcbLayerType::Copper);
    auto input = std::make_shared<PanelCopperAnalysisInput>();
    input->side = m_side;
    if (!copper ||
        !readPcbCopperDepth(copper->parameters, data.stStockInfo.height, input->depth, nullptr) ||
        !readPcbSideCopperSnapshot(m_project, m_side, copper->sourceIds, scene, input->snapshot,
                                   nullptr))
        return false;
    const double width = pcbCuttingWidthAtDepth(tool, input->depth);
    if (!std::isfinite(width))
        return false;
    const int side = m_side;
    const double depth = input->depth;
    const int project = m_copperProject;
    const QStringList sources = copper->sourceIds;
    m_heldCopperCheck.clear();
    m_analysing = true;
    copperAnalysisProgress->setValue(0);
    copperAnalysisBar->show();
    copperAnalysisStop->setEnabled(true);
    // The user's bit is held to the same isolation rules the recommendation's bits are.
    const bool started = m_copperJob->start<PcbToolSuitabilityResult>(
        [input, width](JobContext &context) {
            PcbSideCopperGeometry g = buildCopperOf(*input);
            return pcbContourAnalyses(std::move(g.copper), std::move(g.outline), input->side,
                                      context, g.copperContourCount, g.outlineContourCount)
                .suitability({width}, 1.0, {});
        },
        [this, side, width, depth, toolId, project,
         sources](JobResult<PcbToolSuitabilityResult> result) {
            m_analysing = false;
            copperAnalysisBar->hide();
            if (project != m_copperProject) {
                // The next project's page analyses for itself, which this run held back.
                emit sigCopperAnalysisFinished(false);
                scheduleCopperToolAnalysis();
                return;
            }
            if (!result.ok() || side != m_side) {
                emit sigCopperAnalysisFinished(false);
                return;
            }
            // A bit picked since replaces this one: its answer is neither shown nor saved.
            if (!m_heldCopperCheck.isEmpty()) {
                emit sigCopperAnalysisFinished(false);
                return;
            }
            PcbLayerStrategy *copper =
                pcbFindLayerStrategy(cardProject().pcbProject, side, PcbLayerType::Copper);
            if (!copper || copper->sourceIds != sources) {
                // A layer moved onto or off the side meanwhile: the answer was for other
                // copper. The bit, still chosen, is checked on the layers there now.
                m_heldCopperCheck = toolId;
                m_heldCopperCheckSide = side;
                emit sigCopperAnalysisFinished(false);
                return;
            }
            const bool isolates = result.value->ok && result.value->selectedIndex == 0;
            const QString note = isolates
                                     ? QString()
                                     : tr("The chosen engraving tool cuts %1 mm at a depth of %2 "
                                          "mm and does not isolate every copper feature.")
                                           .arg(width, 0, 'f', 3)
                                           .arg(depth, 0, 'f', 2);
            showCopperNote(note);
            // Saved with the strategy while the bit is still one of its tools.
            if (pcbCopperToolIds(*copper).contains(toolId) && pcbCopperToolNote(*copper) != note) {
                pcbSetCopperToolNote(*copper, note);
                markModified();
            }
            emit sigCopperAnalysisFinished(false);
        });
    if (!started) {
        m_analysing = false;
        copperAnalysisBar->hide();
    } else {
        emit sigCopperAnalysisStarted();
    }
    return started;
}

void PCBStrategyWidget::checkHeldCopperTool()
{
    if (m_heldCopperCheck.isEmpty())
        return;
    QTimer::singleShot(0, this, [this] {
        const QString toolId = std::exchange(m_heldCopperCheck, QString());
        if (toolId.isEmpty() || m_heldCopperCheckSide != m_side)
            return;
        const PcbLayerStrategy *copper =
            pcbFindLayerStrategy(cardProject().pcbProject, m_side, PcbLayerType::Copper);
        if (copper && pcbCopperToolIds(*copper).contains(toolId))
            checkChosenCopperTool(toolId);
    });
}

void PCBStrategyWidget::finishCopperAnalysis(bool stored)
{
    m_analysing = false;
    copperAnalysisProgress->setValue(100);
    copperAnalysisBar->hide();
    if (stored) {
        markModified();
        refreshStrategyCards();
        emit sigStrategyChanged();
    }
    emit sigCopperAnalysisFinished(stored);
}

void PCBStrategyWidget::showCopperNote(const QString &note)
{
    m_copperNote = note;
    if (!m_copperNoteLabel)
        return;
    m_copperNoteLabel->setText(note);
    m_copperNoteLabel->setVisible(!note.isEmpty());
}

void PCBStrategyWidget::stopCopperToolAnalysis()
{
    // A bit held back for the run stopped is not checked either.
    m_heldCopperCheck.clear();
    if (!m_analysing)
        return;
    copperAnalysisStop->setEnabled(false);
    m_copperJob->cancel();
}

void PCBStrategyWidget::dropProjectAnalysis()
{
    ++m_copperProject;
    showCopperNote(QString());
    stopCopperToolAnalysis();
}
