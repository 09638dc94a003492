/*
 * Turns an outline fallback's picked contours into one generated line mesh: a single contour is
 * carried to the target side, two are reduced to the line midway between them. Both builders
 * resolve the meshes, extract and place the points, and form a text signature; a registered object
 * with the same signature is reused, any other is removed before a new one is added. The registry
 * and the set of hidden contours are shared by the whole process and hold ids, not pointers, so a
 * mesh that has left the scene is simply not found. A preview hides all generated lines first,
 * then shows one.
 */
#include "internal/PCBGeneratedOutline.h"

#include "internal/PCBDerivedGraphics.h"
#include "internal/PCBOutlineContours.h"
#include "internal/PCBOutlinePlacement.h"
#include "internal/PCBOutlineState.h"

#include <pcb/PcbOutlineCenterline.h>
#include <pcb/PcbOutlineState.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/Scene.h>

#include <QCryptographicHash>

#include <glm/vec3.hpp>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

// One built line. The signature decides whether it can be reused. The source id and hidesSource
// come from the single-line builder; the two-contour builder leaves them empty and false, so its
// previews hide no contour.
struct GeneratedOutlineEntry
{
    QString signature;
    QString objectId;
    QString sourceObjectId;
    bool hidesSource = false;
};

std::map<QString, GeneratedOutlineEntry> &registry()
{
    static std::map<QString, GeneratedOutlineEntry> table;
    return table;
}

// Picked contours a preview hid: shown again by hide-all and by removal, whatever the
// generated line's own visibility by then.
std::set<QString> &hiddenSources()
{
    static std::set<QString> ids;
    return ids;
}

const glm::vec3 kOutlineColour(1.0f, 0.0f, 217.0f / 255.0f);
const char *const kOutlineIdMark = "outline:";

Mesh *findMesh(Scene *scene, const QString &id)
{
    return scene && !id.isEmpty() ? scene->findMeshRecursive(id.toStdString()) : nullptr;
}

// Erasing comes first and acts as the test: a contour that no preview hid is left as it is. The id
// is dropped even when its mesh is gone, and since the set shrinks here, a caller walking it must
// walk a copy.
void showSource(Scene *scene, const QString &id)
{
    if (hiddenSources().erase(id) == 0)
        return;
    if (Mesh *source = findMesh(scene, id))
        source->setVisible(true);
}

// The side's derived outline layer names the object, and the outline side's fallback records
// that it was generated.
void publish(ProjectManager &project, int side, const std::string &meshId, Scene *scene)
{
    registerPcbDerivedGraphics(project, pcbOutlineDerivedKind(side), {meshId});
    if (hasGeneratedOutlineObject(project.projectData(), side)) {
        PcbSceneOutlineServices services(project, scene);
        pcbMarkGeneratedOutline(project.projectData().pcbProject, side == 2 ? 2 : 1, services);
    }
}

// The object's id follows from what it is built of, so the object made again from the same
// fallback after the project is reopened (it is not saved) is the one the operations name.
std::string outlineObjectId(int side, const PcbOutlineFallback &fallback, const QString &signature)
{
    // Twenty hex digits, the first 80 bits of the SHA-1, keep the id short while still changing
    // with the signature. The id reads prefix, "outline:", fallback id, ":", digest, and
    // restoreGeneratedOutline takes it apart in that form.
    const QByteArray digest =
        QCryptographicHash::hash(signature.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return pcbDerivedPrefix(pcbOutlineDerivedKind(side)) + kOutlineIdMark +
           fallback.fallbackId.toStdString() + ":" + digest.toStdString();
}

// The object as the registry keeps it: hidden, unpickable, unsaved, published for the side.
QString addOutlineMesh(ProjectManager &project, const std::vector<PcbContourPoint> &points, float z,
                       int side, const std::string &id, const std::string &name, bool instanced,
                       Scene *scene)
{
    std::vector<float> xyz;
    if (!pcbOutlineSegmentVertices(points, z, xyz))
        return QString();
    std::vector<glm::vec3> positions;
    positions.reserve(xyz.size() / 3);
    // Three floats make one point, and the bound drops an incomplete tail: with 7 floats, i runs
    // over 0 and 3 and gives two points.
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
        positions.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    auto *geometry = new LineGeometry;
    geometry->position.setData(positions);
    MeshBasicLineMaterial *material = instanced ? new MeshInstanceLineMaterial(kOutlineColour)
                                                : new MeshBasicLineMaterial(kOutlineColour);
    material->lineWidth = 2.0f;
    auto *mesh = new Mesh(geometry, material, MeshKind::Shape);
    mesh->id = id;
    // Ids are how every later lookup finds the line, so a mesh already carrying this id has to
    // leave before the new one is added.
    if (Mesh *stale = scene->findMeshRecursive(id))
        scene->removeMesh(stale);
    mesh->name = name;
    mesh->pickable = false;
    mesh->setVisible(false);
    // When the scene refuses the mesh it is still owned here and must be deleted; the empty id
    // returned tells the builder to register nothing.
    if (!scene->addUnsaved(mesh)) {
        delete mesh;
        return QString();
    }
    publish(project, side, mesh->id, scene);
    return QString::fromStdString(mesh->id);
}

// A matching signature is not enough, because the mesh may have been removed from the scene
// without the registry knowing. objectId is written on success only.
bool reuse(const QString &key, const QString &signature, Scene *scene, QString &objectId)
{
    const auto found = registry().find(key);
    if (found == registry().end() || found->second.signature != signature ||
        !findMesh(scene, found->second.objectId))
        return false;
    objectId = found->second.objectId;
    return true;
}

PcbOutlineBuildResult success(const QString &objectId, const QString &message)
{
    PcbOutlineBuildResult result;
    result.ok = true;
    result.objectId = objectId;
    result.message = message;
    return result;
}

std::string fallbackName(const char *what, const PcbOutlineFallback &fallback, int side)
{
    return (QLatin1String(what) + fallback.fallbackId + QLatin1Char(' ') + pcbOutlineSideWord(side))
        .toStdString();
}

} // namespace

