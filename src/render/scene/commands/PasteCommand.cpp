/*
 * Clones the given meshes into the scene and keeps enough state to take the clones out and put the
 * same ones back. The constructor copies the scene's clipboard state, so a later change of the
 * clipboard does not alter a redo. The first redo runs firstRun, which places each copy by its
 * kind and its source's parent and notes the places; later redos restore from those notes and
 * announce the model records again. After a cut, solids return to their old parents and the cut
 * models' records are announced with the copies' ids.
 */
#include "PasteCommand.h"

#include "CutCommand.h"

#include "../AxisNodeMesh.h"
#include "../MeshColor.h"
#include "../ProjectModels.h"
#include "../Scene.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Compares the whole value instead of testing bits, so a kind that combines one of these with a
// further flag does not count as solid.
bool isSolidKind(int kind)
{
    return kind == MeshKind::Ordinary || kind == MeshKind::FaceSelectable ||
           kind == MeshKind::IgnoresStates;
}

// Goes in ascending id order and drops empty texts: {3: "a", 5: "", 9: "b"} gives "a", "b", so the
// result can be shorter than the map.
std::vector<std::string> valuesOf(const std::map<std::int32_t, std::string> &map)
{
    std::vector<std::string> values;
    for (const auto &[id, text] : map) {
        if (!text.empty())
            values.push_back(text);
    }
    return values;
}

} // namespace

PasteCommand::PasteCommand(Scene *s, const std::vector<Mesh *> &list, const glm::vec3 &at,
                           bool useAt)
    : position(at), usePosition(useAt), scene(s)
{
    name = fmt::format("paste meshes at [{},{},{}]", at.x, at.y, at.z);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i])
            continue;
        sources.emplace_back(list[i]);
        // A cut source is out of the scene: its place is on the clipboard.
        Mesh *parent = list[i]->parent;
        // The parent stored on the clipboard counts only when the same index there holds this very
        // mesh. That is why i runs over the unfiltered list, while sourceParents gets one entry
        // per accepted source and stays in step with sources.
        if (scene && i < scene->clipboardParents.size() && scene->clipboard.size() > i &&
            scene->clipboard[i] == list[i])
            parent = scene->clipboardParents[i].get();
        sourceParents.emplace_back(parent);
    }
    if (scene) {
        fromCut = scene->clipboardFromCut;
        cutNames = scene->clipboardModelNames;
        cutUuids = scene->clipboardModelUuids;
        cutColors = scene->clipboardColors;
    }
}

// Called by redo while copies is empty, after the scene has been checked. Non-solids go to the
// contour group; solids are sorted by their source's parent. The order of the tests matters: the
// cut branch comes before those that register a model, so a paste after a cut leaves modelNames
// and groups empty.
void PasteCommand::firstRun()
{
    ProjectModels *project = scene->projectModels;
    // Added to the source's position, not put in its place: a source at (10, 0, 0) lands at (15,
    // 0, 0) by default, and at (11, 2, 3) for a position of (1, 2, 3).
    const glm::vec3 offset = usePosition ? position : glm::vec3(5.0f, 0.0f, 0.0f);
    Mesh *contour = scene->findMeshRecursive(scene->contourGroupUuid);
    AxisNodeMesh *node = scene->currentAxisNode();
    // Counts solids alone, so that cutColors is indexed by solid: with a contour between two
    // solids, the second solid takes cutColors[1].
    std::size_t k = 0;
    // Group and source parent of the latest run, which let neighbouring sources with the same
    // parent share one group and one record.
    Mesh *previousGroup = nullptr;
    Mesh *previousParent = nullptr;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Mesh *source = sources[i].get();
        Mesh *parent = sourceParents[i].get();
        Mesh *copy = source->clone();
        copies.emplace_back(copy);
        copy->setPosition(source->getPosition() + offset);
        if (!isSolidKind(copy->kind)) {
            if (contour) {
                contour->add(copy);
                applyColor(copy, scene->contourGroupColor, true);
            } else if (node) {
                node->add(copy);
            }
        } else if (!parent) {
            if (node)
                node->add(copy);
            ++k;
        } else if (fromCut) {
            if (k < cutColors.size())
                applyColor(copy, cutColors[k], true);
            parent->add(copy);
            ++k;
        } else if (isFaceModelRoot(copy) && (parent->kind & MeshKind::AxisNode)) {
            // A whole face model: the work area makes the copy its own group.
            const std::int32_t id = project ? project->registerModelCopy(copy) : 0;
            applyColor(copy, scene->shapeGroupColor, true);
            modelNames[id] = copy->name;
            modelColors.push_back(scene->shapeGroupColor);
            modelGroupUuids[id] = scene->shapeGroupUuid;
            ++k;
        } else if (isFaceModelRoot(parent)) {
            // Solids of one face model go under one new root that carries
            // none of the source root's other children.
            if (!previousGroup || parent != previousParent) {
                Mesh *root = parent->cloneWithoutChildren();
                const std::int32_t id = project ? project->registerModelCopy(root) : 0;
                if (!root->parent && node)
                    node->add(root);
                if (!root->parent)
                    scene->add(root);
                modelNames[id] = root->name;
                modelColors.push_back(scene->shapeGroupColor);
                modelGroupUuids[id] = scene->shapeGroupUuid;
                groups.emplace_back(root);
                previousGroup = root;
                previousParent = parent;
            }
            applyColor(copy, scene->shapeGroupColor, true);
            previousGroup->add(copy);
            ++k;
        } else {
            // The first copy of a run registers the model on behalf of those after it. Without a
            // shape group previousGroup stays null, so each copy then registers on its own.
            if (!previousGroup || parent != previousParent) {
                if ((parent->kind & 0x100) && copy != parent)
                    copy->name = parent->name;
                const std::int32_t id = project ? project->registerModelCopy(copy) : 0;
                Mesh *group = scene->findMeshRecursive(scene->shapeGroupUuid);
                modelNames[id] = group ? group->name : copy->name;
                modelColors.push_back(scene->shapeGroupColor);
                modelGroupUuids[id] = scene->shapeGroupUuid;
                if (group)
                    groups.emplace_back(group);
                previousGroup = group;
                previousParent = parent;
            }
            applyColor(copy, scene->shapeGroupColor, true);
            if (previousGroup)
                previousGroup->add(copy);
            else if (node)
                node->add(copy);
            ++k;
        }
        // A copy with no place at all still shows, as a top-level mesh.
        if (!copy->parent)
            scene->add(copy);
        refreshWorldMatrices(copy);
    }
    // Noted after the loop, when the copies and groups have their final parents. The two lists run
    // parallel to groups and copies, and redo reads them by index.
    for (const MeshRef &g : groups)
        groupPlaces.push_back(makeRestoreRecord(scene, g.get()));
    for (const MeshRef &c : copies)
        copyPlaces.push_back(makeRestoreRecord(scene, c.get()));
}

