#pragma once

#include "../Geometry.h"

// Circular arc parallel to XY as a line list, one chord per 0.005 of its
// length, at most 65536.
class ArcGeometry : public Geometry
{
public:
    ArcGeometry();
    ArcGeometry(const ArcGeometry &other) = default;
    Geometry *clone() const override;

    // Angles in radians, counter-clockwise from +x. An arc shorter than half
    // a chord, turning backwards or with values that are not finite is left
    // empty.
    void setArc(float cx, float cy, float r, float startAngle, float endAngle, float zValue);

    float centerX = 0.0f;
    float centerY = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    int segmentCount = 12;
};
