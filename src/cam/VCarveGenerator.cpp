#include "VCarveGenerator.h"

#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <platform/Job.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/vcarve/ContourGroups.h>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace cam {

using namespace toolpath;

namespace {

// Outline ends further apart than this (in x or y) leave the outline open: it is not carved.
constexpr float kClosureTolerance = 0.1f;
// The engine takes outlines simplified this far (mm); the ends of each path stay. Little
// enough that the depth, the distance over tan(half angle), moves by less than 0.01 mm even at
// 60 degrees; OpenCASCADE's bisecting locus fails on outlines that fine, so its are coarser.
constexpr double kSimplifyEpsilon = 0.002;
constexpr double kOcctSimplifyEpsilon = 0.01;
// Decimals of the grid the outlines are united on: the segment Voronoi axis's own 0.001 mm. A
// grid of 0.01 mm moves points up to 0.007 mm, and at 60 degrees the flanks beside them
// 0.012 mm; OpenCASCADE's locus, which takes coarser outlines, keeps it.
constexpr int kUnionPrecision = 3;
constexpr int kOcctUnionPrecision = 2;

const PathGenParams *lastVBit(const std::vector<PathGenParams> &params)
{
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->toolType == kVBitToolType)
            return &*it;
    return nullptr;
}

void appendSegment(Toolpath &path, const glm::vec3 &a, const glm::vec3 &b, MoveKind kind)
{
    const std::int32_t flag = kind == MoveKind::Cut ? 0 : 1;
    path.append(a, kind);
    path.append(b, kind);
    path.retractBefore.push_back(flag);
    path.retractBefore.push_back(flag);
}

} // namespace

VCarveEngine defaultVCarveEngine()
{
    VCarveEngine engine;
    engine.group = [](const Clip::PathsD &outlines) { return groupContours(outlines); };
    engine.carve = [](const Clip::PathsD &group, const VCarveLimits &limits,
                      const std::vector<PathGenParams> &records, const MedialAxisOptions &medial,
                      const ChainOrderOptions &chains, const JobContext *job) {
        return carveGroup(group, limits, records, medial, chains, job);
    };
    return engine;
}

Clip::PathsD carvedOutlines(const std::vector<LineShape> &shapes, const glm::mat4 &workFrame,
                            std::uint32_t medialMethod)
{
    Clip::PathsD outlines;
    for (const LineShape &shape : shapes) {
        if (!shape.lineDrawing || shape.positions.size() <= 2)
            continue;
        // Single precision, as the view moves its drawings.
        const glm::mat4 toWork = workFrame * shape.worldMatrix;
        std::vector<glm::dvec2> points;
        points.reserve(shape.positions.size());
        for (const glm::vec3 &v : shape.positions) {
            const glm::vec3 p(toWork * glm::vec4(v, 1.0f));
            points.emplace_back(p.x, p.y);
        }
        const glm::dvec2 gap = points.front() - points.back();
        if (std::fabs(static_cast<float>(gap.x)) > kClosureTolerance ||
            std::fabs(static_cast<float>(gap.y)) > kClosureTolerance)
            continue;
        const Clip::PathD path = Utility::polylineToPath(points);
        Clip::ClipperD clipper(medialMethod == 1 ? kOcctUnionPrecision : kUnionPrecision);
        clipper.AddSubject({path});
        Clip::PathsD united;
        clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united);
        for (Clip::PathD &p : united)
            outlines.push_back(std::move(p));
    }
    return outlines;
}

Clip::PathsD simplifiedOutlines(const Clip::PathsD &outlines, std::uint32_t medialMethod)
{
    return Clip::SimplifyPaths(outlines,
                               medialMethod == 1 ? kOcctSimplifyEpsilon : kSimplifyEpsilon, false);
}