bool hasGeneratedOutlineObject(const ProjectData &project, int side)
{
    return findPcbDerivedGraphics(project, pcbOutlineDerivedKind(side)) != nullptr;
}

// Compares what the effective fallback says was generated with the derived layers that exist. Bit
// 1 stands for side 1 and bit 2 for side 2: with a value of 3, a layer for side 1 and none for
// side 2, the result is true. A disabled or absent fallback is never missing anything.
bool isGeneratedOutlineMissing(const ProjectData &project)
{
    const PcbProjectState &state = project.pcbProject;
    const PcbOutlineFallback *fallback =
        pcbFindOutlineFallback(state, pcbEffectiveOutlineSide(state));
    if (!fallback || !fallback->enabled)
        return false;
    const int bits = pcbGeneratedOutlineBits(fallback->independentLayerState);
    return ((bits & 1) && !hasGeneratedOutlineObject(project, 1)) ||
           ((bits & 2) && !hasGeneratedOutlineObject(project, 2));
}

PcbOutlineBuildResult generateFallbackOutline(ProjectManager &project,
                                              const PcbOutlineFallback &fallback, int side,
                                              Scene *scene)
{
    // A line that was generated and then lost its layer counts as deleted, so asking for it again
    // reports that instead of quietly making it anew.
    if (isGeneratedOutlineMissing(project.projectData()))
        return PcbOutlineBuildResult::failure(pcbOutlineDeletedText());
    switch (fallback.contourMode) {
    case PcbContourMode::SingleLine:
        return buildSingleLineOutline(project, fallback, side, scene);
    case PcbContourMode::DoubleLine:
        return buildCenterlineOutline(project, fallback, side, scene);
    default:
        return PcbOutlineBuildResult::failure(pcbOutlineModeDisabledText());
    }
}

PcbOutlineBuildResult buildSingleLineOutline(ProjectManager &manager,
                                             const PcbOutlineFallback &fallback, int side,
                                             Scene *scene)
{
    const ProjectData &project = manager.projectData();
    const std::vector<Mesh *> meshes = resolveFallbackOutlineMeshes(project, fallback, scene);
    if (meshes.size() != 1)
        return PcbOutlineBuildResult::failure(pcbOutlineNeedsOneText());
    PcbSelectedContour contour;
    QString message;
    if (!extractSelectedContour(meshes.front(), contour, &message))
        return PcbOutlineBuildResult::failure(message);
    const int source = pcbOutlineFallbackSourceSide(fallback);
    const int target = pcbOutlineTargetSide(fallback, side);
    if (!scene)
        return PcbOutlineBuildResult::failure(pcbOutlineNoSceneText());
    const QString key = pcbGeneratedOutlineKey(fallback.fallbackId, target);
    const bool sameSide = source == target;
    const PcbSidePlacement placed =
        placeContourOnSide(project, meshes, source, target, contour.z, contour.points, scene);
    // Whatever shapes the line goes into this text: both sides, the transform and the contour's
    // points. Moving the board or editing the contour therefore changes the signature, which
    // defeats reuse and also yields a new object id. The leading tag keeps single-line and
    // centerline signatures apart.
    QString signature =
        QStringLiteral("single-line-side-v4|%1|%2|%3|")
            .arg(pcbOutlineSideWord(source), pcbOutlineSideWord(target), placed.transformSignature);
    appendContourText(signature, contour.points);
    const QString done = sameSide ? pcbSingleOutlineSelectedText() : pcbMirroredOutlineText();
    QString objectId;
    if (reuse(key, signature, scene, objectId))
        return success(objectId, done);
    // The outdated line goes before the new one is tried, so a failure below leaves this key
    // without any line rather than with one that no longer matches its contour.
    removeGeneratedOutline(key, scene);
    if (contour.points.size() < 3)
        return PcbOutlineBuildResult::failure(pcbOutlineTooFewEdgesText());
    objectId = addOutlineMesh(
        manager, contour.points, placed.z, target, outlineObjectId(target, fallback, signature),
        fallbackName("PCB single-line outline ", fallback, target), false, scene);
    if (objectId.isEmpty())
        return PcbOutlineBuildResult::failure(pcbOutlineTooFewEdgesText());
    // The picked contour is hidden during a preview only if the line lies on the same side, where
    // the two would cover each other; a line carried to the other side leaves it visible.
    registry()[key] = {signature, objectId, QString::fromStdString(meshes.front()->id), sameSide};
    return success(objectId, done);
}

