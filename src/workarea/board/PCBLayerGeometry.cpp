/*
 * Turns layer strategies and graphics references into the ids of the scene meshes to be machined.
 * The path runs from source ids to project sources, from these to their graphics and mesh uuids,
 * and then down the scene's mesh tree to shapes that hold points. Ids gather in an OrderedIdSet on
 * the way. The copper, silkscreen and solder mask queries end in finish, which turns an empty
 * result into a failure with a translated message, while the outline queries return a plain list
 * that may be empty.
 */
#include "internal/PCBLayerGeometry.h"

#include "PCBOutlineFilter.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

const char *const kGeometryContext = "PcbLayerGeometry";
const char *const kNoSilkscreen = QT_TRANSLATE_NOOP(
    "PcbLayerGeometry", "No valid %1 silkscreen geometry is available for laser processing.");
const char *const kNoPads = QT_TRANSLATE_NOOP(
    "PcbLayerGeometry", "No valid %1 Copper pad geometry is available for solder mask opening.");
const char *const kNoMask =
    QT_TRANSLATE_NOOP("PcbLayerGeometry", "No valid %1 solder mask opening geometry is available.");
const char *const kNoCopperBasic =
    QT_TRANSLATE_NOOP("PcbLayerGeometry", "No valid %1 copper basic geometry is available.");
const char *const kTopLabel = QT_TRANSLATE_NOOP("PcbLayerGeometry", "Top");
const char *const kBottomLabel = QT_TRANSLATE_NOOP("PcbLayerGeometry", "Bottom");

// The side label is translated by itself and then put in for %1, so both strings need the same
// translation context. Only side 2 reads as Bottom; any other number, 0 included, reads as Top.
QString geometryText(const char *source, int side)
{
    return QCoreApplication::translate(kGeometryContext, source)
        .arg(QCoreApplication::translate(kGeometryContext, side == 2 ? kBottomLabel : kTopLabel));
}

// The marker may stand anywhere in the name and in any letter case, so "Board--PAD" matches
// "--pad". Null matches nothing, and callers rely on this when they pass list entries unchecked.
bool named(const Graphics *graphics, const char *marker)
{
    return graphics && graphics->getName().contains(QLatin1String(marker), Qt::CaseInsensitive);
}

// Sources of the strategy, each once, in its order; ids naming no source are passed over.
QList<const PcbSource *> strategySources(const PcbProjectState &state,
                                         const PcbLayerStrategy &strategy)
{
    // Comparing addresses is enough to drop repeats, because findSourceById gives the same entry
    // for the same id: the ids A, B, A yield the sources A, B.
    QList<const PcbSource *> sources;
    for (const QString &id : strategy.sourceIds)
        if (const PcbSource *source = findSourceById(state, id);
            source && !sources.contains(source))
            sources << source;
    return sources;
}

// Segments lying on the side's board outline taken out.
QStringList filteredForSide(ProjectManager &manager, int side, const QStringList &ids, Scene *scene)
{
    // The filter takes std::string ids and changes the list it is given, so the ids are converted
    // before the call and the remaining ones back after it.
    std::vector<std::string> list;
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    filterOutlineFromMachiningMeshes(manager, side, list, scene);
    QStringList out;
    for (const std::string &id : list)
        out << QString::fromStdString(id);
    return out;
}

// ids is overwritten on failure too, so the caller is left with an empty list and not with its
// earlier content. message may be null and is written only on failure.
bool finish(QStringList &ids, const QStringList &found, QString *message, const char *empty,
            int side)
{
    ids = found;
    if (!ids.isEmpty())
        return true;
    if (message)
        *message = geometryText(empty, side);
    return false;
}

} // namespace

// Goes down each branch to the first shape that has points and stops there, so children of such a
// shape are not visited. A shape without points is passed through like a group. Null ends the
// walk, which lets a lookup result be handed in unchecked.
void collectLineMeshIds(const Mesh *mesh, OrderedIdSet &set)
{
    if (!mesh)
        return;
    if (mesh->kind == MeshKind::Shape && mesh->geometry &&
        !mesh->geometry->position.values.empty()) {
        set.appendUniqueId(QString::fromStdString(mesh->id));
        return;
    }
    for (const Mesh *child : mesh->children)
        collectLineMeshIds(child, set);
}

