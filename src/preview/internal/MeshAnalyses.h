#pragma once

// What the builder's diagnostic entries call of the GPU mesh analyses: outline widths,
// tool-size checks, height-map and ray-cast path sets of selected meshes. The analyses
// implement it; the builder only forwards to it.

#include "../ToolpathBuilder.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace preview {

// Paths (points in mm) by set key, in ascending key order.
using AnalysisPathSets = std::map<std::int32_t, std::vector<std::vector<glm::vec3>>>;

// The meshes are the caller's and only read. Exceptions pass through the builder's entries to
// their caller. GUI thread.
class ToolpathBuilder::MeshAnalyses
{
public:
    virtual ~MeshAnalyses() = default;

    virtual float outlineGapMeasure(const std::vector<Mesh *> &meshes, bool flag) = 0;
    virtual float outlineRegionMeasure(const std::vector<Mesh *> &meshes, std::int32_t mode) = 0;
    virtual float meshFeatureValue(const std::vector<Mesh *> &meshes) = 0;
    virtual float meshRegionValue(const std::vector<Mesh *> &meshes, float value,
                                  std::int32_t mode) = 0;
    // The tool diameters (mm) of the list that fit the mesh (null: none).
    virtual std::vector<double> diametersForMesh(Mesh *mesh, const std::vector<double> &diameters,
                                                 bool flag) = 0;
    virtual void rayCastPathSets(const std::vector<Mesh *> &meshes,
                                 const toolpath::PathGenParams &params, AnalysisPathSets &sets) = 0;
    virtual void heightMapPathSets(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &params, std::int32_t level,
                                   AnalysisPathSets &sets) = 0;
    virtual bool prepareMeshAnalysis(const std::vector<Mesh *> &meshes) = 0;
};

} // namespace preview
