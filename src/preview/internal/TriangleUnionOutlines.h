#pragma once

// Contour nesting over flagged contours, the reduction of united outlines to their outer
// boundaries, and the model outlines made by uniting every projected triangle of a model, with
// the point collectors they read. The outlines lie in the XY plane of
// the scene's current coordinate node (the scene frame when it has none).

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <geometry/Polyline.h>
#include <toolpath/core/OutlineNesting.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

namespace preview {

// How the two contours lie: FirstEncloses (the second inside the first), SecondEncloses,
// Apart or Crossing (they meet in more than one point or share more than one stretch), with
// the smaller area over the larger for enclosing pairs. Every point of each contour counts;
// open contours are compared as if closed.
toolpath::OutlineRelation classifyContourPair(FlaggedContour first, FlaggedContour second);
// For each contour the index of the contour directly around it (the enclosing one of the
// closest area; the first met on ties), or -1. Empty when two contours cross.
std::vector<std::int32_t> nestContours(const std::vector<FlaggedContour> &contours);

// Half the absolute shoelace sum of the contour's points as floats, closing edge included.
float contourArea(const FlaggedContour &contour);
// Regions of nested contours: every contour at even depth with its direct children, and a
// childless contour at odd depth (an island with nothing inside) alone. Regions come in the
// order they are met; empty for no contours or crossing ones.
std::vector<std::vector<FlaggedContour>>
groupByContainment(const std::vector<FlaggedContour> &contours);

// The XY of the corners of every complete index triple of the model meshes (kind 1 or 1024,
// with geometry) under root, root first: three per triangle, no facing or face selection
// test, in the node's frame when workFrame is set. box grows by every corner read, those of a
// trailing incomplete triple included; a triple naming a vertex that does not exist is
// skipped whole.
std::vector<glm::dvec2> triangleCornerPoints(Scene *scene, Mesh *root, Box3 &box, bool workFrame);
// The same for every index entry that names a vertex, one point each.
std::vector<glm::dvec2> indexedVertexPoints(Scene *scene, Mesh *root, Box3 &box, bool workFrame);
// The corners three by three as triangles (as those collectors give them), a trailing
// incomplete triple dropped.
Polylines cornerTriangles(const std::vector<glm::dvec2> &corners);

// The outer outlines of the meshes' united triangle projections (holes filled), as closed
// contours; box grows by every mesh's triangles.
std::vector<FlaggedContour> modelOutlinesByTriangleUnion(Scene *scene, std::vector<Mesh *> meshes,
                                                         Box3 &box);
// Whether the meshes leave no outline: their united projections reduced to outer outlines by
// containment, none when the nesting is refused.
bool hasNoModelOutline(Scene *scene, std::vector<Mesh *> meshes);

} // namespace preview
