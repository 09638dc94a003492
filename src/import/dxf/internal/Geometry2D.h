#pragma once

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>

// Two-dimensional geometry of a DXF drawing, in drawing units (taken as
// millimetres): polylines, circles and sampled arcs, each with the layer it
// came from. Plain data without GL; any thread.
namespace dxfwrap {

class Geometry2D
{
public:
    enum Type : std::int32_t
    {
        TypeLineList = 1,
        TypeCircle = 2,
        TypeArc = 3,
        // Absorbed into another object by join; consumers skip it.
        TypeJoined = 4,
        TypeNone = 5,
    };

    Geometry2D() = default;
    Geometry2D(const Geometry2D &) = default;
    Geometry2D &operator=(const Geometry2D &) = default;
    virtual ~Geometry2D();

    // A copy of the same class.
    virtual std::unique_ptr<Geometry2D> clone() const;
    // Appends the points of a touching piece of the same layer and marks it
    // TypeJoined; false when the two do not chain.
    virtual bool join(Geometry2D *other);
    // Maps every point p to m * p + t. m is a rotation, possibly mirrored.
    virtual void transform(const glm::mat2 &m, const glm::vec2 &t);

    std::int32_t tag = 0;
    std::string layer;
    std::int32_t type = TypeNone;
};

// True when a and b lie less than 1e-4 apart.
bool samePoint(const glm::vec2 &a, const glm::vec2 &b);

} // namespace dxfwrap
