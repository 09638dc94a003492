/*
 * Places a triangular prism in the world so that toolpath moves can be tested against it, split at
 * its sides or led over it. The constructor turns position, size and direction into a frame whose
 * local x runs along the length, y up and z across the width; contains and clipMove work through
 * its inverse. raisedStretch and bridgeStretch instead describe the prism as a sloped profile and
 * leave the walk along the contour to buildStretch. A direction without a horizontal part still
 * constructs, so isUsable tells whether the placement is finite.
 */
#include "internal/TriangleSupport.h"

#include "internal/SupportStretch.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace toolpath {

using namespace support_detail;

namespace {

// A vertical, zero or non-finite direction gives NaN, which spreads into both axes and makes
// isUsable return false. For (3, 4, 5) the horizontal length is 5 and the result (0.6, 0.8, 0).
glm::dvec3 horizontalAxis(const glm::dvec3 &direction)
{
    const double horizontal = std::hypot(direction.x, direction.y);
    if (horizontal > 0.0 && std::isfinite(horizontal))
        return glm::dvec3(direction.x / horizontal, direction.y / horizontal, 0.0);
    return glm::dvec3(std::nan(""));
}

} // namespace

// Rounding the position through float gives the base class the same values as p, from which the
// frame and the box are built.
TriangleSupport::TriangleSupport(const glm::dvec3 &position, const glm::dvec3 &prismSize,
                                 const glm::dvec3 &direction)
    : PathSupport(double(float(position.x)), double(float(position.y)), double(float(position.z)),
                  0.0, 0.0, 0.0),
      profileTriangle(glm::dvec3(-prismSize.x / 2, 0.0, 0.0), glm::dvec3(0.0, prismSize.z, 0.0),
                      glm::dvec3(prismSize.x / 2, 0.0, 0.0)),
      size(prismSize)
{
    lengthAxis = glm::vec3(horizontalAxis(direction));
    // A quarter turn counterclockwise seen from above: (0.6, 0.8) gives (-0.8, 0.6).
    widthAxis = glm::vec3(-lengthAxis.y, lengthAxis.x, 0.0f);
    const glm::vec3 p(position);
    frame = supportFrame(glm::dvec3(p), glm::dvec3(lengthAxis), glm::dvec3(widthAxis));
    const glm::vec3 along = size.x * lengthAxis;
    const glm::vec3 across = size.y * widthAxis;
    const glm::vec3 up = size.z * verticalAxis;
    // One low and one raised corner per diagonal are enough to span all four footprint corners and
    // the full height.
    footprintBox.expandByPoint(p - (along + across) / 2.0f);
    footprintBox.expandByPoint(p + (along + across) / 2.0f + up);
    footprintBox.expandByPoint(p - (along - across) / 2.0f);
    footprintBox.expandByPoint(p + (along - across) / 2.0f + up);
    inverseFrame = glm::inverse(frame);
}

bool TriangleSupport::isUsable() const
{
    // Both horizontal components of the axis are NaN together or not at all, so checking x alone
    // covers it.
    return placementFinite(position(), glm::dvec3(size), double(lengthAxis.x), topZ, bottomZ);
}

glm::dvec3 TriangleSupport::localPoint(const glm::dvec3 &world) const
{
    return glm::dvec3(inverseFrame * glm::dvec4(world, 1.0));
}

bool TriangleSupport::contains(const glm::dvec3 &point) const
{
    if (!footprintBox.containsPoint(glm::vec3(point)))
        return false;
    const glm::dvec3 l = localPoint(point);
    // Bounded across by half the width on both sides, like the box.
    if (!(std::abs(l.z) < double(size.y) / 2))
        return false;
    return profileTriangle.containsPoint(glm::dvec3(l.x, l.y, 0.0));
}

bool TriangleSupport::clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                               std::vector<ToolpathPoint> &out) const
{
    const double length = double(size.x);
    const double height = double(size.z);
    // Half the profile's width at the height of the move's start; none below the base or at
    // the apex.
    const auto halfLengthAt = [length, height](const glm::dvec3 &localFrom) {
        // With length 10 and height 5, a start at local y 2 has t = 0.4 and a half length of 3.
        // The negated range test also sends a NaN t to 0.
        const double t = localFrom.y / height;
        if (!(t >= 0.0 && t < 1.0))
            return 0.0;
        return length / 2 * std::min(1.0, std::max(1e-4, 1.0 - t));
    };
    return clipMoveThrough(*this, footprintBox, frame, inverseFrame, double(size.y) / 2,
                           halfLengthAt, from, to, out);
}

std::vector<glm::vec3> TriangleSupport::outlineSegments() const
{
    const glm::vec3 p(position());
    const float w = size.y;
    const glm::vec3 along = size.x * lengthAxis;
    const glm::vec3 a = p + (-along + w * widthAxis) / 2.0f;
    const glm::vec3 b = p + (along + w * widthAxis) / 2.0f;
    const glm::vec3 c = p + (w * verticalAxis + w * widthAxis) / 2.0f;
    const glm::vec3 a2 = p + (-along - w * widthAxis) / 2.0f;
    const glm::vec3 b2 = p + (along - w * widthAxis) / 2.0f;
    const glm::vec3 c2 = p + (w * verticalAxis - w * widthAxis) / 2.0f;
    // Read in pairs: three edges of the triangle on the positive width side, three of the opposite
    // one, then three joining them.
    return {a, b, a, c, b, c, a2, b2, a2, c2, b2, c2, a, a2, b, b2, c, c2};
}

namespace {

StretchProfile slopedProfile(const TriangleSupport &s)
{
    StretchProfile profile;
    profile.position = glm::dvec2(s.values[0], s.values[1]);
    profile.topZ = s.topZ;
    profile.bottomZ = s.bottomZ;
    profile.halfLength = double(s.size.x) / 2;
    profile.halfWidth = double(s.size.y) / 2;
    profile.sloped = true;
    return profile;
}

} // namespace

bool TriangleSupport::raisedStretch(const std::vector<ToolpathPoint> &contour,
                                    std::vector<ToolpathPoint> &out, int &closestIndex,
                                    int &firstIndex, int &lastIndex, int) const
{
    // buildStretch can return before it writes these two, so -1 stands for no stretch.
    firstIndex = lastIndex = -1;
    return buildStretch(contour, slopedProfile(*this), StretchMoves::Raised, out, closestIndex,
                        firstIndex, lastIndex);
}

bool TriangleSupport::bridgeStretch(const std::vector<ToolpathPoint> &contour,
                                    std::vector<ToolpathPoint> &out, int &closestIndex,
                                    int &firstIndex, int &lastIndex) const
{
    firstIndex = lastIndex = -1;
    return buildStretch(contour, slopedProfile(*this), StretchMoves::BridgedSloped, out,
                        closestIndex, firstIndex, lastIndex);
}

} // namespace toolpath