// The name may belong to a group. What is added are the ids of the shapes found from there on, so
// one name can give several ids or none.
void collectMeshIdsByName(const QString &name, Scene *scene, OrderedIdSet &set)
{
    if (name.isEmpty() || !scene)
        return;
    collectLineMeshIds(scene->findMeshRecursive(name.toStdString()), set);
}

void collectGraphicsMeshIds(const Graphics *graphics, Scene *scene, OrderedIdSet &set)
{
    if (!graphics)
        return;
    for (const std::string &uuid : graphics->getListMeshesUuids())
        if (!uuid.empty())
            collectMeshIdsByName(QString::fromStdString(uuid), scene, set);
}

// Mesh uuids take precedence: if the reference has any, graphicsId is not tried, even when none of
// the uuids is in the scene. True says that the reference led to something, not that ids were
// added; a graphics without meshes in the scene still counts as resolved.
bool collectReferenceMeshIds(const ProjectData &project, const PcbGraphicsReference &reference,
                             Scene *scene, OrderedIdSet &set)
{
    if (!reference.meshUuids.isEmpty()) {
        bool resolved = false;
        // One hit is enough: of three uuids with two gone, the third still makes the reference
        // resolved.
        for (const QString &uuid : reference.meshUuids)
            if (scene && scene->findMeshRecursive(uuid.toStdString())) {
                resolved = true;
                collectMeshIdsByName(uuid, scene, set);
            }
        return resolved;
    }
    // A negative id refers to no graphics, so the search is spared and the reference counts as
    // unresolved.
    if (reference.graphicsId < 0)
        return false;
    bool resolved = false;
    // The search goes on after a match, so graphics that share the id in several items all add
    // their meshes.
    for (const auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        for (const Graphics *graphics : item->getGraphicsList())
            if (graphics && graphics->getId() == reference.graphicsId) {
                resolved = true;
                collectGraphicsMeshIds(graphics, scene, set);
            }
    }
    return resolved;
}

QStringList collectFeatureMeshIds(const ProjectData &project,
                                  const QList<PcbGraphicsReference> &references, Scene *scene,
                                  int *unresolved)
{
    OrderedIdSet set;
    if (unresolved)
        *unresolved = 0;
    // The collecting call has to stay left of the &&. Behind it, a null unresolved would skip the
    // collecting along with the counting.
    for (const PcbGraphicsReference &reference : references)
        if (!collectReferenceMeshIds(project, reference, scene, set) && unresolved)
            ++*unresolved;
    return set.ids();
}

// Side 0 reads the primary graphics, any other value those for that side. If one is marked
// "--basic", only such graphics count; otherwise all but the "--pad" ones do. So a--basic, a--pad
// and b give a--basic alone, while a--pad and b give b.
QStringList sourceGeometryMeshIds(const ProjectData &project, const PcbSource &source, int side,
                                  Scene *scene)
{
    const QList<Graphics *> graphics =
        side == 0 ? source.primaryReferences(project) : source.referencesForSide(project, side);
    const bool hasBasic = std::any_of(graphics.begin(), graphics.end(),
                                      [](const Graphics *g) { return named(g, "--basic"); });
    OrderedIdSet set;
    for (const Graphics *g : graphics) {
        if (!g || named(g, "--pad") || (hasBasic && !named(g, "--basic")))
            continue;
        collectGraphicsMeshIds(g, scene, set);
    }
    return set.ids();
}

// Reads the very graphics that sourceGeometryMeshIds passes over for their "--pad" marker. There
// is no substitute: a source without them adds nothing.
void padGraphicsMeshIds(const ProjectData &project, const PcbSource &source, Scene *scene,
                        OrderedIdSet &set)
{
    for (const Graphics *g : source.primaryReferences(project))
        if (named(g, "--pad"))
            collectGraphicsMeshIds(g, scene, set);
}

