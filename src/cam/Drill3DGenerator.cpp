/*
 * Drills each hole of a solid from the start depth to its bottom, finding the depth from the
 * hole's points and the position from its axis. A hole's passes go into a shared path helper first
 * and become a toolpath only if the hole also receives a marker, which requires scene triangles.
 * Those triangles sit in a ray tree built once per run, and a ray cast down the axis tells whether
 * something covers the hole. The run keeps the first refusal while going on with later holes, and
 * a stop replaces that code.
 */
#include "Drill3DGenerator.h"

#include "HoleAxis.h"
#include "MoveSegments.h"
#include "internal/Log.h"

#include <geometry/FinitePoint.h>
#include <geometry/mesh/step/StepFaceRays.h>
#include <platform/Job.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/vec4.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace cam {

using namespace toolpath;

namespace {

// More levels than this in one hole is a request error, not a hole.
constexpr double kMostDrillLevels = 100000.0;

// Rounds to three decimals, so 4.00049 becomes 4.0 and float noise does not decide the extent
// comparisons.
double roundDrillMeasure(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// No points give an empty box, which the caller takes as the sign to fall back to the model's box.
Box3 boxOfPoints(const std::vector<glm::vec3> &points)
{
    Box3 box;
    for (const glm::vec3 &p : points)
        box.expandByPoint(p);
    return box;
}

// One hole's drill passes appended to helper, level by level with the request's retract
// cycle. `marker`, where the hole's marker stands in the work frame, is set only when the hole
// is placed; the caller drops the passes of a hole not placed. kInvalidRequest for more than
// 100000 levels, else kGenerationDone.
std::int32_t drillHolePasses(const Drill3DHole &hole, const PathGenParams &params,
                             const DrillSceneTriangles &above, PathHelper &helper,
                             std::optional<glm::vec3> &marker)
{
    // Cleared first, so that each early return below reads as a hole not placed.
    marker.reset();
    const std::vector<glm::vec3> &facePoints = hole.facePoints;
    Box3 box = boxOfPoints(facePoints);
    if (box.isEmpty())
        box = hole.modelBox;
    if (box.isEmpty())
        return kGenerationDone;
    const double zLow = box.min.z, zHigh = box.max.z;
    // The step is a divisor further down, so zero must leave here; a negative step is accepted and
    // used by its size.
    if (params.toolRadius <= 0.0f || params.stepDown == 0.0f)
        return kGenerationDone;

    // Depth from the start down to the hole's bottom (the offset goes deeper). A start at or
    // below the bottom has nothing to drill: stepping on would cut below the hole.
    const double span = (double(params.offset) - zLow) - params.startDepth;
    // Written as a negation so that a span that is not a number is skipped as well. For example,
    // offset 0.5, bottom -10 and start depth 2 give a span of 8.5, and the last point lies at -2 -
    // 8.5 = -10.5.
    if (!(span > 0.0)) {
        qCWarning(lcCamDrill3D) << "hole of" << hole.id.c_str()
                                << "skipped: the start depth lies at or below its bottom";
        return kGenerationDone;
    }
    const double stepDown = std::fabs(double(params.stepDown));
    // The small subtraction absorbs rounding: a quotient of 3.0000000001 stays at 3 levels instead
    // of becoming 4.
    const double levelCount = std::ceil(std::fabs(span) / stepDown - 1e-9);
    // Must come before the cast, as a count beyond the 32-bit range cannot be converted.
    if (levelCount > kMostDrillLevels)
        return kInvalidRequest;
    // At least one level, since a tiny span can round to zero and the next line divides by the
    // count.
    auto levels = static_cast<std::int32_t>(std::max(1.0, levelCount));
    // The levels are evened out: a span of 8.5 with a step of 3 gives three levels of about 2.83,
    // none deeper than requested.
    double step = std::fabs(span) / levels;
    // With a finishing level the last cut takes the finishing depth alone, down to the bottom.
    bool finishLevel = false;
    if (params.enableLastLayer) {
        // A finishing depth that covers the whole span leaves one cut straight to the bottom.
        if (span <= params.finishStepDown) {
            levels = 1;
            step = span;
        } else {
            // The level count still comes from the full span. With span 8.5, finishing depth 0.5
            // and three levels, each takes 8 / 3, reaching -10 from a start depth of 2; the
            // finishing cut then goes to -10.5.
            step = std::fabs(span - params.finishStepDown) / levels;
            finishLevel = true;
        }
    }

    const std::vector<glm::vec3> &points = facePoints.empty() ? hole.modelPoints : facePoints;
    if (points.empty())
        return kGenerationDone;
    const Box3 extent = boxOfPoints(points);
    const double extentX = roundDrillMeasure(double(extent.max.x) - extent.min.x);
    const double extentY = roundDrillMeasure(double(extent.max.y) - extent.min.y);
    HoleAxis axis = findHoleAxis(points);
    const double diameter = roundDrillMeasure(axis.diameter);
    const auto middleZ = static_cast<float>((zLow + zHigh) / 2.0);
    // A recognised axis wins over the one computed from the points and stands at mid-height.
    // Otherwise the computed centre stays, and its height moves to the middle if one extent is
    // twice the other, as with 10 by 5, or if the extents differ and neither exceeds the diameter.
    // In the remaining cases the computed height is kept.
    if (hole.hasFeatureAxis)
        axis.point = glm::vec3(hole.featureAxis.x, hole.featureAxis.y, middleZ);
    else if (std::fabs(extentX - 2.0 * extentY) <= 0.01 ||
             std::fabs(extentY - 2.0 * extentX) <= 0.01 ||
             (extentX != extentY && extentX <= diameter && extentY <= diameter))
        axis.point.z = middleZ;

    PassRequest request;
    request.mode = kDrillPointPass;
    request.fillAngle = params.parallelAngle;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    const glm::vec2 centre(axis.point.x, axis.point.y);
    // Feeds down to z, then adds the retract as a second request with zero fill step; mode 0 goes
    // from level to level without one.
    auto drillTo = [&](double z) {
        request.passZ = z;
        request.fillStep = params.toolRadius;
        helper.contoursForKindAt(hole.contours, centre, request);
        if (params.retractMode == 0)
            return;
        request.passZ =
            params.retractMode == 1 ? double(params.retractZ) : z + double(params.retractDistance);
        request.fillStep = 0.0;
        helper.contoursForKindAt(hole.contours, centre, request);
    };
    // Another mode adds no passes, but the hole can still be placed and marked below.
    if (params.retractMode >= 0 && params.retractMode <= 2) {
        for (std::int32_t i = 1; i <= levels; ++i)
            drillTo(-double(params.startDepth) - i * step);
        if (finishLevel)
            drillTo(-double(params.startDepth) - span);
    }

    // Open from above when nothing of the scene lies over the hole's first point on its axis.
    if (above.empty())
        return kGenerationDone;
    // From above everything: a lid over the hole must be met.
    const float top = std::max({above.top(), points.front().z, static_cast<float>(zHigh)}) + 1.0f;
    const glm::vec3 origin(axis.point.x, axis.point.y, top);
    // The ray starts above everything, so the hit is a distance down from there: start 21 and hit
    // 6 mean a triangle at height 15.
    const float hit =
        above.nearestHit(origin, glm::vec3(0.0f, 0.0f, -1.0f), std::numeric_limits<float>::max());
    // A first point at height 10 under that triangle is covered; no hit at all means open. A hole
    // of practically no height never counts as open.
    const bool open = zHigh - zLow >= 0.000001 && (hit < 0.0f || points.front().z > top - hit);

    marker =
        axis.point - glm::vec3(0.0f, 0.0f, open ? static_cast<float>((zHigh - zLow) / 2.0) : 0.0f);
    return kGenerationDone;
}

// One hole into result; the code of a refusal, else kGenerationDone.
std::int32_t drillHole(const Drill3DHole &hole, const Drill3DInput &input,
                       const DrillSceneTriangles &above, std::shared_ptr<PathHelper> &helper,
                       OperationResult &out)
{
    const PathGenParams &params = input.params;
    // Without footprints there is nowhere to put a drill point, so the hole is passed over without
    // counting as a refusal.
    if (hole.contours.empty())
        return kGenerationDone;
    if (helper)
        SupportPathProcessor::clear(*helper);
    else
        helper = makePathHelper();
    std::optional<glm::vec3> at;
    // The test relies on kGenerationDone being zero; any other code leaves before a marker or
    // toolpath is stored.
    if (const std::int32_t refused = drillHolePasses(hole, params, above, *helper, at))
        return refused;
    // The passes already in the helper are dropped by leaving here, as the next drilled hole
    // clears them.
    if (!at)
        return kGenerationDone;
    DrillMark mark;
    // The passes stay in the work frame, while the marker is moved to the world.
    mark.pivot = glm::vec3(input.worldFromWork * glm::vec4(*at, 1.0f));
    mark.radius = params.toolRadius;
    // Taken before the push below, so it is the index this hole's toolpath will get.
    mark.beforePath = out.passes[0].size();
    out.drillMarks.push_back(mark);
    out.passParams.push_back(params);
    const std::vector<PathMove> merged = mergeRepeatedTravels(helper->moves);
    if (!merged.empty()) {
        out.passes[0].push_back(std::make_shared<const Toolpath>(previewSegments(merged)));
        out.processingTime += estimateMachiningTime(merged, params);
    }
    return kGenerationDone;
}

} // namespace

// The count reads the member `corners`, not the moved-from argument, and depends on `corners`
// being declared before `triangleCount`.
DrillSceneTriangles::DrillSceneTriangles(std::vector<glm::vec3> points)
    : corners(std::move(points)), triangleCount(corners.size() / 3)
{
    if (triangleCount == 0)
        return;
    // Boxes are stored in triangle order, so index i from the tree leads back to the corners from
    // 3 * i to 3 * i + 2.
    std::vector<BvhBox> boxes;
    boxes.reserve(triangleCount);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        BvhBox box = BvhBox::fromPoints(corners[3 * t], corners[3 * t + 1]);
        box.expandToPoint(corners[3 * t + 2]);
        boxes.push_back(box);
    }
    bvh.build(boxes.data(), static_cast<int>(boxes.size()));
}

