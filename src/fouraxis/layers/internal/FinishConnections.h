#pragma once

#include "../CombinedMds.h"

#include "../../collision/MeshCollisionGeometry.h"
#include "../../collision/ToolBody.h"
#include "../../collision/ToolPose.h"
#include "../../sections/LayeredSections.h"

#include <array>

class JobContext;

namespace fouraxis {

struct FinishConnectionParams
{
    float atomicSpacing = 0.1f;
    bool fastChecks = false;         // FAST mesh checks: the contact filter and planned links
    bool dynamicSafetyRadius = true; // the safety cylinder from the part's extent
    float safetyClearance = 1.0f;
    float manualSafetyRadius = 150.0f;
    const ToolBody *cutter = nullptr;
    bool tapered = false;
    const MeshCollisionGeometry *geometry = nullptr;
};

// The finish layers as one ordered, closed pose loop each: per layer (on the OpenMP team) the
// FAST contact filter when mesh checks are on, then the loop assembly with checked links on a
// safety cylinder sized for the layer. Statistics go to standard error. The input is left
// unchanged; the first error of any layer is rethrown after the loop. With a job the layers
// report their share done and a Stop ends the call with JobCancelled, asked between poses.
CombinedMds planFinishConnections(const CombinedMds &mds, const LayerContourMap &sliceContours,
                                  const std::array<float, 3> &axis,
                                  const FinishConnectionParams &params, JobContext *job = nullptr);

// Checks every pose of the layer against the mesh: a colliding pose is turned (on a held
// stable axis, or up to 20 degrees within its free directions) or nudged along its normal up
// to 0.1 mm; one that cannot be freed is dropped and splits its piece. Links next to a
// repaired pose are checked, and a blocked link gets a short planned detour or splits too.
void filterLayerContacts(MdsLayer &layer, const CombinedMds &mds,
                         const MeshCollisionGeometry &geometry, const ToolBody &cutter,
                         const JobContext *job = nullptr);

// True when the move between two consecutive poses is free: sampled along its written
// four-axis interpolation when A turns, and with pureTranslation as a swept translation.
bool checkPoseLink(const CombinedMds &mds, const MeshCollisionGeometry &geometry,
                   const ToolBody &cutter, const MdsPose &a, const MdsPose &b,
                   bool pureTranslation);

// The poses between two on the faces of one convex edge, for the tool to keep touching the
// part round it: along the first face onto the edge (where the contacts' tangent lines meet,
// at most 2.5 mm on), the centre (the tip for a flat end) swinging about the edge in steps of
// at most a degree with the direction turning, then along the second face. Every pose and
// every written move from `from` through them to `to` is checked against the mesh; empty
// when there is no such edge or any check fails.
std::vector<MdsPose> pivotAboutEdge(const CombinedMds &mds, const MeshCollisionGeometry &geometry,
                                    const ToolBody &cutter, const MdsPose &from,
                                    const MdsPose &to);

// Moves the layers into a new result and recounts its poses; completed when any remain.
CombinedMds recountMdsPoses(CombinedMds &source);

} // namespace fouraxis
