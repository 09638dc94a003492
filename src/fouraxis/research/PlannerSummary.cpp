/*
 * Turns a planner result and its parameters into a plain text report and writes it to a file. The
 * text starts with key=value lines, which mix requested settings with computed values, and ends
 * with a comma-separated table holding one row per layer. Formatting is kept apart from writing,
 * so the same text can be had without touching the disk.
 */
#include "internal/PlannerSummary.h"

#include "../radial/internal/RadialPoses.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

// The detour limit of the radial coverage, in degrees.
constexpr double kRoughingMaxDetourDegrees = 15.0;

// The key must bring its own equals sign, as nothing is put between it and the first component.
void vector3(std::ostream &out, const char *key, const Vec3f &v)
{
    out << key << v[0] << ',' << v[1] << ',' << v[2] << '\n';
}

} // namespace

// Builds the whole report in memory, with the lines in a fixed order. The form decides only
// whether two extra roughing lines appear; the rest is the same for each form.
std::string plannerSummaryText(const PlannerResult &r, const PlannerParams &p, SummaryForm form)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the global
    // locale is. Otherwise a decimal comma could not be told from the commas between vector
    // components and table columns.
    out.imbue(std::locale::classic());
    // Applies to every floating-point value below, so 0.2 is written as 0.200000; integer counts
    // are unaffected.
    out << std::fixed << std::setprecision(6);
    // Any strategy other than Path4dClosedContours is reported under the second name, so a new
    // enum value needs its own case here.
    out << "connection_strategy="
        << (p.connection_strategy == ConnectionStrategy::Path4dClosedContours
                ? "path4d_closed_contours"
                : "figure9_endpoint_tsp")
        << '\n';
    out << "orientation_mode=" << (p.orientation_mode ? "optimized" : "forced") << '\n';
    vector3(out, "requested_slice_direction=", p.SliceDirection);
    vector3(out, "selected_rotation_axis=", r.selected_rotation_axis);
    vector3(out, "planning_translation=", r.planning_translation);
    // Values taken from p are what was asked for, those from r what the planner arrived at. The
    // direction step is literal text rather than a parameter, so it does not follow a change made
    // elsewhere. For the roughing strategy, everything except Axial is written as rotary.
    out << "layer_height_mm=" << p.layer_height_mm << '\n'
        << "atomic_spacing_mm=" << p.atomic_spacing_mm << '\n'
        << "direction_step_deg=5\n"
        << "tool_tip_radius_mm=" << p.tool_tip_radius_mm << '\n'
        << "tool_shank_radius_mm=" << p.tool_shank_radius_mm << '\n'
        << "roughing_tool_radius_mm=" << p.roughing_tool_radius_mm << '\n'
        << "tool_length_mm=" << p.tool_length_mm << '\n'
        << "retract_distance_mm=" << p.retract_distance_mm << '\n'
        << "roughing_enabled=" << (p.roughing_enabled ? 1 : 0) << '\n'
        << "roughing_strategy="
        << (p.roughing_strategy != RoughingStrategy::Axial ? "rotary" : "axial") << '\n'
        << "cylinder_stock_radius_mm=" << r.cylinder_stock_radius_mm << '\n'
        << "cylinder_stock_cutter_radius_mm=" << r.cylinder_stock_cutter_radius_mm << '\n'
        << "roughing_finish_allowance_mm=" << p.roughing_finish_allowance_mm << '\n'
        << "roughing_stepover_mm=" << p.roughing_stepover_mm << '\n';
    // These lines sit in the middle of the key block, so a reader should look values up by key,
    // not by line position.
    if (form == SummaryForm::Production)
        out << "roughing_max_detour_degrees=" << kRoughingMaxDetourDegrees << '\n'
            << "axial_roughing_single_layer=" << (p.axial_roughing_single_layer ? 1 : 0) << '\n';
    // The total pose count is taken from the size of the pose list, while the roughing and
    // finishing counts are stored fields; nothing here checks that they add up.
    out << "roughing_segment_spacing_mm=" << p.roughing_segment_spacing_mm << '\n'
        << "roughing_safe_clearance_mm=" << p.roughing_safe_clearance_mm << '\n'
        << "roughing_radial_layer_count=" << r.roughing_radial_layer_count << '\n'
        << "roughing_angle_sample_count=" << r.roughing_angle_sample_count << '\n'
        << "roughing_minimum_angle_sample_count=" << r.roughing_minimum_angle_sample_count << '\n'
        << "roughing_angular_milling_spacing_mm=" << r.roughing_angular_milling_spacing_mm << '\n'
        << "roughing_covered_cell_count=" << r.roughing_covered_cell_count << '\n'
        << "roughing_obstacle_cell_count=" << r.roughing_obstacle_cell_count << '\n'
        << "roughing_unreachable_cell_count=" << r.roughing_unreachable_cell_count << '\n'
        << "roughing_retract_component_count=" << r.roughing_retract_component_count << '\n'
        << "roughing_pose_count=" << r.roughing_pose_count << '\n'
        << "finishing_pose_count=" << r.finishing_pose_count << '\n'
        << "tool_pose_count=" << r.poses.size() << '\n'
        << "finishing_processing_seconds=" << r.finishing_processing_seconds << '\n'
        << "roughing_generation_seconds=" << r.roughing_generation_seconds << '\n'
        << "roughing_assembly_seconds=" << r.roughing_assembly_seconds << '\n'
        << "roughing_surface_seconds=" << r.roughing_surface_seconds << '\n'
        << "roughing_grid_seconds=" << r.roughing_grid_seconds << '\n'
        << "roughing_path_search_seconds=" << r.roughing_path_search_seconds << '\n';
    // The column names must stay in the same order as the fields streamed in the loop below. With
    // no layer statistics the table is just this header.
    out << "layer,contours,atomic_segments,unmachinable,path_segments,transfers,retracts,"
           "side_switches,transfer_length_mm,rotary_travel_deg\n";
    // Rotary travel is held in radians and converted only here, to match the unit in its column
    // name: 1.570796 comes out as about 90 degrees.
    for (const LayerStats &s : r.layer_stats)
        out << s.layer << ',' << s.contours << ',' << s.atomic_segments << ',' << s.unmachinable
            << ',' << s.path_segments << ',' << s.transfers << ',' << s.retracts << ','
            << s.side_switches << ',' << s.transfer_length_mm << ','
            << s.rotary_travel * kDegreesPerRadian << '\n';
    return out.str();
}

// Reports a failed write by throwing std::runtime_error with the path in the message, so callers
// have no return value to check.
void writePlannerSummary(const PlannerResult &result, const PlannerParams &params,
                         const std::string &path, SummaryForm form)
{
    // The text is complete before the file is opened, so a failure while formatting leaves an
    // existing file as it was.
    const std::string text = plannerSummaryText(result, params, form);
    // The length is passed explicitly and QByteArray makes its own copy of the bytes.
    if (!writeFileWhole(QString::fromStdString(path),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error("Unable to write summary file: " + path);
}

} // namespace fouraxis::radial
