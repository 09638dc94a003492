/*
 * Renders a finished plan as three texts, a pose table, G-code and a summary, and writes them to
 * files. Each text function builds its whole string in memory, and the matching write function
 * passes it to writeTextWhole, which throws if the file cannot be written. Poses keep their angles
 * in radians, and the texts convert them to degrees.
 */
#include "internal/LayerResearchOutput.h"

#include "../radial/internal/RadialPoses.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {

// Tells a reader of the file that its coordinates are not the machine's.
constexpr const char *kLayerResearchMarker = ";@FNK|RESEARCH|frame=planning\n";

// Throws with the failure text followed by the path, so the text should end in a separator as the
// callers' do. The path is read as UTF-8, and the explicit size means the text does not depend on
// a terminating zero.
void writeTextWhole(const std::string &path, const std::string &text, const char *failure)
{
    if (!writeFileWhole(QString::fromStdString(path),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error(failure + path);
}

// Writes no comma before or after the three values; callers place the separators around it.
void triple(std::ostream &out, const Vec3f &v)
{
    out << v[0] << ',' << v[1] << ',' << v[2];
}

// Any strategy other than the two tested is reported as figure9_endpoint_tsp, so a new one needs
// its own branch here.
const char *summaryStrategyName(LayerConnectionStrategy s)
{
    if (s == LayerConnectionStrategy::Path4dClosedContours)
        return "path4d_closed_contours";
    if (s == LayerConnectionStrategy::PcPath4dClosedContours)
        return "pc_path4d_closed_contours";
    return "figure9_endpoint_tsp";
}

} // namespace

std::string posesCsvText(const SlicedMeshPlan &plan)
{
    std::ostringstream out;
    // The classic locale fixes the decimal point and leaves digits ungrouped. Under a locale with
    // decimal commas, 1,5 would split into two columns.
    out.imbue(std::locale::classic());
    out << "index,layer,motion,cc_x,cc_y,cc_z,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,angle_deg,"
           "angle_unwrapped_deg\n";
    out << std::fixed << std::setprecision(6);
    for (std::size_t i = 0; i < plan.poses.size(); ++i) {
        const ToolPose &p = plan.poses[i];
        out << i << ',' << p.layer << ',' << motionName(p.motion);
        // The order of these vectors must match the cc, cl and dir columns of the header.
        for (const Vec3f *v : {&p.cc, &p.cl, &p.dir}) {
            out << ',';
            triple(out, *v);
        }
        out << ',' << p.angle * radial::kDegreesPerRadian << ','
            << p.angle_unwrapped * radial::kDegreesPerRadian << '\n';
    }
    return out.str();
}

// Writes one motion line per pose in path order, using the tip position cl and not the contact
// point.
std::string researchGcodeText(const SlicedMeshPlan &plan, const SlicePlannerParams &params)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "; Simultaneous four-axis research toolpath\n"
        << kLayerResearchMarker
        << "; CL coordinates are in the planning/workpiece frame.\n"
           "; Calibrate axis signs, rotary zero and fixture offsets before machining.\n";
    out << std::fixed << std::setprecision(3);
    out << "; Planning time seconds: " << plan.planning_seconds << "\n"
        << "; OpenMP workers: " << plan.worker_count << "\n"
        << "; Tool length mm: " << params.tool_length_mm << "\n";
    // Sets millimetres, absolute coordinates and feed per minute; the X, Y, Z and F words below
    // rely on these modes.
    out << "G21\nG90\nG94\n";
    out << std::setprecision(5);
    for (const ToolPose &p : plan.poses) {
        // Only Cut poses move at feed. Retract and Transfer poses both become rapid moves, so a
        // link that has to run at feed must already be marked as Cut.
        const bool cut = p.motion == PoseMotion::Cut;
        // The A word uses the unwrapped angle, because in absolute mode a step from 359 to 361
        // degrees moves the axis by 2, while 359 to 1 would send it back by 358.
        out << (cut ? "G1" : "G0") << " X" << p.cl[0] << " Y" << p.cl[1] << " Z" << p.cl[2]
            << " A" << p.angle_unwrapped * radial::kDegreesPerRadian;
        if (cut)
            out << " F" << params.feed_rate_mm_min;
        out << "\n";
    }
    out << "M30\n";
    return out.str();
}

// Produces key=value lines for the settings and the planning frame, followed by a comma-separated
// table with one row per layer.
std::string planSummaryText(const SlicedMeshPlan &plan, const SlicePlannerParams &params)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6);
    out << "connection_strategy=" << summaryStrategyName(params.connection_strategy) << "\n"
        << "orientation_mode=" << orientationModeName(params.orientation_mode) << "\n"
        << "requested_slice_direction=";
    triple(out, params.requested_slice_direction);
    out << "\nselected_rotation_axis=";
    triple(out, plan.selected_rotation_axis);
    out << "\nplanning_translation=";
    triple(out, plan.frame.translation);
    // The direction step is fixed text and not read from params, so changing the step elsewhere
    // does not alter this line.
    out << "\nlayer_height_mm=" << params.layer_height_mm << "\n"
        << "atomic_spacing_mm=" << params.atomic_spacing_mm << "\n"
        << "direction_step_deg=5\n"
        << "tool_tip_radius_mm=" << params.tool_tip_radius_mm << "\n"
        << "tool_shank_radius_mm=" << params.tool_shank_radius_mm << "\n"
        << "tool_length_mm=" << params.tool_length_mm << "\n"
        << "retract_distance_mm=" << params.retract_distance_mm << "\n"
        << "min_mds_segment_length_mm=" << params.min_mds_segment_length_mm << "\n"
        << "min_mds_segment_atoms=" << params.min_mds_segment_atoms << "\n"
        << "tool_pose_count=" << plan.poses.size() << "\n";
    // These column names and the values streamed in the loop below are matched by position alone,
    // so a new statistic must go into the same place in both.
    out << "layer,contours,atomic_segments,unmachinable,raw_path_segments,filtered_short_segments,"
           "filtered_short_cut_length_mm,path_segments,transfers,retracts,side_switches,"
           "transfer_length_mm,rotary_travel_deg\n";
    // Fixed six-digit notation affects the lengths and the rotary travel; integer counts print as
    // they are.
    for (const LayerStatistics &r : plan.layer_statistics)
        out << r.layer << ',' << r.contours << ',' << r.atomic_segments << ',' << r.unmachinable
            << ',' << r.raw_path_segments << ',' << r.filtered_short_segments << ','
            << r.filtered_short_cut_length_mm << ',' << r.path_segments << ',' << r.transfers
            << ',' << r.retracts << ',' << r.side_switches << ',' << r.transfer_length_mm << ','
            << r.rotary_travel * radial::kDegreesPerRadian << "\n";
    return out.str();
}

void writePosesCsv(const SlicedMeshPlan &plan, const std::string &path)
{
    writeTextWhole(path, posesCsvText(plan), "Unable to write CSV file: ");
}

void writeResearchGcode(const SlicedMeshPlan &plan, const SlicePlannerParams &params,
                        const std::string &path)
{
    writeTextWhole(path, researchGcodeText(plan, params), "Unable to write G-code file: ");
}

void writePlanSummary(const SlicedMeshPlan &plan, const SlicePlannerParams &params,
                      const std::string &path)
{
    writeTextWhole(path, planSummaryText(plan, params), "Unable to write summary file: ");
}

} // namespace fouraxis::layerplanner
