#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

class Geometry;

// Line-list vertex data from vector drawings (DXF arcs and polylines, SVG and
// board outlines). Every vertex gets normal (0, 1, 0) and uv (0, 0); the
// fills upload, so the view's context must be current.

// An arc counter-clockwise from startAngle to endAngle (radians) as segments
// of about 0.005 mm; the answer is the segment count (0, and nothing filled,
// for a sweep too short or reversed).
int setArcLines(Geometry &geometry, const glm::vec2 &centre, float radius, float startAngle,
                float endAngle, float z);
// A polyline at height z, repeated points dropped and simplified at 0.01 mm;
// a gap of at most 0.001 mm between its ends is closed. Nothing for no points.
void setPolylineLines(Geometry &geometry, const std::vector<glm::vec2> &points, float z);
// Segment pairs as they are: vertex 2k and 2k + 1 end segment k.
void setLinePoints(Geometry &geometry, const std::vector<glm::vec3> &points);
// Douglas-Peucker in XY against the segment between the ends of each run;
// at least one point in, at least two out. Bounded work, no
// recursion: a polyline that would take more keeps the points it has not got to.
std::vector<glm::vec3> simplifyPolyline(const std::vector<glm::vec3> &points, double tolerance);
