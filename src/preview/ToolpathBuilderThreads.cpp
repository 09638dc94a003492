#include "ToolpathBuilder.h"

#include "CamShapes.h"
#include "HoleFeatures.h"
#include <cam/ThreadPathRequest.h>
#include <cam/Thread2DGenerator.h>
#include <cam/Thread3DGenerator.h>
#include <cam/ThreadSites.h>
#include <platform/Job.h>

#include <geometry/FinitePoint.h>
#include <geometry/FitData.h>
#include <geometry/SplitBvh.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>
#include <toolpath/fitting/CircleFit.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>
#include <toolpath/path/ThreadPasses.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace toolpath {

using cam::appendSitePasses;
using cam::checkThreadStart;
using cam::kMaxThreadPoints;
using cam::threadHelixOf;
using cam::threadRound100;
using cam::ThreadSite;
using cam::threadStartOf;
using cam::threadVisitOrder;

namespace {

Q_LOGGING_CATEGORY(lcThreads, "fenrik.preview.threads")

using ThreadSolidTriangle = std::array<glm::dvec3, 3>;

// The triangles of a solid mesh in the work frame, from its index list (or its positions in
// threes); indexes past the positions are left out.
void appendThreadSolidTriangles(std::vector<ThreadSolidTriangle> &triangles, const Mesh &mesh,
                                const glm::mat4 &frame)
{
    const Geometry *g = mesh.geometry;
    if (!g)
        return;
    const glm::dmat4 toWork(frame * mesh.worldMatrix);
    const auto &positions = g->position.values;
    auto at = [&](std::size_t v) {
        return glm::dvec3(toWork * glm::dvec4(glm::dvec3(positions[v]), 1.0));
    };
    const auto &indices = g->indices.values;
    if (indices.empty()) {
        for (std::size_t v = 0; v + 2 < positions.size(); v += 3)
            triangles.push_back({at(v), at(v + 1), at(v + 2)});
        return;
    }
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= positions.size() || indices[t + 1] >= positions.size() ||
            indices[t + 2] >= positions.size())
            continue;
        triangles.push_back({at(indices[t]), at(indices[t + 1]), at(indices[t + 2])});
    }
}

// The solids' triangles with a box hierarchy over them, for the highest surface above a point.
class ThreadSolidIndex
{
public:
    explicit ThreadSolidIndex(std::vector<ThreadSolidTriangle> all) : triangles(std::move(all))
    {
        if (triangles.empty())
            return;
        std::vector<BvhBox> boxes;
        boxes.reserve(triangles.size());
        for (const ThreadSolidTriangle &t : triangles) {
            BvhBox box = BvhBox::fromPoints(glm::vec3(t[0]), glm::vec3(t[1]));
            box.expandToPoint(glm::vec3(t[2]));
            // Single-precision boxes of double corners: a margin keeps every candidate.
            box.min -= glm::vec3(kBoxMargin);
            box.max += glm::vec3(kBoxMargin);
            boxes.push_back(box);
        }
        bvh.build(boxes.data(), int(boxes.size()));
    }

    bool empty() const { return triangles.empty(); }

    // The highest z of the triangles over p (edges and corners count), or none.
    std::optional<double> topAt(const glm::dvec2 &p) const
    {
        std::optional<double> top;
        if (triangles.empty())
            return top;
        BvhBox column;
        column.min = glm::vec3(float(p.x) - kBoxMargin, float(p.y) - kBoxMargin, bvh.bounds.min.z);
        column.max = glm::vec3(float(p.x) + kBoxMargin, float(p.y) + kBoxMargin, bvh.bounds.max.z);
        for (std::uint32_t i : bvh.trianglesInBox(column)) {
            const ThreadSolidTriangle &t = triangles[i];
            const glm::dvec2 a(t[0]), b(t[1]), c(t[2]);
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-12)
                continue; // seen edge-on from above
            const double u = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
            const double v = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
            const double w = 1.0 - u - v;
            if (u < 0.0 || v < 0.0 || w < 0.0)
                continue;
            const double z = u * t[0].z + v * t[1].z + w * t[2].z;
            if (!top || z > *top)
                top = z;
        }
        return top;
    }

