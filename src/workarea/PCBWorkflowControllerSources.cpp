// The mapping page's hold on one imported file: pointing its layer out in the view, taking
// files out of the view, and deleting a file with its scene objects.

#include "PCBWorkflowController.h"

#include "DesignAreaController.h"
#include "PCBSchemePages.h"

#include "internal/PcbSceneMeshes.h"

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

// The two texts are only marked for translation here; deleteSource() looks them up with tr(), so
// the context named in the macro has to stay the class name.
const char *const kDeleteTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "Tip");
const char *const kDeleteQuestion = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "This action cannot be undone. Delete PCB file \"%1\"?");

// The layer entries of the file, its Bottom outline copy included, each once.
QList<Graphics *> sourceLayerEntries(const ProjectData &project, const PcbSource &source)
{
    // Both references can resolve to the same layer. If the main one gives A and B and the Bottom
    // one gives B and C, the result is A, B, C, so callers meet no entry twice.
    QList<Graphics *> found = PcbProjectState::resolveReference(project, source.objectReference);
    for (Graphics *g :
         PcbProjectState::resolveReference(project, source.sharedBottomObjectReference))
        if (!found.contains(g))
            found << g;
    return found;
}

} // namespace

void PCBWorkflowController::showItemOf(const QString &sourceId)
{
    if (!m_designArea)
        return;
    // The old highlight goes before the id is looked up, so an empty or unknown id works as a
    // plain deselect.
    m_designArea->clearSelectionHighlight();
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbSource *source =
        sourceId.isEmpty() ? nullptr : project.pcbProject.findSource(sourceId);
    if (!source)
        return;
    std::vector<std::string> ids;
    // Only the file's main reference is pointed out; its Bottom outline copy stays unmarked,
    // unlike in hiding and deleting, which take both.
    for (const Graphics *g : PcbProjectState::resolveReference(project, source->objectReference))
        for (const std::string &id : g->getListMeshesUuids())
            ids.push_back(id);
    m_designArea->selectMeshesByUuid(ids);
    emit sigViewUpdateRequested();
}

void PCBWorkflowController::applyHiddenSources(const QSet<QString> &hidden)
{
    // This has to come before the hiding, which tests each mesh's visibility as this call leaves
    // it. With an empty set, nothing is hidden afterwards.
    showSideObjects(0);
    hideSourceObjects(hidden);
    emit sigViewUpdateRequested();
}

void PCBWorkflowController::hideSourceObjects(const QSet<QString> &hidden)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene || hidden.isEmpty())
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
    // The index is made once per call, so the nested loops below look meshes up by id instead of
    // searching the scene for each one.
    const workarea::SceneMeshIndex index(scene);
    for (const PcbSource &source : project.pcbProject.sources) {
        if (!hidden.contains(source.sourceId))
            continue;
        for (const Graphics *g : sourceLayerEntries(project, source))
            for (const std::string &id : g->getListMeshesUuids())
                if (Mesh *mesh = index.find(id); mesh && mesh->isVisible()) {
                    // Meshes that are already invisible are passed over, so m_hiddenMeshes gains
                    // only those switched off here, and a mesh listed by two layers is noted once.
                    mesh->setVisible(false);
                    // The id is kept rather than the pointer, so the list holds no dangling
                    // pointer when a mesh is deleted later.
                    m_hiddenMeshes.push_back(mesh->id);
                }
    }
}

bool PCBWorkflowController::deleteSource(const QString &sourceId)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    const PcbSource *source = sourceId.isEmpty() ? nullptr : pcb.findSource(sourceId);
    // An unknown file and a document with preservedNewerSchema set are both refused before the
    // user is asked anything.
    if (!source || pcb.preservedNewerSchema)
        return false;
    const QString name =
        source->originalFileName.isEmpty() ? source->displayName : source->originalFileName;
    if (!SectionModals::ask(m_host, tr(kDeleteTitle), tr(kDeleteQuestion).arg(name)))
        return false;

    // The layers are resolved while the file's entry still exists: source points into pcb.sources,
    // and the erase further down makes it invalid.
    const QList<Graphics *> doomed = sourceLayerEntries(project, *source);
    // The highlight is dropped while the meshes it may refer to are still in the scene.
    if (m_designArea)
        m_designArea->clearSelectionHighlight();
    for (auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        QList<Graphics *> layers = item->getGraphicsList();
        bool changed = false;
        // Walking backwards keeps the remaining indexes right after removeAt(): with A, B, C,
        // taking out index 2 leaves A and B at 0 and 1, still to be visited.
        for (int i = layers.size() - 1; i >= 0; --i) {
            Graphics *g = layers[i];
            if (!g || !doomed.contains(g))
                continue;
            // The scene's meshes go first, because this call reads the layer that is deleted a few
            // lines on.
            if (m_designArea)
                m_designArea->removeModelMeshes(*g);
            layers.removeAt(i);
            delete g; // the item no longer holds it
            changed = true;
        }
        // layers is a local list, so the removals reach the item through this call; items that
        // lost nothing are left untouched.
        if (changed)
            item->setGraphicsList(layers);
    }
    pcb.sources.erase(std::remove_if(pcb.sources.begin(), pcb.sources.end(),
                                     [&](const PcbSource &s) { return s.sourceId == sourceId; }),
                      pcb.sources.end());
    for (PcbLayerStrategy &strategy : pcb.layerStrategies) {
        strategy.sourceIds.removeAll(sourceId);
        // The strategy itself stays in the list. One serving files a and b keeps its setting when
        // a is deleted; one serving only a ends up empty and is switched off.
        if (strategy.sourceIds.isEmpty())
            strategy.machiningEnabled = false;
    }
    // The board mode is refreshed after the files and strategies have changed, and the signals
    // come last, so directly connected slots see the finished state.
    pcb.refreshBoardMode();
    ProjectManager::instance()->setProjectModified(true);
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
    // The mapping page's selection survives only while that page is shown; moving to another page
    // clears it. The panel may still be null, in which case there is nothing to clear.
    PCBLayerMappingPanel *panel = mappingPanel();
    if (panel && page != panel)
        panel->clearSelection();
}

