/*
 * Comparators that sort meshes or mesh groups by how far their start point lies from a reference
 * point. A start point is the mesh's first position, taken to the world and then into the current
 * axis node's frame, so the reference must be given in that frame too. The frame is read once,
 * when a comparator is built; one kept while the node moves would go on sorting by the old
 * placement.
 */
#include "internal/MeshOrdering.h"

#include <toolpath/fitting/PathGenParams.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <stdexcept>

namespace preview {

namespace {

// Height is ignored: from (0, 0), the point (3, 4, 10) is 5 away.
float planarDistance(const glm::vec3 &p, const glm::vec2 &reference)
{
    return glm::length(glm::vec2(p.x, p.y) - reference);
}

// Both comparisons are strict, so equal distances give false either way round. Standard sorting
// requires this; >= or <= would break its ordering rule.
bool orderedByDistance(float da, float db, bool farthestFirst)
{
    return farthestFirst ? da > db : da < db;
}

} // namespace

MeshStartFrame::MeshStartFrame(Scene &scene)
{
    if (const AxisNodeMesh *node = scene.currentAxisNode())
        m_toNode = glm::inverse(node->worldMatrix);
}

// Throws rather than inventing a point for an empty mesh, and the exception leaves through the
// sort that called the comparator.
glm::vec3 MeshStartFrame::startPoint(const Mesh &mesh) const
{
    if (!mesh.geometry || mesh.geometry->position.values.empty())
        throw std::out_of_range("mesh start point: the mesh has no positions");
    const glm::vec4 p(mesh.geometry->position.values.front(), 1.0f);
    return glm::vec3(m_toNode * (mesh.worldMatrix * p));
}

// The first mesh stands for the whole group, so the order inside a group decides where the group
// is sorted.
glm::vec3 MeshStartFrame::startPoint(const MeshGroup &group) const
{
    if (group.empty() || !group.front())
        throw std::out_of_range("mesh start point: the group has no first mesh");
    return startPoint(*group.front());
}

MeshDistanceOrder::MeshDistanceOrder(Scene &scene, const glm::vec2 &reference, bool farthestFirst)
    : m_frame(scene), m_reference(reference), m_farthestFirst(farthestFirst)
{
}

bool MeshDistanceOrder::operator()(const Mesh *a, const Mesh *b) const
{
    if (!a || !b)
        throw std::out_of_range("mesh start point: null mesh");
    return orderedByDistance(planarDistance(m_frame.startPoint(*a), m_reference),
                             planarDistance(m_frame.startPoint(*b), m_reference), m_farthestFirst);
}

MeshGroupDistanceOrder::MeshGroupDistanceOrder(Scene &scene, const glm::vec2 &reference,
                                               bool farthestFirst)
    : m_frame(scene), m_reference(reference), m_farthestFirst(farthestFirst)
{
}

// Sorts nearest first from the operation's start position.
MeshGroupDistanceOrder::MeshGroupDistanceOrder(Scene &scene, const toolpath::PathGenParams &params)
    : MeshGroupDistanceOrder(scene, glm::vec2(params.startX, params.startY), false)
{
}

bool MeshGroupDistanceOrder::operator()(const MeshGroup &a, const MeshGroup &b) const
{
    return orderedByDistance(planarDistance(m_frame.startPoint(a), m_reference),
                             planarDistance(m_frame.startPoint(b), m_reference), m_farthestFirst);
}

} // namespace preview
