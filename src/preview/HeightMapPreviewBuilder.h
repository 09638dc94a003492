#pragma once

// The 3D relief run of one operation: every tool's height-map passes over the part, one
// "gcode_polyline" preview mesh per pass list under the scene's current axis node, the ids of
// those meshes by tool, and a machining time estimate.

#include "ToolpathBuilder.h"
#include <cam/TriDexelSimulation.h>

#include <cam/Relief3DGenerator.h>
#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PathMove.h>

#include <QString>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace fbvh {
class FBVH;
}
namespace simulation::BVHImp {
class BVH;
}

namespace preview {

// Owned by the render application beside the toolpath builder, bound to its scene. GUI thread
// only, one build at a time. Progress goes over the signal hub: progressStarted (stage text
// "k/N", maximum), progressStep (the progress value), progressVisible (true at a stage's
// start, false when build returns).
class HeightMapPreviewBuilder
{
public:
    // The scene is not owned and may be null (builds then make nothing).
    explicit HeightMapPreviewBuilder(Scene *scene);
    ~HeightMapPreviewBuilder();
    HeightMapPreviewBuilder(const HeightMapPreviewBuilder &) = delete;
    HeightMapPreviewBuilder &operator=(const HeightMapPreviewBuilder &) = delete;

    // The operation's selected objects; not owned, alive during build.
    void setTargetMeshes(std::vector<Mesh *> meshes);
    // The previews of the operation's previous build, which the next build removes.
    void setMeshIdMap(const MeshNameMap &map);
    // The requests of the operation's second to last tools.
    void setToolRequests(std::vector<toolpath::PathGenParams> requests);

    // Removes the previous previews (freed, out of the selection), runs the offset strategy
    // (path kind Offset), the parallel one (any other kind) or, with rest machining on and
    // source toolpaths named, the rest machining, and answers the new map. status: 0, or a
    // cam::ReliefResult, kInvalidRequest (a depth or step the passes cannot use),
    // kGenerationFailed or kGenerationStopped; on any failure every preview made is removed again,
    // the map is empty and the time estimate is 0.
    MeshNameMap build(const toolpath::PathGenParams &request, std::int32_t *status);
    // Seconds of the last preview made; 3210 before the first build.
    double processingTime() const { return processingTimeSeconds; }
    MeshNameMap meshIdMap() const { return toolMeshIds; }
    void setMeshIds(std::vector<std::string> ids) { meshIds = std::move(ids); }

    // -- rest machining --
    // The source toolpaths of a rest build, replayed as the relief job replays them
    // (cam::reliefRestProgram); none: rest machining fails.
    void setRestSources(cam::ReliefRestSources sources) { restSources = std::move(sources); }
    // Makes a simulation for one rest build; null or unset: rest machining fails.
    using SimulationFactory = std::function<std::unique_ptr<toolpath::TriDexelSimulation>()>;
    void setSimulationFactory(SimulationFactory factory) { simulationFactory = std::move(factory); }
    // How long a rest build waits for its simulation to load and to play (each), the clock it
    // reads and how it waits between status reads (1 ms on the steady clock, serving the
    // window's events, when unset). The hub's Stop ends a wait with kGenerationStopped.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setSimulationWait(std::chrono::milliseconds limit, Clock clock,
                           std::function<void()> pause);

