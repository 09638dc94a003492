#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace fouraxis {

// A point of a section in its plane (only x and y are read for directions and distances).
using SectionPoint = std::array<float, 3>;
// A closed loop repeats its first point as its last.
using SectionLoop = std::vector<SectionPoint>;
using SectionEdge = std::pair<std::uint32_t, std::uint32_t>;

// Loops that close by following the edge directions, taking the straightest continuation at
// each branch; open chains leave nothing.
std::vector<SectionLoop> traceDirectedLoops(const std::vector<SectionPoint> &vertices,
                                            const std::vector<SectionEdge> &edges);

// Loops of the graph with directions ignored, after bridging dangling ends that point at each
// other across less than bridgeGap (0 or less: no bridging); chains that still do not close
// are closed by their own first point. Force-closed chains may cut across material: a caller
// that needs a safe outline asks the slab fallback instead.
std::vector<SectionLoop> assembleBridgedLoops(const std::vector<SectionPoint> &vertices,
                                              const std::vector<SectionEdge> &edges,
                                              float bridgeGap);

} // namespace fouraxis
