/*
 * Outlines an ellipse with the segment rule and outline builder it shares with the circle.
 */
#include "internal/EllipseGeometry.h"

#include "CircleGeometry.h"

#include <cmath>

EllipseGeometry::EllipseGeometry(float x, float y, float rx, float ry)
{
    drawMode = kDrawLines;
    setEllipse(glm::vec2(x, y), rx, ry, 0.0f);
}

Geometry *EllipseGeometry::clone() const
{
    auto *copy = new EllipseGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void EllipseGeometry::setEllipse(const glm::vec2 &center, float rx, float ry, float zValue)
{
    centerX = center.x;
    centerY = center.y;
    radiusX = rx;
    radiusY = ry;
    z = zValue;
    // Uses pi times the sum of the radii as the perimeter, exact only for a circle: radii 2 and 1
    // give 1885 segments.
    segmentCount = circleSegmentCount((static_cast<double>(rx) + ry) * 3.141592653589793);
    rebuild(segmentCount);
}

void EllipseGeometry::rebuild(int n)
{
    // Radii 3 and -1 still give a positive length, so each radius is tested separately.
    if (!std::isfinite(centerX) || !std::isfinite(centerY) || !std::isfinite(z) ||
        !std::isfinite(radiusX) || !std::isfinite(radiusY) || radiusX <= 0.0f ||
        radiusY <= 0.0f || n < 1) {
        segmentCount = 0;
        clearAttributes();
        return;
    }
    segmentCount = setEllipseOutline(*this, centerX, centerY, radiusX, radiusY, z, n);
}