    // -- scene queries (work frame: the current axis node's) --
    // Every model mesh (kinds 1 and 1024 with geometry) under the "Coordinate" layer, depth
    // first.
    std::vector<Mesh *> collectPartMeshes();
    // The targets: models and line meshes themselves, face meshes by their owner model, each
    // owner once.
    std::vector<Mesh *> resolveTargetMeshes() const;
    // The rectangle of the "grid" mesh's box, all four corners mapped into the work frame;
    // empty without a grid or an axis node.
    FlaggedContour gridContour() const;
    // regionBottomZ / regionTopZ from the meshes' box; nothing for no meshes.
    void updateZRange(std::vector<Mesh *> meshes);
    // The last line mesh (kind 2 with points) met depth first under root, as a contour.
    FlaggedContour lineMeshContour(Mesh *root, bool workFrame) const;
    // The same reads with the work frame given (the inverse of the current axis node's world
    // matrix), for a snapshot taken without a scene: the targets resolved, the grid's world box
    // as a rectangle, the meshes' z range, the line contour.
    static std::vector<Mesh *> resolveTargets(const std::vector<Mesh *> &targets);
    static FlaggedContour gridContourIn(const Box3 &gridBox, const glm::mat4 &frame);
    static void zRangeIn(const std::vector<Mesh *> &meshes, const glm::mat4 &frame, float &bottom,
                         float &top);
    static FlaggedContour lineMeshContourIn(Mesh *root, const glm::mat4 &frame, bool workFrame);
    // The boundary loops of the triangles under root that face direction; bounds grows by
    // those triangles.
    std::vector<std::vector<glm::dvec3>> facingBoundaryLoops(Mesh *root, Box3 &bounds,
                                                             const glm::vec3 &direction,
                                                             bool workFrame) const;
    // The outer outlines of the meshes seen from above (or, where nothing faces up, from
    // below), united; holes dropped. bounds grows by the triangles used.
    std::vector<FlaggedContour> modelOutlines(std::vector<Mesh *> meshes, Box3 &bounds) const;
    // The same outlines from the union of every projected triangle (no facing test); no
    // build uses them.
    std::vector<FlaggedContour> modelOutlinesByTriangleUnion(std::vector<Mesh *> meshes,
                                                             Box3 &box) const;
    // Whether the meshes' projected triangles leave no outline at all.
    bool hasNoModelOutline(std::vector<Mesh *> meshes) const;
    // The work-frame XY of the models' triangle corners (three per triangle) or of every index
    // entry under root; box grows by the vertices read.
    std::vector<glm::dvec2> triangleCornerPoints(Mesh *root, Box3 &box, bool workFrame) const;
    std::vector<glm::dvec2> indexedVertexPoints(Mesh *root, Box3 &box, bool workFrame) const;

    // -- pass meshes --
    // The generator's pass list as one "gcode_polyline" under the current axis node, filed
    // under toolIndex; nothing for no generator, an empty list or no axis node.
    void addPassMesh(toolpath::PathGenParams request);
    // Seconds to run the pass list (w > 0.5 ends a pass) with the request's rates per minute;
    // moves straight up or down at the plunge rate.
    static double estimatePassProcessingTime(std::vector<glm::vec4> points,
                                             toolpath::PathGenParams request);
    // The vertices addPassMesh draws for a pass list: P_i, P_i+1 per segment, a link leaving a
    // pass end drawn as six vertices.
    static void passMeshVertices(const std::vector<glm::vec4> &points,
                                 std::vector<glm::vec3> &positions,
                                 std::vector<glm::vec3> &colours, std::vector<std::int32_t> &flags);
    // The toolpath value the export writes of a pass list: the first point and every point a
    // link reaches are plunged into straight down (a link is reached fast over the part
    // first), the rest are cut.
    static std::shared_ptr<toolpath::Toolpath> passToolpath(const std::vector<glm::vec4> &points);

    // -- the generator --
    fbvh::FBVH *heightMapGenerator() const { return generator.get(); }
    // The tool map of a tool (false, nothing built, for a tool refused); D is the side
    // allowance on both sides.
    bool buildToolMap(const toolpath::PathGenParams &tool, float sideWidth);
    // Whether a tool record can make a tool map here.
    static bool toolUsable(const toolpath::PathGenParams &tool);
    // The same on a generator of another builder.
    static bool buildGeneratorToolMap(fbvh::FBVH &generator, const toolpath::PathGenParams &tool,
                                      float sideWidth);
    // The request's settings every relief build copies first (heights, ramp, boundary, cell,
    // tolerance, the widest finishing tool among tools as the containment diameter).
    static void copyRequestSettings(fbvh::FBVH &generator, const toolpath::PathGenParams &q,
                                    const std::vector<toolpath::PathGenParams> &tools);

