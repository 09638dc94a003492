#pragma once

#include "FlaggedContour.h"
#include "Polyline.h"

#include <glm/vec2.hpp>

#include <vector>

// Closed contour records rebuilt from polylines, for the area slicer's outline and section code.
// Plain values; any thread.

// One closed contour per polyline with at least one point, in input order: the points without
// exact consecutive duplicates, the first point repeated at the end (a polyline that already
// ends where it starts gives the same ring), zero flags, the float box at z 0. With sortByArea
// the contours come out largest first (shoelace area in single precision; equal areas in no
// particular order).
std::vector<FlaggedContour> contoursFromPolylines(const Polylines &polylines, bool sortByArea);

// Unites the contours as outer rings (each made counter-clockwise, NonZero) and rebuilds one
// closed contour per resulting polyline, in the union's order. Throws GeometryError on
// coordinates the clipper cannot take.
std::vector<FlaggedContour> mergeRegionContours(const std::vector<FlaggedContour> &contours);

// Cuts a flat list of triangle corners into one three-point polyline per triangle. A trailing
// group of one or two points is no triangle and is dropped.
Polylines groupTriangles(const std::vector<glm::dvec2> &points);
