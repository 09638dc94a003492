/*
 * Swaps matrices, or adds and removes copies, so that mirrors and arrays can be undone and redone.
 * MirrorCommand::redo has two paths for copies: the first run clones and places them, while later
 * runs put the same clones back under the parents noted then. undo leaves the copies listed, and
 * that list being non-empty is what selects the second path. Model records move between the
 * project and heldRecords along with the copies. ArrayCommand gets its copies ready made and
 * handles just their place and their listing.
 */
#include "MirrorCommand.h"

#include "../AxisNodeMesh.h"
#include "../MeshColor.h"
#include "../ProjectModels.h"
#include "../Scene.h"

#include <algorithm>

MirrorCommand::MirrorCommand(Scene *s, const std::vector<Mesh *> &list,
                             const std::vector<glm::mat4> &before,
                             const std::vector<glm::mat4> &after, bool copy)
    : oldMatrices(before), newMatrices(after), asCopy(copy), scene(s)
{
    for (Mesh *m : list)
        meshes.emplace_back(m);
}

// Defined here because the header only forward declares DetachedModelRecord, and destroying
// heldRecords through unique_ptr needs the complete type.
MirrorCommand::~MirrorCommand() = default;

void MirrorCommand::redo()
{
    if (!scene)
        return;
    ProjectModels *project = scene->projectModels;
    AxisNodeMesh *node = scene->currentAxisNode();
    // A solid gets a local matrix, so the wanted world matrix is taken through the node's inverse:
    // with the node at (10, 0, 0), a target at (12, 0, 0) becomes a local (2, 0, 0). Without a
    // node the two are equal.
    const glm::mat4 nodeInverse = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    if (asCopy && !copies.empty()) {
        // Roots go back before the copies, since copied faces have these roots as parents and
        // their world matrices depend on the chain above them.
        for (std::size_t i = 0; i < rootCopies.size(); ++i) {
            Mesh *r = rootCopies[i].get();
            r->setVisible(true);
            Mesh *parent = rootCopyParents[i] ? rootCopyParents[i].get() : node;
            if (parent)
                parent->add(r);
            else
                scene->add(r);
            refreshWorldMatrices(r);
        }
        for (std::size_t i = 0; i < copies.size(); ++i) {
            Mesh *c = copies[i].get();
            c->setVisible(true);
            Mesh *parent = copyParents[i] ? copyParents[i].get() : node;
            if (parent)
                parent->add(c);
            else
                scene->add(c);
            refreshWorldMatrices(c);
        }
        for (auto &held : heldRecords) {
            if (held && project)
                project->restoreRecord(std::move(held));
        }
        // Restored entries are empty after the move. recordIds stays, so the next undo can take
        // the same records again.
        heldRecords.clear();
        if (project)
            project->modelListChanged();
        return;
    }
    // Only the latest source root is remembered, so neighbouring faces of one model share a new
    // root: sources from roots A, A, B make two roots, and A, B, A make three.
    Mesh *rootCopy = nullptr;
    Mesh *rootSource = nullptr;
    for (std::size_t i = 0; i < meshes.size() && i < newMatrices.size(); ++i) {
        Mesh *source = meshes[i].get();
        const glm::mat4 &n = newMatrices[i];
        const bool solid = (source->kind & 1) != 0;
        const bool face = (source->kind & (1024 | 2048)) != 0;
        if (!asCopy) {
            if (solid)
                source->setMatrix(nodeInverse * n, false);
            else
                source->setMatrix(n, true);
            refreshWorldMatrices(source);
            continue;
        }
        Mesh *copy = source->clone();
        copies.emplace_back(copy);
        if (solid) {
            copy->name = makeCloneName(source->name);
            const std::int32_t id = project ? project->registerModelClone(copy) : -1;
            applyColor(copy, scene->shapeGroupColor, true);
            if (Mesh *group = scene->findMeshRecursive(scene->shapeGroupUuid))
                group->add(copy);
            else if (node)
                node->add(copy);
            copy->setMatrix(nodeInverse * n, false);
            if (id >= 0)
                recordIds.push_back(id);
        } else if (face) {
            Mesh *sourceRoot = source->parent;
            if (isFaceModelRoot(sourceRoot)) {
                // Faces of one model go under one new root of their own.
                if (!rootCopy || sourceRoot != rootSource) {
                    rootCopy = sourceRoot->cloneWithoutChildren();
                    rootCopies.emplace_back(rootCopy);
                    rootSource = sourceRoot;
                    const std::int32_t id = project ? project->registerModelClone(rootCopy) : -1;
                    // Registering may already have given the root a parent; the node, and after it
                    // the scene, step in when it has not.
                    if (!rootCopy->parent && node)
                        node->add(rootCopy);
                    if (!rootCopy->parent)
                        scene->add(rootCopy);
                    // Read after placement, so that a later redo returns the root to the same
                    // parent.
                    rootCopyParents.emplace_back(rootCopy->parent);
                    refreshWorldMatrices(rootCopy);
                    if (id >= 0)
                        recordIds.push_back(id);
                }
                rootCopy->add(copy);
            } else {
                // A root keeps its file name; the work area names its record.
                const bool renamed = !isFaceModelRoot(copy);
                if (renamed)
                    copy->name = makeCloneName(source->name);
                const std::int32_t id = project ? project->registerModelClone(copy) : -1;
                if (renamed) {
                    if (Mesh *group = scene->findMeshRecursive(scene->shapeGroupUuid))
                        group->add(copy);
                }
                if (!copy->parent && node)
                    node->add(copy);
                if (id >= 0)
                    recordIds.push_back(id);
            }
            copy->setMatrix(n, true);
        } else {
            applyColor(copy, scene->contourGroupColor, true);
            if (Mesh *contour = scene->findMeshRecursive(scene->contourGroupUuid))
                contour->add(copy);
            else if (node)
                node->add(copy);
            copy->setMatrix(n, true);
        }
        if (!copy->parent)
            scene->add(copy);
        refreshWorldMatrices(copy);
        // The mirroring goes into the vertices; the copy keeps a plain matrix.
        copy->bakeTransform();
        // Computed after the bake, since the vertices it encloses have just changed.
        copy->updateBoundingBox();
        scene->unhighlightMesh(copy);
        // One entry per copy, in the order of copies, because redo looks the parent up by index; a
        // null entry sends the copy to the current axis node or the scene.
        copyParents.emplace_back(copy->parent);
    }
    if (!asCopy) {
        for (Mesh *m : scene->selection) {
            if (m->kind != MeshKind::Marker)
                m->updateBoundingBox();
        }
    }
}

