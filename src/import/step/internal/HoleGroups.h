#pragma once

// The coaxial wall faces of vertical holes in a B-rep model (heights along model Z), grouped
// into holes with their radius, depth and whether a flat floor closes them.

#include "EdgeFaceTable.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <functional>
#include <vector>

// One straight edge along a hole wall's axis.
struct AxialLine
{
    std::int32_t faceId = 0;
    std::int32_t edgeId = 0; // 0: not in the shape's edge map
    double x = 0.0;          // plan mid point
    double y = 0.0;
    double zLow = 0.0;
    double zHigh = 0.0;
};

// An inward, vertical (within 1 degree) cylinder or near-cylindrical cone that is no blend.
bool isHoleWallCandidate(const FaceRecord &r);

// Both walls of one hole: parallel axes, one axis line and radius within 0.1, and the same
// height range or touching ranges of faces that share an edge.
bool isSameHole(const FaceRecord &a, const FaceRecord &b, const EdgeFaceTable &table);

// An upward horizontal plane next to the group lies within 0.15 of lowest.
bool findFlatBottom(const std::vector<std::int32_t> &group, const std::vector<FaceRecord> &records,
                    const std::vector<std::vector<std::int32_t>> &neighbours, double lowest);

// The straight edges of the group's faces that run along the axis.
std::vector<AxialLine> collectAxialLineEdges(const TopTools_IndexedMapOfShape &faces,
                                             const TopTools_IndexedMapOfShape &edges,
                                             const std::vector<std::int32_t> &group,
                                             const std::vector<FaceRecord> &records);

// Every axial edge of the group is matched by one of another face: the walls close round.
bool closesAroundAxis(const TopTools_IndexedMapOfShape &faces,
                      const TopTools_IndexedMapOfShape &edges,
                      const std::vector<std::int32_t> &group,
                      const std::vector<FaceRecord> &records);

// Writes the hole fields of every record: accepted groups numbered from 1 in the order of
// their first face.
// checkpoint, when set, is called once per candidate wall.
void buildHoleGroups(const TopTools_IndexedMapOfShape &faces,
                     const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                     const std::vector<std::vector<std::int32_t>> &neighbours,
                     std::vector<FaceRecord> &records,
                     const std::function<void()> &checkpoint = {});
