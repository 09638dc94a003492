#pragma once

// Distance orders of line meshes and mesh groups for the path-ordering code: each predicate
// is the strict "a before b" test a sort calls. Distances are in x and y only, in single
// precision; equal distances leave the order to the sort.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

class Mesh;
class Scene;

namespace toolpath {
struct PathGenParams;
}

namespace preview {

using MeshGroup = std::vector<Mesh *>;

// Maps meshes into the frame of the scene's current coordinate node (the scene's frame when
// it has none), taken once when made: the node must not move while it is in use. GUI thread.
class MeshStartFrame
{
public:
    explicit MeshStartFrame(Scene &scene);

    // The first position of the mesh's geometry in that frame. Throws std::out_of_range for a
    // mesh without geometry or positions.
    glm::vec3 startPoint(const Mesh &mesh) const;
    // The start point of the group's first mesh; throws std::out_of_range for an empty group.
    glm::vec3 startPoint(const MeshGroup &group) const;

private:
    glm::mat4 m_toNode{1.0f};
};

// Nearest first (farthest first when farthestFirst) by the distance of each mesh's start
// point from the reference.
class MeshDistanceOrder
{
public:
    MeshDistanceOrder(Scene &scene, const glm::vec2 &reference, bool farthestFirst);
    bool operator()(const Mesh *a, const Mesh *b) const;

private:
    MeshStartFrame m_frame;
    glm::vec2 m_reference;
    bool m_farthestFirst;
};

// The same for groups, by the start point of each group's first mesh.
class MeshGroupDistanceOrder
{
public:
    MeshGroupDistanceOrder(Scene &scene, const glm::vec2 &reference, bool farthestFirst);
    // Nearest first from the start position (x, y) of the path request.
    MeshGroupDistanceOrder(Scene &scene, const toolpath::PathGenParams &params);
    bool operator()(const MeshGroup &a, const MeshGroup &b) const;

private:
    MeshStartFrame m_frame;
    glm::vec2 m_reference;
    bool m_farthestFirst;
};

} // namespace preview
