/*
 * Checks and adjusts the planner parameters, and gives the printable names of the path and motion
 * kinds. Both public validators share one routine that works on a copy: it rejects non-finite
 * numbers, raises sizes to their minimum and scales SliceDirection to unit length. They differ
 * only in whether the end-turn extension is tested.
 */
#include "PlannerRecords.h"

#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

// The special members are defined here, after SliceLayers.h, because the header only declares
// SliceLayer and a vector of an incomplete type cannot be copied or destroyed.
PlannerResult::PlannerResult() = default;
PlannerResult::~PlannerResult() = default;
PlannerResult::PlannerResult(const PlannerResult &) = default;
PlannerResult::PlannerResult(PlannerResult &&) noexcept = default;
PlannerResult &PlannerResult::operator=(const PlannerResult &) = default;
PlannerResult &PlannerResult::operator=(PlannerResult &&) noexcept = default;

const char *pathKindName(PathKind kind)
{
    // With no default case a compiler can warn when a new kind lacks a name; a number outside the
    // enum reaches the last return.
    switch (kind) {
    case PathKind::Roughing:
        return "roughing";
    case PathKind::Finishing:
        return "finishing";
    }
    return "unknown";
}

const char *motionKindName(MotionKind kind)
{
    switch (kind) {
    case MotionKind::Cut:
        return "cut";
    case MotionKind::Transfer:
        return "transfer";
    case MotionKind::Retract:
        return "retract";
    }
    return "unknown";
}

namespace {

void requireFinite(float value, const char *name)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(name) + " must be a finite number");
}

} // namespace

namespace {

PlannerParams validated(const PlannerParams &requested, bool production)
{
    PlannerParams p = requested;
    // The extension is not in the list below, so with production false it stays as given, whatever
    // its value.
    if (production &&
        (!std::isfinite(p.RoughingEndTurnExtension) || p.RoughingEndTurnExtension < 0.0f))
        throw std::invalid_argument("RoughingEndTurnExtension must be finite and non-negative");
    // A NaN passes every floor below unchanged and then makes the step counts undefined.
    const std::pair<float, const char *> numbers[] = {
        {p.layer_height_mm, "layer_height_mm"},
        {p.atomic_spacing_mm, "atomic_spacing_mm"},
        {p.tool_tip_radius_mm, "tool_tip_radius_mm"},
        {p.tool_shank_radius_mm, "tool_shank_radius_mm"},
        {p.roughing_tool_radius_mm, "roughing_tool_radius_mm"},
        {p.minimum_tool_length_mm, "minimum_tool_length_mm"},
        {p.tool_length_mm, "tool_length_mm"},
        {p.retract_distance_mm, "retract_distance_mm"},
        {p.geometry_tolerance_mm, "geometry_tolerance_mm"},
        {p.feed_rate_mm_per_min, "feed_rate_mm_per_min"},
        {p.cylinder_stock_radius_mm, "cylinder_stock_radius_mm"},
        {p.roughing_finish_allowance_mm, "roughing_finish_allowance_mm"},
        {p.roughing_stepover_mm, "roughing_stepover_mm"},
        {p.roughing_segment_spacing_mm, "roughing_segment_spacing_mm"},
        {p.roughing_safe_clearance_mm, "roughing_safe_clearance_mm"},
        {p.SliceDirection[0], "SliceDirection"},
        {p.SliceDirection[1], "SliceDirection"},
        {p.SliceDirection[2], "SliceDirection"},
    };
    // Runs on the requested values, ahead of the floors, which would raise a negative infinity to
    // a minimum and hide it.
    for (const auto &[value, name] : numbers)
        requireFinite(value, name);

    p.layer_height_mm = std::max(0.001f, p.layer_height_mm);
    p.atomic_spacing_mm = std::max(0.001f, p.atomic_spacing_mm);
    p.direction_step_deg = 5.0f;
    p.tool_tip_radius_mm = std::max(0.001f, p.tool_tip_radius_mm);
    // The tip is floored first because it is the lower limit of the shank: a tip of 0.5 and a
    // shank of 0.2 give a shank of 0.5. The minimum tool length must likewise be settled before
    // the tool length.
    p.tool_shank_radius_mm = std::max(p.tool_tip_radius_mm, p.tool_shank_radius_mm);
    p.roughing_tool_radius_mm = std::max(0.001f, p.roughing_tool_radius_mm);
    p.minimum_tool_length_mm = std::max(0.001f, p.minimum_tool_length_mm);
    p.tool_length_mm = std::max(p.minimum_tool_length_mm, p.tool_length_mm);
    p.retract_distance_mm = std::max(1.0f, p.retract_distance_mm);
    p.roughing_stepover_mm = std::max(0.001f, p.roughing_stepover_mm);
    p.roughing_segment_spacing_mm = std::max(0.2f, p.roughing_segment_spacing_mm);
    p.roughing_safe_clearance_mm = std::max(0.1f, p.roughing_safe_clearance_mm);
    p.roughing_finish_allowance_mm = std::max(0.0f, p.roughing_finish_allowance_mm);
    p.cylinder_stock_radius_mm = std::max(0.0f, p.cylinder_stock_radius_mm);
    p.orientation_candidate_count = std::max(1, p.orientation_candidate_count);

    const auto &d = p.SliceDirection;
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // s is the squared length, so directions up to about 1e-6 long are refused before the
    // division.
    if (s <= 1e-12f)
        throw std::invalid_argument("SliceDirection cannot be the zero vector");
    const float l = std::sqrt(s);
    // The new array is built in full before the assignment, which matters because d refers to the
    // one being replaced. For (0, 3, 4), l is 5 and the result is (0, 0.6, 0.8).
    p.SliceDirection = {d[0] / l, d[1] / l, d[2] / l};
    return p;
}

} // namespace

PlannerParams validateSliceDirection(const PlannerParams &requested)
{
    return validated(requested, true);
}

PlannerParams validateResearchSliceDirection(const PlannerParams &requested)
{
    return validated(requested, false);
}

} // namespace fouraxis::radial
