#pragma once

// Brute-force checks of ring and pass output against the region core: outlines from the
// checked-in glyph fixtures, even-odd containment through the clipper adapter and the plain
// distance to a set of contours.

#include <geometry/Polyline.h>

#include <string>

namespace toolpathtest {

// The contours of tests/data/toolpath/<name>: one closed contour per line of x,y pairs.
Polylines loadOutlines(const std::string &name);

// Inside or on the region the closed contours bound (even-odd).
bool insideRegion(const glm::dvec2 &point, const Polylines &contours);

// Distance to the nearest edge of the contours, each taken as closed.
double distanceToContours(const glm::dvec2 &point, const Polylines &contours);
// Distance to the nearest edge of the polylines, each taken as open.
double distanceToPolylines(const glm::dvec2 &point, const Polylines &polylines);

// An axis-parallel square from (x, y), counter-clockwise.
Polyline squareRing(double x, double y, double side);
// A circle about (cx, cy) as a counter-clockwise ring of the segments, the first point on +x.
Polyline circleRing(double cx, double cy, double radius, int segments);

} // namespace toolpathtest
