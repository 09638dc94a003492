/*
 * Redo takes the meshes out of their selection groups and the scene, noting each place, and
 * reports the uuids that went; undo reverses this from the same lists. The place helpers also
 * serve other commands: a record is made before removal and used once the mesh returns.
 */
#include "DeleteCommand.h"

#include "../ProjectModels.h"
#include "../Scene.h"

#include <algorithm>

RestoreRecord makeRestoreRecord(Scene *scene, Mesh *mesh)
{
    RestoreRecord record;
    record.layer = mesh->parent ? std::string() : scene->layerOf(mesh);
    record.parent = MeshRef(mesh->parent);
    return record;
}

void restoreMesh(Scene *scene, Mesh *mesh, const RestoreRecord &record)
{
    mesh->setVisible(true);
    if (record.parent)
        record.parent->add(mesh);
    else
        scene->addToLayer(record.layer, mesh);
    refreshWorldMatrices(mesh);
}

DeleteCommand::DeleteCommand(Scene *s, const std::vector<Mesh *> &list) : scene(s)
{
    for (Mesh *m : list) {
        if (m)
            meshes.emplace_back(m);
    }
}

void DeleteCommand::redo()
{
    if (!scene)
        return;
    // Redo can run again after an undo, so its lists are rebuilt from the current scene.
    uuids.clear();
    restoreRecords.clear();
    groupMemberships.clear();
    std::vector<Mesh *> roots;
    for (const MeshRef &ref : meshes) {
        Mesh *m = ref.get();
        uuids.push_back(m->id);
        for (std::size_t g = 0; g < scene->groups.size(); ++g) {
            auto &group = scene->groups[g];
            const auto found = std::find(group.begin(), group.end(), m);
            if (found != group.end()) {
                // The raw pointer stays valid because meshes holds a reference.
                groupMemberships.emplace_back(m, static_cast<int>(g));
                group.erase(found);
            }
        }
        restoreRecords.push_back(makeRestoreRecord(scene, m));
        // Kept now, as the walk up the ancestors comes after the removal.
        Mesh *parent = m->parent;
        m->setVisible(false);
        scene->removeMesh(m);
        for (Mesh *a = parent; a; a = a->parent) {
            // The nearest ancestor with one of these kind bits is taken, and once even if several
            // deleted meshes share it.
            if (a->kind & (1 | 1024 | 2048)) {
                if (std::find(roots.begin(), roots.end(), a) == roots.end())
                    roots.push_back(a);
                break;
            }
        }
    }
    // Runs after all removals, as a root may lose its last child late: deleting both children of a
    // root reports the two and then the root.
    for (Mesh *root : roots) {
        if (root->children.empty())
            uuids.push_back(root->id);
    }
    if (scene->projectModels)
        scene->projectModels->modelRecordsChanged(modelNames, modelColors, false, uuids);
    if (Mesh *box = scene->findMesh("highlightbox"))
        box->setVisible(false);
}

void DeleteCommand::undo()
{
    if (!scene)
        return;
    for (const auto &[mesh, index] : groupMemberships) {
        // The groups may have changed since redo, so an index out of range is skipped.
        if (index >= 0 && index < static_cast<int>(scene->groups.size()))
            scene->groups[static_cast<std::size_t>(index)].push_back(mesh);
    }
    for (std::size_t i = 0; i < meshes.size() && i < restoreRecords.size(); ++i)
        restoreMesh(scene, meshes[i].get(), restoreRecords[i]);
    if (scene->projectModels)
        scene->projectModels->modelRecordsChanged(modelNames, modelColors, true, uuids);
}