float DrillSceneTriangles::nearestHit(const glm::vec3 &origin, const glm::vec3 &direction,
                                      float tMax) const
{
    // Negative means nothing hit yet, so the first accepted hit replaces it and later ones must be
    // nearer: 7 followed by 4 leaves 4.
    float best = -1.0f;
    for (std::uint32_t i : bvh.trianglesOnRay(origin, direction, tMax)) {
        float hit = 0.0f;
        if (rayTriangleIntersect(origin, direction, corners[3 * i], corners[3 * i + 1],
                                 corners[3 * i + 2], hit) &&
            hit <= tMax && (best < 0.0f || hit < best))
            best = hit;
    }
    return best;
}

OperationResult generateDrill3D(const Drill3DInput &input, JobContext &job)
{
    job.throwIfCancelled();
    const PathGenParams &params = input.params;
    OperationResult out;
    if (params.pathKind != Drill) {
        out.code = kGenerationDone;
        return out;
    }
    // Checked up front because a value that is not a number compares false and would slip through
    // the radius and step guards of drillHolePasses.
    if (!geometry::allFinite({params.startDepth, params.offset, params.stepDown, params.toolRadius,
                              params.finishStepDown, params.retractZ, params.retractDistance,
                              params.parallelAngle, params.startZ})) {
        out.code = kInvalidRequest;
        return out;
    }
    const QString stage = QStringLiteral("1/1");
    job.progress(0.0, stage);
    // Built once and shared by the holes; with no holes the triangles are not even copied.
    const DrillSceneTriangles above(input.holes.empty() ? std::vector<glm::vec3>{}
                                                        : input.sceneTriangles);
    std::shared_ptr<PathHelper> helper;
    std::int32_t code = kGenerationDone;
    for (std::size_t i = 0; i < input.holes.size(); ++i) {
        // A refused hole does not end the loop: later holes are still drilled, and the first
        // refusal remains the result's code.
        const std::int32_t made = drillHole(input.holes[i], input, above, helper, out);
        if (code == kGenerationDone)
            code = made;
        job.progress(double(i + 1) / double(input.holes.size()), stage);
        if (job.cancelled()) {
            // The holes drilled so far stand on their own.
            code = kGenerationStopped;
            break;
        }
    }
    // Reading passes[0] creates the layer, so an empty one is removed again.
    if (out.passes[0].empty())
        out.passes.erase(0);
    out.code = code;
    return out;
}

} // namespace cam
