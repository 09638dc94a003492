#pragma once

// The order offset rings are cut in when the tool should travel as little as possible.

#include "PathHelper.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace toolpath {

// Greedy nearest-entry order: the first ring stays first and each ring is followed by the
// remaining ring whose entry lies nearest the exit of the one before; ties keep the earlier
// ring. With keepDirection a ring is entered at its first point and left at its last, without
// it the other way round. Fewer than three rings keep their order. Throws ToolpathError
// for a ring without points and ToolpathError for an entry that is not finite.
void chainNearestEntry(std::vector<polygon> &rings, bool keepDirection);

// The same chain over items given by their entry and exit points (equal sizes): item 0 first,
// then each time the remaining item whose entry lies nearest the exit of the one before, ties
// to the earlier item. Returns the item indices in chain order. Throws ToolpathError for an
// entry or exit that is not finite.
std::vector<std::size_t> nearestEntryChain(const std::vector<glm::dvec2> &entries,
                                           const std::vector<glm::dvec2> &exits);

} // namespace toolpath
