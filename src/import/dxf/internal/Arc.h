#pragma once

#include "Circle.h"

#include <vector>

namespace dxfwrap {

// A circle part sampled by chords that keep within kArcChordTolerance of it.
// The points run from start to end counter-clockwise when ccw is 1, from end
// to start clockwise when it is 0. Angles are kept in double: in single
// precision a nearly full turn can end where it starts.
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

// Chords of one arc by its radius and sweep (radians), within the chord
// tolerance; a huge radius gets at most kMaxArcSegments so that it cannot
// exhaust the memory. 0 for values that are not finite.
constexpr long long kMaxArcSegments = 65536;
long long arcSegmentCount(double radius, double sweep);
// Chords of a full circle, within the chord tolerance: 12 to
// kMaxArcSegments; 0 for a radius that is not finite or not positive.
int circleSegmentCount(double radius);

} // namespace dxfwrap
