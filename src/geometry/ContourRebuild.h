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

// Half the absolute shoelace sum of the contour's points with wrap-around, every product and the
// sum in single precision (the order of equal-looking rings depends on that); 0 for no points.
float contourArea(const FlaggedContour &contour);
// Orders the contours by decreasing contourArea (equal areas in no particular order).
void sortLargestFirst(std::vector<FlaggedContour> &contours);

// Outline contours of a footprint (three points per projected triangle): the triangles united
// as outer rings and cleaned of slivers and slits. With useHull, or when the union leaves
// nothing of real triangles, the convex hull of every corner instead (counter-clockwise, not
// closed; fewer than three distinct corners come back as they are). Contours largest first
// with sortByArea. Throws GeometryError on coordinates the clipper cannot take.
std::vector<FlaggedContour> footprintToContours(const std::vector<glm::dvec2> &footprint,
                                                bool useHull, bool sortByArea);
// As footprintToContours over any closed rings: the rings are united as outer rings, and the
// hull, when taken, covers every ring point.
std::vector<FlaggedContour> ringsToOutlineContours(const Polylines &rings, bool useHull,
                                                   bool sortByArea);
// Counter-clockwise convex hull of the points without repeated or collinear points, not
// closed; fewer than three distinct points come back sorted by x then y.
Polyline convexHullOfPoints(const std::vector<glm::dvec2> &points);
