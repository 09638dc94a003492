/*
 * Hands the building of the line list to setPolylineLines, and uploads a clone's buffers before
 * returning it.
 */
#include "LineGeometry.h"

#include "internal/LineBuilders.h"

LineGeometry::LineGeometry()
{
    drawMode = kDrawLines;
}

Geometry *LineGeometry::clone() const
{
    auto *copy = new LineGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void LineGeometry::setPolyline(const std::vector<glm::vec2> &points, float zValue)
{
    setPolylineLines(*this, points, zValue);
}
