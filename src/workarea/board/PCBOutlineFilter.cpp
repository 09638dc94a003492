/*
 * Gathers the closed outline contours of a board side and replaces line meshes that contain them
 * by copies without them. filterOutlineFromMachiningMeshes drives it: sideOutlineContours supplies
 * the contours, then outlineFilteredMeshName decides for each line mesh whether its own id, a
 * copy's id or nothing goes on. The copies live in the scene, while a static map remembers which
 * copy belongs to which mesh and side. Each copy's id also encodes its source, side and signature,
 * and parsePcbFilteredMeshId reads the first two back.
 */
#include "PCBOutlineFilter.h"

#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBOutlineContours.h"

#include <pcb/PcbOutlineFilter.h>
#include <pcb/PcbOutlineState.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

// The copy last made for one mesh on one side. It is held by id instead of by pointer, so a copy
// that has since left the scene is noticed by a failed lookup.
struct FilteredEntry
{
    std::string meshId;
    std::uint64_t signature = 0;
};

// Both the maker and the parser of the ids use this prefix; changing it would make ids already
// given out unreadable.
const char *const kFilteredIdMark = "pcb-filtered:";

std::map<std::string, FilteredEntry> &filterCache()
{
    static std::map<std::string, FilteredEntry> cache;
    return cache;
}

void appendContoursOf(const std::vector<Mesh *> &lines, std::vector<PcbOutlineContour> &out)
{
    for (Mesh *line : lines) {
        std::vector<PcbOutlineContour> found = extractClosedContours(line);
        out.insert(out.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    }
}

} // namespace

std::vector<Mesh *> collectFallbackOutlineMeshes(const PcbOutlineFallback &fallback, Scene *scene)
{
    std::vector<Mesh *> out;
    if (!scene)
        return out;
    std::set<std::string> seen;
    for (const PcbGraphicsReference &reference : fallback.objectReferences)
        for (const QString &uuid : reference.meshUuids) {
            std::vector<Mesh *> lines;
            if (Mesh *mesh = scene->findMeshRecursive(uuid.toStdString()))
                collectLineMeshes(mesh, lines);
            for (Mesh *line : lines)
                if (seen.insert(line->id).second)
                    out.push_back(line);
        }
    return out;
}

// An enabled fallback takes precedence over the mapped layers, and its answer is final: when it
// yields nothing, the mapped Outline layers are not tried instead.
std::vector<PcbOutlineContour> sideOutlineContours(ProjectManager &manager, int side, Scene *scene)
{
    const ProjectData &project = manager.projectData();
    std::vector<PcbOutlineContour> contours;
    if (!scene)
        return contours;
    const PcbProjectState &state = project.pcbProject;
    const int outlineSide = pcbEffectiveOutlineSide(state);
    const PcbOutlineFallback *fallback = pcbFindOutlineFallback(state, outlineSide);
    if (fallback && fallback->enabled && fallback->contourMode != PcbContourMode::Disabled) {
        appendContoursOf(collectFallbackOutlineMeshes(*fallback, scene), contours);
        // On the side where the outline was picked the contours are used as they lie. The steps
        // below serve the opposite side alone.
        if (contours.empty() || side == outlineSide)
            return contours;
        const PcbOutlineBuildResult built =
            generateFallbackOutline(manager, *fallback, side, scene);
        // The built outline is known by id, so it has to be found in the scene again; a failed
        // build or a missing mesh ends with no contours.
        Mesh *mesh = built.ok ? scene->findMeshRecursive(built.objectId.toStdString()) : nullptr;
        if (!mesh)
            return {};
        std::vector<PcbOutlineContour> other = extractClosedContours(mesh);
        if (other.empty())
            return {};
        if (fallback->contourMode == PcbContourMode::SingleLine)
            return other;
        // Both lines of a double line cross over: the picked pair moved onto the other side's
        // centreline.
        pcbMoveContoursOnto(contours, other);
        return contours;
    }
    // The set spans all sources and references, so a line reached along two paths gives its
    // contours once.
    std::set<std::string> seen;
    for (const PcbSource &source : state.sources) {
        if (source.layerType != PcbLayerType::Outline || !source.isReadyForMachining())
            continue;
        for (const Graphics *graphics : source.referencesForSide(project, side)) {
            if (!graphics)
                continue;
            for (const std::string &uuid : graphics->getListMeshesUuids()) {
                std::vector<Mesh *> lines;
                if (Mesh *mesh = scene->findMeshRecursive(uuid))
                    collectLineMeshes(mesh, lines);
                std::vector<Mesh *> fresh;
                for (Mesh *line : lines)
                    if (seen.insert(line->id).second)
                        fresh.push_back(line);
                appendContoursOf(fresh, contours);
            }
        }
    }
    return contours;
}

