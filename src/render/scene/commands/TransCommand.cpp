/*
 * Stores the world and local matrices of a finished transform and switches the meshes between
 * them. redo and undo differ only in the pair of lists they hand to apply, which sets the
 * matrices, re-selects the meshes and announces the result.
 */
#include "TransCommand.h"

#include "TransformMessage.h"

#include "../Scene.h"

#include <glm/gtc/matrix_inverse.hpp>

TransCommand::TransCommand(Scene *s, const std::vector<Mesh *> &list,
                           const std::vector<glm::mat4> &before,
                           const std::vector<glm::mat4> &after,
                           const std::vector<glm::mat4> &beforeLocal)
    : oldMatrices(before), newMatrices(after), scene(s)
{
    name = "transCommand";
    // Null meshes get entries as well, which keeps the lists on one index.
    for (Mesh *m : list) {
        meshes.emplace_back(m);
        parents.push_back(m ? m->parent : nullptr);
        const glm::mat4 parentWorld = m && m->parent ? m->parent->worldMatrix : glm::mat4(1.0f);
        const glm::mat4 inverseParent = glm::inverse(parentWorld);
        const std::size_t i = meshes.size() - 1;
        // Derived when not passed: with the parent at (10, 0, 0), a world position of (12, 0, 0)
        // gives a local (2, 0, 0).
        if (i < beforeLocal.size())
            oldLocal.push_back(beforeLocal[i]);
        else
            oldLocal.push_back(i < before.size() ? inverseParent * before[i] : glm::mat4(1.0f));
        // The creator has already moved the mesh, so an exact match means its own local matrix can
        // be taken without rounding.
        if (m && i < after.size() && m->worldMatrix == after[i])
            newLocal.push_back(m->localMatrix);
        else
            newLocal.push_back(i < after.size() ? inverseParent * after[i] : glm::mat4(1.0f));
    }
}

Box3 TransCommand::highlightBox() const
{
    Mesh *box = scene ? scene->findMesh("highlightbox") : nullptr;
    return box ? box->worldBoundingBox() : Box3();
}

void TransCommand::announce(const std::vector<glm::mat4> &world, const Box3 &highlight)
{
    // The empty check protects world.front() below.
    if (!scene || !scene->transformApplied || world.empty())
        return;
    scene->transformApplied(makeTransformMessage(TransformMessageKey::WorldTransform,
                                                 world.front(), glm::mat4(1.0f), highlight));
}

void TransCommand::apply(const std::vector<glm::mat4> &world, const std::vector<glm::mat4> &local)
{
    std::vector<Mesh *> selected;
    for (std::size_t i = 0; i < meshes.size() && i < world.size(); ++i) {
        Mesh *m = meshes[i].get();
        if (!m)
            continue;
        // The stored parent is compared and not followed. A mesh that has changed parents gets the
        // world matrix, since its stored local one belongs to the old parent's frame.
        if (m->parent == parents[i])
            m->setMatrix(local[i], false);
        else
            m->setMatrix(world[i], true);
        refreshWorldMatrices(m);
        selected.push_back(m);
    }
    // Taken before the re-selection moves it.
    const Box3 highlight = highlightBox();
    if (scene) {
        scene->selectMeshes(selected, true);
        if (Mesh *box = scene->findMesh("highlightbox"))
            box->updateMatrixWorld();
    }
    announce(world, highlight);
}

void TransCommand::redo()
{
    apply(newMatrices, newLocal);
}

void TransCommand::undo()
{
    apply(oldMatrices, oldLocal);
}

void TransCommand::announceApplied()
{
    announce(newMatrices, highlightBox());
}
