#pragma once

// A holding tab whose profile along the path is a triangle: the path is carried over it along
// the sloping sides.

#include "../PathHelper.h"

#include <geometry/Box3.h>
#include <geometry/PointFrames.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace toolpath {

// The support code's triangle record: the box of the three vertices, then the vertices.
using Triangle3f = Utility::BoxedTriangle;

// A prism standing on its base centre (PathSupport::position()): its profile along
// lengthAxis is a triangle size.x long at the base with its apex size.z above the centre;
// size.y wide across. Placement kept in single precision. The creator sets topZ and bottomZ
// (bottomZ + size.z - 0.001 = topZ) after construction; nothing changes afterwards.
class TriangleSupport : public PathSupport
{
public:
    // direction as for CuboidSupport.
    TriangleSupport(const glm::dvec3 &position, const glm::dvec3 &size,
                    const glm::dvec3 &direction);

    bool isUsable() const;

    // Inside the prism (within half the width across it, on or inside the profile triangle).
    bool contains(const glm::dvec3 &point) const override;
    // As the box, with the cross-section the move sees at its start's height.
    bool clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                  std::vector<ToolpathPoint> &out) const override;
    // Nine edges of a prism half its width high.
    std::vector<glm::vec3> outlineSegments() const override;
    // Follows the sloping profile: topZ at the contour's nearest point, down to the contour's
    // height where the slope meets it.
    bool raisedStretch(const std::vector<ToolpathPoint> &contour, std::vector<ToolpathPoint> &out,
                       int &closestIndex, int &firstIndex, int &lastIndex,
                       int extra) const override;
    // The same, climbing with rapid moves and coming down with feed moves.
    bool bridgeStretch(const std::vector<ToolpathPoint> &contour, std::vector<ToolpathPoint> &out,
                       int &closestIndex, int &firstIndex, int &lastIndex) const override;

    glm::dvec3 localPoint(const glm::dvec3 &world) const;

    Box3 footprintBox;
    Triangle3f profileTriangle;
    glm::dmat4 frame{1.0};
    glm::dmat4 inverseFrame{1.0};
    glm::vec3 size{0.0f};
    glm::vec3 lengthAxis{1.0f, 0.0f, 0.0f};
    glm::vec3 widthAxis{0.0f, 1.0f, 0.0f};
    glm::vec3 verticalAxis{0.0f, 0.0f, 1.0f};
    float topZ = 0.0f;
    float bottomZ = 0.0f;
};

} // namespace toolpath
