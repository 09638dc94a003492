#pragma once

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/ToolPose.h>

#include <memory>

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

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace fouraxistest
