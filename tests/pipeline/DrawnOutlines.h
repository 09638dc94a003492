#pragma once

// The closed outlines of the drawings librecad-data installs, read through the DXF import:
// closed polylines and circles of every node, as rings that repeat their first point.

#include <import/ImportResult.h>
#include <toolpath/path/PassRequest.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace pipelinetest {

using Ring = std::vector<glm::dvec2>;

// Installed drawings; each may be missing.
extern const char *const kDrawings[8];

// Closed polylines (first and last point within 1e-3) of at least four points and circles
// of at least eight segments, of the nodes and all their children.
void collectOutlines(const std::vector<ImportedNode> &nodes, std::vector<Ring> &out);
// The outlines of one drawing file; empty when it cannot be read.
std::vector<Ring> drawingOutlines(const char *path);

double ringArea(const Ring &ring);

// Pockets of a drawing, largest first, at most most of them: an outline of at least minArea
// with the outlines inside it (and not inside another of them) as its islands. Only simple
// outlines take part, and only pockets with at least one island are kept.
std::vector<std::vector<Ring>> pocketsWithIslands(std::vector<Ring> outlines, double minArea,
                                                  std::size_t most);

// Tool radius and stepover of the pocket passes over drawn pockets.
constexpr double kPocketToolRadius = 3.0;
constexpr double kPocketStepover = 2.4;
// One layer of pocket passes of the mode at 1 mm depth: fill lines at 30 degrees, the
// contours shrunk by the tool radius, rings in nearest-entry order.
toolpath::PassRequest drawnPocketRequest(std::int32_t mode);

} // namespace pipelinetest
