/*
 * Turns planned poses into two kinds of text, a marked inspection program for one path kind and a
 * CSV trace of all poses, and writes either to disk. The text functions build everything in memory
 * first, and the write functions pass the finished string to writeWhole, so an error while
 * building the text comes before the file is touched. Both use the classic locale, which keeps the
 * decimal point whatever the global locale is.
 */
#include "ResearchOutput.h"

#include "../radial/internal/FourAxisGcode.h"

#include "../radial/internal/RadialPoses.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

// Tells a reader of the file that its coordinates are not the machine's.
constexpr const char *kResearchMarker = ";@FNK|RESEARCH|frame=planning\n";

void writeWhole(const std::string &path, const std::string &text, const char *failure)
{
    if (!writeFileWhole(QString::fromStdString(path),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error(failure + path);
}

// Uses the unwrapped angle so that turns add up: two and a half turns come out near A900, not
// A180.
void coordinates(std::ostream &out, const ToolPose &p)
{
    out << " X" << p.cl[0] << " Y" << p.cl[1] << " Z" << p.cl[2] << " A"
        << p.angle_unwrapped * kDegreesPerRadian;
}

} // namespace

std::string researchToolpathText(const PlannerResult &result, const PlannerParams &params,
                                 const std::string &path, PathKind kind)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "; Simultaneous four-axis research toolpath (" << pathKindName(kind) << ")\n"
        << kResearchMarker
        << "; CL coordinates are in the planning/workpiece frame.\n"
           "; Calibrate axis signs, rotary zero and fixture offsets before machining.\n";
    out << std::fixed << std::setprecision(3);
    writePlannerStatistics(out, result, params);
    out << "; Roughing strategy: "
        << (params.roughing_strategy != RoughingStrategy::Axial ? "rotary" : "axial") << "\n";
    writeToolLine(out, params, kind);
    out << "G21\nG90\nG94\nT1 M6\n";
    // Three decimals serve the statistics and the tool line; from here on coordinates, layer radii
    // and feeds get five.
    out << std::setprecision(5);
    const bool roughing = kind == PathKind::Roughing;
    std::int32_t lastLayer = -1;
    bool any = false;
    for (const ToolPose &p : result.poses) {
        if (p.path_kind != kind)
            continue;
        // A layer record is written at the first cut of each new layer, not at rapids, so its
        // radius is measured on a cutting pose. Negative layer numbers are passed over.
        if (roughing && p.motion == MotionKind::Cut && p.radial_layer >= 0 &&
            p.radial_layer != lastLayer) {
            out << ";@FNK|RADIAL_LAYER|index=" << p.radial_layer
                << "|radius=" << std::hypot(double(p.cl[0]), double(p.cl[1])) << "\n";
            lastLayer = p.radial_layer;
        }
        // The first pose is written twice: here as a rapid, then as its own line. A path that
        // opens with a cut is thus first positioned without feed.
        if (!any) {
            out << ";@FNK|PATH|kind=" << pathKindName(kind) << "\nG0";
            coordinates(out, p);
            out << "\n";
            any = true;
        }
        const bool cut = p.motion == MotionKind::Cut;
        out << (cut ? "G1" : "G0");
        coordinates(out, p);
        if (cut)
            out << " F" << params.feed_rate_mm_per_min;
        out << "\n";
    }
    if (!any)
        throw std::runtime_error("Requested toolpath kind has no poses: " + path);
    out << "M30\n";
    return out.str();
}

// Every pose gets a row whatever its kind, and index is its position in result.poses. With no
// poses, just the header line remains.
std::string poseTraceText(const PlannerResult &result)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "index,layer,path_kind,motion,cc_x,cc_y,cc_z,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,"
           "angle_deg,angle_unwrapped_deg\n";
    out << std::fixed << std::setprecision(6);
    for (std::size_t i = 0; i < result.poses.size(); ++i) {
        const ToolPose &p = result.poses[i];
        out << i << ',' << p.layer << ',' << pathKindName(p.path_kind) << ','
            << motionKindName(p.motion);
        // The order contact, centre, direction must match the column names in the header.
        for (const Vec3f *v : {&p.cc, &p.cl, &p.dir})
            out << ',' << (*v)[0] << ',' << (*v)[1] << ',' << (*v)[2];
        out << ',' << p.angle * kDegreesPerRadian << ',' << p.angle_unwrapped * kDegreesPerRadian << '\n';
    }
    return out.str();
}

void writeResearchToolpath(const PlannerResult &result, const PlannerParams &params,
                           const std::string &path, PathKind kind)
{
    writeWhole(path, researchToolpathText(result, params, path, kind),
               "Unable to write G-code file: ");
}

void writePoseTrace(const PlannerResult &result, const std::string &path)
{
    writeWhole(path, poseTraceText(result), "Unable to write CSV file: ");
}

} // namespace fouraxis::radial
