#include "HeightMapPreviewBuilder.h"

#include "ToolpathMesh.h"

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/Toolpath.h>
#include <toolpath/heightmap/FBVH.h>

#include <QLoggingCategory>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcRelief, "fenrik.preview.relief")

constexpr double kFirstEstimate = 3210.0;

float distance3(const glm::vec4 &a, const glm::vec4 &b)
{
    return glm::length(glm::vec3(b) - glm::vec3(a));
}

float distanceXY(float ax, float ay, float bx, float by)
{
    return glm::length(glm::vec2(bx - ax, by - ay));
}

} // namespace

HeightMapPreviewBuilder::HeightMapPreviewBuilder(Scene *workScene)
    : scene(workScene), queries(std::make_unique<ToolpathBuilder>(workScene))
{
}

HeightMapPreviewBuilder::~HeightMapPreviewBuilder() = default;

void HeightMapPreviewBuilder::setTargetMeshes(std::vector<Mesh *> meshes)
{
    targetMeshes = std::move(meshes);
}

void HeightMapPreviewBuilder::setMeshIdMap(const MeshNameMap &map)
{
    if (&map != &toolMeshIds)
        toolMeshIds = map;
}

void HeightMapPreviewBuilder::setToolRequests(std::vector<PathGenParams> requests)
{
    toolRequests = std::move(requests);
}

void HeightMapPreviewBuilder::setSimulationWait(std::chrono::milliseconds limit, Clock now,
                                                std::function<void()> wait)
{
    waitLimit = limit;
    clock = std::move(now);
    pause = std::move(wait);
}

void HeightMapPreviewBuilder::removeFiledMeshes()
{
    if (scene) {
        for (const auto &entry : toolMeshIds)
            for (const std::string &id : entry.second)
                if (Mesh *mesh = scene->findMeshRecursive(id))
                    scene->removeMesh(mesh); // dropping the hold frees it
    }
    toolMeshIds.clear();
}

MeshNameMap HeightMapPreviewBuilder::build(const PathGenParams &request, std::int32_t *status)
{
    removeFiledMeshes();
    toolIndex = 0;
    Sigs::instance()->calculationStopRequested = false;
    std::int32_t result = kGenerationDone;
    try {
        if (request.useReferencePaths && !request.referencePathIds.empty())
            result = runRestMachining(request);
        else if (request.pathKind == Offset)
            result = runOffsetStrategy(request);
        else
            result = runParallelStrategy(request);
    } catch (const std::invalid_argument &e) {
        qCWarning(lcRelief) << "relief refused its values:" << e.what();
        result = kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcRelief) << "relief failed:" << e.what();
        result = kGenerationFailed;
    }
    if (generator)
        generator->releaseBvh();
    if (result == kGenerationDone && toolMeshIds.empty())
        result = kReliefNothingMade;
    if (result != kGenerationDone) {
        // Half a preview is no preview: whatever this build made goes again.
        removeFiledMeshes();
        processingTimeSeconds = 0.0;
    }
    if (status)
        *status = result;
    Sigs::instance()->progressVisible(false);
    return toolMeshIds;
}

void HeightMapPreviewBuilder::passMeshVertices(const std::vector<glm::vec4> &points,
                                               std::vector<glm::vec3> &positions,
                                               std::vector<glm::vec3> &colours,
                                               std::vector<std::int32_t> &flags)
{
    const glm::vec3 red(1.0f, 0.0f, 0.0f);
    const glm::vec3 blue(0.0f, 0.0f, 1.0f);
    positions.clear();
    colours.clear();
    flags.clear();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec3 from(points[i]);
        const glm::vec3 to(points[i + 1]);
        const glm::vec3 colour = points[i].w > 0.5f ? red : blue;
        positions.push_back(from);
        flags.push_back(i == 0 ? 1 : 0);
        if (points[i].w > 0.5f && points[i + 1].w == 0.0f) {
            positions.insert(positions.end(), {from, from, to, to});
            flags.insert(flags.end(), 4, 0);
        }
        positions.push_back(to);
        flags.push_back(0);
        colours.resize(positions.size(), colour);
    }
}

