// The controller's numeric moves, placements on the stock and mirroring of the selection.
#include "SceneEdits.h"

#include "DesignAreaController.h"

#include "internal/Log.h"
#include "board/internal/SceneNames.h"

#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/MirrorCommand.h>
#include <render/scene/gizmo/GizmoController.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>

namespace {

// A rotation target this close to the current angle (degrees) is already reached.
constexpr float kRotationTolerance = 0.01f;
// Moves below this (mm) are no moves.
constexpr float kNoMove = 1e-6f;

// Without a node the identity makes world and node coordinates the same. Otherwise the matrix is
// brought up to date before it is read.
glm::mat4 nodeMatrix(Scene &scene)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node)
        return glm::mat4(1.0f);
    node->updateMatrixWorld();
    return node->worldMatrix;
}

Box3 selectionWorldBox(Scene &scene)
{
    Box3 box;
    for (Mesh *mesh : scene.selection) {
        mesh->updateBoundingBox();
        box.unionWith(mesh->worldBoundingBox());
    }
    return box;
}

// An empty box stands for a missing stock; callers test for that, or for the mesh itself, before
// they use its size.
Box3 gridWorldBox(Scene &scene)
{
    Mesh *grid = scene.findMesh(workarea::scene::kStockGrid);
    if (!grid)
        return Box3::makeEmpty();
    grid->updateBoundingBox();
    return grid->worldBoundingBox();
}

// Where the gizmo carries the selection, in world coordinates: its pivot, or without a view
// the centre of the selection's box.
glm::vec3 pivotWorld(Scene &scene, GizmoController *tool)
{
    // The gizmo may still hold an earlier selection; its pivot would then belong to other meshes,
    // so the targets are set anew first.
    if (tool) {
        if (tool->targets != scene.selection)
            tool->setTargets(scene.selection);
        return glm::vec3(tool->pivotMatrix[3]);
    }
    return selectionWorldBox(scene).center();
}

// Takes a point, not a direction: w = 1 lets the node's translation count.
glm::vec3 toNode(const glm::mat4 &node, const glm::vec3 &world)
{
    return glm::vec3(glm::inverse(node) * glm::vec4(world, 1.0f));
}

// The move that brings the pivot p (node frame) to the stock point of the origin code; none
// for codes outside 0 to 14. atItemOrigin: the design item's variant of the codes 10 to 14.
std::optional<glm::vec3> originMove(int code, const glm::vec3 &extent, const glm::vec3 &p,
                                    bool atItemOrigin, bool flat)
{
    if (code < 0 || code > 14)
        return std::nullopt;
    // The targets lie half the extent to either side of the node's origin. With an extent of 100 x
    // 60 x 20, pivot (10, 5, 0) and code 1, the target is (-50, 30) and the move (-60, 25, -10).
    const float hw = extent.x / 2.0f, hd = extent.y / 2.0f, hh = extent.z / 2.0f;
    glm::vec2 target(0.0f);
    float dz = -hh - p.z;
    if (code <= 9) {
        // Codes 5 to 9 repeat 0 to 4, so 7 means the centre just as 2 does.
        switch (code % 5) {
        case 0:
            target = {hw, hd};
            break;
        case 1:
            target = {-hw, hd};
            break;
        case 2:
            target = {0.0f, 0.0f};
            break;
        case 3:
            target = {hw, -hd};
            break;
        default:
            target = {-hw, -hd};
            break;
        }
    } else {
        // The middles of the sides. Codes 12 to 14 share the last branch, where atItemOrigin picks
        // the side.
        if (code == 10)
            target = {0.0f, hd};
        else if (code == 11)
            target = {hw, 0.0f};
        else
            target = {atItemOrigin ? hw : -hw, 0.0f};
        // These codes bring the pivot to the node's z = 0 for the design item and leave z alone
        // otherwise, unlike the lower codes, which go to half the height below.
        dz = atItemOrigin ? -p.z : 0.0f;
    }
    if (flat)
        dz = 0.0f;
    return glm::vec3(target.x - p.x, target.y - p.y, dz);
}

// Applies m as if c were the origin, so under a flip c itself stays where it is.
glm::mat4 about(const glm::vec3 &c, const glm::mat4 &m)
{
    return glm::translate(glm::mat4(1.0f), c) * m * glm::translate(glm::mat4(1.0f), -c);
}

} // namespace

