#pragma once

// What the 3D relief's snapshot reads of the scene: the project's models, the selection
// resolved to what is machined, the grid's rectangle, heights and line contours, in a given
// work frame (the inverse of the current axis node's world matrix). GUI thread, or any thread
// that owns the meshes; world matrices must be current.

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>

#include <glm/mat4x4.hpp>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// Every model mesh (ordinary or face-selectable with geometry) under the "Coordinate" layer,
// depth first.
std::vector<Mesh *> reliefPartMeshes(Scene &scene);
// Models and line meshes themselves, face meshes by their owner model, each owner once.
std::vector<Mesh *> resolveReliefTargets(const std::vector<Mesh *> &targets);
// The rectangle spanned by all eight corners of the grid's world box in the frame; empty for
// an empty box.
FlaggedContour gridContourIn(const Box3 &gridBox, const glm::mat4 &frame);
// The lowest and highest z of the meshes' world box corners in the frame; for no mesh bottom
// and top are left alone.
void zRangeIn(const std::vector<Mesh *> &meshes, const glm::mat4 &frame, float &bottom,
              float &top);
// The last line mesh (kind Shape with points) met depth first under root, as a contour, its
// points in the frame.
FlaggedContour lineMeshContourIn(Mesh *root, const glm::mat4 &frame);

} // namespace preview
