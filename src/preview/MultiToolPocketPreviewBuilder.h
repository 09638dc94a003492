#pragma once

// The multi-tool pocket preview: the closed polylines selected in the scene become layered
// pocket passes of the operation's tool, then of each further tool on what the tools before
// it left (the outline meshes a tool's rings leave feed the next tool's regions), shown as
// grey "gcode_polyline" meshes under the current axis node. The application owns one beside
// its other preview builders; nothing in the program runs it yet.

#include "PocketPreviewRecords.h"

#include <geometry/FlaggedContour.h>
#include <gcode/text/GCodeLineWriter.h>
#include <toolpath/core/OutlineNesting.h>
#include <geometry/Polyline.h>
#include <toolpath/path/PathMove.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace toolpath {
struct PathHelper;
}

namespace preview {

// The ramp values a layer hands on to the ramp entries.
struct LayerRamp
{
    bool useRamping = false;
    float rampingDistance = 1.0f;
    float rampAngle = 1.0f;  // radians, later layers
    float rampAngle2 = 1.0f; // radians, first layer
    float rampingZ = 1.0f;
};
LayerRamp layerRampOf(const LayerPassSettings &settings);

// GUI thread only (it makes meshes and reads the scene), one run at a time; progress goes over
// the signal hub synchronously. The builder owns its records, the outline meshes and its path
// work object; the scene owns the path meshes it attached.
class MultiToolPocketPreviewBuilder
{
public:
    // Results of build.
    enum Status : std::int32_t {
        kDone = 0,
        kNoRegion = -1,       // no region could be formed (outlines cross, none selected)
        kNotClosed = -2,      // a selected mesh is not a closed polyline; nothing made
        kNoFurtherRegion = -5, // a further tool found no region; the tools before keep theirs
        kInvalidLayers = -6,  // a step down of 0 or depths the layers cannot be counted from
    };

    MultiToolPocketPreviewBuilder();
    // The scene is not owned and may be null.
    explicit MultiToolPocketPreviewBuilder(Scene *scene);
    ~MultiToolPocketPreviewBuilder();
    MultiToolPocketPreviewBuilder(const MultiToolPocketPreviewBuilder &) = delete;
    MultiToolPocketPreviewBuilder &operator=(const MultiToolPocketPreviewBuilder &) = delete;

    // The selection as one region with the operation's layers, then every tool over it.
    void previewWithTools(const PocketOperationRecord &operation,
                          const std::vector<ToolPassRecord> &tools);
    // The operation's layers over every region of the selection, then each tool of the tool
    // list (setOperation) over the regions the tools before it left. Returns a Status. Throws
    // ToolpathError as the ring builder does; lists already changed stay changed.
    std::int32_t build(const PocketOperationRecord &operation);
    // Layers of the rectangle of the operation's stock, inset by half a step plus the tip.
    void buildStockFramePreview(const PocketOperationRecord &operation);
    // Stores the operation and the tools, and appends their requests to the settings list.
    void setOperation(PocketOperationRecord operation, std::vector<ToolPassRecord> tools);
    void setPreviewMeshNames(std::vector<std::string> names);

    // -- layer loops --

    // The operation's own layers over the region (its first mesh the outer outline). Returns
    // the wall offset each layer adds (non-zero for V-bits only).
    double runPrimaryLayers(std::vector<Mesh *> region, const PocketOperationRecord &record,
                            float nextRadius);
    // A further tool's layers; wallOffset and finishOffset from the operation, layerSpacing
    // its step down. reserved is not read.
    void runToolLayers(double wallOffset, double finishOffset, double reserved,
                       double layerSpacing, std::vector<Mesh *> region,
                       const ToolPassRecord &tool, float nextRadius);
    void runContourLayers(std::vector<FlaggedContour> contours,
                          const PocketOperationRecord &record, float nextRadius);
    void runMeshLayers(Mesh *mesh, const PocketOperationRecord &record);

    // -- layer paths (the pass height is currentPassZ) --

