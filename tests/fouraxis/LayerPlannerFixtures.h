#pragma once

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/layer_planner/internal/AtomRecords.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fouraxistest {

// The planning layers of a packaged part sliced along the mesh's X axis (the rotary axis), in
// the planning frame; nothing when the part is not installed. At most maxLayers, taken evenly
// over the part.
std::optional<std::vector<fouraxis::layerplanner::AtomLayer>>
packagedPlanningLayers(const std::string &path,
                       const fouraxis::layerplanner::SlicePlannerParams &params,
                       std::size_t maxLayers);

fouraxis::PlannerMesh plannerMeshOf(const std::vector<fouraxis::MeshTriangle> &triangles);

class FclReference;

// The atoms as the reference sees them: each contact segment a strip 0.002 high about the
// layer, for FCL.
fouraxis::MeshCollisionGeometry atomStrips(const fouraxis::layerplanner::AtomLayer &layer);

// The tool shrunk by margin all round (radii and both ends), standing at the pose, touches the
// reference. The margin covers what a sampled check may miss between its samples.
bool referenceHits(const FclReference &reference, const tridexel::CutterShape &tool,
                   const fouraxis::layerplanner::ToolPose &p, double margin);

// The first sample of the motion through the poses, taken at most 0.05 of tip travel and 0.5
// degrees of turn apart, where referenceHits holds; -1 when none does.
long firstReferenceContact(const FclReference &reference, const tridexel::CutterShape &tool,
                           const fouraxis::layerplanner::Path4d &motion, double margin);

// The finish configuration's record for a cutter, its radii and whole length.
fouraxis::layerplanner::SlicePlannerParams finishPlannerParams(const tridexel::CutterShape &tool);

struct SegmentedLayer
{
    fouraxis::layerplanner::AtomLayer layer;
    std::vector<fouraxis::layerplanner::MdsSegment> segments;
};

// packagedPlanningLayers with each layer's own accessibility and its raw MDS segments.
std::optional<std::vector<SegmentedLayer>>
packagedSegmentedLayers(const std::string &path,
                        const fouraxis::layerplanner::SlicePlannerParams &params,
                        std::size_t maxLayers);

// A circle of atoms about the centre, each compensated 1.002 out and reachable from its
// normal's direction +-spread directions.
std::vector<fouraxis::layerplanner::ContourAtom> ringContour(float cx, float cy, float radius,
                                                             int atoms, int spread);
// The segment over count atoms of the contour from first on, each with its atom's interval.
fouraxis::layerplanner::MdsSegment segmentOfAtoms(const fouraxis::layerplanner::AtomLayer &layer,
                                                  int contour, int first, int count);

// The moves a connection planned between and into cutting runs (every move into a pose that is
// not a plain cut), sampled as firstReferenceContact does: the number in contact. Moves with an
// end the reference finds in contact say nothing and are skipped; checked counts the others.
int plannedMovesInContact(const FclReference &reference, const tridexel::CutterShape &tool,
                          const fouraxis::layerplanner::Path4d &path, double margin, int &checked);

} // namespace fouraxistest
