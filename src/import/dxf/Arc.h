#pragma once

#include "Circle.h"

#include <vector>

namespace dxfwrap {

// A circle part sampled about every 0.005 drawing units. The points run
// from start to end counter-clockwise when ccw is 1, from end to start
// clockwise when it is 0. Angles are kept in double: in single precision a
// nearly full turn can end where it starts.
class Arc : public Circle
{
public:
    // endAngle must not be below startAngle (radians).
    Arc(const Circle &circle, const glm::vec2 &startPoint, const glm::vec2 &endPoint,
        double startAngleRad, double endAngleRad, const std::string &layerName);

    std::unique_ptr<Geometry2D> clone() const override;
    bool join(Geometry2D *other) override;
    void transform(const glm::mat2 &m, const glm::vec2 &t) override;

    std::vector<glm::vec2> points;
    glm::vec2 start{0.0f};
    glm::vec2 end{0.0f};
    double startAngle = 0.0;
    double endAngle = 0.0;
    double sweep = 0.0;
};

// Chords of one arc, by its length (one per 0.005 units); longer arcs get
// kMaxArcSegments so that a huge radius cannot exhaust the memory.
constexpr long long kMaxArcSegments = 65536;
long long arcSegmentCount(double length);

} // namespace dxfwrap
