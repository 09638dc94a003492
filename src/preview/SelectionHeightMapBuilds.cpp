// The two runs of the selection relief builder: the offset run its build chooses, and a mesh
// roughing run no build chooses.

#include "SelectionHeightMapPreviewBuilder.h"
#include "internal/Log.h"
#include "internal/ReliefTargets.h"

#include "internal/PartMeshBvh.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/ToolHeights.h>
#include <toolpath/heightmap/FBVH.h>

#include <QString>

#include <glm/matrix.hpp>

#include <exception>
#include <stdexcept>

namespace preview {

namespace {

constexpr float kTolerance = 0.02f;

QString stageText(std::size_t k, std::size_t n)
{
    return QStringLiteral("%1/%2").arg(k).arg(n);
}

} // namespace

void SelectionHeightMapPreviewBuilder::setUpGenerator(const toolpath::PathGenParams &q)
{
    if (!generator)
        generator = std::make_shared<fbvh::FBVH>();
    HeightMapPreviewBuilder::copyRequestSettings(*generator, q, toolRequests);
    applyMainSettings(q);
}

void SelectionHeightMapPreviewBuilder::applyMainSettings(const toolpath::PathGenParams &q)
{
    fbvh::FBVH &g = *generator;
    g.stepDown = q.stepDown;
    g.stepOver = static_cast<float>(toolStepDistance(q));
    g.topZ = -q.startDepth;
    g.bottomZ = q.enableLastLayer ? -q.finishStepDown : regionBottomZ;
}

void SelectionHeightMapPreviewBuilder::applyAdditionalSettings(const toolpath::PathGenParams &u)
{
    fbvh::FBVH &g = *generator;
    g.stepDown = u.stepDown;
    g.stepOver = static_cast<float>(toolStepDistance(u));
    g.topZ = regionTopZ;
    g.bottomZ = u.enableLastLayer ? -u.finishStepDown : regionBottomZ;
}

bool SelectionHeightMapPreviewBuilder::boundaryOf(const toolpath::PathGenParams &t,
                                                  const FlaggedContour &c)
{
    boundaries = paths->reliefBoundaryPasses(c, t);
    return !boundaries.empty();
}

bool SelectionHeightMapPreviewBuilder::setBoundaryFromLineMesh(Mesh *vector)
{
    return preview::setBoundaryFromContour(*generator, *paths, lineMeshContour(vector, true));
}

void SelectionHeightMapPreviewBuilder::layerPassesAndMesh(const toolpath::PathGenParams &t)
{
    generator->zTolerance = kTolerance;
    generator->emitLayerPaths(boundaries, t.finishing, false);
    step();
    addPassMesh(t);
    step();
}

void SelectionHeightMapPreviewBuilder::layerPassesAndMeshForTargets(
    std::vector<Mesh *>, const toolpath::PathGenParams &t)
{
    layerPassesAndMesh(t);
}

void SelectionHeightMapPreviewBuilder::roughPassesAndMesh(Mesh *, const toolpath::PathGenParams &t,
                                                          bool useFinishing)
{
    generator->zTolerance = kTolerance;
    generator->roughingPasses(generator->bounds(), t.reliefDirection, useFinishing && t.finishing);
    step();
    addPassMesh(t);
    step();
}

void SelectionHeightMapPreviewBuilder::roughPassesAndMeshForTargets(
    std::vector<Mesh *>, const toolpath::PathGenParams &t, bool useFinishing)
{
    roughPassesAndMesh(nullptr, t, useFinishing);
}

std::int32_t SelectionHeightMapPreviewBuilder::runOffsetStrategy(const toolpath::PathGenParams &q)
{
    if (!scene)
        return toolpath::kGenerationDone;
    // Every tool gets a map of its own profile: a tool reusing the one before could be cut
    // deeper than its own shape allows.
    if (!HeightMapPreviewBuilder::toolUsable(q))
        return cam::kReliefToolRefused;
    for (const toolpath::PathGenParams &u : toolRequests)
        if (!HeightMapPreviewBuilder::toolUsable(u))
            return cam::kReliefToolRefused;
    setUpGenerator(q);
    preview::setPartMesh(*generator, *scene, collectVisiblePartMeshes());
    const std::vector<Mesh *> targets = resolveSelectedMeshes();
    fbvh::FBVH &g = *generator;
    // Nothing selected, nothing to machine: not even the material around it.
    if (targets.empty()) {
        g.releaseBvh();
        return toolpath::kGenerationDone;
    }
    const std::size_t e = toolRequests.size();
    const auto maximum = static_cast<std::int32_t>(3 * e + 6);
    // No side allowance here: the map is the tool's own diameter.
    const auto toolMap = [&g](const toolpath::PathGenParams &t) {
        return HeightMapPreviewBuilder::buildGeneratorToolMap(g, t, 0.0f);
    };
    // The main tool then every additional one over one contour; layers only where the tool's
    // boundary left room.
    const auto toolsOver = [&](const FlaggedContour &c, const std::vector<Mesh *> &forTargets,
                               bool modelBoundary) {
        const bool mainRegion = boundaryOf(q, c);
        step();
        // Before every pass of the main tool: an earlier contour's additional tools leave
        // their own steps in the generator.
        applyMainSettings(q);
        if (!toolMap(q))
            return false;
        step();
        if (!mainRegion)
            step(), step();
        else if (modelBoundary)
            layerPassesAndMesh(q);
        else
            layerPassesAndMeshForTargets(forTargets, q);
        for (const toolpath::PathGenParams &u : toolRequests) {
            applyAdditionalSettings(u);
            if (!toolMap(u))
                return false;
            const bool region = boundaryOf(u, c);
            step();
            if (!region)
                step(), step();
            else if (modelBoundary)
                layerPassesAndMesh(u);
            else
                layerPassesAndMeshForTargets(forTargets, u);
        }
        return true;
    };

    switch (q.bounding) {
    case 0: {
        std::size_t k = 0;
        for (Mesh *m : targets) {
            stage(stageText(++k, targets.size()), maximum);
            Box3 box;
            const std::vector<FlaggedContour> outlines = modelOutlines({m}, box);
            step();
            // A target without triangles (a line mesh) has nothing to cut around.
            if (outlines.empty() || box.isEmpty())
                continue;
            regionBottomZ = box.min.z;
            regionTopZ = box.max.z;
            // The largest island alone: the others are not cut.
            if (!toolsOver(outlines.front(), {m}, true))
                return cam::kReliefToolRefused;
        }
        break;
    }
    case 1: {
        stage(QStringLiteral("1/1"), maximum);
        const FlaggedContour c = gridContour();
        updateZRange(targets);
        step();
        if (c.points.empty())
            break;
        if (!toolsOver(c, targets, false))
            return cam::kReliefToolRefused;
        break;
    }
    case 2: {
        preview::splitVectorBoundedTargets(targets, vectorMeshes, modelMeshes);
        std::size_t k = 0;
        for (Mesh *v : vectorMeshes) {
            if (!setBoundaryFromLineMesh(v))
                continue;
            stage(stageText(++k, vectorMeshes.size()), maximum);
            const FlaggedContour c = lineMeshContour(v, true);
            updateZRange(modelMeshes);
            step();
            if (!toolsOver(c, targets, false))
                return cam::kReliefToolRefused;
        }
        break;
    }
    default:
        break;
    }
    g.releaseBvh();
    return toolpath::kGenerationDone;
}

std::int32_t SelectionHeightMapPreviewBuilder::runMeshRoughing(const toolpath::PathGenParams &q)
{
    if (!scene || !scene->currentAxisNode())
        return toolpath::kGenerationDone;
    if (!HeightMapPreviewBuilder::toolUsable(q))
        return cam::kReliefToolRefused;
    for (const toolpath::PathGenParams &u : toolRequests)
        if (!HeightMapPreviewBuilder::toolUsable(u))
            return cam::kReliefToolRefused;
    try {
        meshRoughing(q);
    } catch (const ToolpathArgumentError &e) {
        qCWarning(lcPreviewRelief) << "selection mesh roughing refused its values:" << e.what();
        return toolpath::kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewRelief) << "selection mesh roughing failed:" << e.what();
        return toolpath::kGenerationFailed;
    }
    return toolpath::kGenerationDone;
}

