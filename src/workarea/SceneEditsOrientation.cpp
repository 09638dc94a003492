// The controller's orientation edits: rotations taken back, and the selection laid on the side
// that carries most of its face area.
#include "SceneEdits.h"

#include "DesignAreaController.h"

#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/TransCommand.h>
#include <render/scene/gizmo/GizmoController.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Below this turn (radians, 0.001 degree) a mesh counts as unrotated.
constexpr float kNoTurn = 1.7453292e-5f;

// The unit rotation of a matrix's upper 3x3 with its scale divided out.
glm::quat rotationOfMatrix(const glm::mat4 &m)
{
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

// Each triangle of the mesh and its subtree: its unit normal in world coordinates and twice
// its area, to visit. (The geometry's own normals would ignore a turn the model has already
// had, and the turn made from them would then lay some other face down.)
template <typename Visit> void forEachFace(Mesh *root, Visit &&visit)
{
    refreshWorldMatrices(root);
    root->traverse([&visit](Mesh *mesh) {
        const Geometry *g = mesh->geometry;
        if (!g || g->drawMode != 4)
            return;
        const glm::mat4 &world = mesh->worldMatrix;
        auto at = [&world](const glm::vec3 &p) { return glm::vec3(world * glm::vec4(p, 1.0f)); };
        const std::vector<glm::vec3> &p = g->position.values;
        const std::vector<std::uint32_t> &index = g->indices.values;
        const std::size_t corners = index.empty() ? p.size() : index.size();
        for (std::size_t t = 0; t + 2 < corners; t += 3) {
            const std::size_t a = index.empty() ? t : index[t];
            const std::size_t b = index.empty() ? t + 1 : index[t + 1];
            const std::size_t c = index.empty() ? t + 2 : index[t + 2];
            if (a >= p.size() || b >= p.size() || c >= p.size())
                continue;
            const glm::vec3 pa = at(p[a]), pb = at(p[b]), pc = at(p[c]);
            const glm::vec3 cross = glm::cross(pb - pa, pc - pb);
            const float weight = glm::length(cross);
            if (weight > 0.0f)
                visit(cross / weight, static_cast<double>(weight));
        }
    });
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
        const float half = std::fabs(q.w) > 0.87758255f ? std::asin(std::min(v, 1.0f))
                                                        : std::acos(std::clamp(q.w, -1.0f, 1.0f));
        if (2.0f * half < kNoTurn)
            continue;
        mesh->updateBoundingBox();
        const glm::vec3 c = mesh->worldBoundingBox().center();
        const glm::mat4 undoTurn = glm::translate(glm::mat4(1.0f), c) *
                                   glm::mat4_cast(glm::inverse(q)) *
                                   glm::translate(glm::mat4(1.0f), -c);
        const glm::mat4 n = undoTurn * m;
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

void SceneEdits::layFlatOnLargestFace()
{
    if (m_controller.scene()->selection.empty() || !m_project.currentDesignItem())
        return;
    static const std::array<glm::vec3, 6> kDirections = {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1),
                                                         glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                                         glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0)};
    std::array<double, 6> bins{};
    for (Mesh *mesh : m_controller.scene()->selection) {
        if (!mesh)
            continue;
        forEachFace(mesh, [&bins](const glm::vec3 &normal, double weight) {
            if (weight < 1e-9)
                return;
            std::size_t best = 0;
            float bestDot = glm::dot(normal, kDirections[0]);
            for (std::size_t d = 1; d < kDirections.size(); ++d) {
                const float dot = glm::dot(normal, kDirections[d]);
                if (dot > bestDot) {
                    bestDot = dot;
                    best = d;
                }
            }
            if (bestDot > 0.7f)
                bins[best] += weight;
        });
    }
    std::size_t picked = 0;
    for (std::size_t d = 1; d < bins.size(); ++d)
        if (bins[d] > bins[picked])
            picked = d;
    if (bins[picked] < 1e-6)
        return;
    const glm::vec3 d = kDirections[picked];
    const glm::vec3 down(0.0f, 0.0f, -1.0f);
    const float a = glm::dot(d, down);
    if (a > 0.99f)
        return;
    glm::vec3 axis(1.0f, 0.0f, 0.0f);
    float angle = glm::pi<float>();
    if (a >= -0.99f) {
        axis = glm::cross(d, down);
        if (glm::length(axis) < 1e-6f)
            return;
        axis = glm::normalize(axis);
        angle = std::acos(std::clamp(a, -1.0f, 1.0f));
    }
    applyMatrixToSelection(glm::rotate(glm::mat4(1.0f), angle, axis));
}

void SceneEdits::applyMatrixToSelection(const glm::mat4 &rotation)
{
    if (m_controller.scene()->selection.empty())
        return;
    std::vector<glm::mat4> before, after;
    for (Mesh *mesh : m_controller.scene()->selection) {
        refreshWorldMatrices(mesh);
        before.push_back(mesh->worldMatrix);
        after.push_back(rotation * mesh->worldMatrix);
    }
    auto command = std::make_unique<TransCommand>(m_controller.scene(),
                                                  m_controller.scene()->selection, before, after);
    command->redo();
    m_controller.commandStack()->push(std::move(command));
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}