    std::vector<FlaggedContour> layerRingContours(const std::vector<FlaggedContour> &base,
                                                  double spacing, double offset,
                                                  float nextRadius, bool keep,
                                                  std::int32_t directionCode);
    std::vector<toolpath::PathMove> generatePrimaryLayerPaths(
        toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours, bool singleRing,
        std::int32_t mode, float hatchAngle, double spacing, double offset, float nextRadius,
        const LayerRamp &ramp, bool firstLayer, double step, bool keep, std::int32_t directionCode);
    std::vector<toolpath::PathMove>
    generateLayerPaths(toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours,
                       std::int32_t mode, float hatchAngle, double spacing, double offset,
                       float nextRadius, const LayerRamp &ramp, bool layerFlag, double step,
                       bool keep, std::int32_t directionCode);
    // Fill lines as moves at z: each point pair entered by a travel; mode 1 runs every second
    // line backwards.
    static std::vector<toolpath::PathMove> hatchSegmentsToPoints(std::int32_t mode,
                                                                 const Polylines &lines, double z);
    // The x, y of the moves, a new path at every travel.
    static Polylines splitPointsAtTravel(const std::vector<toolpath::PathMove> &points);

    // -- regions --

    static toolpath::OutlineRelation classifyContainment(Mesh *a, Mesh *b);
    // Per mesh its tightest container or -1; empty when two outlines cross.
    static std::vector<std::int32_t> findContainers(const std::vector<Mesh *> &meshes);
    // Outer outline then its holes; empty when outlines cross. Tints every region's meshes.
    std::vector<std::vector<Mesh *>> groupRegions(const std::vector<Mesh *> &meshes);
    // The operation's order and a further tool's order by settings.regionOrder. Throw
    // std::out_of_range for a region whose first mesh has no position.
    void orderRegionsPrimary(std::vector<std::vector<Mesh *>> &regions,
                             const LayerPassSettings &settings);
    void orderRegionsFurther(std::vector<std::vector<Mesh *>> &regions,
                             const LayerPassSettings &settings);

    // -- contours and meshes --

    // The contour of the first line mesh depth-first under mesh, in the axis frame when asked.
    FlaggedContour contourFromMesh(Mesh *mesh, bool toAxisFrame);
    // One contour per line mesh with positions under the meshes, in the axis frame.
    void loadContours(const std::vector<Mesh *> &meshes);
    // One red "tempmesh" per kept ring remainder of the path work object, into the outline list.
    void makeOutlineMeshes();
    // The path work object's moves as a grey "gcode_polyline" under the current axis node.
    void makePathMesh(LayerPassSettings settings);
    // Arc fits of the contours, one slot each, on OpenMP threads.
    static void fitContoursInParallel(std::vector<std::vector<gcode::FittedArc>> &segmentsOut,
                                      std::vector<std::vector<toolpath::PathMove>> &pointsOut,
                                      const std::vector<FlaggedContour> &contours);

    // Whether layers can be counted from the settings: a finite step down that is not 0 over
    // finite depths, at most ToolpathBuilder::kMaxDepthLevels of them. The loops end without
    // a layer otherwise, and build refuses the run.
    static bool hasCountableLayers(const LayerPassSettings &settings);
    // The cutting radius at depth below the tip: tapered tools narrower near it.
    static double toolSize(const LayerPassSettings &settings, double depth);

    // -- state --

    const std::vector<std::string> &previewMeshNames() const { return lstPreviewMeshNames; }
    const std::vector<toolpath::PathGenParams> &settingsList() const { return lstSettings; }
    const std::vector<FlaggedContour> &contours() const { return lstContours; }
    const std::vector<ToolPassRecord> &toolList() const { return lstTools; }
    const PocketOperationRecord &operation() const { return recOperation; }
    std::vector<Mesh *> outlineMeshes() const;
    std::shared_ptr<const toolpath::PathHelper> pathWork() const { return pathHelper; }
    // Z of the layer being generated (negative below the stock top).
    double currentPassZ = 0.0;

private:
    void removePreviousPreview();
    toolpath::PathHelper &clearedPathHelper();
    // The inverse world matrix of the current axis node (identity without one).
    glm::mat4 toAxisFrame() const;
    std::vector<Mesh *> selectedMeshes() const;
    float nextToolRadius(std::size_t index) const;
    void startStage(const std::string &text, std::int32_t total);

    std::int32_t nProgressValue = 0;
    Scene *scene = nullptr;
    std::shared_ptr<toolpath::PathHelper> pathHelper;
    std::vector<FlaggedContour> lstContours;
    std::vector<toolpath::PathGenParams> lstSettings;
    PocketOperationRecord recOperation;
    std::vector<ToolPassRecord> lstTools;
    std::vector<Mesh *> lstWorkingMeshes;
    std::vector<std::unique_ptr<Mesh>> lstOutlineMeshes;
    std::vector<std::string> lstPreviewMeshNames;
    // The tints of the regions: repeatable runs, no process-wide generator state.
    std::mt19937 tintEngine{1u};
};

} // namespace preview
