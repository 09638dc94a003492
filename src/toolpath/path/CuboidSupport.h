#pragma once

// A box-shaped holding tab: the path is carried over it at its top height.

#include "PathHelper.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace toolpath {

// A box standing on its base centre (PathSupport::position()), size.x long along lengthAxis,
// size.y wide across it and size.z high. The creator sets topZ and bottomZ after
// construction; nothing changes afterwards, so one box may serve several threads.
class CuboidSupport : public PathSupport
{
public:
    // direction: the box's length direction; only its horizontal part counts and it must not
    // be zero (isUsable() tells).
    CuboidSupport(const glm::dvec3 &position, const glm::dvec3 &size, const glm::dvec3 &direction);

    // The direction had a horizontal part and every value is finite.
    bool isUsable() const;

    // Inside the box above its base (faces excluded).
    bool contains(const glm::dvec3 &point) const override;
    // Splits a move that runs within the box's width where it crosses the box's ends; the part
    // inside becomes rapid moves. False, writing nothing, when the move misses the box.
    bool clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                  std::vector<ToolpathPoint> &out) const override;
    // Twelve edges of a box half its width high.
    std::vector<glm::vec3> outlineSegments() const override;
    // Raised at topZ over half the length on each side of the contour's nearest point, rising
    // and falling straight up and down at the ends.
    bool raisedStretch(const std::vector<ToolpathPoint> &contour, std::vector<ToolpathPoint> &out,
                       int &closestIndex, int &firstIndex, int &lastIndex,
                       int extra) const override;
    bool bridgeStretch(const std::vector<ToolpathPoint> &contour, std::vector<ToolpathPoint> &out,
                       int &closestIndex, int &firstIndex, int &lastIndex) const override;

    glm::dvec3 localPoint(const glm::dvec3 &world) const;

    Box3 footprintBox;
    glm::dmat4 frame{1.0};
    glm::dmat4 inverseFrame{1.0};
    glm::dvec3 size{0.0};
    glm::dvec3 lengthAxis{1.0, 0.0, 0.0};
    glm::dvec3 widthAxis{0.0, 1.0, 0.0};
    glm::dvec3 verticalAxis{0.0, 0.0, 1.0};
    float topZ = 0.0f;
    float bottomZ = 0.0f;
};

} // namespace toolpath
