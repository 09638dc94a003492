#pragma once

#include "../PlannerRecords.h"

#include "../../dexel/internal/CylindricalDexelField.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fouraxis::radial {


// What the axial roughing has taken off its cylindrical stock so far, in planes across the
// planning Z axis and rays from it, so a way down into the stock can stop where the material
// really begins. The cuts are those the program writes between the poses (tip and angle moving
// linearly); a flat or ball end to the tool's length. One calling thread; the cuts run on the
// OpenMP team, plane by plane.
class RoughingStock
{
public:
    // Planes from zMin to zMax; the plane and ray spacings grow so the field stays bounded.
    RoughingStock(float stockRadius, float zMin, float zMax, float toolRadius, bool ball,
                  float toolLength);

    // Takes out what each move into a cutting pose of poses[from..] sweeps (a move from
    // poses[from - 1] included when from > 0).
    void cutMoves(const std::vector<ToolPose> &poses, std::size_t from);

    // The farthest from the axis, along the tool's ray at the pose's angle, that material
    // still lies within the tool's reach sideways at the pose's Z: a tip above it comes down
    // that ray to there through cut stock only. 0 when none is left.
    float materialTopAlong(const ToolPose &pose) const;

private:

    // The tool with its tip at (x, y) and anywhere from z0 to z1, its axis (dx, dy).
    struct Placement
    {
        double x = 0, y = 0, z0 = 0, z1 = 0, dx = 1, dy = 0;
    };
    // What the placement takes off the plane's rays.
    void cutSection(std::int64_t level, const Placement &placement);
    std::int64_t firstPlane(double z) const;

    float m_radius;
    float m_toolRadius;
    bool m_ball;
    float m_toolLength;
    float m_zMin;
    float m_zStep;
    std::int32_t m_planes = 0;
    std::int32_t m_rays = 0;
    double m_angleStep = 0;
    std::vector<double> m_cos, m_sin;
    std::vector<DexelIntervals> m_cells; // plane-major
};

} // namespace fouraxis::radial
