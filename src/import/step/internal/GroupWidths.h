#pragma once

// The width of a strip-like face group (a chamfer, a fillet, a flat between two walls),
// measured between its two main boundaries; and fillet groups joined through the spherical
// patches where three of them meet.

#include "EdgeFaceTable.h"
#include "GroupBoundaries.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace WidthStatus {
constexpr const char *NotStarted = "not_started";
constexpr const char *CompoundBuildFailed = "compound_build_failed";
constexpr const char *ExactDistanceFailed = "exact_distance_failed";
constexpr const char *ExactDistanceTooSmall = "exact_distance_too_small";
constexpr const char *ExactMetricFailed = "exact_metric_failed";
constexpr const char *SamplePointFailed = "sample_point_failed";
constexpr const char *SampleVertexFailed = "sample_vertex_failed";
constexpr const char *SampleDistanceFailed = "sample_distance_failed";
constexpr const char *SampleDistanceTooSmall = "sample_distance_too_small";
constexpr const char *SampleMetricFailed = "sample_metric_failed";
constexpr const char *NonFiniteSampledWidth = "non_finite_sampled_width";
constexpr const char *OkSharedVertexVariableWidth = "ok_shared_vertex_variable_width";
constexpr const char *OkVariableGroupWidth = "ok_variable_group_width";
constexpr const char *Ok = "ok";
} // namespace WidthStatus

namespace WidthMethod {
constexpr const char *BoundaryChord = "boundary_chord";
constexpr const char *SupportSetback = "support_setback";
} // namespace WidthMethod

// How one width measurement went.
struct WidthDiagnostics
{
    const char *status = WidthStatus::NotStarted;
    const char *method = WidthMethod::BoundaryChord;
    double exactDistance = 0.0; // between the two boundaries
    double metric = 0.0;        // width of the exact closest pair; 0 for boundaries that touch
    double sampledMin = 0.0;
    double sampledMax = 0.0;
    double tolerance = 0.0; // the spread a steady width may have
};

// The exact smallest distance between two shapes and its points; false when OpenCASCADE finds
// none or a distance that is not finite.
bool exactShapeDistance(const TopoDS_Shape &a, const TopoDS_Shape &b, double &distance, gp_Pnt &onA,
                        gp_Pnt &onB);

// The width of separation s (from boundary A to B). Chord: its length. Setback: the larger of
// the two setbacks across the corner line of supports with normals nA and nB, each measured
// within its support. The vectors the width is made of are appended; false below 0.01 or when
// the supports do not cross.
bool widthMetric(const gp_Vec &s, bool setback, const gp_Vec &nA, const gp_Vec &nB,
                 std::vector<glm::dvec3> &vectors, double &width);

// What the two samplings of one measurement share.
struct WidthSampling
{
    WidthDiagnostics *diagnostics = nullptr;
    bool sharedEnds = false;
    bool setback = false;
    gp_Vec normalA;
    gp_Vec normalB;
    std::vector<glm::dvec3> vectors;
    double minimum = 0.0;
    double maximum = 0.0;
    gp_Pnt bestA;
    gp_Pnt bestB;
};

// Samples the boundary's edges (5 points each; 41 for a shared-ends pair) against other, the
// compound of the other boundary, folding each width into the running range; samplesOnA: the
// sampled boundary is A. False at the first sample that fails, with its status.
bool sampleBoundaryDistances(WidthSampling &sampling, const Boundary &boundary,
                             const TopoDS_Shape &other, bool samplesOnA);

// Decides whether the group (ascending members, root first, of kind kind) is a strip between
// two supports and, when it is, writes its width to every member.
void classifyGroupWidth(const std::vector<std::int32_t> &members, FaceGroupKind kind,
                        const TopTools_IndexedMapOfShape &faces,
                        const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                        std::vector<FaceRecord> &records);

// Joins each spherical corner (a sphere tangent to three fillets of its radius) with the
// fillet groups it touches in parent (indexed by face id, smaller root parent), gives the
// joined curved faces the group, and shares a width the fillets agree on with faces that
// have none.
void mergeSphericalCorners(const TopTools_IndexedMapOfShape &faces,
                           const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                           std::vector<std::int32_t> &parent, std::vector<FaceRecord> &records);
