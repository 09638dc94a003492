/*
 * Holds a circle's centre, radius and direction, and moves it by a matrix and an offset.
 */
#include "internal/Circle.h"

namespace dxfwrap {

Circle::Circle(const glm::vec2 &centre, float r, const std::string &layerName)
    : Circle(centre, r, true, layerName)
{
}

Circle::Circle(const glm::vec2 &centre, float r, bool counterClockwise,
               const std::string &layerName)
    : center(centre), radius(r), ccw(counterClockwise ? 1 : 0)
{
    layer = layerName;
    type = TypeCircle;
}

std::unique_ptr<Geometry2D> Circle::clone() const
{
    return std::make_unique<Circle>(*this);
}

void Circle::transform(const glm::mat2 &m, const glm::vec2 &t)
{
    center = m * center + t;
    // A negative determinant means a mirror, which reverses the direction. The radius stays, which
    // suits matrices that keep lengths.
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    if (det < 0.0f)
        ccw = ccw == 1 ? 0 : 1;
}

} // namespace dxfwrap
