#pragma once

// The object that turns one operation's request and its selected scene meshes into toolpaths,
// leaves their previews in the scene and remembers them by name for the next run.

#include "ProjectedContours.h"

#include <cam/PassRules.h>
#include <cam/ShapeRun.h>

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PathMove.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace Utility {
class ClipperHelper;
}

namespace cam {
struct ReliefMeshPiece;
struct SupportLevelPlan;
} // namespace cam

namespace toolpath {
struct PassRequest;
struct PathHelper;
} // namespace toolpath

namespace preview {

// The identifiers of preview meshes, by the layer (tool) of the run that made them.
using MeshNameMap = std::map<std::int32_t, std::vector<std::string>>;

// Groups of closed line meshes that form one machining region each: an outer outline then its
// holes in input order, or a lone outline (an island inside a hole starts its own group).
// Groups come at the index of their first member met in input order. Empty for no meshes or
// when two outlines cross. worldBoxes compares the meshes in world coordinates. GUI thread.
std::vector<std::vector<Mesh *>> groupContoursByNesting(const std::vector<Mesh *> &meshes,
                                                        bool worldBoxes);
// groupContoursByNesting in world coordinates.
std::vector<std::vector<Mesh *>> groupContoursByNestingWorld(const std::vector<Mesh *> &meshes);
// groupContoursByNesting of the meshes' world positions moved by toFrame: outlines in a
// coordinate node's plane nest in that node's frame, whatever plane of the world it is.
std::vector<std::vector<Mesh *>> groupContoursByNesting(const std::vector<Mesh *> &meshes,
                                                        const glm::mat4 &toFrame);

// The triangle meshes under mesh (as triangleCorners walks them) as plain values (data,
// frame, face selection), for a job to read; frame is the work frame (the inverse of the
// current axis node's world matrix).
std::vector<cam::ReliefMeshPiece> trianglePiecesIn(Mesh *mesh, const glm::mat4 &frame,
                                                   bool toWorkFrame);
// The XY of the mesh's positions in vertex order, moved by toWork when given (else as stored);
// every moved 3D point grows bounds. Exact repeats stay. Empty without a geometry.
std::vector<glm::dvec2> lineMeshPoints(const Mesh &mesh, const glm::mat4 *toWork, Box3 &bounds);

// Owned by the application (one per scene) or by a preview builder; GUI thread only, one
// generation at a time. Progress of a run goes over the signal hub: progressStarted (layer text,
// total levels), progressStep (levels done), progressVisible (true at the start, false when an
// entry point returns, whatever happened).
class ToolpathBuilder
{
public:
    explicit ToolpathBuilder(Scene *scene);
    ~ToolpathBuilder();
    ToolpathBuilder(const ToolpathBuilder &) = delete;
    ToolpathBuilder &operator=(const ToolpathBuilder &) = delete;

    // The 2D operations: removes the previous run's previews named in the map, generates over
    // the input meshes (supportAware: with the supports of the request; depthFromTop: depths
    // counted from each shape's height) and returns the new map. Without a scene nothing is
    // generated and the result is 0.
    MeshNameMap generateForWorkArea(toolpath::PathGenParams &params, std::int32_t &result,
                                    bool bSupportAware, bool bDepthFromTop);

    void setInputMeshes(std::vector<Mesh *> meshes);
    void setMeshNameMap(const MeshNameMap &names);
    void setLayerParams(std::vector<toolpath::PathGenParams> params);
    MeshNameMap getMeshNameMap() const { return mapMeshNames; }
    // Seconds of the last run's preview (0 after a run that made none).
    double getProcessingTime() const { return dProcessingTime; }

    // Rebuild the contours and their bounds in the work frame: one contour per line mesh (kind
    // 2). Children follow their parent.
    void resetContours(const std::vector<Mesh *> &meshes);
    // The contour of the last line mesh met depth-first under root (in the work frame when
    // transform is set, else in the meshes' own coordinates); its points grow the bounds.
    FlaggedContour contourFromMesh(Mesh *root, bool transform);
    // The inverse world matrix of the scene's current axis node; the identity without a scene
    // or axis node (the work frame is then the world).
    glm::mat4 workFrame() const;

