/*
 * Builds the cutting segments of the middle tool by intersecting its moves with the rest polygons
 * of each slice. The first stage collects and filters the polygons, the second sorts finishing and
 * offset poses into rings by level. A pass over all rings then drops polygons reached by unsafe
 * poses, and only after it does a last pass emit the remaining pieces. The same routine serves
 * callers that want only the result and the one that also writes two CSV files.
 */
#include "internal/Stage3Segments.h"

#include "internal/RestPolygons.h"

#include "../layers/internal/PlaneFrame.h"

#include <platform/FileUtil.h>
#include <platform/Job.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <iomanip>
#include <locale>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fouraxis::middletool {

const char *const kRestContoursCsvHeader =
    "slice_role,slice_layer,z_mm,contour_id,area_mm2,point_index,x_mm,y_mm,is_closure";

namespace {

using radial::MotionKind;

// A pose in its ring, pointing into the plan's own pose lists, so the plan must stay unchanged
// while rings are in use.
struct RingEntry
{
    const CuttingPose *pose = nullptr;
    bool unsafe = false;
};

using RingMap = std::map<std::int32_t, std::vector<RingEntry>>;

std::ostringstream csvStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6);
    return out;
}

// Two neighbouring poses turned half a turn apart (a repair can do that) cancel midway; the
// start's direction stands in, as in the projection, rather than a NaN reaching the program.
std::array<double, 3> unitDirection(const radial::Vec3f &a, const radial::Vec3f &b, float t)
{
    // Blends linearly and then normalises: halfway between (1,0,0) and (0,1,0) gives (0.5,0.5,0)
    // and finally (0.707107,0.707107,0). Rounding comes last, so the length is 1 only to about six
    // decimals.
    radial::Vec3f d{(1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1],
                    (1 - t) * a[2] + t * b[2]};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1e-12f)
        d = a;
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    std::array<double, 3> out{double(d[0] / l), double(d[1] / l), double(d[2] / l)};
    return roundPoint(out);
}

// Null when the plan lists a layer for which it holds no slice; callers have to check.
const MiddleSlice *planSlice(const MiddleToolPlan &plan, std::int32_t layer)
{
    for (const MiddleSlice &s : plan.slices)
        if (s.index == layer)
            return &s;
    return nullptr;
}

// Needs non-empty polygons because of the modulo below, which the caller's area filter ensures.
// The contour number is the index in the kept list, the same number segments carry as polygon_id.
void writeRestRows(std::ostream &out, std::int32_t layer, float z, const Clip::PathsD &polygons)
{
    std::ostringstream rows = csvStream();
    for (std::size_t j = 0; j < polygons.size(); ++j) {
        const Clip::PathD &p = polygons[j];
        const double area = std::fabs(layerclip::signedArea(p));
        // Runs one past the end to repeat the first point as the closing row: a square gives five
        // rows, the fifth with is_closure 1.
        for (std::size_t k = 0; k <= p.size(); ++k) {
            const Clip::PointD &q = p[k % p.size()];
            rows << "layer," << layer << ',' << z << ',' << j << ',' << area << ',' << k << ','
                 << q.x << ',' << q.y << ',' << (k == p.size() ? 1 : 0) << '\n';
        }
    }
    out << rows.str();
}