double carvingTime(const std::vector<VCarvePolyline> &polylines, const PathGenParams &record)
{
    if (polylines.empty())
        return 0.0;
    // Distances in single precision, like the points they come from.
    const float safeZ = record.safeZ;
    const float startZ = record.startZ;
    const float step = record.stepDown;
    double rapid = 0.0;
    double feed = 0.0;
    double plunge = 0.0;
    const VCarvePolyline *previous = nullptr;
    for (const VCarvePolyline &polyline : polylines) {
        if (polyline.points.empty())
            continue;
        const glm::vec3 &first = polyline.points.front();
        if (!previous) {
            rapid += std::fabs(startZ - safeZ);
            if (record.enableStartPosition) {
                rapid += glm::length(glm::vec2(first.x - record.startX, first.y - record.startY));
                plunge += std::fabs(first.z - startZ);
            } else {
                feed += std::fabs(first.z - startZ);
            }
        } else {
            const glm::vec3 &last = previous->points.back();
            rapid += glm::length(glm::vec2(first.x - last.x, first.y - last.y)) +
                     std::fabs(startZ - first.z) + std::fabs(first.z + 2.0f * step - startZ);
            feed += 2.0f * step;
        }
        for (std::size_t i = 1; i < polyline.points.size(); ++i)
            feed += glm::length(polyline.points[i] - polyline.points[i - 1]);
        previous = &polyline;
    }
    return rapid / record.maxFeedRate * 60.0 + feed / record.feedRate * 60.0 +
           plunge / record.plungeFeedRate * 60.0;
}

Toolpath carvingPath(const std::vector<VCarvePolyline> &polylines)
{
    Toolpath path;
    bool drawn = false;
    glm::vec3 end(0.0f);
    for (const VCarvePolyline &polyline : polylines) {
        const std::vector<glm::vec3> &p = polyline.points;
        if (p.size() < 2)
            continue;
        if (drawn && p.front() != end)
            appendSegment(path, end, p.front(), MoveKind::Rapid);
        for (std::size_t i = 1; i < p.size(); ++i)
            appendSegment(path, p[i - 1], p[i], MoveKind::Cut);
        if (polyline.closed && p.back() != p.front())
            appendSegment(path, p.back(), p.front(), MoveKind::Cut);
        end = polyline.closed ? p.front() : p.back();
        drawn = true;
    }
    return path;
}