    const std::vector<FlaggedContour> &contours() const { return lstContours; }
    const Box3 &bounds() const { return contourBounds; }
    const std::vector<toolpath::PathGenParams> &passParams() const { return lstPassParams; }
    const std::vector<std::string> &names() const { return lstNames; }
    void setNames(std::vector<std::string> names);

    // Asks the running generation to stop at its next progress step (any thread). The
    // progress display's Stop asks through the hub's calculationStopRequested instead, while
    // the run lets events through at its steps. The run then ends with kGenerationStopped.
    void requestStop() { stopRequested = true; }

    // -- layered passes, drilling, the plain dispatch --

    // The shared pass rules live with the generators (cam/PassRules.h).
    using DepthLevels = cam::DepthLevels;
    static bool depthLevels(const toolpath::PathGenParams &params, DepthLevels &levels)
    {
        return cam::depthLevels(params, levels);
    }
    static constexpr std::int32_t kMaxDepthLevels = cam::kMaxDepthLevels;
    using PassPattern = cam::PassPattern;
    static PassPattern passPatternForRequest(const toolpath::PathGenParams &params)
    {
        return cam::passPatternForRequest(params);
    }
    static std::int32_t directionCode(std::int32_t pattern, std::int32_t clearDirection)
    {
        return cam::directionCode(pattern, clearDirection);
    }
    static std::int32_t progressTotal(std::int32_t levels, std::size_t items)
    {
        return cam::progressTotal(levels, items);
    }
    // Whether the mesh is a closed polyline, as the kinds that cut regions need.
    static bool isClosedLineMesh(const Mesh *mesh);
    // Whether passes can be built from the request (else an entry returns kInvalidRequest):
    // its levels, a tool radius above 0, finite lengths and angles, a stepover for the
    // clearing kinds, a usable ramp, and drill retracts that lift the drill.
    static bool isUsableRequest(const toolpath::PathGenParams &params);
    // The first value isUsableRequest refuses (cam/PassRules.h).
    using RequestValue = cam::RequestValue;
    static RequestValue unusableValue(const toolpath::PathGenParams &params)
    {
        return cam::unusableValue(params);
    }
    static float restRadius(const toolpath::PathGenParams &layer) { return cam::restRadius(layer); }
    // Puts groups in machining order by params.pathOrder: 0 nearest the start position first,
    // then each the nearest to the one before; 2 nearest the selection's centre first; 3
    // farthest from it first; anything else keeps the order. Distances in x and y of the
    // work frame, from each group's first mesh's first position.
    void orderSupportGroups(std::vector<std::vector<Mesh *>> &groups,
                            const toolpath::PathGenParams &params);
    // An outside contour's groups whose rings could come nearer each other than their offset
    // (boxes in the work frame, grown by it, that meet) joined into one group, so that their
    // ring is the offset of the region they bound together and runs through none of them; in
    // the order of each joined group's first member. Other kinds keep their groups.
    void joinNearOutsideGroups(std::vector<std::vector<Mesh *>> &groups,
                               const toolpath::PathGenParams &params);
    // The same for single meshes; chainFromEnd measures the chain from the last position of
    // the mesh before (drilling) instead of its first.
    void orderMeshes(std::vector<Mesh *> &meshes, const toolpath::PathGenParams &params,
                     bool chainFromEnd);