// In place, the old world matrices go back whatever the mesh's kind. For copies, the clones and
// then their roots leave the scene, and the project's records are lifted into heldRecords.
void MirrorCommand::undo()
{
    if (!scene)
        return;
    if (!asCopy) {
        for (std::size_t i = 0; i < meshes.size() && i < oldMatrices.size(); ++i) {
            meshes[i]->setMatrix(oldMatrices[i], true);
            refreshWorldMatrices(meshes[i].get());
        }
        return;
    }
    for (const MeshRef &c : copies) {
        c->setVisible(false);
        scene->removeMesh(c.get());
    }
    // The roots made for the copies go too, so no empty root stays behind.
    for (const MeshRef &r : rootCopies) {
        r->setVisible(false);
        scene->removeMesh(r.get());
    }
    ProjectModels *project = scene->projectModels;
    if (!project || recordIds.empty())
        return;
    // Filled in the order of recordIds; redo skips an entry that came back null.
    heldRecords.clear();
    for (std::int32_t id : recordIds)
        heldRecords.push_back(project->takeRecord(id));
    project->modelListChanged();
}

ArrayCommand::ArrayCommand(Scene *s, const std::vector<Mesh *> &copyList,
                           const std::vector<Mesh *> &parentList,
                           const std::vector<Mesh *> &sourceList)
    : scene(s)
{
    for (Mesh *m : copyList)
        copies.emplace_back(m);
    for (Mesh *m : parentList)
        parents.emplace_back(m);
    for (Mesh *m : sourceList)
        sources.emplace_back(m);
}

// Each copy goes under the parent with its index, under the current axis node when that entry is
// absent or null, or straight into the scene when there is no node either. Sources and copies are
// then paired by index for the listing: with three copies and two sources, the third copy is
// placed but not listed.
void ArrayCommand::redo()
{
    if (!scene)
        return;
    AxisNodeMesh *node = scene->currentAxisNode();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        Mesh *copy = copies[i].get();
        Mesh *parent = i < parents.size() && parents[i] ? parents[i].get() : node;
        if (parent)
            parent->add(copy);
        else
            scene->add(copy);
        refreshWorldMatrices(copy);
        scene->unhighlightMesh(copy);
    }
    if (!scene->projectModels)
        return;
    for (std::size_t i = 0; i < std::min(sources.size(), copies.size()); ++i) {
        if (sources[i] && copies[i])
            scene->projectModels->updateModelListing(sources[i].get(), copies[i].get(), true);
    }
}

// Works in the reverse order of redo: the listings are withdrawn while the copies are still in the
// scene, then the copies are removed. The vectors keep their entries for the next redo.
void ArrayCommand::undo()
{
    if (!scene)
        return;
    if (scene->projectModels) {
        for (std::size_t i = 0; i < std::min(sources.size(), copies.size()); ++i) {
            if (sources[i] && copies[i])
                scene->projectModels->updateModelListing(sources[i].get(), copies[i].get(), false);
        }
    }
    for (const MeshRef &c : copies)
        scene->removeMesh(c.get());
}
