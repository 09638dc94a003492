#pragma once

// The toolpath value: what the generators return and the preview, the G-code writers and the
// export read.

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolpath {

// The kind of the move that ends at a toolpath point.
enum class MoveKind : std::uint8_t
{
    Cut,      // a feed move that cuts; for a laser, that burns
    Plunge,   // a feed move down into the material
    Rapid,    // a move that does not cut
    Retract,  // a rise away from the material that does not cut
    LaserOff, // a laser move with the beam off
};

// Moves that cut: the writers reach them at a feed.
constexpr bool isCutting(MoveKind kind)
{
    return kind == MoveKind::Cut || kind == MoveKind::Plunge;
}

// Moves that do not cut: rapids, retracts and laser moves with the beam off.
constexpr bool isTravel(MoveKind kind)
{
    return !isCutting(kind);
}

// One generated toolpath: its points in machining order, the kind of the move that ends at each
// point, and named per-point channels, each empty or holding one entry per point. A writer that
// reads a channel fails on a point without an entry (see gcode::ToolpathGeometry). Lengths in mm,
// angles in degrees unless named otherwise. A plain value without GL: copy it, or share one
// immutable value as std::shared_ptr<const Toolpath> where a scene's preview and the export
// read the same path.
struct Toolpath
{
    std::vector<glm::vec3> positions;
    std::vector<MoveKind> kinds;

    // Milling: 1 where the tool rises to the retract height before the move to the point; any
    // other value asks for nothing.
    std::vector<std::int32_t> retractBefore;
    // Rotary relief: the A angle of each point in thousandths of a degree.
    std::vector<std::int32_t> aAngles;
    // Rotary relief: non-zero puts the point's radial height below the axis.
    std::vector<std::int32_t> negativeRadius;
    // Tangential knife: the blade's C angle at each point.
    std::vector<double> knifeAngles;
    // Rotary relief: the factor on the feed rate at each point.
    std::vector<double> feedFactors;
    // Laser: the power at each point as a fraction of full power.
    std::vector<float> laserPower;

    // Four-axis relief: the A position of the whole toolpath.
    double rotationAngle = 0.0;

    std::size_t size() const { return positions.size(); }
    bool empty() const { return positions.empty(); }

    // Appends a point reached by a move of that kind; the channels are left as they are.
    void append(glm::vec3 position, MoveKind kind);
    // A kind for every point, and every channel empty or one entry per point.
    bool consistent() const;
};

bool operator==(const Toolpath &a, const Toolpath &b);
inline bool operator!=(const Toolpath &a, const Toolpath &b)
{
    return !(a == b);
}

} // namespace toolpath
