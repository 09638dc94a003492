#pragma once

#include "../../collision/MeshCollisionGeometry.h"
#include "../../collision/internal/RetractRuns.h"
#include "../../collision/ToolBody.h"
#include "../../collision/ToolPose.h"
#include "../../layers/CombinedMds.h"
#include "../../layers/internal/PlaneFrame.h"
#include "../../layers/internal/SliceKernel.h"
#include "../../sections/LayeredSections.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class JobContext;

namespace fouraxis {

// How the finish program is joined, thinned and proved. The mesh and the contours are the
// caller's and must outlive the call; either may be absent.
struct FinishExportOptions
{
    bool fast = false; // FAST validation; else FULL
    const MeshCollisionGeometry *geometry = nullptr;
    bool simplify = false;
    float chordTolerance = 0.004f; // mm
    bool adaptiveLinks = false;
    float linkMaxDistance = 0; // mm
    float linkMaxAngle = 0;    // degrees
    bool dynamicSafetyRadius = false;
    float clearance = 0;                            // mm
    const LayerContourMap *sliceContours = nullptr; // model coordinates
};

struct FinishLinkStats
{
    std::uint64_t directLinks = 0;
    std::uint64_t retractLinks = 0;
    std::uint64_t reselectedEntries = 0;
    std::uint64_t candidateChecks = 0;
    float radiusMin = FLT_MAX;
    float radiusMax = 0;
    double radiusSum = 0;
};

// The dedup append every export list goes through: a pose equal to the last one (positions
// and directions within 1e-6 mm squared-distance 1e-12, same rapid byte) is not added.
void appendFinishPose(std::vector<FinishPathPoint> &list, const FinishPathPoint &pose);

// Where the pose's tool axis leaves the cylinder of radius radius about the rotary axis; a
// rapid copy of the pose with the new x and y.
FinishPathPoint retractPointAtRadius(const FinishPathPoint &pose, float radius);

// More than three poses, the first and last exactly equal in position and direction.
bool isClosedLayerLoop(const std::vector<FinishPathPoint> &list);

// Up to four cutting poses of a closed layer within maxDistance (mm) and maxAngle (degrees)
// of w, best first: (index, score), ties by index.
std::vector<std::pair<std::size_t, float>>
closedEntryCandidates(const FinishPathPoint &w, const std::vector<FinishPathPoint> &list,
                      float maxDistance, float maxAngle);

// The rapid arc about the rotary axis at radius radius from start's angle to end's, the
// short way, in steps of at most 2 mm; its last pose is end at start's height.
void appendSafetyArc(std::vector<FinishPathPoint> &list, const FinishPathPoint &start,
                     const FinishPathPoint &end, std::int32_t layer, float radius);

// A layer's contours projected into its plane, polygons of more than two points.
using ProjectedContours = std::vector<PlanePolygon>;

// The tool axis from offset to length along the direction (model coordinates) meets one of
// the contours: an end inside one or an edge crossed.
bool shankHitsContours(const Vec3 &position, const Vec3 &direction,
                       const ProjectedContours &contours, const PlaneFrame &frame, float length,
                       float offset);
// The axis at the poses strictly between a and b (0.1 mm and 1 degree apart) meets any list.
bool shankSweepHitsContours(const FinishPathPoint &a, const FinishPathPoint &b,
                            const std::vector<const ProjectedContours *> &lists,
                            const PlaneFrame &frame, float length, float offset);

// Joins the finish layers of one combined result: safety radii, the links and retracts
// between consecutive layers and the entry and exit retracts. Planning coordinates.
class FinishLayerLinker
{
public:
    FinishLayerLinker(const CombinedMds &mds, const ToolBody &tool, float manualSafetyRadius,
                      const FinishExportOptions &options,
                      const std::vector<std::vector<FinishPathPoint>> &layers);

    // The fallback safety-cylinder radius the program header reports.
    float safetyRadius() const { return m_safe; }

    float retractRadiusAt(std::int32_t layer, const FinishPathPoint &pose) const;
    float linkRetractRadius(const FinishPathPoint &w, const FinishPathPoint &n) const;
    // FULL: an adjacent layer's entry reached straight, proven against the mesh and the
    // contours.
    bool tryDirectLayerLink(const FinishPathPoint &w, const FinishPathPoint &n) const;
    // FAST: a short planned transfer; empty when none.
    std::vector<PlanningToolPose> planFastLayerLink(const FinishPathPoint &w,
                                                    const FinishPathPoint &n) const;

    // The export list from the layer lists (entries of closed layers may be rotated). Prints
    // the entry line on standard error. JobCancelled once the job is cancelled.
    std::vector<FinishPathPoint> buildExportList(std::vector<std::vector<FinishPathPoint>> layers,
                                                 FinishLinkStats &stats,
                                                 JobContext *job = nullptr) const;

private:
    std::vector<const ProjectedContours *> neighbourContours(std::int32_t a, std::int32_t b) const;
    bool tryLiftedLink(float f, const FinishPathPoint &w, const FinishPathPoint &wr,
                       const FinishPathPoint &n, const FinishPathPoint &nr,
                       const std::vector<const ProjectedContours *> &lists, FinishPathPoint &wl,
                       FinishPathPoint &nl) const;
    FinishPathPoint toModel(const FinishPathPoint &p) const;
    bool meshClear(const FinishPathPoint &from, const FinishPathPoint &to) const;

    const CombinedMds &m_mds;
    const ToolBody &m_tool;
    FinishExportOptions m_options;
    PlaneFrame m_frame;
    float m_length = 0;
    float m_tipDiameter = 0;
    float m_diameter = 0;
    float m_toolRadius = 0;
    std::map<std::int32_t, float> m_radiusTable;
    float m_tableMax = 0;
    float m_safe = 0;
    std::map<std::int32_t, ProjectedContours> m_contours; // layers with at least one contour
};

} // namespace fouraxis
