#pragma once

// Tuning records of V-carving: the medial-axis computation, the merging and ordering of medial
// chains, and the V-bit's geometry and depth range. Lengths in millimetres, angles in degrees,
// depths positive below the top plane. Plain values, never stored or shown to the user.

#include <cstdint>

namespace toolpath {

struct PathGenParams;

struct MedialAxisOptions
{
    // 1 selects the OpenCASCADE bisecting locus, anything else the segment Voronoi diagram.
    std::uint32_t medial_axis_method = 0;
    // Sampling step of straight medial edges and chord limit of curved ones.
    double line_step = 0.25;
    // Arc-length sampling step of curved bisectors (OpenCASCADE only).
    double curve_step = 0.05;
    bool prune_arc_spurs = true;
    double point_tolerance = 1e-7;
    // Shortest medial piece kept.
    double min_path_length = 1e-5;
    // Corner spokes at turns of no more than this are dropped; 0 keeps them all.
    double collinear_angle_degrees = 5.0;
    // Recognise polygonised arcs so that their vertices grow no medial spokes.
    bool arc_fitting = true;
    double arc_fitting_length = 10.0;
    double arc_fitting_tolerance = 0.15;
    double arc_fitting_turn_angle = 30.0;
    // Coordinates are rounded to 1 / integer_scale before the diagram is built.
    double integer_scale = 1000.0;
    bool reserved_flag_13 = false;
    double coverage_radius_tolerance = 0.02;
    double reserved_value_15 = 0.02;
    bool reserved_flag_16 = false;
};

struct ChainOrderOptions
{
    // Grid cell and distance within which polyline ends become one node, and within which two
    // chains count as touching when they are ordered.
    double node_merge_tolerance = 0.08;
    // An open chain is reversed when its first radius exceeds its last by more than this.
    double radius_reverse_margin = 0.02;
    // Distances within this of each other tie when the next chain and its direction are chosen.
    double ordering_distance_tolerance = 5.0;
    double reserved_4 = 1.0;
    double reserved_5 = 2.0;
};

struct VCarveLimits
{
    double included_angle_degrees = 0.0;
    double top_depth = 0.0;
    double step_down = 0.0;
    // The flat-bottom depth, or kNoDepthLimit without one.
    double depth_limit = 0.0;
    // Subtracted from every medial radius before it becomes a depth.
    double radius_offset = 0.0;
    // Tolerance of depth comparisons and of the duplicate-point test.
    double epsilon = 1e-6;
    std::int64_t reserved_count = 10000;
};

// Depth limit of a V-carve without a flat bottom: finite, and deeper than any cut reaches.
constexpr double kNoDepthLimit = 1000000.0;

// The values the V-carve driver runs with.
MedialAxisOptions vcarveMedialAxisOptions();
ChainOrderOptions vcarveChainOrderOptions();
// The V-bit's angle and depth range from its request; single-precision fields widened.
VCarveLimits vcarveLimits(const PathGenParams &vbit);

// Messages of the option checks, raised as ToolpathArgumentError.
namespace VCarveMessages {
inline constexpr char kLineStep[] = "line_step must be finite and positive";
inline constexpr char kIntegerScale[] = "integer_scale must be finite and positive";
inline constexpr char kCoverageRadiusTolerance[] = "coverage_radius_tolerance must not be negative";
inline constexpr char kCollinearAngle[] = "collinear_angle_degrees must be finite and in [0, 90]";
inline constexpr char kArcFitting[] = "Invalid arc fitting length, tolerance or turn angle";
inline constexpr char kOcctOptions[] = "OCCT medial axis: invalid sampling or arc fitting options";
inline constexpr char kNodeMergeTolerance[] = "node_merge_tolerance must be positive";
inline constexpr char kOrderingDistanceTolerance[] =
    "ordering_distance_tolerance must be finite and non-negative";
} // namespace VCarveMessages

// Option checks of the segment Voronoi computation, in its order; throws ToolpathArgumentError
// with the first failing check's message. The arc-fitting fields count only when arc_fitting
// is set.
void validateSegmentVoronoiOptions(const MedialAxisOptions &options);
// Option checks of the OpenCASCADE computation: sampling, tolerances and arc fitting together,
// whatever arc_fitting says; throws ToolpathArgumentError with kOcctOptions.
void validateOcctMedialAxisOptions(const MedialAxisOptions &options);
// Throws ToolpathArgumentError for a non-positive merge tolerance or a negative or non-finite
// ordering tolerance.
void validateChainOrderOptions(const ChainOrderOptions &options);

} // namespace toolpath
