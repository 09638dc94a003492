/*
 * Models a holding tab as an upright box turned about the vertical, and reshapes moves and
 * contours that meet it. The constructor derives the axes, the bounding box and the two matrices
 * once, and the tests and clipping work from those. The stretch methods instead pass a flat
 * profile to buildStretch, which reads topZ and bottomZ, so the creator must have set these before
 * asking for a stretch.
 */
#include "CuboidSupport.h"

#include "internal/SupportStretch.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace toolpath {

using namespace support_detail;

CuboidSupport::CuboidSupport(const glm::dvec3 &position, const glm::dvec3 &boxSize,
                             const glm::dvec3 &direction)
    : PathSupport(position.x, position.y, position.z, 0.0, 0.0, 0.0), size(boxSize)
{
    // Only the horizontal part: a tilted direction would tilt the box's sides.
    const double horizontal = std::hypot(direction.x, direction.y);
    // A direction of (3, 4, 12) has the horizontal length 5 and gives the length axis (0.6, 0.8,
    // 0) and the width axis (-0.8, 0.6, 0).
    if (horizontal > 0.0 && std::isfinite(horizontal)) {
        lengthAxis = glm::dvec3(direction.x / horizontal, direction.y / horizontal, 0.0);
        widthAxis = glm::dvec3(-lengthAxis.y, lengthAxis.x, 0.0);
    } else {
        // With no usable direction the axes become NaN; isUsable finds this through lengthAxis.x,
        // so the constructor need not throw.
        lengthAxis = glm::dvec3(std::nan(""));
        widthAxis = lengthAxis;
    }
    const glm::dvec3 &p = position;
    const glm::dvec3 along = size.x * lengthAxis;
    const glm::dvec3 across = size.y * widthAxis;
    const glm::dvec3 up = size.z * verticalAxis;
    // Both diagonals are needed, each from the base to the top. For a square box turned by 45
    // degrees one diagonal runs along y, and its two corners alone would give a box with no extent
    // in x.
    footprintBox.expandByPoint(glm::vec3(p - (along + across) / 2.0));
    footprintBox.expandByPoint(glm::vec3(p + (along + across) / 2.0 + up));
    footprintBox.expandByPoint(glm::vec3(p - (along - across) / 2.0));
    footprintBox.expandByPoint(glm::vec3(p + (along - across) / 2.0 + up));
    frame = supportFrame(p, lengthAxis, widthAxis);
    inverseFrame = glm::inverse(frame);
}

bool CuboidSupport::isUsable() const
{
    return placementFinite(position(), size, lengthAxis.x, topZ, bottomZ);
}

glm::dvec3 CuboidSupport::localPoint(const glm::dvec3 &world) const
{
    return glm::dvec3(inverseFrame * glm::dvec4(world, 1.0));
}

bool CuboidSupport::contains(const glm::dvec3 &point) const
{
    // A quick test first. The bounding box of a turned box also covers space outside it, so the
    // local test below decides.
    if (!footprintBox.containsPoint(glm::vec3(point)))
        return false;
    const glm::dvec3 l = localPoint(point);
    // In the local frame x runs along the length, y upwards from the base and z across the width.
    // A size of (10, 4, 6) holds points with x between -5 and 5, y between 0 and 6 and z between
    // -2 and 2.
    return std::abs(l.x) < size.x / 2 && std::abs(l.y - size.z / 2) < size.z / 2 &&
           std::abs(l.z) < size.y / 2;
}

bool CuboidSupport::clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                             std::vector<ToolpathPoint> &out) const
{
    const double halfLength = size.x / 2;
    // The callback gives the half length at a point; a box is equally long everywhere, so it
    // ignores its argument.
    return clipMoveThrough(
        *this, footprintBox, frame, inverseFrame, size.y / 2,
        [halfLength](const glm::dvec3 &) { return halfLength; }, from, to, out);
}

std::vector<glm::vec3> CuboidSupport::outlineSegments() const
{
    const glm::dvec3 p = position();
    const double w = size.y;
    const glm::dvec3 along = size.x * lengthAxis;
    const glm::dvec3 rise = (w / 2) * verticalAxis;
    const glm::dvec3 a = p + (-along + w * widthAxis) / 2.0;
    const glm::dvec3 b = p + (along + w * widthAxis) / 2.0;
    const glm::dvec3 c = b + rise;
    const glm::dvec3 d = a + rise;
    const glm::dvec3 a2 = p + (-along - w * widthAxis) / 2.0;
    const glm::dvec3 b2 = p + (along - w * widthAxis) / 2.0;
    const glm::dvec3 c2 = b2 + rise;
    const glm::dvec3 d2 = a2 + rise;
    // Each two entries are one edge: four around one long side, four around the other, then four
    // joining them across the width.
    const glm::dvec3 segments[] = {a,  b,  b,  c,  c, d,  d, a,  a2, b2, b2, c2,
                                   c2, d2, d2, a2, a, a2, b, b2, c,  c2, d,  d2};
    std::vector<glm::vec3> out;
    for (const glm::dvec3 &s : segments)
        out.emplace_back(s);
    return out;
}

namespace {

StretchProfile flatProfile(const CuboidSupport &s)
{
    StretchProfile profile;
    profile.position = glm::dvec2(s.values[0], s.values[1]);
    profile.topZ = s.topZ;
    profile.bottomZ = s.bottomZ;
    profile.halfLength = s.size.x / 2;
    profile.halfWidth = s.size.y / 2;
    return profile;
}

} // namespace

bool CuboidSupport::raisedStretch(const std::vector<ToolpathPoint> &contour,
                                  std::vector<ToolpathPoint> &out, int &closestIndex,
                                  int &firstIndex, int &lastIndex, int) const
{
    // Both indices are reset before buildStretch runs, so they hold no value from an earlier call.
    // The unnamed last argument has no effect for a box.
    firstIndex = lastIndex = -1;
    return buildStretch(contour, flatProfile(*this), StretchMoves::Raised, out, closestIndex,
                        firstIndex, lastIndex);
}

bool CuboidSupport::bridgeStretch(const std::vector<ToolpathPoint> &contour,
                                  std::vector<ToolpathPoint> &out, int &closestIndex,
                                  int &firstIndex, int &lastIndex) const
{
    firstIndex = lastIndex = -1;
    return buildStretch(contour, flatProfile(*this), StretchMoves::BridgedFlat, out, closestIndex,
                        firstIndex, lastIndex);
}

} // namespace toolpath
