/*
 * Puts the holes in machining order, flattens each hole's drawings into contours in the work frame
 * and drills them level by level. One path helper serves the holes in turn and is cleared before
 * reuse, so the moves taken from it belong to a single hole. Markers, parameter records, toolpaths
 * and machining time gather in one result, which stays usable when a stop arrives between holes.
 */
#include "Drill2DGenerator.h"

#include "MoveSegments.h"
#include "PassRules.h"
#include "ShapeGroups.h"

#include <platform/Job.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/vec4.hpp>

#include <QString>

#include <algorithm>
#include <memory>

namespace cam {

using namespace toolpath;

namespace {

// The world matrix applies first and the work frame second; swapping them would misplace any hole
// whose matrices do not commute.
glm::vec3 placed(const glm::mat4 &toFrame, const glm::mat4 &world, const glm::vec3 &p)
{
    return glm::vec3(toFrame * (world * glm::vec4(p, 1.0f)));
}

// The holes in machining order; holes without positions give no chain and wait at the end.
std::vector<const DrillHole *> orderedHoles(const Drill2DInput &input)
{
    // The pointers refer into input.holes, so the input must outlive the returned list.
    std::vector<const DrillHole *> holes;
    for (const DrillHole &hole : input.holes)
        holes.push_back(&hole);
    // The partition is stable, so holes keep their selection order on both sides of the split.
    const auto usable = std::stable_partition(
        holes.begin(), holes.end(), [](const DrillHole *h) { return !h->positions.empty(); });
    std::vector<const DrillHole *> ordered(holes.begin(), usable);
    const PathGenParams &params = input.params;
    const glm::mat4 &frame = input.workFrame;
    // Ordering needs at least two holes with positions. A path order other than 0, 2 or 3 leaves
    // them in selection order.
    if (ordered.size() >= 2 && params.pathOrder == 0) {
        // Each hole from where the one before ends.
        std::vector<glm::dvec2> entries;
        std::vector<glm::dvec2> exits;
        for (const DrillHole *h : ordered) {
            const glm::vec3 first = placed(frame, h->worldMatrix, h->positions.front());
            const glm::vec3 last = placed(frame, h->worldMatrix, h->positions.back());
            entries.emplace_back(first.x, first.y);
            exits.emplace_back(last.x, last.y);
        }
        applyOrder(ordered,
                   chainOrderFrom(glm::dvec2(params.startX, params.startY), entries, exits));
    } else if (ordered.size() >= 2 && (params.pathOrder == 2 || params.pathOrder == 3)) {
        // The centre goes through the work frame too, so that distances compare points of the same
        // coordinate system.
        const glm::vec4 centre = frame * glm::vec4(input.selectionCentre, 1.0f);
        std::vector<glm::vec2> starts;
        for (const DrillHole *h : ordered) {
            const glm::vec3 first = placed(frame, h->worldMatrix, h->positions.front());
            starts.emplace_back(first.x, first.y);
        }
        applyOrder(ordered,
                   distanceOrder(starts, glm::vec2(centre.x, centre.y), params.pathOrder == 3));
    }
    // This overwrites the front part alone; holes without positions stay behind it, where the
    // partition put them.
    std::copy(ordered.begin(), ordered.end(), holes.begin());
    return holes;
}

// The contours of the hole's drawings in the work frame.
std::vector<polygon> holeContours(const DrillHole &hole, const glm::mat4 &frame)
{
    std::vector<polygon> contours;
    for (const PlacedDrawing &drawing : hole.drawings) {
        if (drawing.positions.empty())
            continue;
        const glm::mat4 toWork = frame * drawing.worldMatrix;
        std::vector<glm::dvec2> points;
        points.reserve(drawing.positions.size());
        for (const glm::vec3 &v : drawing.positions) {
            // Z is dropped here: the drilling depth comes from the levels, not from the drawing.
            const glm::vec3 p(toWork * glm::vec4(v, 1.0f));
            points.emplace_back(p.x, p.y);
        }
        contours.emplace_back(points);
    }
    return contours;
}

} // namespace

void drillLevels(PathHelper &helper, const std::vector<FlaggedContour> &contours,
                 const PathGenParams &params, const DepthLevels &levels)
{
    // One request serves all the points; between them only passZ and fillStep change.
    PassRequest request;
    request.mode = kDrillPointPass;
    request.fillAngle = params.parallelAngle;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    // A drill point at z: a feed down to it (feed set) or a rapid up to it.
    auto point = [&](double z, bool feed) {
        request.passZ = z;
        request.fillStep = feed ? double(params.toolRadius) : 0.0;
        helper.contoursForKind(contours, request);
    };
    for (std::int32_t i = 1; i <= levels.count; ++i) {
        const double z = levels.levelZ(i);
        // With a level at -4 and a retract distance of 5, mode 2 feeds to -4 and rises to 1,
        // whereas mode 1 rises to retractZ whatever the level.
        switch (params.retractMode) {
        case 0:
            point(z, true);
            break;
        case 1:
            point(z, true);
            point(params.retractZ, false);
            break;
        case 2:
            point(z, true);
            point(z + double(params.retractDistance), false);
            break;
        // Another mode adds no drill point, yet generateDrill2D still records a marker for the
        // hole.
        default:
            break;
        }
    }
}

OperationResult generateDrill2D(const Drill2DInput &input, JobContext &job)
{
    job.throwIfCancelled();
    const PathGenParams &params = input.params;
    OperationResult out;
    if (params.pathKind != Drill || unusableValue(params) != RequestValue::None) {
        out.code = kInvalidRequest;
        return out;
    }
    const QString stage = QStringLiteral("1/1");
    job.progress(0.0, stage);
    const std::vector<const DrillHole *> holes = orderedHoles(input);
    std::shared_ptr<PathHelper> helper;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const DrillHole &hole = *holes[i];
        const std::vector<polygon> contours = holeContours(hole, input.workFrame);
        DepthLevels levels;
        if (!contours.empty()) {
            // Without clearing, the previous hole's moves would be repeated in this hole's
            // toolpath.
            if (helper)
                SupportPathProcessor::clear(*helper);
            else
                helper = makePathHelper();
            // A hole whose parameters give no levels leaves neither marker nor toolpath, but still
            // counts as a progress step.
            if (depthLevels(params, levels)) {
                drillLevels(*helper, contours, params, levels);
                // The markers of every tool sit with the first tool's toolpaths.
                DrillMark mark;
                // An empty box has no meaningful centre, so the marker falls back to the origin.
                mark.pivot = hole.worldBox.isEmpty() ? glm::vec3(0.0f) : hole.worldBox.center();
                mark.radius = params.toolRadius;
                // Read before this hole's toolpath is pushed, so it is that toolpath's index: with
                // two paths stored the marker gets 2.
                mark.beforePath = out.passes[0].size();
                out.drillMarks.push_back(mark);
                // Once for the marker and once for the toolpath, as the view's records go.
                out.passParams.push_back(params);
                out.passParams.push_back(params);
                // The preview and the time estimate both use the merged moves, so they describe
                // the same path.
                const std::vector<PathMove> merged = mergeRepeatedTravels(helper->moves);
                if (!merged.empty()) {
                    out.passes[0].push_back(
                        std::make_shared<const Toolpath>(previewSegments(merged)));
                    out.processingTime += estimateMachiningTime(merged, params);
                }
            }
        }
        job.progress(double(i + 1) / double(holes.size()), stage);
        // Checked after the hole's results are stored, so a stop does not leave a hole half
        // recorded.
        if (job.cancelled()) {
            // The holes drilled so far stand on their own.
            out.code = kGenerationStopped;
            break;
        }
    }
    // No hole drilled: nothing under layer 0 either.
    if (out.passes[0].empty())
        out.passes.erase(0);
    // A stop keeps its own code, even when it arrived after the last hole.
    if (out.code != kGenerationStopped)
        out.code = kGenerationDone;
    return out;
}

} // namespace cam