    // -- runs (each answers 0 or a failure code) --
    std::int32_t runOffsetStrategy(const toolpath::PathGenParams &request);
    std::int32_t runParallelStrategy(const toolpath::PathGenParams &request);
    std::int32_t runRestMachining(const toolpath::PathGenParams &request);
    // Roughing over the part's height grid; no build chooses it.
    std::int32_t runMeshRoughing(const toolpath::PathGenParams &request);

    // State a build leaves (read by tests and the job).
    std::int32_t currentToolIndex() const { return toolIndex; }
    float bottomOfRegion() const { return regionBottomZ; }
    float topOfRegion() const { return regionTopZ; }
    std::uint32_t progressValue() const { return progress; }

private:
    struct RunShape
    {
        enum Kind
        {
            OffsetRun,
            ParallelRun,
            RestRun,
        } kind = OffsetRun;
    };
    void setUpGenerator(const toolpath::PathGenParams &q, const std::vector<Mesh *> &parts,
                        bool handParts);
    void applyMainSettings(const toolpath::PathGenParams &q);
    void applyAdditionalSettings(const toolpath::PathGenParams &u);
    void applyFloor(const toolpath::PathGenParams &t);
    bool boundaryOf(const toolpath::PathGenParams &t, const FlaggedContour &c);
    bool linesOf(const toolpath::PathGenParams &t, const FlaggedContour &c);
    void layerPassesAndMesh(const toolpath::PathGenParams &t, std::uint32_t step);
    void pathPassesAndMesh(const toolpath::PathGenParams &t, bool segmentPairs);
    void restPassesAndMesh(const toolpath::PathGenParams &t, bool segmentPairs);
    void roughPassesAndMesh(const toolpath::PathGenParams &t, bool useFinishing);
    void stage(const QString &text, std::int32_t maximum, std::uint32_t start);
    void step(std::uint32_t by);
    std::int32_t runStrategy(const toolpath::PathGenParams &q, const RunShape &shape);
    // restStock from the rest sources, as cam::simulateReliefRestStock makes it: 0, or
    // cam::kReliefRestFailed, or kGenerationStopped when the hub's Stop ends a wait.
    std::int32_t simulateRestStock();
    bool setBoundaryFromLineMesh(Mesh *vector);
    void removeFiledMeshes();

    std::shared_ptr<fbvh::FBVH> generator;
    Scene *scene = nullptr;
    std::vector<toolpath::PathGenParams> toolRequests;
    std::vector<Mesh *> targetMeshes;
    std::vector<Mesh *> modelMeshes;
    std::vector<Mesh *> vectorMeshes;
    std::vector<std::string> meshIds;
    std::uint32_t progress = 0;
    // The machining boundary of the current tool, as the moves of its one layer.
    std::vector<toolpath::PathMove> boundaries;
    // The parallel lines of the current tool and the boundary contour they go with.
    std::vector<std::vector<glm::dvec2>> lines;
    FlaggedContour lineBoundary;
    float regionBottomZ = 0.0f;
    float regionTopZ = 0.0f;
    MeshNameMap toolMeshIds;
    std::int32_t toolIndex = 0;
    double processingTimeSeconds = 3210.0;
    std::int32_t progressStep = 1;
    std::unique_ptr<ToolpathBuilder> queries;
    // The stock the rest machining's source toolpaths leave, during a rest build.
    std::shared_ptr<simulation::BVHImp::BVH> restStock;

    cam::ReliefRestSources restSources;
    SimulationFactory simulationFactory;
    std::chrono::milliseconds waitLimit{std::chrono::minutes(10)};
    Clock clock;
    std::function<void()> pause;
};

} // namespace preview