PcbOutlineBuildResult buildCenterlineOutline(ProjectManager &manager,
                                             const PcbOutlineFallback &fallback, int side,
                                             Scene *scene)
{
    const ProjectData &project = manager.projectData();
    if (isGeneratedOutlineMissing(project))
        return PcbOutlineBuildResult::failure(pcbOutlineDeletedText());
    if (fallback.contourMode != PcbContourMode::DoubleLine)
        return PcbOutlineBuildResult::failure(pcbOutlineNotDoubleText());
    const std::vector<Mesh *> meshes = resolveFallbackOutlineMeshes(project, fallback, scene);
    if (meshes.size() != 2)
        return PcbOutlineBuildResult::failure(pcbOutlineNeedsTwoText());
    const int source = pcbOutlineFallbackSourceSide(fallback);
    const int target = pcbOutlineTargetSide(fallback, side);
    if (!scene)
        return PcbOutlineBuildResult::failure(pcbOutlineNoSceneText());
    std::vector<Mesh *> mapped;
    // When the selection has counterparts on the target side, the centerline is computed from
    // those, and no further placement of its points is needed. Otherwise it is computed from the
    // picked meshes and then placed.
    const bool onTarget =
        mapSelectionToOtherPlacement(project, meshes, source, target, scene, mapped);
    const std::vector<Mesh *> &from = onTarget ? mapped : meshes;
    PcbSelectedContour first, second;
    QString message;
    if (!extractSelectedContour(from[0], first, &message) ||
        !extractSelectedContour(from[1], second, &message))
        return PcbOutlineBuildResult::failure(message);
    PcbCenterline centre;
    if (!pcbCenterlineBetween(first, second, centre, &message))
        return PcbOutlineBuildResult::failure(message);
    // centre.outer is an index into the pair: 0 makes the first contour the outer one, anything
    // else the second. Ordering them this way gives the same signature whichever contour was
    // picked first.
    const PcbSelectedContour &outer = centre.outer == 0 ? first : second;
    const PcbSelectedContour &inner = centre.outer == 0 ? second : first;
    PcbSidePlacement placed;
    if (onTarget) {
        placed.z = float(outer.z);
        // A fixed text is enough here because the points were read from the target side's own
        // meshes, so a change of placement already shows in the coordinates added below.
        placed.transformSignature = QStringLiteral("shared-outline-target-leaves-v1");
    } else {
        placed = placeContourOnSide(project, meshes, source, target, outer.z, centre.points, scene);
    }
    QString signature =
        QStringLiteral("midpoint-side-v6|%1|%2|%3|")
            .arg(pcbOutlineSideWord(source), pcbOutlineSideWord(target), placed.transformSignature);
    appendContourText(signature, outer.points);
    signature += QLatin1Char('|');
    appendContourText(signature, inner.points);
    const QString key = pcbGeneratedOutlineKey(fallback.fallbackId, target);
    const QString done = pcbCenterlineMadeText(centre.spacing);
    QString objectId;
    if (reuse(key, signature, scene, objectId))
        return success(objectId, done);
    removeGeneratedOutline(key, scene);
    objectId = addOutlineMesh(
        manager, centre.points, placed.z, target, outlineObjectId(target, fallback, signature),
        fallbackName("PCB double-line centerline ", fallback, target), true, scene);
    if (objectId.isEmpty())
        return PcbOutlineBuildResult::failure(pcbCenterlineTooFewEdgesText());
    registry()[key] = {signature, objectId, QString(), false};
    return success(objectId, done);
}

void removeGeneratedOutline(const QString &key, Scene *scene)
{
    const auto found = registry().find(key);
    if (found == registry().end())
        return;
    // Copied before the erase, which destroys the entry that found refers to; both ids are still
    // needed afterwards.
    const GeneratedOutlineEntry entry = found->second;
    registry().erase(found);
    if (entry.hidesSource)
        showSource(scene, entry.sourceObjectId);
    if (Mesh *mesh = findMesh(scene, entry.objectId))
        scene->removeMesh(mesh);
}

