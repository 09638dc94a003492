/*
 * Decides which board graphics are drawn and which can be picked, and takes a source out of the
 * project. The visibility functions gather a set of graphics, or pass null for no restriction, and
 * end in applyPcbGraphicsVisibility, which turns it into mesh ids and display modes for the scene
 * host. The set only narrows: a graphic whose own show state is off stays hidden. Removal edits
 * design items, scene and source list together, and its order matters because the graphics are raw
 * pointers. Without a controller nothing is changed.
 */
#include "internal/PCBLayerVisibility.h"

#include "PcbSceneHost.h"
#include "PCBWorkflowController.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>

#include <algorithm>
#include <string>
#include <vector>

// A null set restricts nothing, while an empty one hides every graphic of type 2. Graphics of
// other types are not touched here.
void applyPcbGraphicsVisibility(const ProjectData &project, const QSet<Graphics *> *only,
                                PcbSceneHost *controller)
{
    if (!controller)
        return;
    // On the scheme pages the pins are picked only to be dragged in their placement.
    const bool pinsLocked = project.bCurSchemeWidget;
    // One walk of the scene per kind of display: a board names tens of thousands of meshes.
    std::vector<std::string> ids[2][2];
    for (const auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        for (Graphics *entry : item->getGraphicsList()) {
            if (!entry || entry->getType() != 2)
                continue;
            const bool shown = entry->getShowState() && (!only || only->contains(entry));
            const bool pickable = shown && !(pinsLocked && pcbDerivedKind(*entry) == 1);
            // The two flags are the indexes. A pin shown while pins are locked goes to ids[1][0]
            // and is sent as visible with mode 1; unlocked it goes to ids[1][1] with mode 2.
            // Nothing hidden is pickable, so ids[0][1] stays empty and three calls at most go out.
            std::vector<std::string> &bucket = ids[shown][pickable];
            for (const std::string &id : entry->getListMeshesUuids())
                bucket.push_back(id);
        }
    }
    // Hidden meshes are sent first, so an id listed by both a hidden and a shown graphic gets the
    // shown call last.
    for (int shown = 0; shown < 2; ++shown)
        for (int pickable = 0; pickable < 2; ++pickable)
            if (!ids[shown][pickable].empty())
                controller->setMeshesDisplayMode(ids[shown][pickable], shown != 0,
                                                 pickable ? 2 : 1);
}

void applyHiddenPcbSources(const ProjectData &project, const QSet<QString> &hiddenSourceIds,
                           PcbSceneHost *controller)
{
    if (!controller)
        return;
    // Built from the sources left visible, not by taking the hidden ones away: a graphic that a
    // hidden and a visible source share stays shown, and one that no source resolves to is hidden.
    QSet<Graphics *> shown;
    for (const PcbSource &source : project.pcbProject.sources)
        if (!hiddenSourceIds.contains(source.sourceId))
            for (Graphics *g : PcbProjectState::resolveReference(project, source.objectReference))
                shown.insert(g);
    applyPcbGraphicsVisibility(project, &shown, controller);
}

void showSelectedPcbLayers(const ProjectData &project, int side, const QStringList &sourceIds,
                           PcbSceneHost *controller)
{
    if (!controller)
        return;
    // Unknown ids are skipped. If no id yields a graphic the set stays empty, which hides all the
    // layers rather than showing them.
    QSet<Graphics *> shown;
    for (const QString &id : sourceIds)
        if (const PcbSource *source = project.pcbProject.findSource(id))
            for (Graphics *g : source->referencesForSide(project, side))
                shown.insert(g);
    applyPcbGraphicsVisibility(project, &shown, controller);
}

