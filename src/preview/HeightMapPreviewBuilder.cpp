/*
 * Takes one relief request from the old previews to the new ones: the old meshes are removed, a
 * strategy is chosen, and its exceptions become a status code. The strategies leave each tool's
 * passes in the generator, and addPassMesh turns them into a line mesh under the axis node, filed
 * under the current toolIndex. That map of ids is both what build returns and what the next build
 * removes. Targets, additional tools and previous ids are stored by setters, so they must be set
 * before build runs.
 */
#include "HeightMapPreviewBuilder.h"
#include "internal/Log.h"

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
#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

namespace preview {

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

void HeightMapPreviewBuilder::setToolRequests(std::vector<toolpath::PathGenParams> requests)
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

// Meshes are looked up by id, not held by pointer, so one that has already left the scene is
// simply skipped. The map is emptied even without a scene.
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

MeshNameMap HeightMapPreviewBuilder::build(const toolpath::PathGenParams &request,
                                           std::int32_t *status)
{
    // This has to come before any strategy: new meshes are filed in the same map and would be
    // removed with the old ones.
    removeFiledMeshes();
    toolIndex = 0;
    // A stop requested during an earlier run would otherwise still be set when this one starts.
    Sigs::instance()->calculationStopRequested = false;
    std::int32_t result = toolpath::kGenerationDone;
    try {
        // Rest machining takes precedence over the path kind. The flag alone, with no source paths
        // named, falls through to the ordinary strategies.
        if (request.useReferencePaths && !request.referencePathIds.empty())
            result = runRestMachining(request);
        else if (request.pathKind == toolpath::Offset)
            result = runOffsetStrategy(request);
        else
            result = runParallelStrategy(request);
    } catch (const ToolpathArgumentError &e) {
        qCWarning(lcPreviewRelief) << "relief refused its values:" << e.what();
        result = toolpath::kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewRelief) << "relief failed:" << e.what();
        result = toolpath::kGenerationFailed;
    }
    // Reached after success and failure alike, since exceptions are caught above. The generator
    // object itself is kept and reused by the next build.
    if (generator)
        generator->releaseBvh();
    // A run can end normally without a mesh, for example when every pass list was empty; that is
    // reported as a result of its own.
    if (result == toolpath::kGenerationDone && toolMeshIds.empty())
        result = cam::kReliefNothingMade;
    if (result != toolpath::kGenerationDone) {
        // Half a preview is no preview: whatever this build made goes again.
        removeFiledMeshes();
        processingTimeSeconds = 0.0;
    }
    if (status)
        *status = result;
    Sigs::instance()->progressVisible(false);
    return toolMeshIds;
}

// Points with w of 0, 1, 0 give eight vertices: two blue ones for the first segment, then six red
// ones for the link. Fewer than two points leave all three lists empty.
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
        // Only the very first vertex of the whole list is tagged 1.
        flags.push_back(i == 0 ? 1 : 0);
        // The four extra vertices make three line pairs, from-from, from-to and to-to. The outer
        // two have no length, so the link still looks like one segment.
        if (points[i].w > 0.5f && points[i + 1].w == 0.0f) {
            positions.insert(positions.end(), {from, from, to, to});
            flags.insert(flags.end(), 4, 0);
        }
        positions.push_back(to);
        flags.push_back(0);
        // Resizing fills only the new entries, so earlier segments keep their colour and both
        // lists stay equally long.
        colours.resize(positions.size(), colour);
    }
}

std::shared_ptr<toolpath::Toolpath>
HeightMapPreviewBuilder::passToolpath(const std::vector<glm::vec4> &points)
{
    return cam::reliefPassToolpath(points);
}

void HeightMapPreviewBuilder::addPassMesh(toolpath::PathGenParams request)
{
    if (!generator || !scene)
        return;
    const std::vector<glm::vec4> points = generator->passList();
    if (points.empty())
        return;
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        return;
    // The time is overwritten, not summed: after several tools it is that of the last mesh added.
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
    // The id goes into two records: a flat list, and the map by tool that cleanup works from.
    meshIds.push_back(mesh->id);
    toolMeshIds[toolIndex].push_back(mesh->id);
}

double HeightMapPreviewBuilder::estimatePassProcessingTime(std::vector<glm::vec4> p,
                                                           toolpath::PathGenParams q)
{
    return cam::estimateReliefPassTime(p, q);
}

void HeightMapPreviewBuilder::stage(const QString &text, std::int32_t maximum,
                                    std::uint32_t start)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(text, maximum);
    // Progress is set, not added to, so every region's stage starts afresh from its own value.
    progress = start;
    hub->progressStep(static_cast<std::int32_t>(progress));
    hub->progressVisible(true);
}

void HeightMapPreviewBuilder::step(std::uint32_t by)
{
    // The sum is sent as it stands, without a clamp to the stage's maximum.
    progress += by;
    Sigs::instance()->progressStep(static_cast<std::int32_t>(progress));
}

} // namespace preview
