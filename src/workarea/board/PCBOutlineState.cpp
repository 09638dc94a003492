/*
 * Binds the outline logic, which works on the saved board state, to the live scene.
 * PcbSceneOutlineServices hands each request on to the outline functions with the project and
 * scene it was built with. Picked meshes travel from the scene's selection through
 * selectedOutlineReferences into graphics references, which are then either stored as the outline
 * or merely counted. Picking can also be narrowed to one source: the earlier pickable flags sit in
 * a static map until the next restriction or restore writes them back.
 */
#include "internal/PCBOutlineState.h"

#include "internal/PCBDerivedGraphics.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBOutlineContours.h"
#include "internal/PCBOutlineDatums.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <map>
#include <set>
#include <string>

namespace {

// Compares addresses and never reads through wanted. The "found ||" part keeps an early hit from
// being overwritten by the meshes visited after it.
bool inSubtree(Mesh *root, const Mesh *wanted)
{
    bool found = false;
    root->traverse([&](Mesh *m) { found = found || m == wanted; });
    return found;
}

// Keyed by mesh id rather than by pointer, so a mesh deleted while picking is restricted is simply
// not found when the flags are put back.
std::map<std::string, bool> &pickableBackup()
{
    static std::map<std::string, bool> saved;
    return saved;
}

// The map is emptied even without a scene. Entries left in it would win over fresh ones later,
// because emplace does not replace an existing key.
void putBackPickable(Scene *scene)
{
    if (scene)
        for (const auto &[id, pickable] : pickableBackup())
            if (Mesh *mesh = scene->findMeshRecursive(id))
                mesh->pickable = pickable;
    pickableBackup().clear();
}

} // namespace

PcbSceneOutlineServices::PcbSceneOutlineServices(ProjectManager &project, Scene *scene)
    : m_project(project), m_scene(scene)
{
}

PcbOutlineDetection PcbSceneOutlineServices::detect(int side, const QString &sourceId)
{
    return detectOutlineContours(m_project.projectData(), side, sourceId, m_scene);
}

PcbOutlineBuildResult PcbSceneOutlineServices::generate(const PcbOutlineFallback &fallback,
                                                        int side)
{
    return generateFallbackOutline(m_project, fallback, side, m_scene);
}

PcbOutlineBuildResult PcbSceneOutlineServices::buildCenterline(const PcbOutlineFallback &fallback,
                                                               int side)
{
    return buildCenterlineOutline(m_project, fallback, side, m_scene);
}

void PcbSceneOutlineServices::discardGenerated(const PcbOutlineFallback &fallback)
{
    discardGeneratedOutline(fallback, m_scene);
}

bool PcbSceneOutlineServices::generatedObjectExists(int side)
{
    return hasGeneratedOutlineObject(m_project.projectData(), side);
}

void PcbSceneOutlineServices::removeGeneratedObjects(int side)
{
    removeGeneratedOutlineObjects(m_project.projectData(), side, m_scene);
}

QList<int> PcbSceneOutlineServices::graphicsIdsForSide(const PcbSource &source, int side)
{
    QList<int> ids;
    for (const Graphics *graphics : source.referencesForSide(m_project.projectData(), side))
        if (graphics)
            ids << graphics->getId();
    return ids;
}

PcbOutlineDatum PcbSceneOutlineServices::findOutline(const QList<PcbSource> &sources)
{
    return findPcbOutline(m_scene, sources);
}

void PcbSceneOutlineServices::markModified()
{
    m_project.setProjectModified(true);
}

// Gives one reference per graphics of the source that the selection touches, matching in both
// directions. Say a graphics owns mesh G with children a and b: picking a and b gives one
// reference naming a and b, while picking a group above G gives a reference naming G.
QList<PcbGraphicsReference> selectedOutlineReferences(const ProjectData &project,
                                                      const std::vector<Mesh *> &selection,
                                                      int side, const QString &sourceId,
                                                      Scene *scene)
{
    QList<PcbGraphicsReference> out;
    if (!scene || selection.empty())
        return out;
    for (const PcbSource &source : project.pcbProject.sources) {
        if (source.sourceId != sourceId)
            continue;
        for (const Graphics *graphics : source.referencesForSide(project, side)) {
            if (!graphics)
                continue;
            QStringList ids;
            for (const std::string &uuid : graphics->getListMeshesUuids()) {
                Mesh *found = scene->findMeshRecursive(uuid);
                if (!found)
                    continue;
                for (Mesh *picked : selection) {
                    if (!picked)
                        continue;
                    QString id;
                    // A pick at or below the graphics' mesh names the picked part itself; a pick
                    // above it names the graphics' mesh, so a reference does not take in the rest
                    // of a larger group.
                    if (inSubtree(found, picked))
                        id = QString::fromStdString(picked->id);
                    else if (inSubtree(picked, found))
                        id = QString::fromStdString(found->id);
                    // Two picked groups around the same mesh both lead to its id, which must be
                    // listed and later counted once.
                    if (!id.isEmpty() && !ids.contains(id))
                        ids << id;
                }
            }
            if (ids.isEmpty())
                continue;
            PcbGraphicsReference reference;
            reference.graphicsId = graphics->getId();
            reference.meshUuids = ids;
            // The owning mesh was found in the scene just above, so the reference needs no later
            // confirmation.
            reference.referenceState = PcbReferenceState::Valid;
            out << reference;
        }
    }
    return out;
}

