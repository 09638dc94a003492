/*
 * Passes a mesh list to the scene's selection; undo clears the highlight and does not bring an
 * earlier selection back.
 */
#include "internal/SelectCommand.h"

#include "../Scene.h"

#include <fmt/format.h>

SelectCommand::SelectCommand(Scene *s, const std::vector<Mesh *> &list, bool clear)
    : meshes(list), clearFirst(clear), scene(s)
{
    const std::string first =
        meshes.empty() || !meshes.front() ? std::string() : meshes.front()->name;
    // One mesh "a" gives "select mesh[a]"; an empty list gives "select meshes[...]".
    name = meshes.size() == 1 ? fmt::format("select mesh[{}]", first)
                              : fmt::format("select meshes[{}...]", first);
}

void SelectCommand::redo()
{
    if (scene)
        scene->selectMeshes(meshes, clearFirst);
}

void SelectCommand::undo()
{
    if (scene)
        scene->clearSelectionHighlight();
}
