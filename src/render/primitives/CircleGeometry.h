#pragma once

#include "Geometry.h"

#include <glm/vec2.hpp>

// Closed circle outline parallel to XY, split by its length (about 0.005 per
// segment, 12 to 65536 segments). Invalid parameters leave it empty.
class CircleGeometry : public Geometry
{
public:
    CircleGeometry(float x, float y, float r);
    explicit CircleGeometry(float r);
    Geometry *clone() const override;
    void setCircle(const glm::vec2 &center, float r, float z);
    void rebuild(int n);

    float centerX = 0.0f;
    float centerY = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    int segmentCount = 32;
};

// Segments for a curve of the given length: 0 for a length that is not
// finite or not positive, else ceil(length / 0.005) within [12, 65536].
int circleSegmentCount(double length);

// Sets g's attributes to the closed outline of the ellipse of radii rx, ry about (cx, cy) at
// height z, n segments as line pairs (n at most 65536, 12 below 13), and uploads them.
// Returns the segments made. The values are finite, the radii and n above 0.
int setEllipseOutline(Geometry &g, float cx, float cy, float rx, float ry, float z, int n);