private:
    static constexpr float kBoxMargin = 1e-3f;
    std::vector<ThreadSolidTriangle> triangles;
    SplitBvh bvh;
};

// The points of a feature's faces in the work frame: each vertex of the mesh's triangles whose
// face id is one of the feature's, or every vertex when the mesh carries no face ids.
std::vector<glm::dvec3> threadFeaturePoints(const SolidHoleFeature &feature, const glm::mat4 &frame)
{
    std::vector<glm::dvec3> points;
    const Geometry *g = feature.mesh ? feature.mesh->geometry : nullptr;
    if (!g)
        return points;
    const glm::dmat4 toWork(frame * feature.mesh->worldMatrix);
    const auto &positions = g->position.values;
    const auto &faceIds = g->face_id.values;
    std::vector<std::int32_t> wanted = feature.faceIds;
    std::sort(wanted.begin(), wanted.end());
    const bool filtered = !wanted.empty() && faceIds.size() == positions.size();
    auto take = [&](std::size_t v) {
        if (v >= positions.size())
            return;
        if (filtered && !std::binary_search(wanted.begin(), wanted.end(), std::int32_t(faceIds[v])))
            return;
        points.emplace_back(toWork * glm::dvec4(glm::dvec3(positions[v]), 1.0));
    };
    const auto &indices = g->indices.values;
    if (indices.empty()) {
        for (std::size_t v = 0; v < positions.size(); ++v)
            take(v);
    } else {
        for (std::uint32_t v : indices)
            take(v);
    }
    return points;
}

struct ThreadPointBox
{
    glm::dvec3 min{std::numeric_limits<double>::max()};
    glm::dvec3 max{std::numeric_limits<double>::lowest()};
    glm::dvec3 extent() const { return max - min; }
    glm::dvec3 centre() const { return (min + max) * 0.5; }
};

