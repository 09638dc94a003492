#pragma once

// The work-area scene's visible 2D outlines (kind 2) of the layer "Coordinate", grouped by the
// shape they trace, in the frame of the scene's current coordinate node (the world frame
// without one). The groups point at meshes the scene owns; lengths in mm. GUI thread.

#include <vector>

class Mesh;

// Outlines whose segments, resampled every 0.01 mm, lie within 0.001 mm of one mean distance
// from their centre for more than 95 % of the points; one group per radius (within 0.001), in
// the order the groups were made. An outline may join several groups of close radii.
std::vector<std::vector<Mesh *>> findCircleGroups();
// Outlines whose points, projected onto the node's XY plane, have a hull of four right-angled
// corners with opposite sides equal (within 0.005), grouped by their sides and area in 0.01 mm
// steps; ascending by the shorter side, then the longer, then the area.
std::vector<std::vector<Mesh *>> findRectangleGroups();
