// The mapping page's hold on one imported file: pointing its layer out in the view, taking
// files out of the view, and deleting a file with its scene objects.

#include "PCBWorkflowController.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentController.h"
#include "internal/PCBLayerVisibility.h"
#include "PCBSchemePages.h"

#include "internal/PCBSceneMeshes.h"

#include <pcb/PcbGenerationPlan.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <sections/SectionModals.h>

#include <pcb/PcbFileClassification.h>

#include <QStackedWidget>
#include <QUuid>

#include <algorithm>

namespace {

const char *const kDeleteTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "Tip");
// QT_TRANSLATE_NOOP only marks the literal for extraction; the lookup happens in deleteSource()
// through tr(), so the context string here has to stay equal to the class name. %1 receives the
// file name after translation, which lets a translator move it within the sentence.
const char *const kDeleteQuestion = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "This action cannot be undone. Delete PCB file \"%1\"?");

} // namespace

void PCBWorkflowController::showItemOf(const QString &sourceId)
{
    highlightPcbSource(m_project.projectData(), sourceId, m_designArea);
    emit sigViewUpdateRequested();
}

// Hiding affects the view only: a redraw is requested, but sigPCBDataChanged is not emitted as it
// is after a deletion.
void PCBWorkflowController::applyHiddenSources(const QSet<QString> &hidden)
{
    applyHiddenPcbSources(m_project.projectData(), hidden, m_designArea);
    emit sigViewUpdateRequested();
}

// Returns true only once the file has really been removed. An empty or unknown id, a project with
// preservedNewerSchema set, a declined question and a failed removal all return false with no
// signal emitted from here.
bool PCBWorkflowController::deleteSource(const QString &sourceId)
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    const PcbSource *source = sourceId.isEmpty() ? nullptr : pcb.findSource(sourceId);
    if (!source || pcb.preservedNewerSchema)
        return false;
    // The name is taken as a QString of its own, and source is not used after this statement, so
    // the pointer does not have to survive the dialog or the removal.
    const QString name =
        source->originalFileName.isEmpty() ? source->displayName : source->originalFileName;
    if (!SectionModals::ask(m_host, tr(kDeleteTitle), tr(kDeleteQuestion).arg(name)))
        return false;

    if (!removePcbSource(m_project, sourceId, m_designArea))
        return false;
    refreshMappingRowsLater();
    refreshNavigation();
    emit sigPCBDataChanged();
    emit sigMappingValidityChanged();
    // An open object list would still offer the removed layers.
    emit sigDerivedLayersChanged();
    emit sigViewUpdateRequested();
    return true;
}

void PCBWorkflowController::onPageShown(QWidget *page)
{
    // The panel may be null. Showing any page other than the mapping panel drops its selection;
    // showing the panel itself keeps it.
    PCBLayerMappingPanel *panel = mappingPanel();
    if (panel && page != panel)
        panel->clearSelection();
}

namespace {

// The file name a layer entry came from: its name before a "--" suffix the entry got later.
QString recoveredBaseName(const QString &entryName)
{
    QString base = entryName.trimmed();
    // The last "--" counts, so "board--top.gbr--2" gives "board--top.gbr". A "--" at position 0 is
    // not cut, since nothing would be left as a name.
    const int cut = base.lastIndexOf(QLatin1String("--"));
    if (cut > 0)
        base = base.left(cut).trimmed();
    return base.isEmpty() ? QStringLiteral("Imported PCB file") : base;
}

} // namespace

// Returns true if either step changed the project. takePendingChange() stands left of || because a
// true "changed" in front of it would skip the call.
bool PCBWorkflowController::recoverDocumentFromScene()
{
    ProjectData &project = m_project.projectData();
    bool changed = false;
    if (pcbRepairOutlineSelection(project)) {
        pcbResetCopperToolChoices(project.pcbProject);
        changed = true;
        emit sigPCBDataChanged();
    }
    // Both run in every case.
    return takePendingChange() || changed;
}

bool PCBWorkflowController::takePendingChange()
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    // A non-empty source list ends the call here, so files already listed are never duplicated and
    // a repeat call after a successful recovery adds nothing.
    if (project.emSchemeType != SchemePCB || pcb.preservedNewerSchema || !pcb.sources.isEmpty())
        return false;
    // A board stored without its files' list: the layers in the scene give the files back,
    // to be checked on the mapping page.
    QList<QString> names;
    // Runs parallel to names: groups[i] holds the graphics for names[i]. Both lists grow together,
    // and a graphic is added at once, so no group is empty and first() below is valid.
    QList<QList<const Graphics *>> groups;
    for (const auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        for (const Graphics *g : item->getGraphicsList()) {
            if (!g || g->getType() != 2 || pcbDerivedKind(*g) != 0)
                continue;
            const QString name = recoveredBaseName(g->getName());
            // Names match regardless of case, and the first spelling met is kept: "Top.gbr" and
            // "top.gbr--2" become one source called "Top.gbr".
            int at = 0;
            while (at < names.size() && names[at].compare(name, Qt::CaseInsensitive) != 0)
                ++at;
            if (at == names.size()) {
                names << name;
                groups << QList<const Graphics *>();
            }
            groups[at] << g;
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        PcbSource source;
        source.sourceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        source.originalFileName = names[i];
        source.displayName = names[i];
        const PcbFileClassification kind = classifyPcbFile(names[i]);
        source.sourceSide = kind.sourceSide;
        source.layerType = kind.layerType;
        // Only Top and Bottom carry over; every other source side, Unknown included, leaves the
        // execution side unassigned.
        source.executionSide = kind.sourceSide == PcbSourceSide::Top      ? PcbSide::Top
                               : kind.sourceSide == PcbSourceSide::Bottom ? PcbSide::Bottom
                                                                          : PcbSide::Unassigned;
        // One recognised property, side or layer type, is enough to record the file name as the
        // origin of the classification.
        source.classificationSource =
            kind.sourceSide != PcbSourceSide::Unknown || kind.layerType != PcbLayerType::Unknown
                ? PcbClassificationSource::FileName
                : PcbClassificationSource::Unknown;
        source.sourceKind = kind.layerType == PcbLayerType::Drill ? QStringLiteral("Excellon")
                                                                  : QStringLiteral("Gerber");
        source.mappingState = QStringLiteral("NeedsReview");
        source.mappingReason = QStringLiteral(
            "Recovered from the scene without the original path; verify the inferred mapping.");
        source.preserveImportMappingPosition = true;
        source.parserState.status = PcbParserStatus::Ready;
        source.parserState.capabilityVersion = QStringLiteral("legacy-import-v1");
        // The reference holds one graphics id but the meshes of the whole group: two graphics with
        // 3 and 2 mesh ids give the first graphic's id and five mesh ids.
        source.objectReference.graphicsId = groups[i].first()->getId();
        for (const Graphics *g : groups[i])
            for (const std::string &id : g->getListMeshesUuids())
                source.objectReference.meshUuids << QString::fromStdString(id);
        source.objectReference.referenceState = PcbReferenceState::Valid;
        source.machiningEnabled = false;
        pcb.sources << source;
    }
    if (names.isEmpty())
        return false;
    // Runs once, after the loop, so that it sees the complete source list.
    pcb.refreshBoardMode();
    emit sigPCBDataChanged();
    return true;
}

void PCBWorkflowController::reset()
{
    exitCapturedMove();
    endPinPlacementMode();
    exitTopObjectsMove();
    m_alignment->leaveAlignment();
    resetView();
}
