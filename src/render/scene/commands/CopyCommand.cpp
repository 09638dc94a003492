/*
 * Redo fills the scene's clipboard with the held meshes and, at matching indexes, the parents they
 * have at that moment. Undo empties both lists and does not bring back earlier contents.
 */
#include "CopyCommand.h"

#include "../Scene.h"

#include <fmt/format.h>

std::string copyCommandName(const std::vector<Mesh *> &meshes)
{
    const std::string first =
        meshes.empty() || !meshes.front() ? std::string("empty") : meshes.front()->name;
    return fmt::format("copy meshes[{}...]", first);
}

CopyCommand::CopyCommand(Scene *s, const std::vector<Mesh *> &list) : scene(s)
{
    for (Mesh *m : list)
        meshes.emplace_back(m);
    name = copyCommandName(list);
    if (scene)
        scene->clipboardFromCut = false;
}

void CopyCommand::redo()
{
    if (!scene)
        return;
    scene->clipboard = meshes;
    scene->clipboardParents.clear();
    // A null mesh still gets an entry, or later parents would shift against their meshes.
    for (const MeshRef &m : meshes)
        scene->clipboardParents.emplace_back(m ? m->parent : nullptr);
    scene->clipboardFromCut = false;
}

void CopyCommand::undo()
{
    if (!scene)
        return;
    scene->clipboard.clear();
    scene->clipboardParents.clear();
}