// Without a scene the reference list is empty but still handed on, so the result and the message
// come from pcbUseReferencesAsOutline in that case too.
bool useSelectionAsOutline(ProjectManager &manager, int side, QString *message, Scene *scene)
{
    PcbSceneOutlineServices services(manager, scene);
    ProjectData &project = manager.projectData();
    PcbProjectState &state = project.pcbProject;
    const QString source = pcbDefaultOutlineSource(state, side, services);
    const QList<PcbGraphicsReference> references =
        scene ? selectedOutlineReferences(project, scene->selection, side, source, scene)
              : QList<PcbGraphicsReference>();
    return pcbUseReferencesAsOutline(state, side, references, message, services);
}

// Counts mesh ids, not references: one graphics with three picked contours adds 3. Gives 0 when
// the side is not the effective outline side, is neither 1 nor 2, or has its outline locked.
int countSelectedOutlineContours(ProjectManager &manager, int side, Scene *scene)
{
    if (!scene)
        return 0;
    const ProjectData &project = manager.projectData();
    const PcbProjectState &state = project.pcbProject;
    if (side != pcbEffectiveOutlineSide(state) || (side != 1 && side != 2) ||
        pcbIsTopOutlineLocked(state, side))
        return 0;
    PcbSceneOutlineServices services(manager, scene);
    const QString source = pcbDefaultOutlineSource(state, side, services);
    if (source.isEmpty())
        return 0;
    int count = 0;
    for (const PcbGraphicsReference &reference :
         selectedOutlineReferences(project, scene->selection, side, source, scene))
        count += reference.meshUuids.size();
    return count;
}

// Undoes the previous restriction first, so repeated calls do not pile up. Each early return after
// that therefore leaves picking unrestricted.
void restrictPickingToOutlineSource(ProjectManager &manager, Scene *scene, int side)
{
    putBackPickable(scene);
    if (!scene)
        return;
    const ProjectData &project = manager.projectData();
    scene->clearSelectionHighlight();
    const PcbProjectState &state = project.pcbProject;
    if (side != pcbEffectiveOutlineSide(state))
        return;
    const PcbOutlineFallback *fallback = pcbFindOutlineFallback(state, side);
    // A side without a fallback entry is treated as DoubleLine. With a mapped outline layer,
    // picking is narrowed in that mode alone; without one, in every mode.
    const PcbContourMode mode = fallback ? fallback->contourMode : PcbContourMode::DoubleLine;
    if (pcbHasMappedOutlineLayer(state) && mode != PcbContourMode::DoubleLine)
        return;
    PcbSceneOutlineServices services(manager, scene);
    const QString chosen = pcbDefaultOutlineSource(state, side, services);
    if (chosen.isEmpty())
        return;
    for (const PcbSource &source : state.sources) {
        // Primary references missing from the side's list are added, so that meshes a source names
        // only there are covered too.
        QList<Graphics *> graphics = source.referencesForSide(project, side);
        for (Graphics *primary : source.primaryReferences(project))
            if (!graphics.contains(primary))
                graphics << primary;
        for (const Graphics *entry : graphics) {
            if (!entry)
                continue;
            for (const std::string &uuid : entry->getListMeshesUuids()) {
                Mesh *mesh = scene->findMeshRecursive(uuid);
                if (!mesh)
                    continue;
                mesh->traverse([&](Mesh *below) {
                    // emplace keeps the first value seen. A mesh reached twice, through two
                    // graphics or through a parent, is already false on the second visit, and
                    // saving that would lose its original true.
                    pickableBackup().emplace(below->id, below->pickable);
                    // The chosen source's meshes keep the flag they had: one that was not pickable
                    // before does not become so here.
                    if (source.sourceId != chosen)
                        below->pickable = false;
                });
            }
        }
    }
}

void restoreOutlinePickability(Scene *scene)
{
    putBackPickable(scene);
    if (scene)
        scene->clearSelectionHighlight();
}
