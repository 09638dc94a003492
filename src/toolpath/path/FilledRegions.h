#pragma once

// The regions a set of closed contours encloses, triangulated for the translucent
// filled-region preview: plain vertex and index lists that the scene front end
// (preview/FilledRegionMesh.h) turns into meshes.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

// Fill of a region that lies inside an odd count of nested contours (modulo the parity
// modulus), and of every other region.
inline constexpr glm::vec3 kFilledRegionOddColour{1.0f, 0.65f, 0.2f};
inline constexpr glm::vec3 kFilledRegionEvenColour{0.8f, 0.9f, 1.0f};

// One triangulated island: the points of its outer ring (counter-clockwise) followed by those
// of its holes (clockwise), at z 0, and three vertex numbers per triangle.
struct FilledRegion
{
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    bool odd = false;
    glm::vec3 colour = kFilledRegionEvenColour;
};

// Islands of the even-odd union of the contours (z ignored; contours of two points or fewer
// take no part) at the given decimal precision, outer islands before the islands in their
// holes. An island is odd when its depth in the union's region tree (1 for an outermost
// island, 3 for one inside its hole, ...) modulo the parity modulus is 1. Islands that triangulate to nothing are left out. Throws GeometryError for a
// precision outside -8..8 and ToolpathError for a parity modulus below 1.
std::vector<FilledRegion> buildFilledRegions(const std::vector<std::vector<glm::vec3>> &contours,
                                             int precision, int parityModulus);

// Even-odd crossing test; false for an empty polygon.
bool pointInPolygon(const glm::dvec2 &point, const std::vector<glm::dvec2> &polygon);
// Half the shoelace sum, positive counter-clockwise; 0 below three points.
double polygonArea(const std::vector<glm::dvec2> &polygon);

} // namespace toolpath
