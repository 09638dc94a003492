/*
 * Plans the middle tool's closed program per slice and turns it into the areas that tool leaves
 * uncut. Slice contours become window profiles, from which a closed backbone and a second program
 * along the profiles are planned; the two are spliced into one pose loop per layer and moved onto
 * the slice planes. That boundary is then mapped into the planning frame as segments, poses and
 * angles, and each layer's tool path is united into a region and subtracted from its radial
 * envelope. The order is fixed: the later steps rely on loops that are closed and lie on their
 * slices. Layers are matched by layer index throughout, and a layer that cannot be matched or
 * closed ends the run with an exception.
 */
#include "ResidualRegions.h"

#include "../internal/ParallelItems.h"
#include "../job/internal/FinishStage.h"
#include "../layer_planner/internal/ClosedBackboneMds.h"
#include "../layer_planner/internal/LayerProfiles.h"
#include "../layer_planner/internal/SafeContourMds.h"
#include "../layers/internal/ConnectedBoundaries.h"
#include "../layers/internal/DetourSplicing.h"
#include "../layer_planner/internal/SliceFrame.h"
#include "../layers/internal/PlaneFrame.h"
#include "../middletool/internal/RestPolygons.h"

#include <geometry/Clipper.h>

#include <platform/Job.h>

#include <cmath>
#include <memory>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fouraxis {

namespace {

// Texts of the exceptions thrown below. Those ending in a layer label are completed with the layer
// index, so they must keep their trailing space.
constexpr const char *kBoundaryEmpty = "边界A（中刀不退刀组合MDS）为空";
constexpr const char *kNoSliceOutline = "中刀MDS缺少对应切片外轮廓：层 ";
constexpr const char *kUnclosedSlice = "边界A存在未闭合切片，停止残料边界计算";
constexpr const char *kNoUsableLayer = "中刀MDS没有可用层";
constexpr const char *kNoClosedContour = "中刀MDS没有有效闭合轮廓：层 ";
constexpr const char *kDegenerateContour = "中刀MDS闭合轮廓退化：层 ";
constexpr const char *kNoMaterialRegion = "中刀MDS未生成有效材料区域：层 ";
constexpr const char *kNoRadialEnvelope = "中刀MDS未生成有效径向包络：层 ";

std::string withLayer(const char *text, std::int32_t layer)
{
    return std::string(text) + std::to_string(layer);
}

// The transform is stored by columns: elements 0 to 2 are the image of X, 3 to 5 of Y, 6 to 8 of
// Z, and 9 to 11 the translation. With identity columns and translation (0, 0, 5), the point (1,
// 2, 3) becomes (1, 2, 8).
std::array<float, 3> mapPoint(const PlanningTransform &m, const std::array<float, 3> &p)
{
    return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + m[9],
            m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + m[10],
            m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11]};
}

// Leaves out the translation, since a direction has no place. The length changes if the columns
// are not unit vectors, so the caller normalises the result.
std::array<float, 3> mapDirection(const PlanningTransform &m, const std::array<float, 3> &d)
{
    return {m[0] * d[0] + m[3] * d[1] + m[6] * d[2], m[1] * d[0] + m[4] * d[1] + m[7] * d[2],
            m[2] * d[0] + m[5] * d[1] + m[8] * d[2]};
}

MiddleMdsSegment segment(const std::array<float, 3> &a, const std::array<float, 3> &b)
{
    MiddleMdsSegment s;
    s.a = a;
    s.b = b;
    for (std::size_t i = 0; i < 3; ++i) {
        s.min[i] = std::min(a[i], b[i]);
        s.max[i] = std::max(a[i], b[i]);
        s.mid[i] = (a[i] + b[i]) / 2;
    }
    return s;
}

} // namespace