ThreadPointBox threadBoxOf(const std::vector<glm::dvec3> &points)
{
    ThreadPointBox box;
    for (const glm::dvec3 &p : points) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// The middle of the mesh's own box, in the work frame.
glm::dvec3 threadMeshCentre(const Mesh &mesh, const glm::mat4 &frame)
{
    ThreadPointBox box;
    if (!mesh.geometry || mesh.geometry->position.values.empty())
        return glm::dvec3(0.0);
    for (const glm::vec3 &v : mesh.geometry->position.values) {
        box.min = glm::min(box.min, glm::dvec3(v));
        box.max = glm::max(box.max, glm::dvec3(v));
    }
    return glm::dvec3(glm::dmat4(frame * mesh.worldMatrix) * glm::dvec4(box.centre(), 1.0));
}

// Start and end depth of a feature's thread: its faces' top and bottom, the end raised by a
// negative allowance.
std::pair<double, double> threadDepthsOf(const ThreadPointBox &box, double allowance)
{
    return {-box.max.z, -box.min.z + std::min(allowance, 0.0)};
}

std::vector<glm::dvec2> threadXyOf(const std::vector<glm::dvec3> &points)
{
    std::vector<glm::dvec2> xy;
    xy.reserve(points.size());
    for (const glm::dvec3 &p : points)
        xy.emplace_back(p.x, p.y);
    return xy;
}

// The radius the feature's face records give (a cone's second radius when it has one).
std::optional<double> threadRecordRadius(const std::vector<std::int32_t> &faceIds,
                                         const std::vector<SolidFaceRecord> &records)
{
    for (std::int32_t id : faceIds) {
        for (const SolidFaceRecord &r : records) {
            if (r.faceId != id)
                continue;
            const double value =
                r.secondRadiusValid && r.secondRadius > 0.01 ? r.secondRadius : r.radius;
            if (std::isfinite(value) && value > 0.01)
                return value;
            break;
        }
    }
    return std::nullopt;
}

// Centre and diameter from the recognised axis where it stands upright in the work frame: the
// axis meets the mid-height of the faces at the centre.
bool threadCentreFromAxis(const SolidHoleFeature &feature, const glm::dmat4 &toWork, double zMid,
                          glm::dvec2 &centre, double &diameter)
{
    if (!feature.axisValid || feature.axisRejected || !std::isfinite(feature.radius) ||
        feature.radius <= 0.01)
        return false;
    const double length = glm::length(feature.axisDirection);
    if (!std::isfinite(length) || length < 1e-12)
        return false;
    const glm::dvec3 a = feature.axisDirection / length;
    const glm::dmat3 rotation(toWork);
    glm::dvec3 up = rotation * a;
    const double upLength = glm::length(up);
    if (!std::isfinite(upLength) || upLength <= 1e-8)
        return false;
    up /= upLength;
    if (std::abs(up.z) < 0.9998477) // within 1 degree of vertical
        return false;
    const glm::dvec3 helper = std::abs(a.z) < 0.9 ? glm::dvec3(0, 0, 1) : glm::dvec3(1, 0, 0);
    const glm::dvec3 e1 = glm::normalize(glm::cross(a, helper));
    const glm::dvec3 e2 = glm::normalize(glm::cross(a, e1));
    const double r1 = glm::length(rotation * e1) * feature.radius;
    const double r2 = glm::length(rotation * e2) * feature.radius;
    if (!std::isfinite(r1) || !std::isfinite(r2) || r1 <= 0.01 || r2 <= 0.01 ||
        std::abs(r1 - r2) > std::max(0.01, 0.001 * std::max(r1, r2)))
        return false;
    const glm::dvec3 q(toWork * glm::dvec4(feature.axisPoint, 1.0));
    const glm::dvec3 onAxis = q + up * ((zMid - q.z) / up.z);
    if (!std::isfinite(onAxis.x) || !std::isfinite(onAxis.y))
        return false;
    centre = glm::dvec2(onAxis);
    diameter = r1 + r2;
    return true;
}

// What a run makes of a feature.
enum class ThreadHoleClass
{
    Internal,
    Unusable,
    External
};

} // namespace

std::int32_t ToolpathBuilder::generateThread2D(Thread2DPathRequest &request)
{
    return runThreadEntry(request, false);
}

std::int32_t ToolpathBuilder::generateThread3D(Thread3DPathRequest &request)
{
    return runThreadEntry(request, true);
}

void ToolpathBuilder::setHoleFeatureSource(std::shared_ptr<const HoleFeatureSource> source)
{
    holeFeatureSource = std::move(source);
}

std::int32_t ToolpathBuilder::runThreadEntry(ThreadPathRequestBase &request, bool solids)
{
    const auto endRun = qScopeGuard([] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            Sigs::instance()->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcThreads) << "ending a thread run failed:" << e.what();
        }
    });
    beginRun();
    nLayerIndex = 0;
    if (!scene)
        return kThreadDone;
    try {
        if (solids)
            return threadHoles3D(static_cast<Thread3DPathRequest &>(request));
        return threadHoles2D(static_cast<const Thread2DPathRequest &>(request));
    } catch (const GenerationStopped &) {
        qCInfo(lcThreads) << "thread generation stopped by the user";
        return kThreadGenerationStopped;
    } catch (const std::exception &e) {
        qCWarning(lcThreads) << "thread generation failed:" << e.what();
        return kThreadGenerationFailed;
    }
}

