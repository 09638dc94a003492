// The builder's thin entries to the GPU mesh analyses, for the diagnostics workbench.

#include "internal/MeshAnalyses.h"
#include "ToolpathBuilder.h"

#include <render/primitives/Mesh.h>

#include <glm/mat4x4.hpp>

namespace preview {

namespace {

// The flat end mill of the tool library.
constexpr std::int32_t kAnalysisFlatEndMill = 1;
constexpr float kRayCastToolRadius = 1.0f;
constexpr float kHeightMapToolRadius = 1.6f;
// Red steps between the paths of one set.
constexpr float kPathRedStep = 0.05f;

// Radius and tool type are the only fields set here; the rest of the request keeps the defaults of
// PathGenParams.
toolpath::PathGenParams analysisRequest(float toolRadius)
{
    toolpath::PathGenParams params;
    params.toolRadius = toolRadius;
    params.toolType = kAnalysisFlatEndMill;
    return params;
}

// Every path becomes its own debug mesh, untransformed. The red value starts again at 0 for each
// set and rises with the path's index: path 0 is black, path 4 has red 0.2, path 20 reaches 1.0.
// Without a scene nothing is drawn.
void drawAnalysisPathSets(Scene *scene, const AnalysisPathSets &sets)
{
    if (!scene)
        return;
    for (const auto &entry : sets)
        for (std::size_t i = 0; i < entry.second.size(); ++i)
            makeDebugPathMesh(*scene, entry.second[i], glm::mat4(1.0f),
                              glm::vec3(kPathRedStep * static_cast<float>(i), 0.0f, 0.0f), true);
}

} // namespace

// Passing null switches the analyses off: every entry below tests this pointer before using it.
void ToolpathBuilder::setMeshAnalyses(std::shared_ptr<MeshAnalyses> analyses)
{
    meshAnalyses = std::move(analyses);
}

// A result of 0 can also mean that no analyses are set, so callers can't tell the two apart from
// the value alone.
float ToolpathBuilder::outlineGapMeasure(const std::vector<Mesh *> &meshes)
{
    return meshAnalyses ? meshAnalyses->outlineGapMeasure(meshes, false) : 0.0f;
}

float ToolpathBuilder::outlineRegionMeasure(const std::vector<Mesh *> &meshes)
{
    return meshAnalyses ? meshAnalyses->outlineRegionMeasure(meshes, 0) : 0.0f;
}

float ToolpathBuilder::meshFeatureValue(const std::vector<Mesh *> &meshes)
{
    return meshAnalyses ? meshAnalyses->meshFeatureValue(meshes) : 0.0f;
}

float ToolpathBuilder::meshRegionValue(const std::vector<Mesh *> &meshes)
{
    return meshAnalyses ? meshAnalyses->meshRegionValue(meshes, 0.0f, 0) : 0.0f;
}

void ToolpathBuilder::checkToolDiameters(const std::vector<Mesh *> &meshes)
{
    // The usual cutters, largest first (mm).
    static const std::vector<double> diameters = {6.35, 6.0, 4.0, 3.175, 2.5, 2.0, 1.5, 1.0};
    // Only the first mesh is examined, however many are given. An empty list is passed on as a
    // null mesh, not skipped.
    if (meshAnalyses)
        meshAnalyses->diametersForMesh(meshes.empty() ? nullptr : meshes.front(), diameters, false);
}

// The second argument is unnamed because ray casting here takes no level; showHeightMapPaths does
// pass its level on.
void ToolpathBuilder::showRayCastPaths(const std::vector<Mesh *> &meshes, std::int32_t)
{
    if (!meshAnalyses)
        return;
    AnalysisPathSets sets;
    meshAnalyses->rayCastPathSets(meshes, analysisRequest(kRayCastToolRadius), sets);
    drawAnalysisPathSets(scene, sets);
}

void ToolpathBuilder::showHeightMapPaths(const std::vector<Mesh *> &meshes, std::int32_t level)
{
    if (!meshAnalyses)
        return;
    AnalysisPathSets sets;
    meshAnalyses->heightMapPathSets(meshes, analysisRequest(kHeightMapToolRadius), level, sets);
    drawAnalysisPathSets(scene, sets);
}

// The list comes back unchanged, with or without analyses, so a caller can go on with the returned
// meshes either way.
std::vector<Mesh *> ToolpathBuilder::prepareMeshAnalysis(const std::vector<Mesh *> &meshes,
                                                         std::int32_t)
{
    if (meshAnalyses)
        meshAnalyses->prepareMeshAnalysis(meshes);
    return meshes;
}

} // namespace preview
