#pragma once

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/ToolPose.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fouraxistest {

// Axis-aligned box as twelve triangles, outward facing.
void addBox(std::vector<fouraxis::MeshTriangle> &out, const double lo[3], const double hi[3]);

// A block 40 x 40 x 30 mm (z from -30 to 0) with a slot 5 mm wide along Y, 25 mm deep.
std::vector<fouraxis::MeshTriangle> deepSlotBlock();

// The triangles of an STL file of the system's sample data, or nothing when it is absent.
std::optional<std::vector<fouraxis::MeshTriangle>> packagedStl(const std::string &path);

// The triangles of a STEP part of the system's sample data meshed by OpenCASCADE through the
// program's reader, or nothing when it is absent.
std::optional<std::vector<fouraxis::MeshTriangle>> packagedStep(const std::string &path);

// packagedStep for a path ending in .step, else packagedStl.
std::optional<std::vector<fouraxis::MeshTriangle>> packagedPart(const std::string &path);

// The transform that puts the mesh's X axis on the rotary axis through its box centre.
fouraxis::PlanningTransform axisAlongMeshX(const std::vector<fouraxis::MeshTriangle> &mesh);

// A fixed-seed generator whose numbers are the same with every standard library.
class Seeded
{
public:
    explicit Seeded(std::uint32_t seed) : m_state(seed) {}
    double uniform(double lo, double hi);

private:
    std::uint64_t m_state;
};

// Random machine poses around a geometry: tips within the axial extent, between radius
// lo and hi from the axis, any A.
std::vector<fouraxis::MachinePose> posesAround(const fouraxis::MeshCollisionGeometry &g,
                                               std::uint32_t seed, int count, double lo, double hi);

// Random machine poses whose tips lie within spread (mm) of a random point on a random
// triangle, any A: the poses where a check is most likely to go wrong.
std::vector<fouraxis::MachinePose> posesNearSurface(const fouraxis::MeshCollisionGeometry &g,
                                                    std::uint32_t seed, int count, double spread);

} // namespace fouraxistest