void SelectionHeightMapPreviewBuilder::meshRoughing(const toolpath::PathGenParams &q)
{
    setUpGenerator(q);
    fbvh::FBVH &g = *generator;
    const glm::mat4 toWork = glm::inverse(scene->currentAxisNode()->worldMatrix);
    // The selection itself, face meshes and all: their triangles are the part.
    const std::vector<Mesh *> targets = scene->selection;
    const std::size_t e = toolRequests.size();
    const auto maximum = static_cast<std::int32_t>(3 * e + 6);
    Mesh *grid = scene->findMesh("grid");
    const auto workAreaOf = [&](const std::vector<Mesh *> &meshes) {
        Box3 area = grid ? grid->worldBoundingBox() : Box3();
        for (Mesh *m : meshes)
            area.unionWith(m->worldBoundingBox());
        return area;
    };
    // Every tool over the grid built last; the main tool's own flag only when it is alone.
    const auto tools = [&](Mesh *mesh, const std::vector<Mesh *> &forTargets) {
        applyMainSettings(q);
        HeightMapPreviewBuilder::buildGeneratorToolMap(g, q, 0.0f);
        step();
        if (mesh)
            roughPassesAndMesh(mesh, q, e == 0);
        else
            roughPassesAndMeshForTargets(forTargets, q, e == 0);
        for (const toolpath::PathGenParams &u : toolRequests) {
            applyAdditionalSettings(u);
            HeightMapPreviewBuilder::buildGeneratorToolMap(g, u, 0.0f);
            step();
            if (mesh)
                roughPassesAndMesh(mesh, u, true);
            else
                roughPassesAndMeshForTargets(forTargets, u, true);
        }
    };
    const auto boxesOf = [](const std::vector<Mesh *> &meshes) {
        std::vector<Box3> boxes;
        for (Mesh *m : meshes)
            boxes.push_back(m->worldBoundingBox());
        return boxes;
    };
    switch (q.bounding) {
    case 1: {
        stage(QStringLiteral("1/1"), maximum);
        if (targets.empty())
            break;
        preview::setPartTriangles(g, *scene, targets);
        step();
        g.buildPartGrid(workAreaOf(targets), boxesOf(targets), toWork);
        step();
        tools(nullptr, targets);
        break;
    }
    case 2: {
        preview::splitVectorBoundedTargets(targets, vectorMeshes, modelMeshes);
        std::size_t k = 0;
        for (Mesh *v : vectorMeshes) {
            if (modelMeshes.empty() || !setBoundaryFromLineMesh(v))
                continue;
            stage(stageText(++k, vectorMeshes.size()), maximum);
            preview::setPartTriangles(g, *scene, modelMeshes);
            step();
            g.buildPartGrid(workAreaOf(modelMeshes), boxesOf(modelMeshes), toWork);
            step();
            tools(nullptr, targets);
        }
        break;
    }
    case 0: {
        std::size_t k = 0;
        for (Mesh *m : targets) {
            if (!m || m->kind == MeshKind::Shape)
                continue;
            stage(stageText(++k, targets.size()), maximum);
            if (preview::setPartTrianglesFromMesh(g, *scene, m) == 0)
                continue;
            step();
            g.buildPartGridAroundMesh(workAreaOf({m}), m->worldBoundingBox(), toWork);
            step();
            tools(m, targets);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace preview