    // generateLayers for callers that keep their own records: each contour clipped to
    // boundary (one polygon, non-zero fill; null clips nothing), where a contour outside it
    // gives none; the supports from lstSupportTabs instead of the request's tabs; fill lines
    // spaced from the tip radius (the radius for engraving tools); the checked pass
    // generator. The preview goes into the caller's lists through storePassPreviewTo. Throws
    // GeometryError for a boundary point that is not finite, ToolpathError as the pass
    // generator does, also for a boundary that splits the group into separate regions (the
    // contours then hold the pieces).
    void generateLayersClipped(std::vector<Mesh *> meshes, const toolpath::PathGenParams &params,
                               float nextToolRadius, std::vector<std::string> &names,
                               std::vector<toolpath::PathGenParams> &requests,
                               const std::vector<glm::dvec2> *boundary, MeshNameMap &nameMap);
    // The levels of one mesh's contours by the path kind, into the caller's lists: drilling
    // gives a point per level with the retract cycle (no final level) and a drill marker at
    // most 2.5 wide in radius (its id to names and to mapMeshNames, the request to
    // requests); the other kinds one pass of the kind per level and the final level.
    void generateMeshLayers(Mesh *mesh, const toolpath::PathGenParams &params,
                            std::vector<std::string> &names,
                            std::vector<toolpath::PathGenParams> &requests, MeshNameMap &nameMap);
    // The dispatch of generate over selection, into the caller's lists (ids by
    // nLayerIndex, which starts at 0): drilling by generateMeshLayers per hole in machining
    // order; the clearing kinds per group and then per further tool of lstLayerParams;
    // OnLine per group of the selection, or per mesh in machining order when it forms none;
    // the other kinds per group; all through generateLayersClipped without a boundary. No
    // run start or busy state goes to the hub; the levels report their steps, where a stop
    // ends the run. Codes as generate: kShapeNotClosed, kNoMachinableRegion, kNoRegionLeft,
    // kInvalidRequest, kGenerationStopped, kGenerationFailed when a generator throws (the
    // previews made before stay in the lists); kGenerationDone without a scene.
    std::int32_t generateFromSelection(toolpath::PathGenParams &params,
                                       std::vector<Mesh *> selection,
                                       std::vector<std::string> &names,
                                       std::vector<toolpath::PathGenParams> &requests,
                                       MeshNameMap &nameMap);

    // -- support-aware levels and the object-top dispatch --

    // Cuts the current contours (lstContours) level by level into the path work object's
    // moves as cam::generateSupportAwareLevels does with the plan, one progress step per pass.
    // Throws ToolpathError as the pass processor does.
    void generateSupportAwareLevels(const toolpath::PathGenParams &params,
                                    const cam::SupportLevelPlan &plan);
    // The path work object of the last group generated, which callers may also fill with
    // supports before a run; null before any run.
    std::shared_ptr<toolpath::PathHelper> ownedPathWork() const { return pathHelper; }

    // -- relief boundary, mesh queries, tab markers --

    // Outline loops, projected to XY (z 0), of the triangles under mesh (itself and its
    // descendants; ordinary and face meshes, face selection applied) that face direction and
    // have an area seen from above. A loop keeps its faces' winding; an edge two such faces
    // share cancels. toWorkFrame takes vertices into the work frame, else they stay in their
    // meshes' own coordinates. Every vertex used grows bounds. None for a direction that is
    // zero or not finite.
    std::vector<std::vector<glm::dvec3>> projectedContourLoops(Mesh *mesh, Box3 &bounds,
                                                               const glm::vec3 &direction,
                                                               bool toWorkFrame) const;
    // The corners of the triangles under mesh (itself and its descendants, parent first;
    // ordinary and face meshes, face selection applied), three per triangle, in the work frame
    // when asked: what projectedContourLoops reads.
    std::vector<glm::vec3> triangleCorners(Mesh *mesh, bool toWorkFrame) const;
    // The XY corners of the triangles under mesh, three per triangle, face selection applied;
    // every corner grows bounds.
    std::vector<glm::dvec2> meshTrianglesXY(Mesh *mesh, Box3 &bounds, bool toWorkFrame) const;
    // The same, in the work frame, for a shown mesh and its shown descendants, without face
    // selection; none when the mesh or one of its ancestors is hidden.
    std::vector<glm::dvec2> visibleMeshTrianglesXY(Mesh *mesh, Box3 &bounds) const;

