#pragma once

#include <string>

namespace simulation {

// OpenCL C texts of the mesh kernels, compiled at run time from these constants (nothing is
// read from files). Pieces are exposed so a routine with a kernel of its own compiles it after
// the shared records and helpers instead of copying them.

// `Point_CL`, `Triangle_CL`, `ClosetInfo_CL`, `NearInfo_CL` (the layouts of KernelRecords.h)
// and the vector helpers `sub`, `add`, `mul`, `dot`, `cross`, `len_sq`, `normalize` on
// Point_CL. Floating-point contraction is off so device results match the host twins.
const std::string &meshKernelRecordsSource();

// The records plus the geometric helpers `closest_point_segment`, `point_to_triangle` and
// `atomicMaxFloat`.
const std::string &meshKernelCommonSource();

// Program A, string 1: the common source and the kernels `generate_height_map` and `calc`.
// A routine that needs a further kernel of this program appends its text after this string.
const std::string &programAString1();

// Program A, string 2: the cutter tests `checkBallKniefIntersect_CL`,
// `checkFlatKniefIntersect_CL`, `checkTraperKniefIntersect_CL`, `checkKniefIntersect_CL` and
// the kernel `refine_bisect`. Compiled after string 1.
const std::string &programAString2();

// Program B: the records, `aabb_intersect` and the kernels `intersect_aabb` and
// `intersect_triangles`.
const std::string &programBSource();

} // namespace simulation