namespace {

// The file name a layer entry came from: its name before a "--" suffix the entry got later.
QString recoveredBaseName(const QString &entryName)
{
    // The last "--" counts: "top.gbr--1" gives "top.gbr" and "a--b--1" gives "a--b". A name that
    // starts with its only "--" is kept whole, since cut is then 0, and a blank name gets the
    // fixed fallback.
    QString base = entryName.trimmed();
    const int cut = base.lastIndexOf(QLatin1String("--"));
    if (cut > 0)
        base = base.left(cut).trimmed();
    return base.isEmpty() ? QStringLiteral("Imported PCB file") : base;
}

} // namespace

bool PCBWorkflowController::takePendingChange()
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    // The recovery runs only while the file list is empty. Once it has added files, a further call
    // returns false here and adds no duplicates.
    if (project.emSchemeType != SchemePCB || pcb.preservedNewerSchema || !pcb.sources.isEmpty())
        return false;
    // A board stored without its files' list: the layers in the scene give the files back,
    // to be checked on the mapping page.
    QList<QString> names;
    // names and groups run in parallel: groups[i] holds the layers of the file names[i], so both
    // must grow together.
    QList<QList<const Graphics *>> groups;
    for (const auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        for (const Graphics *g : item->getGraphicsList()) {
            // Entries with a non-zero derived kind are passed over, so they do not come back as
            // files of their own.
            if (!g || g->getType() != 2 || pcbDerivedKind(*g) != 0)
                continue;
            const QString name = recoveredBaseName(g->getName());
            int at = 0;
            // Names are compared without regard to case, and the first spelling wins: "Top.gbr--1"
            // and "top.GBR--2" become one file, "Top.gbr", with two layers.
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
        // The name is all there is to classify by, so side, layer type and kind below are inferred
        // from it.
        const PcbFileClassification kind = classifyPcbFile(names[i]);
        source.sourceSide = kind.sourceSide;
        source.layerType = kind.layerType;
        // A side that is neither Top nor Bottom stays unassigned instead of falling to one of
        // them.
        source.executionSide = kind.sourceSide == PcbSourceSide::Top      ? PcbSide::Top
                               : kind.sourceSide == PcbSourceSide::Bottom ? PcbSide::Bottom
                                                                          : PcbSide::Unassigned;
        // Recognising either the side or the layer type is enough to credit the file name; only
        // when both are unknown is the source Unknown.
        source.classificationSource =
            kind.sourceSide != PcbSourceSide::Unknown || kind.layerType != PcbLayerType::Unknown
                ? PcbClassificationSource::FileName
                : PcbClassificationSource::Unknown;
        // Whatever is not recognised as a drill layer counts as Gerber, an unknown type included.
        source.sourceKind = kind.layerType == PcbLayerType::Drill ? QStringLiteral("Excellon")
                                                                  : QStringLiteral("Gerber");
        source.mappingState = QStringLiteral("NeedsReview");
        source.mappingReason = QStringLiteral(
            "Recovered from the scene without the original path; verify the inferred mapping.");
        source.preserveImportMappingPosition = true;
        source.parserState.status = PcbParserStatus::Ready;
        source.parserState.capabilityVersion = QStringLiteral("legacy-import-v1");
        // first() is valid because a group is created only when a layer is about to be put in it.
        // The id is that of the first layer, while the mesh ids below cover the whole group.
        source.objectReference.graphicsId = groups[i].first()->getId();
        for (const Graphics *g : groups[i])
            for (const std::string &id : g->getListMeshesUuids())
                source.objectReference.meshUuids << QString::fromStdString(id);
        source.objectReference.referenceState = PcbReferenceState::Valid;
        // Recovered files start with machining off, as their mapping is only inferred.
        source.machiningEnabled = false;
        pcb.sources << source;
    }
    // With no usable layer nothing was changed, so no signal is sent.
    if (names.isEmpty())
        return false;
    pcb.refreshBoardMode();
    emit sigPCBDataChanged();
    return true;
}

void PCBWorkflowController::reset()
{
    // The modes are ended before the view is reset. m_alignment is used without a check, so it
    // must exist by the time this is called.
    endPinPlacementMode();
    exitTopObjectsMove();
    m_alignment->stopCenterAlignment(true);
    resetView();
}
