#pragma once

// The line lists of closed work-frame rings, as the projected contour meshes draw them.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace preview {

// The pairs (p[i], p[i+1 mod n]) at height z narrowed to float, so the last vertex repeats the
// first; empty for no points.
std::vector<glm::vec3> closedLineList(const std::vector<glm::dvec2> &ring, float z);

} // namespace preview
