#pragma once

#include "Geometry2D.h"

namespace dxfwrap {

// A full circle; ccw is 1 for counter-clockwise, 0 for clockwise.
class Circle : public Geometry2D
{
public:
    Circle(const glm::vec2 &centre, float r, const std::string &layerName);
    Circle(const glm::vec2 &centre, float r, bool counterClockwise, const std::string &layerName);

    std::unique_ptr<Geometry2D> clone() const override;
    void transform(const glm::mat2 &m, const glm::vec2 &t) override;

    glm::vec2 center{0.0f};
    float radius = 0.0f;
    std::int32_t ccw = 1;
};

} // namespace dxfwrap
