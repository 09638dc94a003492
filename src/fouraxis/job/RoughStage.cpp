/*
 * Plans the roughing pass of a four-axis job and writes its program. The rest-machining values and
 * the finishing tool are checked first, then packed into one planner request. The part is measured
 * across the axis, so that a stock radius can be derived or a given one refused. The request that
 * validateSliceDirection returns is the one shared by the planner, the writer and the reported
 * stock radius. The planner's rotation and translation go back to the caller as the job's frame.
 */
#include "RoughStage.h"

#include "../radial/internal/FourAxisGcode.h"
#include "../radial/PlannerRecords.h"
#include "../radial/internal/RadialRoughing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace fouraxis {

namespace {

constexpr char kStockTooSmall[] = "毛坯半径小于模型最大径向尺寸";
constexpr char kNoRoughing[] = "粗加工未生成刀路";
constexpr char kProgramName[] = "coarse.gcode";

using Vec = std::array<double, 3>;

// The shortest-arc rotation that takes the unit vector a onto +Z, applied to v.
Vec onToZ(const Vec &a, const Vec &v)
{
    // c is the cosine of the angle between a and +Z. Both nearly parallel cases return early
    // because s below shrinks towards zero there, and k is divided by it.
    const double c = a[2];
    if (c >= 0.9999999)
        return v;
    if (c <= -0.9999999) // half a turn about X
        return {v[0], -v[1], -v[2]};
    // Axis k = a x z normalised, angle acos(c): Rodrigues.
    Vec k{a[1], -a[0], 0.0};
    // With a of unit length, s is the sine of the same angle. For a = (1, 0, 0): c = 0, s = 1 and
    // k = (0, -1, 0), so v = (1, 0, 0) gives kxv = (0, 0, 1) and lands on +Z.
    const double s = std::sqrt(k[0] * k[0] + k[1] * k[1]);
    k = {k[0] / s, k[1] / s, 0.0};
    const Vec kxv{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                  k[0] * v[1] - k[1] * v[0]};
    const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    Vec out;
    for (int i = 0; i < 3; ++i)
        out[std::size_t(i)] = v[std::size_t(i)] * c + kxv[std::size_t(i)] * s +
                              k[std::size_t(i)] * kv * (1 - c);
    return out;
}

} // namespace

// Turns the vertices until the axis lies along Z, so that only X and Y matter afterwards. It needs
// two passes: the middle of the extent is known only after the last vertex, so the turned points
// are kept for measuring.
double radialSizeAcross(const std::vector<std::array<float, 3>> &vertices,
                        const std::array<float, 3> &axis)
{
    if (vertices.empty())
        return 0.0;
    // The axis may have any non-zero length; onToZ reads its Z component as a cosine and so needs
    // it normalised.
    const double l = std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] +
                               double(axis[2]) * axis[2]);
    const Vec a{axis[0] / l, axis[1] / l, axis[2] / l};
    std::vector<Vec> turned;
    turned.reserve(vertices.size());
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const auto &p : vertices) {
        turned.push_back(onToZ(a, {p[0], p[1], p[2]}));
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], turned.back()[std::size_t(i)]);
            hi[i] = std::max(hi[i], turned.back()[std::size_t(i)]);
        }
    }
    // The centre is the middle of the bounding box, not the centroid. Turned points (0, 0), (40,
    // 0) and (0, 30) give the centre (20, 15) and a result of 25.
    const double cx = 0.5 * (lo[0] + hi[0]), cy = 0.5 * (lo[1] + hi[1]);
    double c = 0.0;
    for (const Vec &p : turned)
        c = std::max(c, std::hypot(p[0] - cx, p[1] - cy));
    return c;
}

RoughStageResult runFourAxisRoughStage(const PlannerMesh &mesh, const std::array<float, 3> &axis,
                                       float layerHeight, const RestParams &rest,
                                       const ToolShape &finishTool, const std::string &stageFolder,
                                       JobContext *job)
{
    validateRestParams(rest);
    tridexel::validateToolShape(finishTool);

    radial::PlannerParams p;
    // The planner's own finishing tool stands in for the slices' sampling only.
    p.finishing_tool = ToolShape{tridexel::BallEnd, 0, 0.4, 0.4, 20.0, 20.0, 0.0};
    p.roughing_tool = rest.roughTool;
    p.layer_height_mm = layerHeight;
    p.atomic_spacing_mm = 0.2f;
    p.direction_step_deg = 5.0f;
    p.tool_tip_radius_mm = 0.2f;
    p.tool_shank_radius_mm = 0.2f;
    p.roughing_tool_radius_mm = float(rest.roughTool.tipDiameter * 0.5);
    p.minimum_tool_length_mm = 0.001f;
    p.tool_length_mm = float(rest.roughTool.overallLength);
    p.retract_distance_mm = 35.0f;
    p.geometry_tolerance_mm = 0.0001f;
    p.feed_rate_mm_per_min = rest.roughFeed;
    p.roughing_enabled = true;
    p.roughing_strategy = radial::RoughingStrategy::Axial;
    p.roughing_finish_allowance_mm = rest.allowance;
    // Half the finishing tool's shank, not the roughing tool's: a 6 mm shank gives 3 mm.
    p.RoughingEndTurnExtension = float(finishTool.shankDiameter * 0.5);
    p.roughing_stepover_mm = rest.roughStep;
    p.axial_roughing_single_layer = false;
    p.roughing_segment_spacing_mm = rest.roughSegmentSpacing;
    p.roughing_safe_clearance_mm = 1.0f;
    p.skip_unorientable_loops = false;
    p.middle_tool_innermost_contour = false;
    p.orientation_candidate_count = 2000;
    p.direction_smoothing_iterations = 50;
    p.SliceDirection = axis;
    p.orientation_mode = false;
    p.connection_strategy = radial::ConnectionStrategy::Path4dClosedContours;

    const double c = radialSizeAcross(mesh.vertices, axis);
    // A given radius wins; zero derives one from the part. With c = 25 and a margin of 1 the stock
    // radius is 26.
    const double r = rest.stockRadius > 0.0f ? double(rest.stockRadius)
                                             : c + double(rest.stockMargin);
    // The slack keeps float rounding from refusing a stock that just matches the part. A derived
    // radius cannot fail here, since validateRestParams has already refused a negative margin.
    if (c > r + 1e-5)
        throw std::invalid_argument(kStockTooSmall);
    p.cylinder_stock_radius_mm = float(r);

    const radial::PlannerParams request = radial::validateSliceDirection(p);
    const radial::PlannerResult planned = radial::planRadialRoughing(request, mesh, job);
    // Tested before the folder is made, so an empty plan creates no stage folder and writes no
    // program.
    if (planned.roughing_pose_count == 0)
        throw std::runtime_error(kNoRoughing);

    std::filesystem::create_directories(stageFolder);
    RoughStageResult result;
    result.stockRadius = request.cylinder_stock_radius_mm;
    result.programPath = (std::filesystem::path(stageFolder) / kProgramName).string();
    radial::writeFourAxisGcode(planned, request, result.programPath, radial::PathKind::Roughing,
                               true);
    // Entries 0 to 8 hold the rotation in the planner's own order, and 9 to 11 the translation.
    for (std::size_t i = 0; i < 9; ++i)
        result.frame[i] = planned.planning_rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        result.frame[9 + i] = planned.planning_translation[i];
    return result;
}

} // namespace fouraxis
