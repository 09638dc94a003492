/*
 * Keeps the scene's selection list and turns move, rotate and scale requests on it into
 * world-space matrices. Each request builds one delta matrix, reduces the selection to its topmost
 * meshes with topMostSelected and hands both through transformTargets to transformMeshes. There
 * the meshes move first, and the finished change then goes to the command stack with its old and
 * new matrices. Rotation and scaling use the centre of the whole selection's bounding box, so
 * several meshes turn or grow as one group.
 */
#include "Scene.h"

#include "AxisNodeMesh.h"
#include "commands/CommandStack.h"
#include "commands/TransCommand.h"

#include "../primitives/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

// A null mesh adds nothing, and a mesh already in the list is not added twice. State 2 is then
// switched off on the whole list, not only on the new mesh. Unlike selectMeshes, this makes no
// selectionChanged call of its own.
void Scene::selectMesh(Mesh *mesh, bool clearFirst)
{
    if (clearFirst)
        clearSelectionHighlight();
    if (mesh && std::find(selection.begin(), selection.end(), mesh) == selection.end()) {
        mesh->setState(1, true);
        selection.push_back(mesh);
    }
    for (Mesh *m : selection)
        m->setState(2, false);
}

void Scene::selectMeshes(std::vector<Mesh *> meshes, bool clearFirst)
{
    // Face picks are copied before the clear and written back after it, so a mesh that stays
    // selected keeps its picked faces whatever the clear does to them.
    struct Faces
    {
        int picked;
        std::vector<int> selected;
    };
    std::map<Mesh *, Faces> faces;
    for (Mesh *m : meshes) {
        if (m && m->kind == MeshKind::FaceSelectable)
            faces[m] = Faces{m->pickedFace, m->selectedFaces};
    }
    if (clearFirst)
        clearSelectionHighlight();
    for (Mesh *m : meshes) {
        if (!m)
            continue;
        selection.push_back(m);
        const auto found = faces.find(m);
        if (found != faces.end()) {
            m->pickedFace = found->second.picked;
            m->selectedFaces = found->second.selected;
        }
    }
    if (!selection.empty()) {
        // The gizmo frames these; their own box outlines stay hidden.
        for (Mesh *m : selection) {
            m->setState(1, true);
            if (selection.size() > 1 || (m->kind & MeshKind::Transparent))
                m->showBoundingBox(false);
        }
        if (focusPointChanged)
            focusPointChanged(selectionBoundingBox().center());
    }
    for (Mesh *m : selection) {
        if (m->kind != MeshKind::Transparent)
            m->setState(2, false);
    }
    // Called last, when states and face picks are settled, and also for an empty selection. The
    // focus point above needs at least one mesh, because it comes from the selection's box.
    if (selectionChanged)
        selectionChanged(selection);
}

// Walks up the parent chain of each selected mesh and drops it if an ancestor at any depth is
// selected too. With C a child of P, the selection {C, P, Q} gives {P, Q}. Selection order is
// kept, and a mesh listed twice comes out once.
std::vector<Mesh *> Scene::topMostSelected() const
{
    std::vector<Mesh *> targets;
    auto selected = [this](const Mesh *m) {
        return std::find(selection.begin(), selection.end(), m) != selection.end();
    };
    for (Mesh *m : selection) {
        if (!m || std::find(targets.begin(), targets.end(), m) != targets.end())
            continue;
        bool ancestorSelected = false;
        for (Mesh *a = m->parent; a && !ancestorSelected; a = a->parent)
            ancestorSelected = selected(a);
        if (!ancestorSelected)
            targets.push_back(m);
    }
    return targets;
}

void Scene::transformTargets(const std::vector<Mesh *> &targets, const glm::mat4 &delta)
{
    transformMeshes(targets, std::vector<glm::mat4>(targets.size(), delta));
}

