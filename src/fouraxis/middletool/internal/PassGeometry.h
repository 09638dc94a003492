#pragma once

#include "../MiddleRegionRecords.h"

#include <vector>

namespace fouraxis::middletool {

// Length (3D), box and length-weighted mean direction ((1, 0, 0) when the weights cancel).
void computePassGeometry(MiddleRegionPass &pass);

// The pass's segment tree when it has 9 segments or more: leaves of at most 8, split on y
// when the box is taller than wide, else on x.
void buildPassSegmentTree(MiddleRegionPass &pass);

// Whether the boxes are no farther apart than margin on x and y, and z unless inPlane.
bool boxesWithin(const Point3d &minA, const Point3d &maxA, const Point3d &minB, const Point3d &maxB,
                 double margin, bool inPlane);

// Squared distance of the closest points of two segments (z taken as 0 in the plane).
double segmentPairDistanceSquared(const PreparedSegment &p, const PreparedSegment &q, bool inPlane);

// The distance of two passes as far as it matters against margin: pairs of segments whose
// boxes are farther apart than margin are not measured, so a value above margin (or
// +infinity) only says "not adjacent".
double passDistance(const MiddleRegionPass &p, const MiddleRegionPass &q, double margin,
                    bool inPlane);

// In the plane: the distance of the first pass pair of a and b within margin, else the least
// one measured (or +infinity).
double groupDistance(const MiddlePolygonGroup &a, const MiddlePolygonGroup &b,
                     const std::vector<MiddleRegionPass> &passes, double margin);

} // namespace fouraxis::middletool
