#pragma once

#include <tridexel/CutterShape.h>

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis::radial {

// The records of the radial slice planner: the planning frame has the rotary axis on +Z; lengths
// are mm, angles radians, feeds mm/min, times seconds.

enum class PathKind : std::int32_t
{
    Roughing = 0,
    Finishing = 1,
};

// The motion that arrives at a pose.
enum class MotionKind : std::int32_t
{
    Cut = 0,
    Transfer = 1,
    Retract = 2,
};

enum class ConnectionStrategy : std::uint32_t
{
    Figure9EndpointTsp = 0,
    Path4dClosedContours = 1,
};

enum class RoughingStrategy : std::uint32_t
{
    Axial = 0,  // radial Z x A coverage in radius layers
    Rotary = 1, // closed offset loops per slice (any non-zero value)
};

// Names written to files and logs; "unknown" for any other value.
const char *pathKindName(PathKind kind);
const char *motionKindName(MotionKind kind);

using Vec3f = std::array<float, 3>;

struct PlannerParams
{
    tridexel::CutterShape finishing_tool;
    tridexel::CutterShape roughing_tool;
    float layer_height_mm = 0.2f;
    float atomic_spacing_mm = 0.2f;
    float direction_step_deg = 5.0f;
    float tool_tip_radius_mm = 0.2f;
    float tool_shank_radius_mm = 0.2f;
    float roughing_tool_radius_mm = 1.0f;
    float minimum_tool_length_mm = 0.001f;
    float tool_length_mm = 20.0f;
    float retract_distance_mm = 35.0f;
    float geometry_tolerance_mm = 0.0001f;
    float feed_rate_mm_per_min = 800.0f;
    bool roughing_enabled = true;
    RoughingStrategy roughing_strategy = RoughingStrategy::Axial;
    float cylinder_stock_radius_mm = 0.0f; // <= 0: derived from the part
    float roughing_finish_allowance_mm = 0.0f;
    float RoughingEndTurnExtension = 0.0f;
    float roughing_stepover_mm = 1.0f;
    bool axial_roughing_single_layer = false;
    float roughing_segment_spacing_mm = 1.0f;
    float roughing_safe_clearance_mm = 1.0f;
    bool skip_unorientable_loops = false;
    bool middle_tool_innermost_contour = false;
    std::int32_t orientation_candidate_count = 2000;
    std::int32_t direction_smoothing_iterations = 50;
    Vec3f SliceDirection{0.0f, 0.0f, 1.0f};
    bool orientation_mode = false; // false: forced (SliceDirection), true: optimized search
    ConnectionStrategy connection_strategy = ConnectionStrategy::Path4dClosedContours;
};

struct ToolPose
{
    std::int32_t layer = 0;         // index of the slice the pose belongs to
    std::int32_t radial_layer = -1; // radius layer of axial roughing, -1 for none
    MotionKind motion = MotionKind::Cut;
    PathKind path_kind = PathKind::Roughing;
    Vec3f cc{};                   // contact point
    Vec3f cl{};                   // tool-centre point
    Vec3f dir{};                  // (cos a, sin a, 0)
    float angle = 0.0f;           // a in [0, 2 pi)
    float angle_unwrapped = 0.0f; // continuous along the path
    std::uint8_t closing_link = 0;
};

struct LayerStats
{
    std::int32_t layer = 0;
    std::uint64_t contours = 0;
    std::uint64_t atomic_segments = 0;
    std::uint64_t unmachinable = 0;
    std::uint64_t path_segments = 0;
    std::uint64_t transfers = 0;
    std::uint64_t retracts = 0;
    std::uint64_t side_switches = 0;
    float transfer_length_mm = 0.0f;
    float rotary_travel = 0.0f;
    double seconds = 0.0;
};

struct SliceLayer;

struct PlannerResult
{
    PlannerResult();
    ~PlannerResult();
    PlannerResult(const PlannerResult &);
    PlannerResult(PlannerResult &&) noexcept;
    PlannerResult &operator=(const PlannerResult &);
    PlannerResult &operator=(PlannerResult &&) noexcept;

    std::array<float, 9> planning_rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // column by column
    Vec3f planning_translation{};
    Vec3f selected_rotation_axis{0.0f, 0.0f, 1.0f};
    std::vector<SliceLayer> slices;
    std::vector<LayerStats> layer_stats;
    std::vector<ToolPose> poses;
    std::uint64_t roughing_pose_count = 0;
    std::uint64_t finishing_pose_count = 0;
    std::uint64_t roughing_radial_layer_count = 0;
    std::uint32_t roughing_angle_sample_count = 0;
    std::uint32_t roughing_minimum_angle_sample_count = 0;
    float roughing_angular_milling_spacing_mm = 0.0f;
    std::uint64_t roughing_covered_cell_count = 0;
    std::uint64_t roughing_obstacle_cell_count = 0;
    std::uint64_t roughing_unreachable_cell_count = 0;
    std::uint64_t roughing_retract_component_count = 0;
    float cylinder_stock_radius_mm = 0.0f;
    float cylinder_stock_cutter_radius_mm = 0.0f;
    double finishing_processing_seconds = 0.0;
    double roughing_generation_seconds = 0.0;
    double roughing_assembly_seconds = 0.0;
    double roughing_surface_seconds = 0.0;
    double roughing_grid_seconds = 0.0;
    double roughing_path_search_seconds = 0.0;
    double planning_seconds = 0.0;
    std::uint32_t openmp_workers = 1;
};

// The record every caller plans with: floors the sizes, sets the direction step to 5 and
// normalises SliceDirection; the argument stays as it was. Throws std::invalid_argument for a
// negative or non-finite end-turn extension, a zero direction, and any non-finite number the
// planner reads (a NaN would pass every floor and reach the step counts).
PlannerParams validateSliceDirection(const PlannerParams &requested);

// The research form's validation, for the middle stage: its record has no end-turn extension
// and no single-layer flag, so those two are left as they are and not tested.
PlannerParams validateResearchSliceDirection(const PlannerParams &requested);

} // namespace fouraxis::radial
