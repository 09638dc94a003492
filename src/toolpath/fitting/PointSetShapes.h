#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolpath {

// Most sample points isCircleLike looks at. Past it the 0.01 mm step grows for all segments
// alike, so an imported outline kilometres long costs bounded time; nothing is stored.
constexpr std::size_t kMaxCircleSamples = std::size_t(1) << 22;

// Whether the segments (points 0-1, 2-3, ...; a trailing odd point is ignored) lie on one
// circle: sampled every 0.01 mm, more than 95 % of the samples lie within 0.01 mm of their mean
// distance from their centroid. No samples, or a coordinate that is not a number, give false.
bool isCircleLike(const std::vector<glm::vec2> &segments);

// The two points of the set farthest apart in XZ, found among the points extreme in x or z
// (smallest, second smallest, largest, second largest). When no pair lies apart, the index and
// midpoint outputs keep their values and distance is 0. An empty set changes nothing.
void farthestPairByExtremes(const std::vector<glm::vec3> &points, std::int32_t &firstIndex,
                            std::int32_t &secondIndex, double &distance, glm::vec3 &midpoint);

// The two points at the ends of the set's principal axis in XZ (first occurrences win), their
// XZ distance and their midpoint. An empty set changes nothing.
void farthestPairByPrincipalAxis(const std::vector<glm::vec3> &points, std::int32_t &firstIndex,
                                 std::int32_t &secondIndex, double &distance,
                                 glm::vec3 &midpoint);

} // namespace toolpath
