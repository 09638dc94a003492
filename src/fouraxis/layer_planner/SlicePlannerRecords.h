#pragma once

#include "../radial/PlannerRecords.h"

#include <tridexel/CutterShape.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fouraxis {
struct MeshCollisionGeometry;
}

namespace fouraxis::layerplanner {

// The records of the layer-decomposition slice planner. One planner serves two stages: the
// middle configuration plans the middle tool's residual boundary with the band tool model,
// the finish configuration plans the finish tool with the exact shape tests and, for tapered
// tools, the collision mesh. Lengths are mm, angles degrees in the parameters and single-
// precision radians in poses, all in the planning frame whose +Z is the slice direction.

using Vec3f = std::array<float, 3>;
using ToolShape = tridexel::CutterShape;
// The motion that arrives at a pose, shared with the radial planner.
using PoseMotion = radial::MotionKind;

enum class PlannerVariant : std::int32_t
{
    Middle = 0, // the residual boundary of the middle tool
    Finish = 1,
};

enum class OrientationMode : std::int32_t
{
    Forced = 0,
    Optimized = 1,
};

enum class LayerConnectionStrategy : std::int32_t
{
    Figure9EndpointTsp = 0,
    Path4dClosedContours = 1,
    PcPath4dClosedContours = 2,
};

struct SlicePlannerParams
{
    PlannerVariant variant = PlannerVariant::Finish;
    // Finish only: the stage model's triangles for the sweep tests of tapered tools; shared
    // with the caller, empty otherwise.
    std::shared_ptr<const MeshCollisionGeometry> collision_mesh;
    bool skip_mesh_collision = false; // finish only: fast mode
    ToolShape tool;
    ToolShape collision_tool; // finish only; the middle configuration tests `tool`
    float layer_height_mm = 0.2f;
    float atomic_spacing_mm = 0.2f;
    float direction_step_deg = 5.0f;
    float tool_tip_radius_mm = 0.5f;
    float tool_shank_radius_mm = 0.5f;
    float min_tool_length_mm = 0.001f;
    float tool_length_mm = 20.0f;
    float accessibility_length_mm = 20.0f;
    float retract_distance_mm = 200.0f;
    float contact_tolerance_mm = 0.0001f;
    bool profile_pruning = true; // finish only
    float feed_rate_mm_min = 800.0f;
    std::int32_t orientation_samples = 2000;
    std::int32_t direction_smoothing_iterations = 200;
    float min_mds_segment_length_mm = 0.0f;
    float short_segment_length_mm = 2.0f;
    float medium_segment_length_mm = 10.0f;
    std::uint64_t min_mds_segment_atoms = 0;
    std::uint64_t short_run_min_segments = 0;
    float short_run_max_length_mm = 0.0f;
    Vec3f requested_slice_direction{0.0f, 0.0f, 1.0f};
    OrientationMode orientation_mode = OrientationMode::Forced;
    LayerConnectionStrategy connection_strategy = LayerConnectionStrategy::Path4dClosedContours;