// The writers take a rapid to a point at depth at the start height, so a link's point is a
// rapid and then a plunge, or the next pass would be fed into from above.
std::shared_ptr<Toolpath>
HeightMapPreviewBuilder::passToolpath(const std::vector<glm::vec4> &points)
{
    auto path = std::make_shared<Toolpath>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 p(points[i]);
        if (i == 0) {
            path->append(p, MoveKind::Plunge);
        } else if (points[i - 1].w > 0.5f && !(points[i].w > 0.5f)) {
            path->append(p, MoveKind::Rapid);
            path->append(p, MoveKind::Plunge);
        } else {
            path->append(p, MoveKind::Cut);
        }
    }
    path->retractBefore.assign(path->size(), 0);
    return path;
}

void HeightMapPreviewBuilder::addPassMesh(PathGenParams request)
{
    if (!generator || !scene)
        return;
    const std::vector<glm::vec4> points = generator->passList();
    if (points.empty())
        return;
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        return;
    processingTimeSeconds = estimatePassProcessingTime(points, std::move(request));

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colours;
    std::vector<std::int32_t> flags;
    passMeshVertices(points, positions, colours, flags);
    auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
    geometry->vertexTags = std::move(flags);
    geometry->sourceToolpath = passToolpath(points);
    // The mesh owns geometry and material from here on, the axis node the mesh.
    auto *mesh = new Mesh(geometry.release(), new GCodeMaterial, MeshKind::Ordinary);
    mesh->kind = MeshKind::Toolpath;
    mesh->name = preview::kToolpathMeshName;
    node->add(mesh);
    meshIds.push_back(mesh->id);
    toolMeshIds[toolIndex].push_back(mesh->id);
}

double HeightMapPreviewBuilder::estimatePassProcessingTime(std::vector<glm::vec4> p,
                                                           PathGenParams q)
{
    const std::size_t n = p.size();
    if (n < 2)
        return 0.0;
    const double rapid = q.maxFeedRate;
    const double feed = q.feedRate;
    const double plunge = q.plungeFeedRate;
    const auto at = [](double length, double rate) { return length / rate * 60.0; };

    double total = at(std::fabs(q.startZ - q.safeZ), rapid);
    if (q.enableStartPosition)
        total += at(distanceXY(q.startX, q.startY, p[0].x, p[0].y), rapid);
    total += at(std::fabs(p[0].z - q.startZ), plunge);
    double pending = distance3(p[0], p[1]);
    if (n == 2)
        return total + at(pending, feed);
    for (std::size_t j = 1; j + 1 < n; ++j) {
        if (p[j + 1].w > 0.5f) {
            total += at(distance3(p[j], p[j + 1]) + pending, feed);
            pending = 0.0;
        } else if (p[j].w > 0.5f) {
            // A pass that ended at P_j is charged before the link: the first segment too.
            total += at(pending, feed);
            pending = 0.0;
            total += at(std::fabs(q.startZ - p[j].z), rapid);
            total += at(distanceXY(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y), rapid);
            total += at(std::fabs(2.0 * q.stepDown + p[j + 1].z - q.startZ), feed);
            total += at(2.0 * q.stepDown, plunge);
        } else {
            // Straight up or down a wall: the writers feed that at the plunge rate.
            const bool vertical = p[j].x == p[j + 1].x && p[j].y == p[j + 1].y;
            if (vertical)
                total += at(std::fabs(p[j + 1].z - p[j].z), plunge);
            else
                pending += distance3(p[j], p[j + 1]);
            if (j == n - 2)
                total += at(pending, feed);
        }
    }
    return total;
}

void HeightMapPreviewBuilder::stage(const QString &text, std::int32_t maximum,
                                    std::uint32_t start)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(text, maximum);
    progress = start;
    hub->progressStep(static_cast<std::int32_t>(progress));
    hub->progressVisible(true);
}

void HeightMapPreviewBuilder::step(std::uint32_t by)
{
    progress += by;
    Sigs::instance()->progressStep(static_cast<std::int32_t>(progress));
}

} // namespace toolpath
