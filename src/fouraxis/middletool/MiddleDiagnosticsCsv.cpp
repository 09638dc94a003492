/*
 * Turns a middle-tool plan into CSV texts for inspection: bridge failures, offset clearance
 * records, offset poses with their levels, and rest contours on the plan's layers. The writers
 * share one pattern: csvText opens a stream with the header row, rows are appended in memory, and
 * writeWhole sends the finished text to disk as the last step. An exception raised while rows are
 * being built therefore leaves the target path untouched. Column order lives only in the header
 * strings and in the order of the output statements, so the two must be changed together.
 */
#include "internal/MiddleDiagnosticsCsv.h"

#include "internal/RestPolygons.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace fouraxis::middletool {

namespace {

// The classic locale keeps the decimal separator a point and integers free of grouping marks,
// whatever the global locale is; a decimal comma would split one value into two columns. Locale
// and number format travel with the returned stream.
std::ostringstream csvText(const char *header)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << header << '\n';
    return out;
}

void writeWhole(const std::filesystem::path &path, const std::string &text, const char *message)
{
    if (!writeFileWhole(QString::fromStdString(path.u8string()),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error(message + path.u8string());
}

// Puts a comma before each value, so the caller must already have written a column on the row and
// must end the row itself.
void floats(std::ostream &out, std::initializer_list<float> values)
{
    for (const float v : values)
        out << ',' << double(v);
}

const char *motionName(radial::MotionKind motion)
{
    switch (motion) {
    case radial::MotionKind::Cut:
        return "cut";
    case radial::MotionKind::Retract:
        return "retract";
    // Every kind other than Cut and Retract is reported as transfer, including any kind added to
    // the enum later.
    default:
        return "transfer";
    }
}

} // namespace

void writeBridgeSafetyCsv(const MiddleToolPlan &plan, const std::filesystem::path &path)
{
    std::ostringstream out = csvText(
        "gap_index,layer,sample_index,sample_count,cl_x,cl_y,cl_z,ae_x,ae_y,ae_z,bs_x,bs_y,bs_z,"
        "ae_dir_x,ae_dir_y,ae_dir_z,bs_dir_x,bs_dir_y,bs_dir_z,ae_hit_x0,ae_hit_y0,ae_hit_x1,"
        "ae_hit_y1,bs_hit_x0,bs_hit_y0,bs_hit_x1,bs_hit_y1");
    for (const BridgeSafetyRecord &r : plan.bridgeFailures) {
        out << r.gapIndex << ',' << r.layer << ',' << r.sampleIndex << ',' << r.sampleCount;
        // The pointer order has to follow the header: five vectors give 15 columns, which with the
        // 4 integers before and the 8 segment values after make 27.
        for (const radial::Vec3f *v : {&r.cl, &r.ae, &r.bs, &r.aeDir, &r.bsDir})
            floats(out, {(*v)[0], (*v)[1], (*v)[2]});
        // Each segment is laid out as x0, y0, x1, y1.
        for (const SliceSegment *s : {&r.aeHit, &r.bsHit})
            floats(out, {(*s)[0], (*s)[1], (*s)[2], (*s)[3]});
        out << '\n';
    }
    writeWhole(path, out.str(), "Unable to write bridge safety CSV: ");
}

void writeOffsetSafetyCsv(const MiddleToolPlan &plan, const std::filesystem::path &path)
{
    std::ostringstream out =
        csvText("index,layer,offset_level,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,minimum_clearance_mm,"
                "center_inside_slice,endpoint_connection");
    for (const OffsetSafetyRecord &r : plan.safetyRecords) {
        out << r.index << ',' << r.layer << ',' << r.offsetLevel;
        floats(out, {r.cl[0], r.cl[1], r.cl[2], r.dir[0], r.dir[1], r.dir[2], r.minimumClearance});
        out << ',' << (r.centreInsideSlice ? 1 : 0) << ',' << (r.endpointConnection ? 1 : 0)
            << '\n';
    }
    writeWhole(path, out.str(), "Unable to write offset safety CSV: ");
}

void writeMiddleOffsetCsv(const MiddleToolPlan &plan, const std::filesystem::path &path)
{
    // Only layers listed in plan.layers get an entry, and a repeated layer is ignored by emplace.
    // The map therefore also serves as the filter that drops poses of other layers below.
    std::unordered_map<std::int32_t, std::int32_t> largestRing;
    for (const std::int32_t layer : plan.layers)
        largestRing.emplace(layer, -1);
    // A full pass is needed before any row is written, because a pose's level depends on the
    // largest radial_layer of its whole layer, which may occur later in the list.
    for (const CuttingPose &p : plan.offsetPoses) {
        const auto found = largestRing.find(p.layer);
        if (found != largestRing.end())
            found->second = std::max(found->second, p.radial_layer);
    }
    std::ostringstream out =
        csvText("index,layer,offset_level,motion,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,angle_deg,"
                "angle_unwrapped_deg");
    // The index column is the position in plan.offsetPoses, not a row number, so it shows gaps
    // where poses are skipped.
    for (std::size_t k = 0; k < plan.offsetPoses.size(); ++k) {
        const CuttingPose &p = plan.offsetPoses[k];
        const auto found = largestRing.find(p.layer);
        if (found == largestRing.end())
            continue;
        const std::int32_t level = offsetLevelOf(found->second, p.radial_layer, plan.separateBase);
        if (level == 0)
            continue;
        out << k << ',' << p.layer << ',' << level << ',' << motionName(p.motion);
        // Radians to degrees in float: an angle of 0.5 is written as about 28.65.
        floats(out, {p.cl[0], p.cl[1], p.cl[2], p.dir[0], p.dir[1], p.dir[2], p.angle * 57.29578f,
                     p.angle_unwrapped * 57.29578f});
        out << '\n';
    }
    writeWhole(path, out.str(), "Unable to write middle-tool rotary offset CSV: ");
}

// Handles the layers in plan order and adds one entry per layer to both count lists, so entry i of
// each belongs to plan.layers[i]. The file is written only after the last layer, so a missing pose
// or slice throws before anything reaches the disk.
ThreeSliceRestCounts writeThreeSliceRestContours(const CylindricalDexelField &stock,
                                                 const MiddleToolPlan &plan,
                                                 const std::filesystem::path &path)
{
    ThreeSliceRestCounts counts;
    std::ostringstream out = csvText(
        "slice_role,slice_layer,dexel_z_index,z_mm,contour_id,point_index,x_mm,y_mm,is_closure");
    for (const std::int32_t layer : plan.layers) {
        const CuttingPose *first = nullptr;
        // The z of the layer's first cutting pose stands for the height of the slice.
        for (const CuttingPose &p : plan.finishingPoses)
            if (p.layer == layer && p.motion == radial::MotionKind::Cut) {
                first = &p;
                break;
            }
        if (!first)
            throw std::runtime_error("Selected slice has no middle-tool cutting pose: " +
                                     std::to_string(layer));
        std::int32_t level = 0;
        float nearest = 0;
        // Finds the dexel level nearest to that height. The h == 0 case seeds the search, and the
        // strict comparison keeps the lower index on a tie: with levels at 0, 1 and 2 and a pose
        // at 1.5, level 1 is chosen.
        for (std::int32_t h = 0; h < stock.zCount; ++h) {
            const float distance = std::fabs(dexelZAt(stock, h) - first->cl[2]);
            if (h == 0 || distance < nearest) {
                nearest = distance;
                level = h;
            }
        }
        // Both entries are added before the material test, so a layer without stock still appears,
        // with a polygon count of 0.
        counts.dexelZIndices.push_back(level);
        counts.restPolygonCounts.push_back(0);
        bool material = false;
        for (std::int32_t a = 0; a < stock.angleCount && !material; ++a)
            material = dexelZIndexAt(stock, level, a).count != 0;
        // A level with no stock at any angle writes no rows, and its slice geometry is not
        // required to exist.
        if (!material)
            continue;
        const MiddleSlice *slice = nullptr;
        for (const MiddleSlice &s : plan.slices)
            if (s.index == layer) {
                slice = &s;
                break;
            }
        if (!slice)
            throw std::runtime_error("Selected slice geometry was not retained: " +
                                     std::to_string(layer));
        const Clip::PathsD rest = computeRestPolygons(sliceContourPolygons(*slice));
        counts.restPolygonCounts.back() = rest.size();
        const double height = double(dexelZAt(stock, level));
        for (std::size_t l = 0; l < rest.size(); ++l) {
            const Clip::PathD &polygon = rest[l];
            // Runs one step past the last point to repeat the first: a polygon of 4 points gives 5
            // rows, the last with is_closure 1. The empty test must come first, since k % 0 is
            // undefined.
            for (std::size_t k = 0; !polygon.empty() && k <= polygon.size(); ++k) {
                const Clip::PointD &q = polygon[k % polygon.size()];
                out << "layer," << layer << ',' << level << ',' << height << ',' << l << ',' << k
                    << ',' << q.x << ',' << q.y << ',' << (k == polygon.size() ? 1 : 0) << '\n';
            }
        }
    }
    writeWhole(path, out.str(), "Unable to write three-slice rest contours: ");
    return counts;
}

} // namespace fouraxis::middletool
