// The rotary relief preview of one tool's passes and its machining time.
#include "RotationReliefPreviewBuilder.h"

#include "ToolpathMesh.h"

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/geometric.hpp>

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcRotaryTime, "fenrik.preview.rotary")

// The rotary axis turns at most this fast: 30 x 1.0472 mm/min per mm of radius.
constexpr double kRotarySpeedPerRadius = 30.0 * 1.0472;

// The rate a move near p is made at: the linear rate, limited by what the axis reaches at p's
// radius. On the axis the turn does not limit the move.
double limitedRate(const glm::vec4 &p, double rate)
{
    const double limit = std::hypot(double(p.y), double(p.z)) * kRotarySpeedPerRadius;
    return limit > 0.0 ? std::min(limit, rate) : rate;
}

// Seconds for the length at the rate; nothing at a rate that is no positive number, so one
// bad rate cannot make the whole estimate infinite.
double secondsAt(double length, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || !std::isfinite(length))
        return 0.0;
    return length / rate * 60.0;
}

template <typename T> T entryOr(const std::vector<T> &values, std::size_t i)
{
    return i < values.size() ? values[i] : T();
}

} // namespace

double estimateRotaryProcessingTime(const std::vector<glm::vec4> &v, const PathGenParams &request)
{
    double t = 0.0;
    double along = 0.0; // cut length not yet charged
    const std::size_t n = v.size();
    const double feed = request.feedRate;
    const double plunge = request.plungeFeedRate;
    const double rapid = request.maxFeedRate;
    const auto dist = [](const glm::vec4 &a, const glm::vec4 &b) {
        return double(glm::length(glm::vec3(a) - glm::vec3(b)));
    };
    const auto distXY = [](double ax, double ay, double bx, double by) {
        return std::hypot(ax - bx, ay - by);
    };
    for (std::size_t i = 0; n > 1 && i + 1 < n; ++i) {
        const glm::vec4 &p = v[i];
        const glm::vec4 &q = v[i + 1];
        if (i == 0) {
            if (request.enableStartPosition)
                t += secondsAt(distXY(request.startX, request.startY, p.x, p.y),
                               limitedRate(p, rapid));
            t += secondsAt(std::abs(double(request.startZ) - request.safeZ), limitedRate(p, rapid));
            t += secondsAt(std::abs(double(p.z) - request.startZ), limitedRate(p, plunge));
            along = dist(p, q);
            if (n == 2)
                t += secondsAt(along, limitedRate(p, feed));
        } else if (q.w > 0.5f) {
            t += secondsAt(dist(p, q) + along, limitedRate(p, feed));
            along = 0.0;
        } else if (p.w > 0.5f) {
            // A link: up to the start height, across, down to two step-downs above the next
            // point at feed, then the last two step-downs at the plunge rate.
            const double step2 = 2.0 * double(request.stepDown);
            t += secondsAt(std::abs(double(request.startZ) - p.z), limitedRate(p, rapid));
            t += secondsAt(distXY(p.x, p.y, q.x, q.y), limitedRate(p, rapid));
            t += secondsAt(std::abs(double(q.z) + step2 - request.startZ), limitedRate(p, feed));
            t += secondsAt(step2, limitedRate(p, plunge));
            along = 0.0;
        } else {
            along += dist(p, q);
            if (i == n - 2)
                t += secondsAt(along, limitedRate(p, feed));
        }
    }
    qCInfo(lcRotaryTime, "EstimatedProcessingTimeFromPathvertex:%g", t);
    return t;
}

void RotationReliefPreviewBuilder::addPassMesh(PathGenParams request)
{
    if (!generator || !scene)
        return;
    const fbvh::FBVH &g = *generator;
    const std::vector<glm::vec4> points = g.passList();
    if (points.empty())
        return;
    const std::vector<std::int32_t> codes = g.passCodes();
    const std::vector<std::int32_t> flags = g.passFlags();
    const std::vector<glm::vec3> cells = g.passCellPoints();
    const std::vector<double> feeds = g.passFeeds();
    processingTimeSeconds = estimateRotaryProcessingTime(points, request);

    // Segment pairs: a pass's last point (w > 0.5) starts a red link; one into a fresh pass
    // (w exactly 0) is drawn three times at each end, as the export expects.
    auto path = std::make_shared<Toolpath>();
    std::vector<glm::vec3> vectors;
    const auto append = [&](std::size_t i, MoveKind kind) {
        path->append(glm::vec3(points[i]), kind);
        path->aAngles.push_back(entryOr(codes, i));
        path->negativeRadius.push_back(entryOr(flags, i));
        path->feedFactors.push_back(entryOr(feeds, i));
        vectors.push_back(entryOr(cells, i));
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const bool link = points[i].w > 0.5f;
        const MoveKind kind = link ? MoveKind::Rapid : MoveKind::Cut;
        append(i, kind);
        if (link && points[i + 1].w == 0.0f) {
            append(i, kind);
            append(i, kind);
            append(i + 1, kind);
            append(i + 1, kind);
        }
        append(i + 1, kind);
    }
    std::unique_ptr<Mesh> mesh = preview::makeToolpathMesh(path);
    if (auto *geometry = dynamic_cast<GCodeGeometry *>(mesh->geometry)) {
        geometry->pathPoints = std::move(vectors);
        // Every rotary preview carries a cleared second display flag.
        geometry->secondFlag = false;
    }
    const std::string id = mesh->id;
    // Without a coordinate node there is no frame for the passes: the mesh is not kept.
    if (!scene->attachToAxisNode(mesh.get()))
        return;
    mesh.release();
    meshIds.push_back(id);
    toolMeshIds[toolIndex].push_back(id);
}

} // namespace toolpath
