#pragma once

// Small shared operations of the path code: hex digits and preview colours from text, trimming
// the ends of an open path, and the distance order of contours.

#include <geometry/FlaggedContour.h>

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace toolpath {

struct ColorTriple
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
};

// A hexadecimal colour ("ff00d9", "#f0c", 8 digits alpha first, 9 or 12 digits), blanks
// trimmed and "#" optional; anything else is white. Names such as "red" are not colours here.
ColorTriple colorFromName(const std::string &text);

// The part of the path at least distance away from both ends, measured along the path; empty
// when the path is no longer than twice the distance.
std::vector<glm::vec2> trimPathEnds(const std::vector<glm::vec2> &points, double distance);

// Nearest first by the distance of each contour's first point (last point when fromLast) to
// the reference, x and y only. Throws ToolpathError for an empty contour.
struct ContourNearerTo
{
    glm::dvec2 reference{0.0};
    bool fromLast = false;

    bool operator()(const FlaggedContour &a, const FlaggedContour &b) const;
};

} // namespace toolpath
