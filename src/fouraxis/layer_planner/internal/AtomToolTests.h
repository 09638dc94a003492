#pragma once

#include "AtomRecords.h"

#include <array>
#include <vector>

namespace fouraxis::layerplanner {

// Exact tests of a tool standing at a pose against an atom's contact segment. "Hit" is true
// when the tool touches it; radii are first reduced by the contact tolerance, so touching at
// exactly the radius is no hit. The tool axis runs from cl along dir for the given length.

struct AxisBox
{
    Vec3f min{};
    Vec3f max{};
};

// Touching boxes overlap.
bool boxesOverlap(const AxisBox &a, const AxisBox &b);
AxisBox atomBox(const ContourAtom &atom);
// The box of cl .. cl + length dir grown by max(tip, shank radius) - contact tolerance, >= 0.
AxisBox toolAxisBox(const ToolPose &pose, float length, const SlicePlannerParams &params);

float segmentSegmentDistanceSquared(const Vec3f &p0, const Vec3f &p1, const Vec3f &q0,
                                    const Vec3f &q1);

// The contact segment's heights and offsets against one tool axis.
struct AxisRelation
{
    double h0 = 0, dh = 0;
    std::array<double, 3> p0{}, dp{};
};
AxisRelation relateToAxis(const ContourAtom &atom, const Vec3f &base, const Vec3f &unitAxis);
// Whether the segment comes within the section from height a (radius ra) to b (radius rb),
// its radii less tau.
bool segmentHitsConeSection(const AxisRelation &rel, double tau, double a, double b, double ra,
                            double rb);

// The finish configuration's exact shape test of collision_tool.
bool atomHitsToolShape(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &atomBox,
                       const AxisBox &toolBox);

// The collision tool's radius along its axis from the tip, for the profile test and the
// hierarchy's pruning.
struct TaperProfile
{
    float length = 0;
    float clearance = 0;
    bool ball = false;
    double tip_radius = 0;
    double shank_radius = 0;
    double tangent_height = 0;
    double cone_start_radius = 0;
    double cone_end_height = 0;
    double clipped_end_height = 0;
    double clipped_end_radius = 0;
    double sin_half_angle = 0, cos_half_angle = 1, tan_half_angle = 0;
};

TaperProfile makeTaperProfile(const SlicePlannerParams &params, float length);
// Never decreasing with the height; 0 at and below the tip.
double taperProfileRadius(const TaperProfile &profile, double height);

// A profile placed on a pose's axis.
struct ToolAxisFrame
{
    const TaperProfile *profile = nullptr;
    Vec3f axis{};
    Vec3f base{};
    Vec3f end{};
    AxisBox box;
    float expansion_radius = 0;
    Vec3f ball_centre{};
    bool valid = false;
};

ToolAxisFrame makeToolAxisFrame(const ToolPose &pose, const SlicePlannerParams &params,
                                const TaperProfile &profile);
bool atomHitsToolProfile(const ContourAtom &atom, const ToolAxisFrame &frame,
                         const AxisBox &atomBox);

// One band of the middle configuration's tool model: a cylinder over [z0, z1] from the tip.
struct ToolProfileBand
{
    double z0 = 0;
    double z1 = 0;
    double radius = 0;
};

// The bands covering [0, overall length], each as wide as the tool at its wider end. Throws
// std::invalid_argument with the tool-shape messages.
std::vector<ToolProfileBand> buildToolCollisionProfile(const ToolShape &tool);

// The middle configuration's test: the band profile of `tool` cut at the axis length.
bool atomHitsToolBands(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &atomBox,
                       const AxisBox &toolBox);

// The configuration's exact test (shape for finishing, bands for the middle stage), after the
// box rejection.
bool atomHitsToolInBox(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &atomBox,
                       const AxisBox &toolBox);
bool atomHitsToolAtLength(const ContourAtom &atom, const ToolPose &pose,
                          const SlicePlannerParams &params, float length);
// True when no atom of the list is hit with the tool's whole length (true for none).
bool poseClearOfAtoms(const ToolPose &pose, const std::vector<const ContourAtom *> &atoms,
                      const SlicePlannerParams &params);

// The cutting pose at an atom for a tool angle. A ball of the finish tool's exact profile
// stands with its centre on the compensated contour (offset_mid), which lies its radius plus
// clearance off the part; the middle configuration stands its tip there.
ToolPose makeAtomPose(const ContourAtom &atom, float angle, std::int32_t sliceIndex,
                      const SlicePlannerParams &params);

// 72 x 72 squared angular distances between the tool directions, row-major: (i, j) is the
// square of the wrapped difference from i x 5 to j x 5 degrees, in radians. Built once.
const std::array<float, kDirectionCount * kDirectionCount> &directionChangeCostTable();

// 2D predicates of the layer plane on (x, y).
using Point2 = std::array<float, 2>;
bool pointInTriangle(const Point2 &p, const Point2 &a, const Point2 &b, const Point2 &c);
bool pointInQuad(const Point2 &p, const Point2 &c0, const Point2 &c1, const Point2 &c2,
                 const Point2 &c3);
// For a point already known to be collinear with a-b: within a-b's box, 1e-6 widened.
bool pointOnSegmentBox(const Point2 &p, const Point2 &a, const Point2 &b);
// Touching counts as intersecting.
bool segmentsIntersect2d(const Point2 &p1, const Point2 &q1, const Point2 &p2, const Point2 &q2);

// A link corridor: four corners in order and their box.
struct Corridor
{
    std::array<Point2, 4> corners{};
    Point2 box_min{};
    Point2 box_max{};
};
Corridor makeCorridor(const std::array<Point2, 4> &corners);
// The segment a-b meets the corridor: an end inside it or a crossing of one of its edges.
bool segmentTouchesQuad(const Point2 &a, const Point2 &b, const Corridor &corridor);

// The tool held at a candidate direction over an atom: its ball and its shank axis.
struct ToolClearanceContext
{
    Vec3f ball_centre{};
    float ball_radius_squared = 0;
    Vec3f shank_start{};
    Vec3f shank_end{};
    float shank_radius = 0;
    AxisBox query_box;
    ToolPose pose;
    const SlicePlannerParams *params = nullptr;
    float length = 0;
};

// True when the obstacle atom does not touch the tool: the part of it inside the ball (the
// contact the tool is meant to make) is exempt, the rest must keep the shank radius; an atom
// that misses the ball goes to the box and the full tool test.
bool atomClearOfTool(const ToolClearanceContext &context, const ContourAtom &obstacle);
// The obstacle segment between parameters a and b keeps at least the shank radius from the
// shank axis (clear for a >= b).
bool atomPartClearOfShank(const ToolClearanceContext &context, const ContourAtom &obstacle, float a,
                          float b);

} // namespace fouraxis::layerplanner