void showPcbSideLayers(const ProjectData &project, int side, PcbSceneHost *controller,
                       const QSet<QString> &hiddenSourceIds)
{
    if (!controller)
        return;
    // Any other value means no side filter. With nothing hidden the null set is passed, so
    // graphics that belong to no source show too; the path by sources would drop them.
    if (side != 1 && side != 2) {
        if (hiddenSourceIds.isEmpty())
            applyPcbGraphicsVisibility(project, nullptr, controller);
        else
            applyHiddenPcbSources(project, hiddenSourceIds, controller);
        return;
    }
    QSet<Graphics *> shown;
    for (const PcbSource &source : project.pcbProject.sources) {
        if (source.parserState.status == PcbParserStatus::Empty ||
            hiddenSourceIds.contains(source.sourceId))
            continue;
        // An ignored layer is left out only while it has no execution side; once assigned it is
        // tested like the others.
        if (source.layerType == PcbLayerType::Ignore && source.executionSide == PcbSide::Unassigned)
            continue;
        // Shared and drill sources pass for both sides; the rest need a source side whose number
        // equals the requested one.
        const bool shared = source.sourceSide == PcbSourceSide::SharedMechanical ||
                            source.mechanicalAttributes.projectLevelShared ||
                            source.layerType == PcbLayerType::Drill;
        if (shared || static_cast<int>(source.sourceSide) == side)
            for (Graphics *g : source.referencesForSide(project, side))
                shown.insert(g);
    }
    // The registration pins are laid on the Top set-up.
    if (side == 1)
        for (const auto &[key, item] : project.designItems)
            if (item)
                for (Graphics *g : item->getGraphicsList())
                    if (g && pcbDerivedKind(*g) == 1)
                        shown.insert(g);
    applyPcbGraphicsVisibility(project, &shown, controller);
}

void showAllPcbGraphics(const ProjectData &project, PcbSceneHost *controller)
{
    if (controller)
        applyPcbGraphicsVisibility(project, nullptr, controller);
}

void highlightPcbSource(const ProjectData &project, const QString &sourceId,
                        PcbSceneHost *controller)
{
    if (!controller)
        return;
    // Cleared before the lookup, so an empty or unknown id still removes the previous highlight.
    controller->clearSelectionHighlight();
    const PcbSource *source =
        sourceId.isEmpty() ? nullptr : project.pcbProject.findSource(sourceId);
    if (!source)
        return;
    std::vector<std::string> ids;
    for (const Graphics *g : PcbProjectState::resolveReference(project, source->objectReference))
        for (const std::string &id : g->getListMeshesUuids())
            ids.push_back(id);
    controller->selectMeshesByUuid(ids);
}

bool removePcbSource(ProjectManager &manager, const QString &sourceId, PcbSceneHost *controller)
{
    ProjectData &project = manager.projectData();
    PcbProjectState &pcb = project.pcbProject;
    const PcbSource *source = sourceId.isEmpty() ? nullptr : pcb.findSource(sourceId);
    // Every refusal comes before the first change, so false means the project and the scene are as
    // they were.
    if (!controller || !source || pcb.preservedNewerSchema)
        return false;
    QList<Graphics *> doomed = PcbProjectState::resolveReference(project, source->objectReference);
    // A graphic named by both references is added once, since each entry of this list is deleted
    // below.
    for (Graphics *g :
         PcbProjectState::resolveReference(project, source->sharedBottomObjectReference))
        if (!doomed.contains(g))
            doomed << g;
    controller->clearSelectionHighlight();
    for (auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        // Worked on as a copy and written back only if an entry was taken out.
        QList<Graphics *> layers = item->getGraphicsList();
        bool changed = false;
        // Runs backwards so that a removal does not shift entries still to be visited: with 1 and
        // 2 doomed, taking out 2 leaves 1 in its place.
        for (int i = layers.size() - 1; i >= 0; --i)
            if (doomed.contains(layers[i])) {
                layers.removeAt(i);
                changed = true;
            }
        if (changed)
            item->setGraphicsList(layers);
    }
    // Deleted once each, after no face holds them: an entry listed twice is still one object.
    for (Graphics *g : doomed) {
        // The meshes go first because the call needs the graphic alive.
        controller->removeModelMeshes(*g);
        delete g;
    }
    pcb.sources.erase(std::remove_if(pcb.sources.begin(), pcb.sources.end(),
                                     [&](const PcbSource &s) { return s.sourceId == sourceId; }),
                      pcb.sources.end());
    for (PcbLayerStrategy &strategy : pcb.layerStrategies) {
        strategy.sourceIds.removeAll(sourceId);
        // A strategy without sources is kept but switched off.
        if (strategy.sourceIds.isEmpty())
            strategy.machiningEnabled = false;
    }
    // Called only once sources and strategies have reached their final state.
    pcb.refreshBoardMode();
    manager.setProjectModified(true);
    return true;
}