std::int32_t ToolpathBuilder::threadHoles2D(const Thread2DPathRequest &request)
{
    cam::Thread2DInput input;
    input.request = request;
    input.workFrame = workFrame();
    input.circles.reserve(lstInputMeshes.size());
    for (Mesh *mesh : lstInputMeshes)
        input.circles.push_back(mesh ? preview::lineShapeOf(*mesh) : cam::LineShape{});
    // Progress as the hub counts it, a step per hole; Stop as the builder and the hub ask.
    class HoleSteps : public JobContext
    {
    public:
        explicit HoleSteps(const std::atomic<bool> &stop) : m_stop(stop) {}
        bool cancelled() const override
        {
            return m_stop || Sigs::instance()->calculationStopRequested;
        }
        void progress(double, const QString &) override {}

    private:
        const std::atomic<bool> &m_stop;
    } steps(stopRequested);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    cam::OperationResult made;
    try {
        made = cam::generateThread2D(input, steps, &observer, &pathHelper);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    placeOperationResult(made);
    return made.code;
}

std::int32_t ToolpathBuilder::thread3DInput(const Thread3DPathRequest &request,
                                            cam::Thread3DInput &input)
{
    input = cam::Thread3DInput{};
    input.request = request;
    const PathGenParams &params = request.params;
    bool go = false;
    const std::int32_t early = checkThreadStart(request, !lstInputMeshes.empty(), false, go);
    if (!go)
        return early;
    if (!std::isfinite(request.dOffset))
        return kThreadInvalidRequest;
    const double r = params.toolRadius;
    const glm::mat4 frame = workFrame();

    // What lies above a feature tells a hole, open from above, from a boss, covered.
    std::vector<ThreadSolidTriangle> solids;
    for (Mesh *mesh : lstInputMeshes)
        if (mesh && mesh->kind == MeshKind::FaceSelectable)
            appendThreadSolidTriangles(solids, *mesh, frame);
    const ThreadSolidIndex above(std::move(solids));
    if (above.empty())
        return kThreadNoSolids;

    const RecognisedHoleFeatureSource recognised(scene);
    const HoleFeatureSource &source = holeFeatureSource ? *holeFeatureSource : recognised;
    const std::vector<SolidHoleFeature> features = source.holeFeatureList(lstInputMeshes);
    // Asked once per mesh: a mesh holding several features has one set of records.
    std::unordered_map<const Mesh *, std::vector<SolidFaceRecord>> recordsOf;
    std::vector<const std::vector<SolidFaceRecord> *> records(features.size(), nullptr);
    std::vector<std::vector<glm::dvec3>> points(features.size());
    std::vector<ThreadPointBox> boxes(features.size());
    std::vector<ThreadHoleClass> classes(features.size(), ThreadHoleClass::Unusable);
    for (std::size_t i = 0; i < features.size(); ++i) {
        const SolidHoleFeature &feature = features[i];
        if (!feature.mesh)
            continue;
        auto known = recordsOf.find(feature.mesh);
        if (known == recordsOf.end())
            known = recordsOf.emplace(feature.mesh, source.faceRecords(*feature.mesh)).first;
        records[i] = &known->second;
        points[i] = threadFeaturePoints(feature, frame);
        boxes[i] = threadBoxOf(points[i]);
        bool internal = false;
        const glm::dmat3 axisToWork(glm::dmat4(frame * feature.mesh->worldMatrix));
        if (classifyByFaceRecords(feature.faceIds, *records[i], axisToWork, internal)) {
            classes[i] = internal ? ThreadHoleClass::Internal : ThreadHoleClass::External;
            continue;
        }
        if (points[i].empty())
            continue;
        const ThreadPointBox &box = boxes[i];
        if (box.extent().z < 1e-6)
            continue;
        const std::optional<double> top = above.topAt(glm::dvec2(box.centre()));
        classes[i] =
            !top || box.centre().z > *top ? ThreadHoleClass::Internal : ThreadHoleClass::External;
    }

    std::int32_t result = kThreadDone;
    std::vector<ThreadSite> sites;
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (!features[i].mesh || points[i].empty())
            continue;
        const ThreadPointBox &box = boxes[i];
        const glm::dvec3 extent = box.extent();
        if (extent.x <= 1e-6 || extent.y <= 1e-6 || extent.z <= 1e-6) {
            result = kThreadFacesNotCylindrical;
            continue;
        }
        std::optional<double> radius;
        if (classes[i] != ThreadHoleClass::Unusable)
            radius = threadRecordRadius(features[i].faceIds, *records[i]);
        const double t = radius ? *radius : threadRound100(std::max(extent.x, extent.y) * 0.5);
        if (classes[i] == ThreadHoleClass::Internal && r > t) {
            result = kThreadHoleUnderTool;
            continue;
        }
        ThreadSite site;
        site.index = i;
        site.centre = glm::dvec2(box.centre());
        sites.push_back(site);
    }
    input.foundCode = result;
    const std::vector<ThreadSite> order = threadVisitOrder(threadStartOf(params), sites);
    if (order.empty())
        return result;

    // Every hole has depths of its own: the whole run is weighed before anything is built.
    double plannedPoints = 0.0;
    for (const ThreadSite &site : order) {
        ThreadHelix helix = threadHelixOf(request);
        std::tie(helix.startDepth, helix.endDepth) =
            threadDepthsOf(boxes[site.index], request.dOffset);
        if (helix.startDepth < helix.endDepth - 1e-6)
            plannedPoints += threadPointEstimate(helix, 1);
    }
    if (plannedPoints > kMaxThreadPoints)
        return kThreadInvalidRequest;

    std::vector<FlaggedContour> contours;
    Box3 bounds;
    for (const ThreadSite &site : order) {
        const std::size_t i = site.index;
        const SolidHoleFeature &feature = features[i];
        const std::vector<glm::dvec3> &wall = points[i];
        const ThreadPointBox &box = boxes[i];
        const double zMid = (box.min.z + box.max.z) * 0.5;

        cam::Thread3DSite measuredSite;
        glm::dvec3 measured;
        double diameter = 0.0;
        if (measureThreadWall(wall, threadMeshCentre(*feature.mesh, frame), measured, diameter)) {
            glm::dvec2 centre(measured);
            // An axis the recognition found outranks what the points say.
            threadCentreFromAxis(feature, glm::dmat4(frame * feature.mesh->worldMatrix), zMid,
                                 centre, diameter);
            measuredSite.measured = true;
            measuredSite.centre = centre;
            measuredSite.diameter = diameter;
            measuredSite.outline = threadXyOf(wall);
            for (const glm::dvec3 &p : wall)
                bounds.expandByPoint(glm::vec3(p));
            contours.emplace_back(measuredSite.outline);
            std::tie(measuredSite.startDepth, measuredSite.endDepth) =
                threadDepthsOf(box, request.dOffset);
            measuredSite.classified = classes[i] != ThreadHoleClass::Unusable;
            measuredSite.internal = classes[i] == ThreadHoleClass::Internal;
        }
        input.sites.push_back(std::move(measuredSite));
    }
    lstContours = std::move(contours);
    contourBounds = bounds;
    return 0;
}

std::int32_t ToolpathBuilder::threadHoles3D(Thread3DPathRequest &request)
{
    cam::Thread3DInput input;
    if (const std::int32_t early = thread3DInput(request, input))
        return early;
    if (input.sites.empty())
        return input.foundCode;
    // Progress as the hub counts it, a step per hole; Stop as the builder and the hub ask.
    class HoleSteps : public JobContext
    {
    public:
        explicit HoleSteps(const std::atomic<bool> &stop) : m_stop(stop) {}
        bool cancelled() const override
        {
            return m_stop || Sigs::instance()->calculationStopRequested;
        }
        void progress(double, const QString &) override {}

    private:
        const std::atomic<bool> &m_stop;
    } steps(stopRequested);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    cam::OperationResult made;
    try {
        made = cam::generateThread3D(input, steps, &observer, &pathHelper);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    // The request is left with the depths of the last site cut, as the helix read them.
    for (const cam::Thread3DSite &site : input.sites) {
        if (site.measured && site.startDepth < site.endDepth - 1e-6) {
            request.params.startDepth = float(site.startDepth);
            request.params.endDepth = float(site.endDepth);
        }
    }
    placeOperationResult(made);
    return made.code;
}

} // namespace toolpath
