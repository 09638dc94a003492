#pragma once

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/ToolPose.h>

#include <array>
#include <memory>
#include <vector>

namespace fouraxistest {

// The independent answer: FCL's collision of the tool body, built from FCL's own spheres and
// cylinders to the holder's top, with an FCL BVH model of the same planning-frame triangles.
// Flat and ball cutters only (FCL has no truncated cone).
class FclReference
{
public:
    explicit FclReference(const fouraxis::MeshCollisionGeometry &geometry);
    ~FclReference();

    bool collides(const fouraxis::ToolBody &tool, const fouraxis::PlanningToolPose &pose,
                  bool flutesOnly = false) const;

    // A solid of revolution about the pose's axis from its tip: an optional ball (radius > 0)
    // centred ballCentre up the axis, and cylinders {from, to, radius} along it. Shapes FCL
    // has no primitive for, such as a taper, go in as a stack of cylinders inside them.
    struct ToolStack
    {
        double ballRadius = 0;
        double ballCentre = 0;
        std::vector<std::array<double, 3>> cylinders;
        double boundRadius = 0; // the widest radius, for a first test of the whole stack
        double boundLength = 0;
    };
    bool collidesStack(const ToolStack &stack, const fouraxis::PlanningToolPose &pose) const;

    // FCL's distance from the point to the nearest triangle (0 on it).
    double distanceTo(const std::array<double, 3> &point) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace fouraxistest
