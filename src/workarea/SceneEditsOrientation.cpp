// The controller's orientation edits: rotations taken back.
#include "SceneEdits.h"

#include "DesignAreaController.h"

#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/TransCommand.h>
#include <render/scene/gizmo/GizmoController.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Below this turn (radians, 0.001 degree) a mesh counts as unrotated.
constexpr float kNoTurn = 1.7453292e-5f;

// The unit rotation of a matrix's upper 3x3 with its scale divided out.
glm::quat rotationOfMatrix(const glm::mat4 &m)
{
    // The columns of the 3x3 are the scaled axes, so dividing each by its length leaves the turn.
    // A zero column is left as it is, as dividing would fill it with NaN.
    glm::mat3 r(m);
    for (int c = 0; c < 3; ++c) {
        const float length = glm::length(r[c]);
        if (length != 0.0f)
            r[c] /= length;
    }
    const glm::quat q = glm::quat_cast(r);
    const float length = glm::length(q);
    return length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

void SceneEdits::resetOrientation()
{
    std::vector<Mesh *> changed;
    std::vector<glm::mat4> before, after;
    for (Mesh *mesh : m_controller.scene()->selection) {
        if (!mesh)
            continue;
        refreshWorldMatrices(mesh);
        const glm::mat4 m = mesh->worldMatrix;
        const glm::quat q = rotationOfMatrix(m);
        const float v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        // w is the cosine of the half angle and hardly changes near 1, where acos in float would
        // round a small turn to 0; there the half angle comes from the vector part by asin.
        // 0.87758255 is the cosine of 0.5.
        const float half = std::fabs(q.w) > 0.87758255f ? std::asin(std::min(v, 1.0f))
                                                        : std::acos(std::clamp(q.w, -1.0f, 1.0f));
        if (2.0f * half < kNoTurn)
            continue;
        mesh->updateBoundingBox();
        const glm::vec3 c = mesh->worldBoundingBox().center();
        // Read from the right: the box centre goes to the origin, the turn is undone, the centre
        // goes back. The scale in m survives, since only the rotation is inverted.
        const glm::mat4 undoTurn = glm::translate(glm::mat4(1.0f), c) *
                                   glm::mat4_cast(glm::inverse(q)) *
                                   glm::translate(glm::mat4(1.0f), -c);
        const glm::mat4 n = undoTurn * m;
        // Only turned meshes are listed; the three lists run in parallel and hold world matrices.
        changed.push_back(mesh);
        before.push_back(m);
        after.push_back(n);
    }
    if (changed.empty())
        return;
    auto command = std::make_unique<TransCommand>(m_controller.scene(), changed, before, after);
    command->redo();
    m_controller.commandStack()->push(std::move(command));
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}