    bool isFinish() const { return variant == PlannerVariant::Finish; }
    // The tool the collision tests see: collision_tool when finishing, else tool.
    const ToolShape &testedTool() const { return isFinish() ? collision_tool : tool; }
};

// The finish tool as the collision tests see it: a tapered flat end is tested as a tapered
// ball end of the same sizes, every other tool as it is.
ToolShape finishCollisionTool(const ToolShape &finishTool);

// A stage's signed count setting as the record holds it: negatives disable the test.
std::uint64_t countSetting(std::int32_t value);

// One planned tool position in the planning frame.
struct ToolPose
{
    std::int32_t layer = 0;
    PoseMotion motion = PoseMotion::Cut;
    Vec3f cc{};  // contact point on the contour
    Vec3f cl{};  // the tool axis at the tip; a ball's centre lies tip radius further along dir
    Vec3f dir{}; // (cos a, sin a, 0)
    float angle = 0.0f;           // [0, 2 pi)
    float angle_unwrapped = 0.0f; // continuous along a path
    bool direct_link = false;     // part of a direct cutting link inside one layer
};

// A path of poses in machining order; each pose's labels describe the move that reaches it.
using Path4d = std::vector<ToolPose>;

// "cut", "transfer", "retract", else "unknown".
const char *motionName(PoseMotion motion);
// "figure9_endpoint_tsp", "path4d_closed_contours", "pc_path4d_closed_contours", else
// "unknown".
const char *connectionStrategyName(LayerConnectionStrategy strategy);
const char *orientationModeName(OrientationMode mode); // "forced", "optimized"

struct LayerStatistics
{
    std::int32_t layer = 0;
    std::uint64_t contours = 0;
    std::uint64_t atomic_segments = 0;
    std::uint64_t unmachinable = 0;
    std::uint64_t path_segments = 0;
    std::uint64_t raw_path_segments = 0;
    std::uint64_t filtered_short_segments = 0;
    float filtered_short_cut_length_mm = 0.0f;
    std::uint64_t transfers = 0;
    std::uint64_t retracts = 0;
    std::uint64_t side_switches = 0;
    float transfer_length_mm = 0.0f;
    float rotary_travel = 0.0f;
    // Finish only: phase timings and counters of the closed-backbone plan.
    double closed_transform_seconds = 0.0;
    double collision_collection_seconds = 0.0;
    double collision_layer_seconds = 0.0;
    double bvh_build_seconds = 0.0;
    std::uint64_t bvh_nodes_visited = 0;
    std::uint64_t profile_pruned_nodes = 0;
    std::uint64_t exact_primitive_tests = 0;
    double accessibility_seconds = 0.0;
    double decomposition_seconds = 0.0;
    double closed_decomposition_seconds = 0.0; // finish only
    double split_seconds = 0.0;                // finish only
    double layer_seconds = 0.0;
    // Cut length that a repair replaced by a non-cutting move: material left on the part,
    // which must not vanish without a trace.
    float skipped_cut_length_mm = 0.0f;
    // Pieces of the layer no safe transfer reaches (a bore the tool cannot leave), left out of
    // its toolpath, and their cut length; a whole layer left out of the plan counts too.
    std::uint64_t unjoined_components = 0;
    float unjoined_cut_length_mm = 0.0f;
    bool layer_unjoined = false; // no safe transfer from the plan reaches the layer
};

// What a layer's connection left out because no safe transfer reaches it.
struct UnjoinedCuts
{
    std::uint64_t components = 0;
    float cut_length_mm = 0.0f;
};

// q = R p + t takes a model point into the frame; p = R^T (q - t) takes it back.
struct PlanningFrame
{
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // column by column
    Vec3f translation{};
};

// Layer index to the layer's closed contours (points of three floats).
using SliceLayerMap = std::map<std::int32_t, std::vector<std::vector<Vec3f>>>;

struct AtomLayer;
struct MdsSegment;

// What every planner entry returns: it owns all its vectors.
struct SlicedMeshPlan
{
    SlicedMeshPlan();
    ~SlicedMeshPlan();
    SlicedMeshPlan(const SlicedMeshPlan &);
    SlicedMeshPlan(SlicedMeshPlan &&) noexcept;
    SlicedMeshPlan &operator=(const SlicedMeshPlan &);
    SlicedMeshPlan &operator=(SlicedMeshPlan &&) noexcept;

    PlanningFrame frame;
    Vec3f selected_rotation_axis{0.0f, 0.0f, 1.0f};
    std::vector<AtomLayer> layers;
    std::vector<LayerStatistics> layer_statistics;
    std::vector<std::vector<MdsSegment>> layer_segments;
    std::vector<ToolPose> poses;
    // Seconds and counters of the entry's timing report, by name.
    std::map<std::string, double> statistics;
    std::int32_t slowest_layer = -1;
    double planning_seconds = 0.0;
    std::int32_t worker_count = 1;
};

} // namespace fouraxis::layerplanner