namespace {

// A carving split into the groups the engine carves one by one, before any is carved.
struct VCarvePlan
{
    // kGenerationDone, or kNoMachinableRegion (no closed outline, no V-bit) or kInvalidRequest
    // (the engine refused the V-bit's values) with the English reason.
    std::int32_t code = toolpath::kGenerationDone;
    std::string refusal;
    std::vector<Clip::PathsD> groups;
    toolpath::VCarveLimits limits;
    toolpath::MedialAxisOptions medial;
    toolpath::ChainOrderOptions chains;
};
// The plan of carving the outlines (work frame) with the requests: their simplified outlines
// grouped by the engine, the last V-bit's limits. Throws what the grouping throws besides
// ToolpathArgumentError.
VCarvePlan planVCarve(const Clip::PathsD &outlines, const std::vector<PathGenParams> &requests,
                      std::uint32_t medialMethod, const VCarveEngine &engine)
{
    VCarvePlan plan;
    auto refuse = [&plan](std::int32_t code, std::string why) {
        plan.code = code;
        plan.refusal = std::move(why);
        return plan;
    };
    if (outlines.empty())
        return refuse(kNoMachinableRegion, "no closed outline in the axis frame");
    const PathGenParams *vbit = lastVBit(requests);
    if (!vbit)
        return refuse(kNoMachinableRegion, "no V-bit among the tools");
    const Clip::PathsD simplified = simplifiedOutlines(outlines, medialMethod);
    if (simplified.empty())
        return plan;
    try {
        plan.medial = vcarveMedialAxisOptions();
        plan.medial.medial_axis_method = medialMethod;
        plan.chains = vcarveChainOrderOptions();
        plan.limits = vcarveLimits(*vbit);
        plan.groups = engine.group(simplified);
    } catch (const ToolpathArgumentError &e) {
        return refuse(kInvalidRequest, e.what());
    }
    return plan;
}

// One group carved: its layers and where the tip fitted it.
struct CarvedGroup
{
    std::vector<toolpath::VCarveLayer> layers;
    toolpath::TipFit fit = toolpath::TipFit::Everywhere;
};
// Carves group i of the plan with the engine, which sees the job's Stop inside the group.
// Throws what the engine throws.
CarvedGroup carvePlannedGroup(const VCarvePlan &plan, std::size_t i,
                              const std::vector<PathGenParams> &requests,
                              const VCarveEngine &engine, const JobContext *job)
{
    CarvedGroup carved;
    carved.fit = tipFit(plan.groups.at(i), plan.limits.radius_offset);
    carved.layers =
        engine.carve(plan.groups[i], plan.limits, requests, plan.medial, plan.chains, job);
    return carved;
}

// The carved groups (in plan order) as one toolpath per tool that cut, every group's layer 0
// first, then every layer 1, and so on; the time estimate and the tip's fit over all groups.
// Throws std::out_of_range for a polyline of a tool the requests lack.
OperationResult carvedToolpaths(std::vector<CarvedGroup> groups,
                                const std::vector<PathGenParams> &requests)
{
    OperationResult out;
    TipFit fit = TipFit::Everywhere;
    std::size_t tipless = 0;
    std::map<std::int64_t, std::vector<VCarveLayer>> byIndex;
    for (CarvedGroup &group : groups) {
        tipless += group.fit == TipFit::Nowhere ? 1 : 0;
        if (group.fit != TipFit::Everywhere)
            fit = TipFit::NotEverywhere;
        for (VCarveLayer &layer : group.layers)
            byIndex[layer.index].push_back(std::move(layer));
    }
    if (!groups.empty() && tipless == groups.size())
        fit = TipFit::Nowhere;
    out.tipFit = static_cast<std::int32_t>(fit);

    std::map<std::uint32_t, std::vector<VCarvePolyline>> byTool;
    for (const auto &entry : byIndex)
        for (const VCarveLayer &layer : entry.second)
            for (const VCarvePolyline &polyline : layer.polylines)
                byTool[polyline.toolIndex].push_back(polyline);
    for (const auto &[tool, polylines] : byTool) {
        if (tool >= requests.size())
            throw std::out_of_range("V-carve polyline names tool " + std::to_string(tool) + " of " +
                                    std::to_string(requests.size()));
        out.processingTime += carvingTime(polylines, requests[tool]);
        Toolpath path = carvingPath(polylines);
        if (path.empty())
            continue;
        out.passes[static_cast<std::int32_t>(tool)].push_back(
            std::make_shared<const Toolpath>(std::move(path)));
        out.passParams.push_back(requests[tool]);
    }
    return out;
}

} // namespace

OperationResult generateVCarve(const VCarveInput &input, JobContext &job)
{
    job.throwIfCancelled();
    const Clip::PathsD outlines =
        input.hasWorkFrame ? carvedOutlines(input.shapes, input.workFrame, input.medialMethod)
                           : Clip::PathsD();
    const VCarvePlan plan = planVCarve(outlines, input.requests, input.medialMethod, input.engine);
    if (plan.code != kGenerationDone) {
        OperationResult refused;
        refused.code = plan.code;
        refused.refusal = plan.refusal;
        return refused;
    }
    std::vector<CarvedGroup> groups;
    groups.reserve(plan.groups.size());
    job.progress(0.0);
    for (std::size_t i = 0; i < plan.groups.size(); ++i) {
        job.throwIfCancelled();
        try {
            groups.push_back(carvePlannedGroup(plan, i, input.requests, input.engine, &job));
        } catch (const ToolpathArgumentError &e) {
            OperationResult refused;
            refused.code = kInvalidRequest;
            refused.refusal = e.what();
            return refused;
        }
        job.progress(double(i + 1) / double(plan.groups.size()));
    }
    job.throwIfCancelled();
    return carvedToolpaths(std::move(groups), input.requests);
}

} // namespace cam
