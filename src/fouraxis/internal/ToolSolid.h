#pragma once

#include "../collision/MeshCollisionGeometry.h"
#include "../collision/ToolBody.h"
#include "../collision/ToolPose.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fouraxis::detail {

struct Vec3
{
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double s, Vec3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(Vec3 a);
inline Vec3 vec(const double p[3])
{
    return {p[0], p[1], p[2]};
}

// A band of the solid between heights z0 and z1: radius rho0 at z0 growing by slope k per mm.
struct Band
{
    double z0, z1, rho0, k;
};

// The tool body as bands along its axis, measured up from the tip.
struct ToolSolid
{
    int kind = 0;
    double r = 0;       // tip radius
    double shank = 0;   // shank radius
    double cutting = 0; // cutting length
    double top = 0;     // overall length plus holder: where the body ends
    double tanAlpha = 0;
    bool ball = false;
    double ballTop = 0;          // h: where the taper leaves the ball
    double widest = 0;           // largest radius of the body
    std::array<Band, 6> bands{}; // at most cone, cylinder, shank and holder
    int bandCount = 0;

    double inflation(double c) const { return (1 + tanAlpha) * c; }
    // Radius of the body at height o in [0, top]; never falls with height.
    double profileRadius(double o) const;
};

ToolSolid makeToolSolid(const ToolBody &tool);

// The local frame of a pose: w along the axis, u and v across it.
struct PoseFrame
{
    Vec3 tip, w, u, v;
};
PoseFrame makePoseFrame(const PlanningToolPose &pose);

// Conservative: false only when no point of the box (centre q relative to the tip, half
// extents e, extra margins ma, mu, mv along w, u, v) can be within the grown body.
bool boxMayTouchTool(const ToolSolid &solid, const PoseFrame &frame, Vec3 q, Vec3 e, double ma,
                     double mu, double mv, double c);

// Exact test of one triangle against the grown body at the frame's pose.
bool triangleTouchesTool(const ToolSolid &solid, const PoseFrame &frame, const Vec3 tri[3],
                         double c, double tolerance);

// triangleTouchesTool without the bounds of the triangle itself that only spare its exact
// test work: the answer the quick test has to give.
bool plainTriangleTouchesTool(const ToolSolid &solid, const PoseFrame &frame, const Vec3 tri[3],
                              double c, double tolerance);

// A point in the frame: across u and v, along w from the tip.
inline Vec3 toPoseFrame(const PoseFrame &frame, Vec3 p)
{
    const Vec3 d = p - frame.tip;
    return {dot(d, frame.u), dot(d, frame.v), dot(d, frame.w)};
}

// triangleTouchesTool of corners already in the frame, for triangles sharing corners.
bool localTriangleTouchesTool(const ToolSolid &solid, const Vec3 local[3], double c,
                              double tolerance);

// False only when no triangle whose corners are among the points, all in the frame, can pass
// localTriangleTouchesTool: the first tests of each part of the body on their common bounds.
bool localPointsMayTouchTool(const ToolSolid &solid, const Vec3 *local, int count, double c,
                             double tolerance);

// toolPoseCollides with the body already made, for callers that query one tool many times.
bool solidPoseCollides(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                       const PlanningToolPose &pose, double clearance, double tolerance);

// solidPoseCollides, trying first the triangle (by its index in tree order) that answered an
// earlier query and keeping the one that answers this; the answer is the walk's either way.
bool solidPoseCollidesWitnessed(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                                const PlanningToolPose &pose, double clearance, double tolerance,
                                std::uint64_t &witness);

// Whether the body at the pose touches the geometry grown by inner and by outer: as two
// solidPoseCollides calls, except that outer is left unknown (false) once inner is true.
struct PoseCollisions
{
    bool inner = false, outer = false;
};
PoseCollisions solidPoseCollidesTwice(const MeshCollisionGeometry &geometry,
                                      const ToolSolid &solid, const PlanningToolPose &pose,
                                      double inner, double outer, double tolerance);

// The tree walk of a query box: skips nodes disjoint from the box or rejected by
// boxMayTouchTool (node centre relative to centre, margins as given), and calls visit on the
// leaves' triangles until it answers true.
template <typename Visit>
bool walkTree(const MeshCollisionGeometry &g, const ToolSolid &solid, const PoseFrame &frame,
              const double qmin[3], const double qmax[3], Vec3 centre, double ma, double mu,
              double mv, double c, Visit &&visit)
{
    if (g.nodes.empty())
        return false;
    int stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const CollisionBvhNode &n = g.nodes[static_cast<std::size_t>(stack[--depth])];
        bool disjoint = false;
        for (int i = 0; i < 3; ++i)
            disjoint = disjoint || n.boxMax[i] < qmin[i] || n.boxMin[i] > qmax[i];
        if (disjoint)
            continue;
        const Vec3 mid{(n.boxMin[0] + n.boxMax[0]) / 2, (n.boxMin[1] + n.boxMax[1]) / 2,
                       (n.boxMin[2] + n.boxMax[2]) / 2};
        const Vec3 half{(n.boxMax[0] - n.boxMin[0]) / 2, (n.boxMax[1] - n.boxMin[1]) / 2,
                        (n.boxMax[2] - n.boxMin[2]) / 2};
        if (!boxMayTouchTool(solid, frame, mid - centre, half, ma, mu, mv, c))
            continue;
        if (n.left < 0) {
            for (std::uint64_t t = n.first; t < n.end; ++t) {
                if (visit(g.triangles[t]))
                    return true;
            }
            continue;
        }
        // Right below left, so the left child is visited first.
        stack[depth++] = n.right;
        stack[depth++] = n.left;
    }
    return false;
}

} // namespace fouraxis::detail
