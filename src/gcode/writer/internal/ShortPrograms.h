#pragma once

// Two short program writers beside the export's writers, and the raster point line they build
// on. The export never chooses them.

#include "../ToolpathGeometry.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace toolpath {
struct PathGenParams;
}

namespace gcode {

// Appends one raster point line: power 0 a rapid at S0, otherwise a burning point whose first
// line after a rapid opens with "G1 ". Keeps one process-wide flag: calls must not overlap.
void writeRasterPoint(std::string &out, double x, double y, int power);

// A closed outline program through the polylines' points (x and the third coordinate as Y).
// Keeps a process-wide last point across calls: calls must not overlap.
std::string writeLaserOutlineProgram(const std::vector<std::vector<glm::vec3>> &polylines);

// A program of the point pairs of geometry, rapid to the travel points. Throws
// std::out_of_range on an odd point count or a short kind list.
std::string writeMarkedPointProgram(const ToolpathGeometry &geometry,
                                    const toolpath::PathGenParams &params);

} // namespace gcode
