#pragma once

#include <fcl/common/types.h>

namespace fouraxistest {

// The rotation taking +z onto the unit vector: FCL's cylinders and capsules stand along z.
// Defined once, as Eigen's two-vector quaternion is seconds of optimised compile per file.
fcl::Matrix3d rotationFromZ(const fcl::Vector3d &unit);

} // namespace fouraxistest