// Both residual programs are planned with this one set, so they agree in tool, spacing and step.
// Radii are halved diameters: a 6 mm tip gives 3 mm. The values are returned only after the
// planner's own normalisation.
layerplanner::SlicePlannerParams
middleResidualPlannerParams(const tridexel::CutterShape &middleTool, float sliceSpacing,
                            float atomicSpacing, float finishToolLength, float minSegmentLength,
                            std::int32_t minSegmentAtoms, const std::array<float, 3> &axis)
{
    layerplanner::SlicePlannerParams p;
    p.variant = layerplanner::PlannerVariant::Middle;
    p.tool = middleTool;
    p.layer_height_mm = sliceSpacing;
    p.atomic_spacing_mm = atomicSpacing;
    p.direction_step_deg = 5.0f;
    p.tool_tip_radius_mm = float(middleTool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(middleTool.shankDiameter / 2);
    p.min_tool_length_mm = 0.001f;
    p.tool_length_mm = float(middleTool.overallLength);
    // Reach is judged with the finish tool's length, while the tool length above stays the middle
    // tool's own.
    p.accessibility_length_mm = finishToolLength;
    p.retract_distance_mm = 200.0f;
    p.contact_tolerance_mm = 0.0001f;
    p.feed_rate_mm_min = 800.0f;
    p.orientation_samples = 2000;
    p.direction_smoothing_iterations = 200;
    p.min_mds_segment_length_mm = minSegmentLength;
    p.short_segment_length_mm = 2.0f;
    p.medium_segment_length_mm = 10.0f;
    p.min_mds_segment_atoms = layerplanner::countSetting(minSegmentAtoms);
    p.short_run_min_segments = 1;
    p.short_run_max_length_mm = 4.0f;
    p.requested_slice_direction = axis;
    p.orientation_mode = layerplanner::OrientationMode::Forced;
    p.connection_strategy = layerplanner::LayerConnectionStrategy::Path4dClosedContours;
    return layerplanner::normalizeResidualPlannerParameters(p);
}

// The window profiles feed both plans: directly for the second program, and connected and reduced
// to one largest loop per layer for the backbone. The raw slice contours are still needed at the
// end, because the spliced loops are moved onto their planes.
CombinedMds runMiddleResidualMds(const SliceSet &slices, const FinishParams &finish,
                                 const RestParams &rest, float bridgeWidth, JobContext *job)
{
    const tridexel::CutterShape &tool = rest.middleTool;
    const float radius = float(tool.tipDiameter / 2);
    const float length = float(tool.overallLength);
    const std::array<float, 3> axis = slices.axis;
    // Opens one share of the job's progress after asking for cancellation. Without a job it yields
    // a null pointer, which the stages receive through get(). Each share lives in its own block,
    // so it ends before the next one opens.
    const auto phase = [job](double from, double to) {
        if (!job)
            return std::unique_ptr<JobPart>();
        job->throwIfCancelled();
        return std::make_unique<JobPart>(*job, from, to);
    };
    // The zero-axis refusal comes first, before any contour work.
    const layerplanner::SlicePlannerParams params = middleResidualPlannerParams(
        tool, slices.spacing, finish.atomicSpacing, finish.toolLength, finish.minSegmentLength,
        finish.minSegmentAtoms, axis);
    LayerContourMap safeContours, closed, envelopes;
    {
        const auto part = phase(0.0, 0.2);
        safeContours = layerplanner::buildWindowLayerProfiles(slices.contours, axis, radius,
                                                              slices.spacing, part.get());
    }
    {
        const auto part = phase(0.2, 0.35);
        closed = largestLayerLoops(
            connectLayerRegions(safeContours, axis, bridgeWidth, nullptr, part.get()), axis);
        // The envelope is the closed loop offset by the tip radius; the splicing measures against
        // it where a detour leaves the layer and returns.
        envelopes = toolCentreEnvelopes(closed, axis, radius, part.get());
    }
    layerplanner::SlicedMeshPlan backbonePlan, safePlan;
    {
        const auto part = phase(0.35, 0.7);
        layerplanner::Vec3f normal = axis;
        backbonePlan = layerplanner::planClosedBackboneMds(params, closed, safeContours,
                                                           slices.contours, normal, std::nullopt,
                                                           nullptr, part.get());
    }
    {
        const auto part = phase(0.7, 0.95);
        layerplanner::Vec3f normal = axis;
        safePlan = layerplanner::planSafeContourMds(params, safeContours, normal, std::nullopt,
                                                    nullptr, part.get());
    }
    const CombinedMds backbone =
        assembleMiddleCombinedMds(plannerMdsResultOf(backbonePlan), axis, false, nullptr);
    const CombinedMds safe =
        assembleMiddleCombinedMds(plannerMdsResultOf(safePlan), axis, false, nullptr);
    CombinedMds boundary = spliceBoundaryA(backbone, safe, envelopes, safeContours, slices.contours,
                                           axis, finish.atomicSpacing, radius, length);
    if (job)
        job->progress(1.0);
    return boundary;
}

// Moves each pose along the axis only, so the path's shape within the plane is kept. With axis +X,
// a slice at 12.5 and a pose at x = 12.4997, the offset is 0.0003 and x becomes 12.5. Empty layers
// are skipped. Layers are changed one by one, so an exception can leave earlier ones already
// moved.
void snapBoundaryAToSlices(CombinedMds &boundaryA, const LayerContourMap &slices,
                           const std::array<float, 3> &axis)
{
    std::uint64_t poses = 0;
    for (const MdsLayer &layer : boundaryA.layers)
        poses += layer.poseLoop.size();
    // An uncompleted program is refused even when it holds poses.
    if (!boundaryA.completed || poses == 0)
        throw std::runtime_error(kBoundaryEmpty);
    const std::array<float, 3> n = normalisedSliceAxis(axis);
    for (MdsLayer &layer : boundaryA.layers) {
        if (layer.poseLoop.empty())
            continue;
        const auto it = slices.find(layer.layerIndex);
        if (it == slices.end() || it->second.empty() || it->second.front().empty())
            throw std::runtime_error(withLayer(kNoSliceOutline, layer.layerIndex));
        // One point stands for the whole slice, which relies on all its contours lying in one
        // plane perpendicular to the axis.
        const SectionPoint &q = it->second.front().front();
        const float h = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
        for (MdsPose &pose : layer.poseLoop) {
            auto &p = pose.position;
            const float off = h - (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
            for (std::size_t i = 0; i < 3; ++i)
                p[i] += off * n[i];
        }
        layer.height = h;
        const auto &first = layer.poseLoop.front().position;
        const auto &last = layer.poseLoop.back().position;
        float gap = 0;
        for (std::size_t i = 0; i < 3; ++i)
            gap += (first[i] - last[i]) * (first[i] - last[i]);
        // A closed triangle needs four poses, its first repeated at the end. The gap is squared,
        // so 1e-6 allows the ends to be 0.001 mm apart; it is measured after the move, when no
        // difference along the axis is left.
        if (layer.poseLoop.size() < 4 || gap > 1e-6f)
            throw std::runtime_error(kUnclosedSlice);
    }
}

CombinedMds spliceBoundaryA(const CombinedMds &backbone, const CombinedMds &safe,
                            const LayerContourMap &envelopes, const LayerContourMap &safeContours,
                            const LayerContourMap &slices, const std::array<float, 3> &axis,
                            float atomicSpacing, float toolRadius, float toolLength)
{
    CombinedMds boundary = spliceSafeContourDetours(backbone, safe, envelopes, safeContours, axis,
                                                    atomicSpacing, toolRadius, toolLength);
    snapBoundaryAToSlices(boundary, slices, axis);
    return boundary;
}

// Pairs each boundary layer with the slice of the same index and carries both into the planning
// frame. Poses of all layers go into one flat list in layer order, each tagged with its layer
// index.
MiddleMdsInput buildMiddleMdsInput(const PlanningTransform &frame, float stockRadius,
                                   const CombinedMds &boundaryA, const LayerContourMap &slices,
                                   const std::array<float, 3> &axis, float toolRadius)
{
    MiddleMdsInput input;
    input.frame = frame;
    input.sliceAxis = axis;
    input.stockRadius = stockRadius;
    // For a stock radius of 50 and a tool radius of 3 this gives 53.002 mm.
    input.safeRadius = stockRadius + toolRadius + 0.002f;
    for (const MdsLayer &layer : boundaryA.layers) {
        if (layer.poseLoop.size() < 3)
            continue;
        const auto it = slices.find(layer.layerIndex);
        if (it == slices.end() || it->second.empty()) {
            std::ostringstream s;
            // The classic locale keeps a decimal point and no digit grouping in the message,
            // whatever the global locale is.
            s.imbue(std::locale::classic());
            s << kNoSliceOutline << layer.layerIndex << "，MDS高度 " << layer.height << " mm";
            throw std::runtime_error(s.str());
        }
        MiddleMdsLayer record;
        record.layerIndex = layer.layerIndex;
        for (const SectionLoop &contour : it->second) {
            if (contour.size() < 2)
                continue;
            std::vector<MiddleMdsSegment> list;
            for (std::size_t i = 0; i < contour.size(); ++i) {
                const auto a = mapPoint(frame, contour[i]);
                // The modulo adds the closing segment from the last point to the first. In a
                // contour that already repeats its first point, that segment has no length and is
                // dropped below.
                const auto b = mapPoint(frame, contour[(i + 1) % contour.size()]);
                float d = 0;
                for (std::size_t c = 0; c < 3; ++c)
                    d += (a[c] - b[c]) * (a[c] - b[c]);
                if (d <= 1e-14f)
                    continue;
                list.push_back(segment(a, b));
            }
            if (!list.empty())
                record.segmentLists.push_back(std::move(list));
        }
        for (const MdsPose &pose : layer.poseLoop) {
            MiddleMdsPose p;
            p.layerIndex = layer.layerIndex;
            // Position and angle start equal to their reference values.
            p.position = p.reference = mapPoint(frame, pose.position);
            auto d = mapDirection(frame, pose.direction);
            const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A zero direction stays zero instead of being divided by zero, and its angle below is
            // then 0.
            if (l > 0)
                d = {d[0] / l, d[1] / l, d[2] / l};
            p.axis = d;
            p.angle = p.referenceAngle = std::atan2(d[1], d[0]);
            input.poses.push_back(p);
        }
        // The last pose belongs to this layer, as at least three were just added. One height
        // serves the layer, so the frame must map the slice axis to Z.
        record.z = input.poses.back().position[2];
        input.layers.push_back(std::move(record));
    }
    if (input.layers.empty())
        throw std::runtime_error(kNoUsableLayer);
    return input;
}

// Works in the X and Y of the planning frame. Layers run in parallel: each writes its own slot and
// only reads the shared point map, and the slots are merged afterwards.
ResidualRegionSet buildResidualRegions(const MiddleMdsInput &input, JobContext *job)
{
    std::map<std::int32_t, Clip::PathD> points;
    for (const MiddleMdsPose &p : input.poses) {
        if (p.kind != 1 || p.flag != 0)
            continue;
        Clip::PathD &path = points[p.layerIndex];
        const Clip::PointD q{double(p.position[0]), double(p.position[1])};
        // Poses that differ only in direction or height fall together here, so a turn on the spot
        // adds no vertex.
        if (path.empty() || path.back().x != q.x || path.back().y != q.y)
            path.push_back(q);
    }
    std::vector<ResidualLayer> cells(input.layers.size());
    detail::parallelItems(cells.size(), job, 1, [&](std::size_t i) {
        const std::int32_t layer = input.layers[i].layerIndex;
        const auto it = points.find(layer);
        // Counts distinct consecutive points: A, B, C, A passes, while A, B, B, A shrinks to three
        // and is refused.
        if (it == points.end() || it->second.size() < 4)
            throw std::runtime_error(withLayer(kNoClosedContour, layer));
        Clip::PathD polygon = it->second;
        if (polygon.front().x == polygon.back().x && polygon.front().y == polygon.back().y)
            polygon.pop_back();
        if (polygon.size() < 3)
            throw std::runtime_error(withLayer(kDegenerateContour, layer));
        ResidualLayer &slot = cells[i];
        slot.layerIndex = layer;
        slot.height = input.layers[i].z;
        // NonZero makes one region of a path that crosses itself and does not depend on the
        // direction it runs in.
        const Clip::PathsD material =
            Clip::Union(Clip::PathsD{polygon}, Clip::FillRule::NonZero, layerclip::kPrecision);
        if (material.empty())
            throw std::runtime_error(withLayer(kNoMaterialRegion, layer));
        const Clip::PathsD envelope = middletool::radialHull(material);
        if (envelope.empty())
            throw std::runtime_error(withLayer(kNoRadialEnvelope, layer));
        // What remains is inside the envelope but outside the region enclosed by the tool path; it
        // may be empty, and the layer is still kept as valid.
        slot.restRegions =
            Clip::Difference(envelope, material, Clip::FillRule::NonZero, layerclip::kPrecision);
        slot.valid = true;
    });
    ResidualRegionSet out;
    for (ResidualLayer &slot : cells)
        if (slot.valid)
            out[slot.layerIndex] = std::move(slot);
    if (out.empty())
        throw std::runtime_error(kNoUsableLayer);
    return out;
}

// Paths are tested one at a time, not summed, and a hole counts by its absolute area. With minArea
// 1, two paths of 0.6 do not list the layer, while a single one of exactly 1 does. Each layer is
// listed once at most.
std::vector<std::int32_t> layersWithRest(const ResidualRegionSet &regions, double minArea)
{
    std::vector<std::int32_t> out;
    for (const auto &[index, layer] : regions) {
        for (const Clip::PathD &p : layer.restRegions)
            if (std::fabs(layerclip::signedArea(p)) >= minArea) {
                out.push_back(index);
                break;
            }
    }
    return out;
}

} // namespace fouraxis