// The first match wins. The pointer leads into state.sources, so it holds only as long as that
// list is not changed.
const PcbSource *findSourceById(const PcbProjectState &state, const QString &id)
{
    for (const PcbSource &source : state.sources)
        if (source.sourceId == id)
            return &source;
    return nullptr;
}

// Sources of another type or side, or not ready for machining, are passed over silently. The ids
// go out without the outline filter that silkscreen and solder mask use.
bool copperMeshIdsOfStrategy(const ProjectData &project, const PcbLayerStrategy &strategy,
                             Scene *scene, QStringList &ids, QString *message)
{
    OrderedIdSet set;
    for (const PcbSource *source : strategySources(project.pcbProject, strategy))
        if (source->layerType == PcbLayerType::Copper &&
            source->executionSide == strategy.executionSide && source->isReadyForMachining())
            for (const QString &id : sourceGeometryMeshIds(project, *source, 0, scene))
                set.appendUniqueId(id);
    return finish(ids, set.ids(), message, kNoCopperBasic, int(strategy.executionSide));
}

// Takes all primary graphics without regard to name markers. Emptiness is judged after the outline
// filter, so a layer left with nothing by it fails just like one without geometry.
bool silkscreenMeshIds(ProjectManager &manager, const PcbLayerStrategy &strategy, Scene *scene,
                       QStringList &ids, QString *message)
{
    const ProjectData &project = manager.projectData();
    OrderedIdSet set;
    for (const PcbSource *source : strategySources(project.pcbProject, strategy))
        if (source->layerType == PcbLayerType::Silkscreen &&
            source->executionSide == strategy.executionSide && source->isReadyForMachining())
            for (const Graphics *g : source->primaryReferences(project))
                collectGraphicsMeshIds(g, scene, set);
    const int side = int(strategy.executionSide);
    return finish(ids, filteredForSide(manager, side, set.ids(), scene), message, kNoSilkscreen,
                  side);
}

bool solderMaskMeshIds(ProjectManager &manager, const PcbLayerStrategy &strategy, Scene *scene,
                       QStringList &ids, QString *message)
{
    const ProjectData &project = manager.projectData();
    // This parameter switches the whole query. With "copperPadFallback" it looks through copper
    // sources and takes only their pad graphics; with any other value, or none, it reads the
    // Soldermask sources.
    const bool pads = strategy.parameters.value(QStringLiteral("geometrySource")).toString() ==
                      QLatin1String("copperPadFallback");
    const PcbLayerType wanted = pads ? PcbLayerType::Copper : PcbLayerType::Soldermask;
    OrderedIdSet set;
    for (const PcbSource *source : strategySources(project.pcbProject, strategy)) {
        if (source->layerType != wanted || source->executionSide != strategy.executionSide ||
            !source->isReadyForMachining())
            continue;
        if (pads) {
            padGraphicsMeshIds(project, *source, scene, set);
        } else {
            for (const QString &id : sourceGeometryMeshIds(project, *source, 0, scene))
                set.appendUniqueId(id);
        }
    }
    const int side = int(strategy.executionSide);
    return finish(ids, filteredForSide(manager, side, set.ids(), scene), message,
                  pads ? kNoPads : kNoMask, side);
}

// The source's execution side is not compared here. side chooses which graphics of each outline
// source are read, with 0 for the primary ones.
QStringList outlineSourceMeshIds(const ProjectData &project, const PcbLayerStrategy &strategy,
                                 int side, Scene *scene)
{
    OrderedIdSet set;
    for (const PcbSource *source : strategySources(project.pcbProject, strategy))
        if (source->layerType == PcbLayerType::Outline && source->isReadyForMachining())
            for (const QString &id : sourceGeometryMeshIds(project, *source, side, scene))
                set.appendUniqueId(id);
    return set.ids();
}

// Goes through all sources of the project instead of the strategy's list; the choice of graphics
// is the same as in outlineSourceMeshIds.
QStringList outlineLayerMeshIds(const ProjectData &project, int side, Scene *scene)
{
    OrderedIdSet set;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.layerType == PcbLayerType::Outline && source.isReadyForMachining())
            for (const QString &id : sourceGeometryMeshIds(project, source, side, scene))
                set.appendUniqueId(id);
    return set.ids();
}
