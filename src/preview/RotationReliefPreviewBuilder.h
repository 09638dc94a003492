#pragma once

// The rotary relief run of one operation: the part sampled around the rotary (A) axis, which
// is the X axis of the scene's current coordinate node, each tool's passes made into one
// "gcode_polyline" preview mesh under that node, with a machining time estimate.

#include "ToolpathBuilder.h"

#include <toolpath/fitting/PathGenParams.h>

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Scene;
struct Box3;

namespace fbvh {
class FBVH;
}

namespace toolpath {

// Answers of a rotary relief build besides kGenerationDone and kGenerationFailed (a generator
// failure, or a grid past the memory budget).
enum RotaryReliefResult : std::int32_t
{
    // A tool the rotary passes cannot be cut with: no knife profile for its type (drill,
    // thread), or dimensions no profile can be built from. The work area asks for another
    // tool combination.
    kRotaryToolRefused = -5,
};

// The knife map one tool gets: its profile and the arguments of FBVH::buildKnifeMap, or the
// bull nose map (bullNose, cornerRadius).
struct RotaryKnife
{
    std::int32_t profile = 0;
    float width = 0.0f;
    float angle = 0.0f;
    float tipRadius = 0.0f;
    float taperHeight = 10.0f;
    bool bullNose = false;
    float cornerRadius = 0.0f;
};

// The knife of the request's tool, widened by the side allowance on every side; false, with an
// English reason, for a tool refused (a type without a profile, a radius that is no positive
// number of at most 50 mm, a cone angle outside 0..90 degrees, a tip or corner larger than the
// tool, a taper without height).
bool rotaryKnifeOf(const PathGenParams &tool, float sideAllowance, RotaryKnife &knife,
                   std::string &reason);
// The distance between passes in mm: the request's step-over percent of the tool's effective
// diameter (the tip for engraving tools, the corner ball for tapered ball noses).
float rotaryStepOver(const PathGenParams &tool);

// Seconds to machine the pass list (w > 0.5 ends a pass) with the request's feeds (mm/min),
// every rate limited by what the rotary axis reaches at the point's radius. A point on the
// axis has no such limit, and a length at a rate that is no positive number costs nothing:
// the estimate stays finite. Logs the result.
double estimateRotaryProcessingTime(const std::vector<glm::vec4> &points,
                                    const PathGenParams &request);

// Owned by the render application beside the toolpath builder; GUI thread only, one build at a
// time. Progress over the signal hub: progressStarted "1/1" with 3 x (tools + 1), progressStep
// after each generator step, progressVisible true while a tool runs and false when a build
// returns.
class RotationReliefPreviewBuilder
{
public:
    // The scene is not owned and may be null (builds then make nothing and answer 0).
    explicit RotationReliefPreviewBuilder(Scene *scene);
    ~RotationReliefPreviewBuilder();
    RotationReliefPreviewBuilder(const RotationReliefPreviewBuilder &) = delete;
    RotationReliefPreviewBuilder &operator=(const RotationReliefPreviewBuilder &) = delete;

    // The operation's selected meshes (not owned, alive during the build): its models give the
    // part to carve, its vector meshes the target of the passes.
    void setTargetMeshes(std::vector<Mesh *> meshes);
    // The previews of the operation's last build, which the next build removes.
    void setMeshIdMap(MeshNameMap map);
    // One request per tool after the first, in tool order.
    void setToolRequests(std::vector<PathGenParams> requests);

    // Removes (and frees) the previous previews, then makes one preview per tool, filed under
    // the tool's position (0 the first tool). status: kGenerationDone, kRotaryToolRefused,
    // kInvalidRequest (values the passes cannot be built from) or kGenerationFailed; after a
    // failure no preview of the build stays, the map is empty and the time 0. Returns the map.
    MeshNameMap build(const PathGenParams &request, std::int32_t *status);
    // As build, but only configures the generator: the previous previews go, nothing is made.
    MeshNameMap prepare(const PathGenParams &request, std::int32_t *status);
    MeshNameMap meshIdMap() const { return toolMeshIds; }
    // Every preview id the builder made, in order.
    void setMeshIds(std::vector<std::string> ids) { meshIds = std::move(ids); }
    const std::vector<std::string> &madeMeshIds() const { return meshIds; }
    // Seconds of the last preview made; 3210 before the first, 0 after a failed build.
    double processingTime() const { return processingTimeSeconds; }
    // English reason of the last failed build, empty after a success.
    const std::string &lastError() const { return m_lastError; }
    // The generator, made by the first build (null before).
    std::shared_ptr<fbvh::FBVH> heightMapGenerator() const { return generator; }

    // The model meshes (kinds 1 and 1024 with a geometry) of the layer "Coordinate", walked;
    // the view's dynamic mesh is none. A scene without the layer has none (and gets no layer).
    std::vector<Mesh *> collectPartMeshes() const;
    // The target meshes that are vector meshes (kind bit 2) with a geometry.
    std::vector<Mesh *> pathTargets() const;

    // The body of build: configures the generator, then each tool's passes and preview.
    // Throws std::invalid_argument for values the passes cannot be built from,
    // RotaryToolRefused for a refused tool, std::length_error for a grid past the budget.
    std::int32_t run(const PathGenParams &request);
    // The generator's settings from the request, made on first use; nothing is generated.
    std::int32_t configureGenerator(const PathGenParams &request);
    // The layered roughing passes of the rotary part grid built last, then their preview.
    // Throws as FBVH::rotaryCarvingPasses.
    void extractPassesAndMesh(const PathGenParams &request);
    // The preview of the passes the rotary finishing build left.
    void meshFromBuild(const PathGenParams &request);
    // The generator's flat roughing passes over its bounds (the finishing switch only with
    // useFinishingFlag), then their preview. Nothing without a generator; throws as
    // FBVH::roughingPasses (without its grids, std::invalid_argument).
    void roughPassesAndMesh(const PathGenParams &request, bool useFinishingFlag);
    // The generator's current passes as one preview under the current coordinate node, filed
    // under the current tool index; the time estimate replaces the last one. Nothing for no
    // generator, no passes or no coordinate node.
    void addPassMesh(PathGenParams request);

    // Most bytes the rotary grids of one tool may take (cells, samples and widened copy).
    static constexpr std::uint64_t kRotaryGridBudgetBytes = std::uint64_t(2) << 30;
    // Bytes the rotary grids over these boxes (work frame, the A axis the X axis) need at the
    // cell size: per cell the part grid, its sample and the widened grid.
    static std::uint64_t rotaryGridBytes(const Box3 &parts, const Box3 &workArea, float cellSize);

    // Thrown inside run for a tool without a knife profile.
    struct RotaryToolRefused
    {
        std::string reason;
    };

private:
    void removePreviousPreviews();
    void removeMeshes(const MeshNameMap &map);
    MeshNameMap finish(std::int32_t *status, std::int32_t result);
    void passesForTool(const PathGenParams &tool, float sideAllowance);
    void buildKnife(const PathGenParams &tool, float sideAllowance);
    void loadPartTriangles();
    void emitProgress();

    std::shared_ptr<fbvh::FBVH> generator;
    Scene *scene = nullptr;
    std::vector<PathGenParams> toolRequests;
    std::vector<Mesh *> targetMeshes;
    std::uint32_t progress = 0;
    std::vector<std::string> meshIds;
    MeshNameMap toolMeshIds;
    std::int32_t toolIndex = 0;
    double processingTimeSeconds = 3210.0;
    std::string m_lastError;
};

} // namespace toolpath
