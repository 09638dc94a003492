#pragma once

#include "ArcFitterSegment.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text forms of what the arc fitter takes and gives, for developers looking at a fit:
// point-group files, a G-code dump and a plotting script. Pure functions.

namespace toolpath {

using PointGroups = std::vector<std::vector<glm::vec3>>;

// Most points a point-group text is read into; the groups are untrusted files.
constexpr std::size_t kMaxDumpPoints = std::size_t(1) << 24;

// "point_group_ <g>(count:<n>):" per group, then one indented "x y z" line per point.
std::string formatPointGroups(const PointGroups &groups);

// Reads the point groups of a text written by formatPointGroups or of a workbench path file
// (headers "path_ ..."; numbers after x, y and z ignored). Lines that do not start with three
// finite numbers are skipped; empty groups are dropped. False, with groups empty, when the
// text holds more than maxPoints points.
bool parsePointGroups(std::string_view text, PointGroups &groups,
                      std::size_t maxPoints = kMaxDumpPoints);

// "G90 G21", then G1 lines per polyline point and G0 plus G2/G3 per arc (" Z" only on helices).
std::string formatFittedGcode(const std::vector<ArcFitterSegment> &segments);

// A plotting script of one fitted arc over its points, headed "%test <number>". Holds numbers
// only.
std::string formatArcTestScript(const std::vector<glm::vec2> &points, const glm::vec2 &centre,
                                double radius, MoveType direction, int number);

} // namespace toolpath
