#pragma once

// Scene meshes as the headless generators read them: the snapshot taken on the GUI thread.

#include <cam/LineShape.h>
#include <cam/Pocket2DGenerator.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// The mesh as a line shape: its positions, placement and world box brought up to date, and
// the first line drawing with points of its tree (itself first) as its contour. GUI thread.
cam::LineShape lineShapeOf(Mesh &mesh);

// The inverse world matrix of the scene's current axis node; the identity without one.
glm::mat4 workFrameOf(Scene &scene);

// The pocket input of the meshes (in order, each as given), the requests and the scene's work
// frame and selection. GUI thread.
cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   Scene &scene);
// The same with the work frame and the selection's centre given: for meshes read from a scene
// file that no scene shows. The thread that owns the meshes.
cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   const glm::mat4 &workFrame, const glm::vec3 &selectionCentre);

} // namespace preview
