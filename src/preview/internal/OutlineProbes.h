#pragma once

// Closed outlines moved along their vertex normals: to a fixed distance at a fixed height, or
// outwards until the part surface below has dropped to a height. GUI thread (the scene's
// current coordinate node is read).

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

class Mesh;
class Scene;

namespace fbvh {
class FBVH;
}

namespace preview {

// Every vertex of the outline (world XY) moved distance along its vertex normal (inward or
// outward by the flag; the last point of a ray 0.05 mm steps long), at the height in the frame
// of the scene's current coordinate node, then mapped back to the world; w 0. Empty for fewer
// than three points or a distance that is no finite number of steps.
std::vector<glm::vec4> offsetOutlineAtHeight(Scene &scene, const std::vector<glm::dvec2> &outline,
                                             bool inward, double height, double distance);

// The points of the line mesh's outline (its positions' XY without repeats) probed along their
// vertex normals over distance, in the coordinate node's frame: five coarse steps, each raised
// to the generator's part surface (its own triangle list, loadTriangles), and from the first
// coarse point at or below height a fine walk of 0.05 mm to the ray's end; its first sample at
// or below height is kept, at that height (its last sample as it is when none is). A vertex
// whose walk is shorter than 0.05 mm gives no point, so the result may be shorter than the
// outline. Empty for a null mesh, fewer than three points or a distance that is not positive.
std::vector<glm::vec4> probeSurfaceOutline(Scene &scene, const fbvh::FBVH &generator,
                                           const Mesh *lineMesh, bool inward, double height,
                                           double distance);

// The points with z raised to the generator's part surface under their x and y (the highest
// triangle hit by a ray straight down); a point with no surface below, or a generator without
// triangles, keeps its z.
std::vector<glm::vec4> raiseToPartSurface(const fbvh::FBVH &generator,
                                          std::vector<glm::vec4> points);

} // namespace preview