// Swaps each uuid that is a source's id for the id of the copy at the same index: {7: "a"} with
// source id "a" and copy id "b" gives {7: "b"}. A uuid that matches no source stays. Redo and undo
// both build their lists here, so they name the same meshes.
std::map<std::int32_t, std::string> PasteCommand::cutModelUuidsForCopies() const
{
    std::map<std::int32_t, std::string> uuids = cutUuids;
    for (auto &[id, uuid] : uuids) {
        for (std::size_t i = 0; i < copies.size() && i < sources.size(); ++i) {
            if (sources[i]->id == uuid) {
                uuid = copies[i]->id;
                break;
            }
        }
    }
    return uuids;
}

void PasteCommand::redo()
{
    if (!scene)
        return;
    if (copies.empty()) {
        firstRun();
    } else {
        // Groups come before copies because a copy's place can be inside a group. Meshes already
        // found in the scene are left alone, so they are not inserted twice.
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!scene->findMeshRecursive(groups[i]->id))
                restoreMesh(scene, groups[i].get(), groupPlaces[i]);
        }
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (!scene->findMeshRecursive(copies[i]->id))
                restoreMesh(scene, copies[i].get(), copyPlaces[i]);
        }
        // On the first run registerModelCopy dealt with the records; undo has withdrawn them
        // since, so they are announced again here, one record per call.
        std::size_t i = 0;
        for (const auto &[id, modelName] : modelNames) {
            const glm::vec3 colour =
                i < modelColors.size() ? modelColors[i] : scene->shapeGroupColor;
            std::vector<std::string> uuids;
            const auto found = modelGroupUuids.find(id);
            if (found != modelGroupUuids.end() && !found->second.empty())
                uuids.push_back(found->second);
            if (scene->projectModels)
                scene->projectModels->modelRecordsChanged({{id, modelName}}, {colour}, true, uuids);
            ++i;
        }
    }
    if (fromCut)
        announceModels(scene->projectModels, cutNames, cutColors, cutModelUuidsForCopies());
    std::vector<Mesh *> selected;
    for (const MeshRef &c : copies)
        selected.push_back(c.get());
    scene->selectMeshes(selected, true);
}

void PasteCommand::undo()
{
    if (!scene)
        return;
    // The copies stay in their vector, which is why the next redo restores them and does not clone
    // again.
    for (const MeshRef &c : copies) {
        c->setVisible(false);
        scene->removeMesh(c.get());
    }
    for (const MeshRef &g : groups) {
        g->setVisible(false);
        scene->removeMesh(g.get());
    }
    ProjectModels *project = scene->projectModels;
    if (!project)
        return;
    // Undo takes back the uuids redo announced, so the records made for the
    // copies go and the next redo makes them once again.
    if (fromCut)
        project->modelRecordsChanged(cutNames, cutColors, false,
                                     valuesOf(cutModelUuidsForCopies()));
    project->modelRecordsChanged(modelNames, modelColors, false, valuesOf(modelGroupUuids));
}
