#pragma once

#include "Geometry.h"

#include <vector>

// Axis line list in one colour per vertex.
class AxisGeometry : public Geometry
{
public:
    AxisGeometry(const std::vector<glm::vec3> &points, const glm::vec3 &colour);
    Geometry *clone() const override;
    void setPoints(const std::vector<glm::vec3> &points, const glm::vec3 &colour);

    glm::vec3 axisColor{1.0f};
};