void SceneEdits::transformSelection(float tx, float ty, float tz, float rx, float ry, float rz,
                                    float sx, float sy, float sz)
{
    if (m_controller.scene()->selection.empty())
        return;
    Mesh *first = m_controller.scene()->selection.front();
    // The wanted angles are absolute while the scene turns by differences, so the first mesh's
    // present angles are read from its local matrix.
    const TransformRecord current = decomposeAffine(first->localMatrix);
    const glm::vec3 degrees = glm::degrees(glm::eulerAngles(current.rotation));
    const int operation = m_controller.gizmoOperation();
    // The first mesh decides for the whole selection. The flat codes 3, 32 and 384 are parts of
    // the bits of 7, 56 and 896; an operation outside the branch's own codes changes nothing.
    if (workarea::scene::isFlatMesh(first)) {
        qCDebug(lcWorkarea) << "Flat selection, gizmo operation" << operation;
        if (operation == 3)
            m_controller.scene()->moveSelection(tx, ty, 0.0f);
        else if (operation == 32)
            m_controller.scene()->rotateSelection(rz - degrees.z);
        else if (operation == 384)
            // A flat mesh keeps its thickness whatever z change comes.
            m_controller.scene()->scaleSelection(sx, sy, 0.0f);
    } else if (operation == 7) {
        m_controller.scene()->moveSelection(tx, ty, tz);
    } else if (operation == 56) {
        const glm::vec3 wanted(rx, ry, rz);
        // With angles of (0, 0, 30) now and (0, 0, 90) wanted, x and y are within the tolerance
        // and the selection turns 60 about axis 2. After one turn the angles read above no longer
        // hold, so the loop ends.
        for (int axis = 0; axis < 3; ++axis) {
            const float difference = wanted[axis] - degrees[axis];
            if (std::fabs(difference) > kRotationTolerance) {
                m_controller.scene()->rotateSelectionAboutAxis(difference, axis);
                break;
            }
        }
    } else if (operation == 896) {
        m_controller.scene()->scaleSelection(sx, sy, sz);
    }
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}

void SceneEdits::placeSelectionAtOrigin(int code)
{
    GizmoController *tool = m_controller.gizmo();
    // transformSelection reads the numbers by the gizmo's operation, so move mode is set before it
    // is called. Here this happens even when nothing is selected.
    if (tool)
        tool->setMode(7);
    if (m_controller.scene()->selection.empty())
        return;
    const glm::vec3 pivot =
        toNode(nodeMatrix(*m_controller.scene()), pivotWorld(*m_controller.scene(), tool));
    const Box3 grid = gridWorldBox(*m_controller.scene());
    if (grid.isEmpty())
        return;
    const bool flat =
        tool ? tool->planar : workarea::scene::isFlatMesh(m_controller.scene()->selection.front());
    const std::optional<glm::vec3> move = originMove(code, grid.size(), pivot, false, flat);
    if (move)
        transformSelection(move->x, move->y, move->z, 0, 0, 0, 1, 1, 1);
}

void SceneEdits::placeSelectionAtItemOrigin()
{
    DesignItem *item = m_project.currentDesignItem();
    if (m_controller.scene()->selection.empty() || !item)
        return;
    if (!dynamic_cast<GridMesh *>(m_controller.scene()->findMesh(workarea::scene::kStockGrid)))
        return;
    const Box3 grid = gridWorldBox(*m_controller.scene());
    GizmoController *tool = m_controller.gizmo();
    const glm::vec3 pivot =
        toNode(nodeMatrix(*m_controller.scene()), pivotWorld(*m_controller.scene(), tool));
    const bool flat =
        tool ? tool->planar : workarea::scene::isFlatMesh(m_controller.scene()->selection.front());
    const std::optional<glm::vec3> move =
        originMove(item->getOriginPoint(), grid.size(), pivot, true, flat);
    if (!move || (std::fabs(move->x) < kNoMove && std::fabs(move->y) < kNoMove &&
                  std::fabs(move->z) < kNoMove))
        return;
    // The mode switches only once there is a real move, so a selection already in place leaves the
    // mode as it was.
    if (tool)
        tool->setMode(7);
    transformSelection(move->x, move->y, move->z, 0, 0, 0, 1, 1, 1);
}

