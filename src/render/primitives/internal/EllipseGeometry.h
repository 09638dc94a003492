#pragma once

#include "../Geometry.h"

#include <glm/vec2.hpp>

// Closed ellipse outline parallel to XY, split like a circle.
class EllipseGeometry : public Geometry
{
public:
    EllipseGeometry(float x, float y, float rx, float ry);
    Geometry *clone() const override;
    void setEllipse(const glm::vec2 &center, float rx, float ry, float z);
    void rebuild(int n);

    float centerX = 0.0f;
    float centerY = 0.0f;
    float z = 0.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    int segmentCount = 32;
};
