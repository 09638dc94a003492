#pragma once

// The relief run over the scene's selection: the same height-map passes as the relief
// builder's offset run, drawn as grey "gcode_polyline" meshes under the current axis node,
// their ids kept in one flat list. Nothing in the program runs it yet.

#include "HeightMapPreviewBuilder.h"

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PathMove.h>

#include <QString>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace fbvh {
class FBVH;
}

namespace preview {

class ToolpathBuilder;

// Owned by the render application, bound to its scene. GUI thread only, one build at a time;
// progress over the signal hub as the relief builder reports it.
class SelectionHeightMapPreviewBuilder
{
public:
    // The scene is not owned and may be null (builds then make nothing).
    explicit SelectionHeightMapPreviewBuilder(Scene *scene);
    ~SelectionHeightMapPreviewBuilder();
    SelectionHeightMapPreviewBuilder(const SelectionHeightMapPreviewBuilder &) = delete;
    SelectionHeightMapPreviewBuilder &operator=(const SelectionHeightMapPreviewBuilder &) = delete;

    // Removes the previews of meshIds (freed, out of the selection), runs the offset strategy
    // over the selection whatever the path kind and answers the new previews' ids. status: 0,
    // or a cam::ReliefResult, kInvalidRequest or kGenerationFailed; on any failure the previews
    // made are removed again and the answer is empty.
    std::vector<std::string> build(const toolpath::PathGenParams &request, std::int32_t *status);
    // The requests of the second to last tools.
    void setToolRequests(std::vector<toolpath::PathGenParams> requests);
    // The previews the next build removes.
    void setMeshIds(std::vector<std::string> ids);
    std::vector<std::string> previewIds() const { return meshIds; }

    // -- scene queries (work frame: the current axis node's) --
    // Every visible model mesh (kinds 1 and 1024 with geometry) under the "Coordinate" layer.
    std::vector<Mesh *> collectVisiblePartMeshes();
    // The selection as targets: models and line meshes themselves, face meshes by their owner
    // model, each owner once.
    std::vector<Mesh *> resolveSelectedMeshes() const;
    FlaggedContour gridContour() const;
    // regionBottomZ / regionTopZ from the meshes' box, every corner mapped; nothing for none.
    void updateZRange(std::vector<Mesh *> meshes);
    FlaggedContour lineMeshContour(Mesh *root, bool workFrame) const;
    // The united projections of every triangle of the meshes, as closed contours, largest
    // first (holes kept); bounds grows by every triangle read.
    std::vector<FlaggedContour> modelOutlines(std::vector<Mesh *> meshes, Box3 &bounds) const;
    std::vector<glm::dvec2> indexedVertexPoints(Mesh *root, Box3 &box, bool workFrame) const;
    std::vector<glm::dvec2> triangleCornerPoints(Mesh *root, Box3 &box, bool workFrame) const;

    // -- pass meshes --
    // The generator's pass list as one grey "gcode_polyline" under the current axis node;
    // nothing for no generator, an empty list or no axis node.
    void addPassMesh(toolpath::PathGenParams request);
    // The relief builder's vertices; a segment from a pass end (w > 0.5) dark grey, others
    // light grey.
    static void passMeshVertices(const std::vector<glm::vec4> &points,
                                 std::vector<glm::vec3> &positions, std::vector<glm::vec3> &colours,
                                 std::vector<std::int32_t> &flags);

    // -- runs (each answers 0 or a failure code) --
    std::int32_t runOffsetStrategy(const toolpath::PathGenParams &request);
    // Roughing over the part's height grid of the selection itself; no build chooses it.
    std::int32_t runMeshRoughing(const toolpath::PathGenParams &request);

    fbvh::FBVH *heightMapGenerator() const { return generator.get(); }
    float bottomOfRegion() const { return regionBottomZ; }
    float topOfRegion() const { return regionTopZ; }
    std::uint32_t progressValue() const { return progress; }

private:
    void setUpGenerator(const toolpath::PathGenParams &q);
    void meshRoughing(const toolpath::PathGenParams &q);
    void applyMainSettings(const toolpath::PathGenParams &q);
    void applyAdditionalSettings(const toolpath::PathGenParams &u);
    bool boundaryOf(const toolpath::PathGenParams &t, const FlaggedContour &c);
    bool setBoundaryFromLineMesh(Mesh *vector);
    void roughPassesAndMesh(Mesh *mesh, const toolpath::PathGenParams &t, bool useFinishing);
    void roughPassesAndMeshForTargets(std::vector<Mesh *> targets, const toolpath::PathGenParams &t,
                                      bool useFinishing);
    void layerPassesAndMesh(const toolpath::PathGenParams &t);
    void layerPassesAndMeshForTargets(std::vector<Mesh *> targets,
                                      const toolpath::PathGenParams &t);
    void stage(const QString &text, std::int32_t maximum);
    void step();
    void removePreviews();

    std::shared_ptr<fbvh::FBVH> generator;
    Scene *scene = nullptr;
    std::vector<toolpath::PathGenParams> toolRequests;
    std::vector<Mesh *> modelMeshes;
    std::vector<Mesh *> vectorMeshes;
    std::vector<std::string> meshIds;
    std::uint32_t progress = 0;
    std::vector<toolpath::PathMove> boundaries;
    float regionBottomZ = 0.0f;
    float regionTopZ = 0.0f;
    // Radians; nothing turns the previews yet, so it stays 0.
    float angle = 0.0f;
    // The relief builder's scene queries, shared rather than copied; it never builds.
    std::unique_ptr<HeightMapPreviewBuilder> queries;
    std::unique_ptr<ToolpathBuilder> paths;
};

// The 2-D point turned about the origin by the angle in degrees.
void rotatePointDegrees(glm::dvec2 &out, const glm::dvec2 &in, double degrees);
// Writes (1, 0) turned a quarter turn to standard output; returns 0.
int printRotatedPointDemo();

} // namespace preview