void SceneEdits::centerSelectionOnStock(bool alignXY, bool alignZ, float depth)
{
    DesignItem *item = m_project.currentDesignItem();
    if (m_controller.scene()->selection.empty() || !item ||
        !dynamic_cast<GridMesh *>(m_controller.scene()->findMesh(workarea::scene::kStockGrid)))
        return;
    const Box3 grid = gridWorldBox(*m_controller.scene());
    const float hx = (grid.max.x - grid.min.x) / 2.0f;
    const float hy = (grid.max.y - grid.min.y) / 2.0f;
    GizmoController *tool = m_controller.gizmo();
    const glm::vec3 s =
        toNode(nodeMatrix(*m_controller.scene()), pivotWorld(*m_controller.scene(), tool));
    float gx = 0.0f, gy = 0.0f;
    if (alignXY) {
        // Preset for the corner (hx, hy); the cases change just the coordinates that differ. On a
        // 100 x 60 stock, code 3 with the pivot at (10, 10) aims at (50, -30) and moves by (40,
        // -40).
        gx = hx;
        gy = hy;
        switch (item->getOriginPoint()) {
        case 1:
        case 6:
            gx = -hx;
            break;
        case 2:
        case 7:
            gx = 0.0f;
            gy = 0.0f;
            break;
        case 3:
        case 8:
            gy = -hy;
            break;
        case 4:
        case 9:
            gx = -hx;
            gy = -hy;
            break;
        case 10:
            gx = 0.0f;
            break;
        case 11:
            gy = 0.0f;
            break;
        default:
            break;
        }
        gx -= s.x;
        gy -= s.y;
    }
    // Brings the pivot's z to -depth in the node's frame: at z = 2 with depth 5 the move is -7.
    // transformSelection drops it for a flat selection.
    const float gz = alignZ ? -s.z - depth : 0.0f;
    if (std::fabs(gx) < kNoMove && std::fabs(gy) < kNoMove && std::fabs(gz) < kNoMove)
        return;
    if (tool)
        tool->setMode(7);
    transformSelection(gx, gy, gz, 0, 0, 0, 1, 1, 1);
}

void SceneEdits::mirrorSelection(bool horizontal, bool objectCenter, bool createCopy)
{
    if (m_controller.scene()->selection.empty())
        return;
    const glm::vec3 boxCentre = selectionWorldBox(*m_controller.scene()).center();
    const glm::mat4 node = nodeMatrix(*m_controller.scene());
    const glm::vec3 origin(node[3]);
    // A scale of -1 along one axis. z is never flipped, so the z of a mirror centre has no effect.
    const glm::mat4 flip =
        glm::scale(glm::mat4(1.0f), horizontal ? glm::vec3(-1, 1, 1) : glm::vec3(1, -1, 1));
    // The stock's centre, the same for every mesh, so that a selection of solids and imported
    // models keeps its relative placement; the work origin without a stock.
    glm::vec3 stockCentre = origin;
    if (!objectCenter) {
        const Box3 grid = gridWorldBox(*m_controller.scene());
        if (!grid.isEmpty())
            stockCentre = {grid.center().x, grid.center().y, origin.z};
    }
    std::vector<glm::mat4> oldMatrices, newMatrices;
    for (Mesh *mesh : m_controller.scene()->selection) {
        refreshWorldMatrices(mesh);
        const glm::mat4 m = mesh->worldMatrix;
        const bool solid = (mesh->kind & 1) != 0;
        glm::mat4 mirrored;
        // A solid flips about its own origin and so keeps its position, while other meshes flip
        // about the centre of the whole selection's box and trade sides. With a box centre at x =
        // 50, a mesh at 70 goes to 30.
        if (objectCenter && solid)
            mirrored = about(glm::vec3(m[3]), flip) * m;
        else if (objectCenter)
            mirrored = about(glm::vec3(boxCentre.x, boxCentre.y, 0.0f), flip) * m;
        else
            mirrored = about(stockCentre, flip) * m;
        // World matrices, one pair per mesh in the order of the selection, as the command gets
        // that list with them.
        oldMatrices.push_back(m);
        newMatrices.push_back(mirrored);
    }
    m_controller.commandStack()->push(
        std::make_unique<MirrorCommand>(m_controller.scene(), m_controller.scene()->selection,
                                        oldMatrices, newMatrices, createCopy));
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}
