#pragma once

#include "../ConnectedPath.h"

#include "../../collision/MeshCollisionGeometry.h"
#include "../../radial/PlannerMesh.h"

#include <tridexel/CutterShape.h>

#include <cstdint>
#include <optional>
#include <vector>

class JobContext;

namespace fouraxis::middletool {

// A model triangle with its box, in double.
struct ModelTriangle
{
    Point3d v[3];
    Point3d boxMin;
    Point3d boxMax;
};

struct ModelTreeNode
{
    Point3d boxMin;
    Point3d boxMax;
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

// What the connection tests the middle tool against, built once and then only read. A flat
// tool of the detailed profile uses the shared mesh checks; every other tool a box tree of
// the triangles against capsules of its profile.
struct MiddleCollisionModel
{
    tridexel::CutterShape tool;
    std::optional<MeshCollisionGeometry> mesh;
    std::vector<ModelTriangle> triangles;
    std::vector<ModelTreeNode> nodes;
    std::int32_t root = -1;
};

// The points closer than radius to the tool axis from start to end (mm from the tip).
struct ToolCapsule
{
    double start = 0;
    double end = 0;
    double radius = 0;
    double radiusSquared = 0;
};

// One end of a direct link as the sampled sweep takes it.
struct LinkEndpoint
{
    float position[3] = {0, 0, 0};
    float direction[2] = {1, 0};
    float angle = 0;
};
LinkEndpoint linkEndpoint(const Point3d &position, const Point3d &direction);

MiddleCollisionModel buildMiddleCollisionModel(const std::vector<MeshTriangle> &triangles,
                                               const tridexel::CutterShape &tool);

// The tool's revolution profile as capsules, each 0.002 mm thinner so that a graze does not
// count; the shank above the cutting length is always covered at the shank radius.
std::vector<ToolCapsule> buildToolCapsules(const tridexel::CutterShape &tool);

// Whether the tool with its tip at p and its axis along d (planar) keeps off the model. Every
// test answers "not clear" for a model without mesh and triangles.
bool isPoseClear(const MiddleCollisionModel &model, const std::vector<ToolCapsule> &capsules,
                 const Point3d &p, const Point3d &d);
// The straight move of the tip from a to b at the fixed direction d.
bool isSegmentSweepClear(const MiddleCollisionModel &model,
                         const std::vector<ToolCapsule> &capsules, const Point3d &a,
                         const Point3d &b, const Point3d &d);
// The poses strictly between the two ends, tips linear and axis turning the short way, at most
// step mm and 0.5 degrees apart.
bool isLinkSweepClear(const MiddleCollisionModel &model, const std::vector<ToolCapsule> &capsules,
                      const LinkEndpoint &first, const LinkEndpoint &second, double step);

struct ScreeningCounts
{
    std::uint64_t segmentsScreened = 0;
    std::uint64_t pathsScreened = 0;
    std::uint64_t pathsRejected = 0;
};

// Marks (1) every path one of whose segments is not clear, each path on the OpenMP team
// writing only its own flag. JobCancelled once the job is cancelled.
ScreeningCounts screenMiddlePaths(const MiddleCollisionModel &model,
                                  const std::vector<ToolCapsule> &capsules,
                                  const std::vector<MiddleConnectPath> &paths,
                                  std::vector<std::uint8_t> &rejected, JobContext *job = nullptr);

// The same marks for a tool that must leave `allowance` on the part: the tool grown by it all
// round (tip and shank, the tip that much further down its axis) against the triangles.
ScreeningCounts screenMiddlePathsKeeping(const std::vector<MeshTriangle> &triangles,
                                         const tridexel::CutterShape &tool, double allowance,
                                         const std::vector<MiddleConnectPath> &paths,
                                         std::vector<std::uint8_t> &rejected,
                                         JobContext *job = nullptr);

// Exact primitives of the tests, exposed for their own checks.
double pointTriangleDistanceSquared(const Point3d &p, const Point3d &a, const Point3d &b,
                                    const Point3d &c);
double segmentSegmentDistanceSquared(const Point3d &p0, const Point3d &p1, const Point3d &q0,
                                     const Point3d &q1);
double segmentTriangleDistanceSquared(const Point3d &p0, const Point3d &p1, const Point3d tri[3]);
double triangleTriangleDistanceSquared(const Point3d a[3], const Point3d b[3]);

} // namespace fouraxis::middletool