    // Writes the tab settings into every record whose marker mesh (meshId) the scene holds and
    // redraws that marker as a square length wide about its own origin; a record without a
    // marker keeps its settings. Any non-zero shape is stored as 1; the height goes to width.
    // Nothing changes without a scene or for a length or height that is negative or not
    // finite.
    void setTabShape(std::int32_t shape, float length, float height,
                     std::vector<toolpath::SupportTabItem> &tabs);
    // The same with the template's shape (as it is), length and height.
    void applyTabTemplate(toolpath::SupportTabItem tabTemplate,
                          std::vector<toolpath::SupportTabItem> &tabs);

    // -- test previews and GPU analyses --

    // The region of the meshes' line contours in the work frame (the first outerCount outer
    // boundaries, all for 0 or less, the rest holes) as one cyan line mesh "gcode_test" under
    // the current axis node; every call adds one more. Nothing without a scene.
    void testPreview(const std::vector<Mesh *> &meshes, std::int32_t outerCount);
    // For each input mesh, its contours offset ring by ring (100 rings of params.offset) as
    // one cyan line mesh "gcode_clipper"; lstContours keeps the last mesh's contours. A null
    // input ends the run. Returns names, which it empties and does not fill.
    std::vector<std::string> clipperTestPreview(const toolpath::PathGenParams &params);
    // The offset rings of the meshes' outlines, group by group (nesting groups in the order of
    // params): one contour alone gives 2 ringCount rings of params.offset (closed: the
    // region's rings; open: strokes around it), several give ringCount rings of the region of
    // the first (outer) and the rest (holes). Per group a yellow "gcode_clipper" line mesh of
    // the rings, drawn closed, then the "filled_region" mesh of them, under the current axis
    // node; a distance of 0 or no ring gives the filled mesh alone and the note "no polyline
    // can be generated" on standard output. Returns the ids of this call's meshes, which
    // names() holds until the next call.
    std::vector<std::string> buildClippedGCodeMesh(const std::vector<Mesh *> &meshes,
                                                   const toolpath::PathGenParams &params,
                                                   std::uint32_t ringCount);

    // -- projected contour meshes (ToolpathBuilderProjectedContours.cpp) --

    // Outline line meshes (kind 2, "project_contour" and their index in this call) of the
    // objects (each with its children) seen along the z axis of the current coordinate node,
    // attached under that node, which holds them; the result lists them in order. The
    // geometry takes colour; the material is "#FF00D9" (the grid-plane lines white).
    // Heights: atTop the highest point of the objects, else the lowest (empty object boxes
    // count for nothing); the grid-plane members the grid's top or bottom in the node's frame.
    // selectMode 1 keeps the largest outline (the first of equal ones), 2 the usable holes
    // (holeOutlineIndices, isUsableHoleSize), anything else all. A mesh the scene does not
    // take (no current node) is deleted and left out. GUI thread.
    //
    // From the faces turned up (or, for an object without any, down), their outlines under
    // 0.1 mm² dropped; heights from the box of those faces.
    std::vector<Mesh *> buildProjectedContourMesh(std::vector<Mesh *> &objects,
                                                  const glm::vec3 &colour, bool atTop,
                                                  std::int32_t selectMode);
    // The same on one solid model (kind 1024 with face ids) limited to the listed faces; its
    // face selection is put back afterwards. Nothing for another mesh or an empty list.
    std::vector<Mesh *> buildProjectedContourMeshForFaces(Mesh *model,
                                                          std::vector<int> &faceIds,
                                                          const glm::vec3 &colour, bool atTop,
                                                          std::int32_t selectMode);
    // The union of every projected triangle, cleaned, at the grid's top (atTop) or bottom:
    // the grid box's corners all taken into the node's frame. Nothing without the scene's
    // "grid" or a current node.
    std::vector<Mesh *> buildGridPlaneFootprintLines(std::vector<Mesh *> &objects,
                                                     const glm::vec3 &colour, bool atTop);
    // The holes of the shown model's footprint (itself and its shown children; nothing when
    // it or an ancestor is hidden), judged, placed and reported through the request; accepted
    // holes get a red contour mesh with a white material when the request asks for meshes.
    std::vector<Mesh *> buildHoleContourMeshes(Mesh *model, HoleContourRequest &request);