void writeWhole(const std::filesystem::path &path, const std::string &text)
{
    // fromStdString reads UTF-8, which is why the path is passed as u8string.
    if (!writeFileWhole(QString::fromStdString(path.u8string()),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error("Unable to write filtered rest/intersection CSV");
}

} // namespace

Stage3Result buildMiddleIntersections(const MiddleToolPlan &plan, const ResidualRegionSet *residual,
                                      std::ostream *restRows, std::ostream *intersectionRows,
                                      JobContext *job)
{
    // The rest polygons take about half the work, the clipping the other half.
    const auto step = [job](std::size_t done, std::size_t of, double from) {
        // Called before each slice, so cancelling takes effect between slices. With 3 of 10 slices
        // done in the second half, progress is 0.5 + 0.5 * 0.3 = 0.65.
        if (!job)
            return;
        job->throwIfCancelled();
        job->progress(from + 0.5 * double(done) / double(of ? of : 1));
    };
    const std::size_t sliceCount = plan.layers.size();
    // Maps a layer number to its position in plan.layers, by which all the per-slice lists here
    // are indexed. For a repeated layer the first position stays.
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < sliceCount; ++i)
        indexOf.emplace(plan.layers[i], i);
    Stage3Result result;
    result.restPolygonCounts.assign(sliceCount, 0);
    result.keptPolygonCounts.assign(sliceCount, 0);
    result.segmentCounts.assign(sliceCount, 0);
    result.minimumRestArea = 0.05f;

    std::vector<Clip::PathsD> rest(sliceCount);
    for (std::size_t i = 0; i < sliceCount; ++i) {
        step(i, sliceCount, 0.0);
        const std::int32_t layer = plan.layers[i];
        const MiddleSlice *slice = planSlice(plan, layer);
        // The slice's polygon list stays empty, so its moves later yield no segments.
        if (!slice)
            continue;
        Clip::PathsD polygons;
        const auto held = residual ? residual->find(layer) : ResidualRegionSet::const_iterator{};
        // A valid residual entry is used even if it has no regions; only a missing or invalid one
        // falls back to the finishing contour.
        if (residual && held != residual->end() && held->second.valid)
            polygons = held->second.restRegions;
        else
            polygons = computeRestPolygons(buildFinishingLoops(plan, layer));
        result.restPolygonCounts[i] = polygons.size();
        for (Clip::PathD &p : polygons)
            if (std::fabs(layerclip::signedArea(p)) >= double(result.minimumRestArea))
                rest[i].push_back(std::move(p));
        result.keptPolygonCounts[i] = rest[i].size();
        if (restRows)
            writeRestRows(*restRows, layer, slice->height, rest[i]);
    }

    // Has to be complete before any offset level is worked out, since offsetLevelOf takes the
    // slice's highest radial layer.
    std::vector<std::int32_t> largestRing(sliceCount, -1);
    for (const CuttingPose &p : plan.offsetPoses) {
        const auto found = indexOf.find(p.layer);
        if (found != indexOf.end())
            largestRing[found->second] = std::max(largestRing[found->second], p.radial_layer);
    }

    // The map is ordered by level, which fixes the order of the segments and their numbers. Level
    // 0 holds the finishing contour. Non-cutting poses are entered too: they keep cuts on either
    // side of a retract from being paired as one move.
    std::vector<RingMap> rings(sliceCount);
    for (const CuttingPose &p : plan.finishingPoses) {
        const auto found = indexOf.find(p.layer);
        if (p.path_kind == radial::PathKind::Finishing && found != indexOf.end())
            rings[found->second][0].push_back({&p, false});
    }
    std::unordered_set<std::uint64_t> unsafe;
    for (const OffsetSafetyRecord &r : plan.safetyRecords)
        if (r.offsetLevel > 0)
            unsafe.insert(r.index);
    // k is the position in offsetPoses that the safety records refer to, so it must advance over
    // skipped poses as well.
    for (std::size_t k = 0; k < plan.offsetPoses.size(); ++k) {
        const CuttingPose &p = plan.offsetPoses[k];
        const auto found = indexOf.find(p.layer);
        if (found == indexOf.end())
            continue;
        const std::int32_t level =
            offsetLevelOf(largestRing[found->second], p.radial_layer, plan.separateBase);
        if (level > 0)
            rings[found->second][level].push_back({&p, unsafe.count(k) != 0});
    }

    // This pass must finish before any segment is made: an unsafe pose at level 3 also removes its
    // polygon from levels 0 to 2, which are emitted earlier. One unsafe pose affects the moves on
    // both sides of it, but only polygons those moves really pass through.
    std::set<std::pair<std::int32_t, std::int32_t>> dropped;
    for (std::size_t i = 0; i < sliceCount; ++i) {
        for (const auto &[level, entries] : rings[i]) {
            for (std::size_t k = 0; k + 1 < entries.size(); ++k) {
                const RingEntry &a = entries[k];
                const RingEntry &b = entries[k + 1];
                if (a.pose->motion != MotionKind::Cut || b.pose->motion != MotionKind::Cut ||
                    !(a.unsafe || b.unsafe))
                    continue;
                for (const RestSegmentPiece &piece :
                     clipSegmentToRest(a.pose->cl, b.pose->cl, rest[i]))
                    dropped.emplace(plan.layers[i], piece.polygon);
            }
        }
    }
    result.droppedPolygonCount = dropped.size();

    for (std::size_t i = 0; i < sliceCount; ++i) {
        step(i, sliceCount, 0.5);
        const std::int32_t layer = plan.layers[i];
        // Numbers restart in each slice and run on across its levels. Skipped pieces take none, so
        // the numbers have no gaps.
        std::uint64_t counter = 0;
        for (const auto &[level, entries] : rings[i]) {
            for (std::size_t k = 0; k + 1 < entries.size(); ++k) {
                const CuttingPose &a = *entries[k].pose;
                const CuttingPose &b = *entries[k + 1].pose;
                if (a.motion != MotionKind::Cut || b.motion != MotionKind::Cut)
                    continue;
                for (const RestSegmentPiece &piece : clipSegmentToRest(a.cl, b.cl, rest[i])) {
                    if (dropped.count({layer, piece.polygon})) {
                        ++result.skippedPieceCount;
                        continue;
                    }
                    Stage3Segment s;
                    s.slice_layer = layer;
                    s.polygon_id = piece.polygon;
                    s.offset_level = level;
                    s.segment_id = counter++;
                    // Rounded before storing, so the segment in memory and its CSV row agree.
                    s.x0 = roundCoordinate(double(piece.start[0]));
                    s.y0 = roundCoordinate(double(piece.start[1]));
                    s.z0 = roundCoordinate(double(piece.start[2]));
                    s.x1 = roundCoordinate(double(piece.end[0]));
                    s.y1 = roundCoordinate(double(piece.end[1]));
                    s.z1 = roundCoordinate(double(piece.end[2]));
                    // t0 and t1 are measured along the whole move between the poses, so a piece
                    // from 0.2 to 0.5 gets directions blended at those fractions.
                    s.dir0 = unitDirection(a.dir, b.dir, piece.t0);
                    s.dir1 = unitDirection(a.dir, b.dir, piece.t1);
                    if (intersectionRows)
                        *intersectionRows << middleIntersectionsCsvRow(s);
                    result.segments.push_back(s);
                    ++result.segmentCounts[i];
                }
            }
        }
    }
    // Brings progress to 1.0 and checks once more for cancelling after the last slice.
    step(1, 1, 0.5);
    return result;
}

Stage3Result planMiddleIntersections(const MiddleToolPlan &plan, const ResidualRegionSet *residual,
                                     JobContext *job)
{
    return buildMiddleIntersections(plan, residual, nullptr, nullptr, job);
}

Stage3Result writeMiddleIntersectionsCsv(const MiddleToolPlan &plan,
                                         const std::filesystem::path &restContoursPath,
                                         const std::filesystem::path &intersectionsPath,
                                         const ResidualRegionSet *residual)
{
    // Both texts are completed in memory before either file is written, so an exception during
    // planning leaves the files on disk untouched.
    std::ostringstream rest;
    std::ostringstream intersections;
    rest << kRestContoursCsvHeader << '\n';
    intersections << kMiddleIntersectionsCsvHeader << '\n';
    Stage3Result result = buildMiddleIntersections(plan, residual, &rest, &intersections);
    writeWhole(restContoursPath, rest.str());
    writeWhole(intersectionsPath, intersections.str());
    return result;
}

} // namespace fouraxis::middletool