std::string outlineFilteredMeshName(Mesh *mesh, int side,
                                    const std::vector<PcbOutlineContour> &outline,
                                    bool &fullyRemoved, Scene *scene)
{
    // An empty result has two meanings, told apart by this flag: set, the mesh was all outline;
    // clear, there was no geometry or no copy could be made.
    fullyRemoved = false;
    if (!mesh || !mesh->geometry)
        return std::string();
    std::vector<float> xyz;
    PcbPlacementMatrix world{};
    // A mesh that cannot be read as line segments goes on under its own id, unfiltered.
    if (!lineMeshWorldSegments(mesh, xyz, world))
        return mesh->id;
    const PcbFilteredLines filtered = pcbFilterOutlineSegments(xyz, world, outline);
    if (filtered.removed.empty())
        return mesh->id;
    if (filtered.fullyRemoved) {
        fullyRemoved = true;
        return std::string();
    }
    // The side belongs to the key because the same mesh can lose different contours on each side:
    // mesh m1 is kept under "m1|top" and "m1|bottom".
    const std::string key = mesh->id + (side == 2 ? "|bottom" : "|top");
    auto found = filterCache().find(key);
    if (found != filterCache().end()) {
        // The signature alone is not enough: the copy may have been removed from the scene, and
        // its id would then name nothing.
        if (found->second.signature == filtered.signature && scene &&
            scene->findMeshRecursive(found->second.meshId))
            return found->second.meshId;
        // A copy with an outdated signature leaves the scene before its entry is erased, since the
        // entry holds the id needed to find it.
        if (scene)
            if (Mesh *stale = scene->findMeshRecursive(found->second.meshId))
                scene->removeMesh(stale);
        filterCache().erase(found);
    }
    // The scene is required only from here on, so an untouched or fully removed mesh is answered
    // without one.
    if (!scene || filtered.kept.empty())
        return std::string();
    std::vector<glm::vec3> positions;
    positions.reserve(filtered.kept.size() / 3);
    // Three floats make one vertex: 12 kept floats give 4 positions.
    for (std::size_t i = 0; i + 2 < filtered.kept.size(); i += 3)
        positions.emplace_back(filtered.kept[i], filtered.kept[i + 1], filtered.kept[i + 2]);
    auto *geometry = new LineGeometry;
    geometry->position.setData(positions);
    auto *copy = new Mesh(geometry, new MeshBasicLineMaterial, MeshKind::Shape);
    // Named by what it is made of, so that made again after a reopening (it is not saved) it
    // is the one the operations name.
    copy->id = pcbFilteredMeshId(mesh->id, side, filtered.signature);
    // The id depends on content alone, so a mesh bearing it can still be in the scene after the
    // map was cleared. Removing it first avoids two meshes with one id.
    if (Mesh *stale = scene->findMeshRecursive(copy->id))
        scene->removeMesh(stale);
    copy->name = "PCB outline-filtered machining geometry " + mesh->id;
    copy->pickable = false;
    copy->setVisible(false);
    // Until the scene accepts the copy it belongs to this function, which deletes it on refusal.
    // The map is written afterwards, so a failure leaves no entry behind.
    if (!scene->addUnsaved(copy)) {
        delete copy;
        return std::string();
    }
    filterCache()[key] = {copy->id, filtered.signature};
    return copy->id;
}

void filterOutlineFromMachiningMeshes(ProjectManager &manager, int side,
                                      std::vector<std::string> &meshIds, Scene *scene)
{
    if (meshIds.empty() || !scene)
        return;
    const std::vector<PcbOutlineContour> outline = sideOutlineContours(manager, side, scene);
    if (outline.empty())
        return;
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string &id : meshIds) {
        std::vector<Mesh *> lines;
        if (Mesh *mesh = scene->findMeshRecursive(id))
            collectLineMeshes(mesh, lines);
        // A listed id may name a group, which is replaced by its line leaves. An id that is not
        // found or has no lines below it drops out of the list.
        for (Mesh *line : lines) {
            bool fullyRemoved = false;
            const std::string name =
                outlineFilteredMeshName(line, side, outline, fullyRemoved, scene);
            if (!fullyRemoved && !name.empty() && seen.insert(name).second)
                kept.push_back(name);
        }
    }
    // The list can end up empty when everything in it was outline.
    meshIds = std::move(kept);
}

std::string pcbFilteredMeshId(const std::string &meshId, int side, std::uint64_t signature)
{
    // Sixteen hex digits and the terminating zero. Signature 255 of mesh m1 on side 2 gives
    // "pcb-filtered:bottom:00000000000000ff:m1".
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(signature));
    return std::string(kFilteredIdMark) + (side == 2 ? "bottom:" : "top:") + digits + ":" + meshId;
}

// Only the map is emptied; meshes in a scene are not touched.
void forgetOutlineFilterCopies()
{
    filterCache().clear();
}

bool parsePcbFilteredMeshId(const std::string &id, std::string &source, int &side)
{
    if (id.rfind(kFilteredIdMark, 0) != 0)
        return false;
    const std::string rest = id.substr(std::strlen(kFilteredIdMark));
    for (int s : {1, 2}) {
        const std::string word = s == 2 ? "bottom:" : "top:";
        if (rest.rfind(word, 0) != 0)
            continue;
        // The search starts behind the side word and stops at the colon ending the signature. What
        // follows is taken whole, so a mesh id with colons of its own survives. The digits are not
        // checked, and on failure source and side keep their values.
        const std::size_t end = rest.find(':', word.size());
        if (end == std::string::npos || end + 1 >= rest.size())
            return false;
        side = s;
        source = rest.substr(end + 1);
        return true;
    }
    return false;
}
