/*
 * Supplies the option records a V-carve runs with and checks such records before they are used.
 * Two builders return constant presets, while vcarveLimits derives its record from the V-bit's
 * request. The validators share three small predicates and throw ToolpathArgumentError at the
 * first failing test, so the order of tests decides which message appears. No state is kept
 * between calls.
 */
#include "VCarveOptions.h"

#include "../fitting/PathGenParams.h"
#include "../ToolpathError.h"

#include <cmath>
#include <stdexcept>

namespace toolpath {

// Several values differ from the struct's defaults, for instance line_step 0.4 against 0.25, so a
// default-constructed record does not reproduce these settings.
MedialAxisOptions vcarveMedialAxisOptions()
{
    MedialAxisOptions options;
    options.medial_axis_method = 0;
    options.line_step = 0.4;
    options.curve_step = 0.05;
    options.prune_arc_spurs = true;
    options.point_tolerance = 1e-7;
    options.min_path_length = 1e-5;
    options.collinear_angle_degrees = 5.0;
    options.arc_fitting = true;
    options.arc_fitting_length = 10.0;
    options.arc_fitting_tolerance = 0.15;
    options.arc_fitting_turn_angle = 30.0;
    // Rounds coordinates to 0.001 mm: 12.3456 becomes 12.346.
    options.integer_scale = 1000.0;
    options.reserved_flag_13 = false;
    options.coverage_radius_tolerance = 0.05;
    options.reserved_value_15 = 0.15;
    options.reserved_flag_16 = true;
    return options;
}

ChainOrderOptions vcarveChainOrderOptions()
{
    // Filled by position: reordering the struct's fields would silently move 0.08 away from
    // node_merge_tolerance.
    return ChainOrderOptions{0.08, 0.02, 5.0, 1.0, 2.0};
}

VCarveLimits vcarveLimits(const PathGenParams &vbit)
{
    VCarveLimits limits;
    limits.included_angle_degrees = static_cast<double>(vbit.toolAngle);
    limits.top_depth = static_cast<double>(vbit.startDepth);
    limits.step_down = static_cast<double>(vbit.stepDown);
    limits.depth_limit =
        vbit.enableLastLayer ? static_cast<double>(vbit.finishStepDown) : kNoDepthLimit;
    // The flat tip reaches the walls its radius before the cone does.
    limits.radius_offset = static_cast<double>(vbit.tipRadius);
    limits.epsilon = 1e-6;
    limits.reserved_count = 10000;
    return limits;
}

static bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

static bool finiteNonNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// The tolerance may be 0, but the turn angle must lie strictly between 0 and 90 degrees.
static bool arcFittingValid(const MedialAxisOptions &options)
{
    return finitePositive(options.arc_fitting_length) &&
           finiteNonNegative(options.arc_fitting_tolerance) &&
           finitePositive(options.arc_fitting_turn_angle) && options.arc_fitting_turn_angle < 90.0;
}

void validateSegmentVoronoiOptions(const MedialAxisOptions &options)
{
    if (!finitePositive(options.line_step))
        throw ToolpathArgumentError(VCarveMessages::kLineStep);
    if (!finitePositive(options.integer_scale))
        throw ToolpathArgumentError(VCarveMessages::kIntegerScale);
    // NaN passes "not less than 0" on purpose: the tolerance is read by no step of the
    // computation, only its sign is checked.
    if (options.coverage_radius_tolerance < 0.0)
        throw ToolpathArgumentError(VCarveMessages::kCoverageRadiusTolerance);
    // NaN would slip through both range comparisons, hence the isfinite test; 0 and 90 themselves
    // pass.
    if (!std::isfinite(options.collinear_angle_degrees) || options.collinear_angle_degrees < 0.0 ||
        options.collinear_angle_degrees > 90.0)
        throw ToolpathArgumentError(VCarveMessages::kCollinearAngle);
    if (options.arc_fitting && !arcFittingValid(options))
        throw ToolpathArgumentError(VCarveMessages::kArcFitting);
}

void validateOcctMedialAxisOptions(const MedialAxisOptions &options)
{
    // A record with arc_fitting off and a zero arc_fitting_length passes the segment Voronoi check
    // but fails here.
    if (!finitePositive(options.line_step) || !finitePositive(options.curve_step) ||
        !finiteNonNegative(options.point_tolerance) ||
        !finiteNonNegative(options.min_path_length) || !arcFittingValid(options))
        throw ToolpathArgumentError(VCarveMessages::kOcctOptions);
}

void validateChainOrderOptions(const ChainOrderOptions &options)
{
    // Negated so that NaN, for which every comparison is false, is rejected too.
    if (!(options.node_merge_tolerance > 0.0))
        throw ToolpathArgumentError(VCarveMessages::kNodeMergeTolerance);
    if (!finiteNonNegative(options.ordering_distance_tolerance))
        throw ToolpathArgumentError(VCarveMessages::kOrderingDistanceTolerance);
}

} // namespace toolpath
