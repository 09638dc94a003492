#pragma once

// The 3D relief's input taken from the scene's meshes: the part, the resolved selection, the
// grid and the z ranges, all in the current axis node's frame, as the relief builder reads
// them.

#include <cam/Relief3DGenerator.h>
#include <geometry/Box3.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// What a relief reads of a scene besides its selection: the project's models (not owned), the
// current axis node's world matrix and the machine grid's world box (empty without a grid).
struct ReliefSceneView
{
    std::vector<Mesh *> parts;
    bool hasNode = false;
    glm::mat4 nodeWorld{1.0f};
    Box3 gridBox;
};

// The input of a relief over the targets (the record's selected meshes, not owned) with the
// first tool's request and those of the others; a rest run's program and simulation are the
// caller's to add. The meshes' world matrices must be current. Any thread that owns the meshes.
cam::Relief3DInput relief3DInputOf(const ReliefSceneView &view, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools);
// The same with the view taken from the scene (its world matrices brought up to date first).
// GUI thread.
cam::Relief3DInput relief3DInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools);

} // namespace preview
