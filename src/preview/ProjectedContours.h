#pragma once

// What the toolpath builder's projected-contour meshes are made of and judged by: outlines in
// the XY plane of the current coordinate node, the hole test, and the caller's decisions on
// hole outlines.

#include <glm/vec2.hpp>

#include <cstddef>
#include <functional>
#include <vector>

class Mesh;

namespace preview {

// A closed outline in the XY plane of the current coordinate node; the edge from the last
// point back to the first belongs to it.
using ProjectedOutline = std::vector<glm::dvec2>;

// The shoelace area of the outline, closing edge included, as a positive value.
double projectedOutlineArea(const ProjectedOutline &outline);
// The outlines (of three points or more) whose first point lies inside, or on, an odd number
// of the other outlines of three points or more: the holes, in list order.
std::vector<std::size_t> holeOutlineIndices(const std::vector<ProjectedOutline> &outlines);
// A hole a tool can use: min(width, height) of its box plus 0.011 reaches 3.2 mm.
bool isUsableHoleSize(const ProjectedOutline &outline);

// What the caller of buildHoleContourMeshes decides per hole (index j in hole order): its
// height (z holds the default, the model's lowest point, on entry; a false answer or a value
// that is not finite keeps the default), whether it is accepted (empty: three points or more
// and isUsableHoleSize) and what to learn of it (the mesh made for it, or null). Called in
// that order, hole by hole, on the caller's thread.
struct HoleContourRequest
{
    bool createMeshes = false;
    std::function<bool(int, const ProjectedOutline &)> acceptOutline;
    std::function<bool(int, const ProjectedOutline &, double &)> outlineHeight;
    std::function<void(int, const ProjectedOutline &, Mesh *, bool)> onOutline;
};

} // namespace preview
