#pragma once

namespace simulation::BVHImp {

// The OpenCL C text of the BVH queries: bvh_query_array, bvh_query_array_all,
// bvh_query_array_cylinder and bvh_query_map over the uploaded node, triangle and index arrays.
const char *bvhKernelSource();

} // namespace simulation::BVHImp
