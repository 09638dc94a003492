#pragma once

// Brute-force checks of V-carve results against the outlines they were carved from, and the
// outlines themselves: glyphs of a TrueType font flattened into closed paths. Everything here
// is slow on purpose and independent of the engine's own geometry: distances scan every edge.
// Programs that include it compile VCarveOracle.cpp and link FreeType.

#include <geometry/ClipTypes.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vcarvetest {

// Distance from (x, y) to the nearest edge of any closed path (each closes back to its first
// point); infinity without edges.
double distanceToOutline(const Clip::PathsD &outline, double x, double y);

// Whether (x, y) lies in the region the paths enclose, counted even-odd; a point on an edge
// counts as inside.
bool insideOutline(const Clip::PathsD &outline, double x, double y);

// The most by which discs (x, y, radius z) fall short of covering the points of the region at
// least margin inside its outline, on a grid of the given spacing from the outline's low
// corner; 0 when they cover all of them.
double largestUncoveredGap(const Clip::PathsD &outline, const std::vector<glm::dvec3> &discs,
                           double spacing, double margin);

// A point of a cutting path found outside the region, with its distance to the outline.
struct Escape
{
    glm::dvec2 point;
    double distance;
};

// Samples every segment of the polyline every step mm (both ends included) and returns the
// first sample that is outside the region by more than tolerance; nothing when the path stays
// within it. One sweep per polyline for the inside test, distances only for the doubtful ones.
std::optional<Escape> firstEscape(const std::vector<glm::vec3> &polyline,
                                  const Clip::PathsD &outline, double tolerance,
                                  double step = 0.01);

// The cone depth at a point r from the outline for a V-bit of the included angle in degrees.
double coneDepth(double r, double includedAngleDegrees);

// DejaVuSans.ttf of fonts-dejavu-core, or an empty string when it is not installed.
std::string dejaVuSansPath();

// The glyph outlines of text set on one line from the origin, em height heightMm, each advance
// scaled by advanceFactor (below 1 pushes the letters into each other), quadratic and cubic
// pieces flattened to within chordTolerance mm. Closed paths without a repeated end point, y up,
// in the font's orientation. Empty when the font cannot be opened.
Clip::PathsD textOutlines(const std::string &fontPath, const std::string &text, double heightMm,
                          double advanceFactor = 1.0, double chordTolerance = 0.01);

// Rings of points (a repeated end point dropped) as closed paths.
Clip::PathsD ringsToPaths(const std::vector<std::vector<glm::dvec2>> &rings);

} // namespace vcarvetest