    std::string strLabel;
    std::vector<toolpath::SupportTabItem> lstSupportTabs;

private:
    enum class Entry { Plain, SupportAware };

    // Unwinds a run the user stopped, from stepProgress to the entry that started the run.
    struct GenerationStopped
    {
    };
    // What every entry does first: the previous previews removed, the run's records, path
    // work object, time and stop requests cleared.
    void beginRun();
    void removePreviousPreviews();
    std::int32_t runEntry(Entry entry, toolpath::PathGenParams &params, bool depthFlag);
    // The dispatch by kind: drilling per hole, the contour kinds per group or line, the
    // clearing kinds per group and then per further tool of lstLayerParams.
    std::int32_t generate(toolpath::PathGenParams &params);
    std::int32_t generateWithSupports(toolpath::PathGenParams &params, bool depthFromTop);
    void startProgress(const std::string &layerText, std::int32_t totalLevels);
    // Reports one more step done; throws GenerationStopped once a stop was requested.
    void stepProgress();

    // -- private: layered passes, drilling, the plain dispatch --

    // The caller's lists a selection run fills instead of the builder's records.
    struct PreviewRecords
    {
        std::vector<std::string> &names;
        std::vector<toolpath::PathGenParams> &requests;
        MeshNameMap &nameMap;
    };

    // The request's tabs as support solids in pathHelper (made when missing), for the tabs
    // whose marker hangs under one of meshes; none for a chamfer request. sideOffset is the
    // passes' signed offset from the contours. Returns the number added.
    std::int32_t addTabSupports(const toolpath::PathGenParams &params,
                                const std::vector<Mesh *> &meshes, double sideOffset);
    // Kinds of generate: holes, and groups of closed shapes with furtherTools followed by the
    // tools of lstLayerParams, each on what the tools before it left; the contour kinds and
    // single lines run headless (generateShapesHeadless).
    // Drills the holes by the headless drilling (cam/Drill2DGenerator.h), its markers and
    // toolpaths placed as previews under layer 0. A progress step per hole.
    std::int32_t generateDrillHoles(std::vector<Mesh *> &holes,
                                    const toolpath::PathGenParams &params);
    // The one-layer generator's request of level 1 of a request, before its depth is set.
    static toolpath::PassRequest passRequestFor(const toolpath::PathGenParams &params,
                                                const PassPattern &pattern, double layerStep,
                                                float nextToolRadius);
    // The groups of meshes; with records (a selection run) through generateLayersClipped into
    // them and without announcing the tools on the hub.
    std::int32_t generateGroups(const std::vector<Mesh *> &meshes,
                                const toolpath::PathGenParams &params, bool furtherTools,
                                const PreviewRecords *records);
    std::int32_t generateFurtherTools(const toolpath::PathGenParams &params, std::int32_t total,
                                      const PreviewRecords *records);
    void generateGroupLayers(const std::vector<Mesh *> &group,
                             const toolpath::PathGenParams &params, float nextToolRadius,
                             const PreviewRecords *records);
    // pathHelper made when missing and emptied, then the request's levels; false without.
    bool clearedHelperLevels(const toolpath::PathGenParams &params, DepthLevels &levels);
    // Every level of the request over the meshes' contours, the region meshes of what is left
    // and the preview. nextToolRadius is the next tool's rest radius (0 for none).
    void generateLayers(std::vector<Mesh *> meshes, const toolpath::PathGenParams &params,
                        float nextToolRadius);
    // The levels of generateLayers over lstContours as they are: pathHelper made and emptied,
    // params' tabs as supports on meshes, then every level and the final one with pattern;
    // checked takes the checked pass generator. False, with nothing generated, without
    // contours or levels.
    bool generateContourLevels(const std::vector<Mesh *> &meshes,
                               const toolpath::PathGenParams &params, const PassPattern &pattern,
                               float nextToolRadius, bool checked);
    // lstContours rebuilt from the mesh alone, then clearedHelperLevels; false without a
    // mesh, scene, contour or levels.
    bool meshHelperLevels(Mesh *mesh, const toolpath::PathGenParams &params, DepthLevels &levels);
    // The drill points of the levels at the centre of lstContours (cam::drillLevels).
    void drillLevels(const toolpath::PathGenParams &params, const DepthLevels &levels);
    // A drill marker (kind 128) of the radius under the current axis node, its pivot at the
    // centre of the mesh's world box; null when the scene takes none.
    Mesh *placeDrillMarker(Mesh *mesh, float radius);
    // The preview mesh of merged moves under the current axis node; its id, or empty when
    // there is nothing to draw or the scene takes none.
    std::string placeMovesPreview(const std::vector<toolpath::PathMove> &merged);
    // The preview mesh of a toolpath value under the current axis node, sharing the value;
    // its id, or empty when the scene takes none.
    std::string placeToolpathPreview(std::shared_ptr<const toolpath::Toolpath> path);
    // The input shapes by the headless shape run (cam/ShapeRun.h) with the request, the
    // further tools of lstLayerParams, the tabs the scene holds, the depth rule and the level
    // passes, its toolpaths placed as previews named in mapMeshNames.
    std::int32_t generateShapesHeadless(toolpath::PathGenParams &params, cam::GroupDepths depths,
                                        cam::LevelPasses levels = cam::LevelPasses::SupportAware);
    // A headless run's toolpaths and drill markers placed as previews named in mapMeshNames,
    // with its requests and time as the run's.
    void placeOperationResult(const cam::OperationResult &made);
    // storePassPreview into the caller's lists (the id to names and to nameMap under
    // nLayerIndex, the request to requests); the builder's records and time stay.
    void storePassPreviewTo(const toolpath::PathGenParams &params, std::vector<std::string> &names,
                            std::vector<toolpath::PathGenParams> &requests, MeshNameMap &nameMap);
    // pathHelper's kept offset paths as closed line meshes in the work frame, into
    // lstTempMeshes; then promoteRegionMeshes hands them to lstNextMeshes for the next tool.
    void makeRegionMeshes();
    void promoteRegionMeshes();