namespace {

template <typename Test> void removeKeysWhere(Test test, Scene *scene)
{
    // Keys are gathered first because removeGeneratedOutline erases from the registry, which would
    // invalidate the iterator of a loop running over it.
    std::vector<QString> keys;
    for (const auto &[key, entry] : registry())
        if (test(key))
            keys.push_back(key);
    for (const QString &key : keys)
        removeGeneratedOutline(key, scene);
}

} // namespace

void discardGeneratedOutline(const PcbOutlineFallback &fallback, Scene *scene)
{
    // The separator belongs to the prefix: without it, discarding fallback "a1" would also match
    // the keys of "a12".
    const QString prefix = fallback.fallbackId + QLatin1Char('|');
    removeKeysWhere([&prefix](const QString &key) { return key.startsWith(prefix); }, scene);
}

// Works across fallbacks, matching the side word at the end of the key, and also drops the side's
// derived layer from the project, which discardGeneratedOutline does not do.
void removeGeneratedOutlineObjects(ProjectData &project, int side, Scene *scene)
{
    const QString suffix = QLatin1Char('|') + pcbOutlineSideWord(side);
    removeKeysWhere([&suffix](const QString &key) { return key.endsWith(suffix); }, scene);
    removePcbDerivedGraphics(project, pcbOutlineDerivedKind(side));
}

void hideGeneratedOutlines(const ProjectData &project, Scene *scene)
{
    setPcbDerivedGroupVisible(project, 2, false);
    setPcbDerivedGroupVisible(project, 3, false);
    if (!scene)
        return;
    for (const auto &[key, entry] : registry())
        if (Mesh *mesh = findMesh(scene, entry.objectId))
            mesh->setVisible(false);
    // A copy, since showSource erases from the set during the loop.
    const std::set<QString> hidden = hiddenSources();
    for (const QString &id : hidden)
        showSource(scene, id);
}

void showFallbackOutlinePreview(ProjectManager &project, const PcbOutlineFallback &fallback,
                                int side, Scene *scene)
{
    // Hiding comes first so that two previews never show together; if generation then fails,
    // nothing generated stays on view and the contours hidden earlier are back.
    hideGeneratedOutlines(project.projectData(), scene);
    const PcbOutlineBuildResult result = generateFallbackOutline(project, fallback, side, scene);
    Mesh *mesh = result.ok ? findMesh(scene, result.objectId) : nullptr;
    if (!mesh)
        return;
    const int target = pcbOutlineTargetSide(fallback, side);
    const int kind = pcbOutlineDerivedKind(target);
    // A reused line skips addOutlineMesh and with it the publishing done there, so the side's
    // layer is pointed at this mesh here in both cases.
    publish(project, target, mesh->id, scene);
    setPcbDerivedGroupVisible(project.projectData(), kind, true);
    mesh->setVisible(true);
    // The build result carries the object id but not the registry key, so the entry is searched by
    // id. The contour is noted as hidden only when its mesh was found.
    for (const auto &[key, entry] : registry())
        if (entry.objectId == result.objectId && entry.hidesSource) {
            if (Mesh *source = findMesh(scene, entry.sourceObjectId)) {
                source->setVisible(false);
                hiddenSources().insert(entry.sourceObjectId);
            }
            break;
        }
}

// Drops the records alone: no mesh is removed and no hidden contour is shown again.
void forgetGeneratedOutlines()
{
    registry().clear();
    hiddenSources().clear();
}

// Rebuilds a line from its id alone. The side follows from the prefix and the fallback from the
// middle part, and the result is true only if the rebuilt line has exactly the id asked for; a
// contour changed since then gives another digest and so false.
bool restoreGeneratedOutline(ProjectManager &project, const std::string &id, Scene *scene)
{
    for (int side : {1, 2}) {
        const std::string head = pcbDerivedPrefix(pcbOutlineDerivedKind(side)) + kOutlineIdMark;
        if (id.rfind(head, 0) != 0)
            continue;
        // The last colon parts fallback id and digest, so a fallback id may itself contain colons.
        // With no digest part, the colon found is the one ending "outline:", at head.size() - 1,
        // and the id is rejected.
        const std::size_t end = id.rfind(':');
        if (end == std::string::npos || end < head.size())
            return false;
        const QString fallbackId =
            QString::fromStdString(id.substr(head.size(), end - head.size()));
        for (const PcbOutlineFallback &fallback : project.projectData().pcbProject.outlineFallbacks)
            if (fallback.fallbackId == fallbackId &&
                fallback.contourMode != PcbContourMode::Disabled)
                generateFallbackOutline(project, fallback, side, scene);
        return findMesh(scene, QString::fromStdString(id)) != nullptr;
    }
    return false;
}