// The deltas are in world space, one per target in the same order, so they multiply the old world
// matrix from the left. An empty list or unequal sizes change nothing and record no command.
void Scene::transformMeshes(const std::vector<Mesh *> &targets,
                            const std::vector<glm::mat4> &deltas)
{
    if (targets.empty() || deltas.size() != targets.size())
        return;
    // Every old matrix is read before any mesh moves, so a mesh never sees a
    // parent that has already been changed.
    std::vector<glm::mat4> oldWorld, oldLocal, newWorld;
    for (Mesh *m : targets) {
        refreshWorldMatrices(m);
        oldWorld.push_back(m->worldMatrix);
        oldLocal.push_back(m->localMatrix);
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const glm::mat4 next = deltas[i] * oldWorld[i];
        targets[i]->setMatrix(next, true);
        refreshWorldMatrices(targets[i]);
        newWorld.push_back(next);
    }
    CommandStack *stack = CommandStack::orShared(commandStack);
    auto command = std::make_unique<TransCommand>(this, targets, oldWorld, newWorld, oldLocal);
    // Applied above rather than by redo, which would narrow the selection to
    // the targets; announced all the same.
    command->announceApplied();
    // The stack takes ownership here, so the command must be announced before this line;
    // afterwards the pointer is empty.
    stack->push(std::move(command));
}

void Scene::moveSelection(float dx, float dy, float dz)
{
    if (selection.empty())
        return;
    // Without a current node the axes are the world's.
    glm::vec3 sign(1.0f);
    // Only the sign of each axis is used, not its direction: with axis0.x = -0.7, a dx of 5 moves
    // the meshes by -5 along world X.
    if (AxisNodeMesh *node = currentAxisNode()) {
        sign.x = node->axis0.x > 0.0f ? 1.0f : -1.0f;
        sign.y = node->axis1.y > 0.0f ? 1.0f : -1.0f;
        sign.z = node->axis2.z > 0.0f ? 1.0f : -1.0f;
    }
    const glm::mat4 delta = glm::translate(glm::mat4(1.0f), glm::vec3(dx, dy, dz) * sign);
    transformTargets(topMostSelected(), delta);
}

namespace {

// Reads right to left: bring c to the origin, apply m, move back. For c = (10, 0, 0) and a quarter
// turn about Z, the point (12, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
glm::mat4 aboutPivot(const glm::vec3 &c, const glm::mat4 &m)
{
    return glm::translate(glm::mat4(1.0f), c) * m * glm::translate(glm::mat4(1.0f), -c);
}

} // namespace

void Scene::rotateSelectionAboutAxis(float angle, int axis)
{
    if (selection.empty())
        return;
    const glm::vec3 c = selectionBoundingBox().center();
    glm::mat4 r(1.0f);
    // Another axis number leaves r as the identity, so the meshes keep their place.
    if (axis >= 0 && axis <= 2) {
        glm::vec3 a(0.0f);
        a[axis] = 1.0f;
        r = glm::rotate(glm::mat4(1.0f), glm::radians(angle), a);
    }
    // A child of a selected parent turns with it, not once more by itself.
    transformTargets(topMostSelected(), aboutPivot(c, r));
}

void Scene::rotateSelection(float angle)
{
    if (selection.empty())
        return;
    const glm::vec3 c = selectionBoundingBox().center();
    const glm::mat4 r =
        glm::rotate(glm::mat4(1.0f), angle * 3.141593f / 180.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    transformTargets(topMostSelected(), aboutPivot(c, r));
}

void Scene::scaleSelection(float dx, float dy, float dz)
{
    if (selection.empty())
        return;
    const glm::vec3 c = selectionBoundingBox().center();
    // The arguments are changes relative to the present size: 0.5 gives a factor of 1.5 and 0
    // keeps the size. The lower bound turns -2 into 0.001 rather than -1, so a scale can neither
    // mirror a mesh nor flatten it to a matrix without an inverse.
    const glm::vec3 s(std::max(1.0f + dx, 0.001f), std::max(1.0f + dy, 0.001f),
                      std::max(1.0f + dz, 0.001f));
    transformTargets(topMostSelected(), aboutPivot(c, glm::scale(glm::mat4(1.0f), s)));
}