    // -- private: relief boundary, mesh queries, tab markers --

    void applyTabSettings(std::int32_t shape, float length, float height,
                          std::vector<toolpath::SupportTabItem> &tabs);

    // -- private: test previews --

    // A cyan line mesh of the positions under the current axis node (the scene's layer
    // without one), held by the scene; null when the scene refused it.
    Mesh *addLinePreview(const std::vector<glm::vec3> &positions, const std::string &name);
    std::uint32_t nColourSeed = 1;

    // The preview of pathHelper's moves under the current axis node, named in mapMeshNames;
    // dProcessingTime grows by its estimate.
    void storePassPreview(const toolpath::PathGenParams &params);
    void releaseOwnedMeshes();

    std::shared_ptr<toolpath::PathHelper> pathHelper;
    Scene *scene = nullptr;
    std::vector<FlaggedContour> lstContours;
    Box3 contourBounds;
    MeshNameMap mapMeshNames;
    std::int32_t nLayerIndex = 0;
    std::vector<std::string> lstNames;
    std::vector<toolpath::PathGenParams> lstPassParams;
    std::vector<toolpath::PathGenParams> lstLayerParams;
    std::vector<Mesh *> lstWorkMeshes;
    std::vector<std::unique_ptr<Mesh>> lstNextMeshes;
    std::vector<std::unique_ptr<Mesh>> lstTempMeshes;
    std::vector<Mesh *> lstInputMeshes;
    std::shared_ptr<Utility::ClipperHelper> clipperHelper;
    std::int32_t nProgressStep = 0;
    double dProcessingTime = 0.0;
    std::atomic<bool> stopRequested{false};
};

} // namespace preview
