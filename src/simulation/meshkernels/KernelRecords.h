#pragma once

#include <geometry/mesh/MeshData.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulation {

// Records that cross between the host and the mesh kernels. Their byte layouts are what the
// OpenCL C texts declare: single-precision, no padding but where the offsets below say.
struct Point_CL
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Triangle_CL
{
    Point_CL a;
    Point_CL b;
    Point_CL c;
};

struct ClosetInfo_CL
{
    Point_CL closet_point;
    std::uint8_t relation = 0;
    float dist_sqrd = 0.0f;
    std::uint8_t intersect_knief = 0;
};

constexpr int kNearInfoCapacity = 20;

struct NearInfo_CL
{
    Point_CL near_points[kNearInfoCapacity];
    std::int32_t real_near_point = 0;
    Point_CL near_face_normals[kNearInfoCapacity];
    float near_face_areas[kNearInfoCapacity] = {};
    std::int32_t real_near_face = 0;
};

static_assert(sizeof(Point_CL) == 12, "Point_CL crosses to the device as 12 bytes");
static_assert(sizeof(Triangle_CL) == 36, "Triangle_CL crosses to the device as 36 bytes");
static_assert(sizeof(ClosetInfo_CL) == 24 && offsetof(ClosetInfo_CL, relation) == 12 &&
                  offsetof(ClosetInfo_CL, dist_sqrd) == 16 &&
                  offsetof(ClosetInfo_CL, intersect_knief) == 20,
              "ClosetInfo_CL crosses to the device as 24 bytes");
static_assert(sizeof(NearInfo_CL) == 568, "NearInfo_CL crosses to the device as 568 bytes");

// The triangles of a triangle mesh as kernel records, in index order; an index outside the
// position list drops its triangle (meshes come from imported files).
std::vector<Triangle_CL> trianglesOf(const MeshData &mesh);

} // namespace simulation
