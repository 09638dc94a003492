#pragma once

// The preview of a tangential (drag-knife) cut: the 2D outlines of the target line meshes in the
// current axis node's frame, merged into regions, cut by the knife (TangentialKnife.h) and laid
// into the scene as one "gcode_polyline" whose toolpath carries the blade angle of every
// vertex, with a processing-time estimate.

#include "TangentialKnife.h"
#include "ToolpathBuilder.h"

#include <geometry/FlaggedContour.h>
#include <geometry/Polyline.h>
#include <toolpath/fitting/PathGenParams.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace toolpath {

// Answers of a tangential cut build.
enum TangentialCutResult : std::int32_t
{
    kTangentialCutDone = 0,
    kTangentialNothingToCut = -6, // no outline among the targets: no preview made
    kTangentialCutFailed = -7,    // no scene or axis node, or the outlines could not be merged
};

// Preview vertex colours: travel (Move, Lift) and cutting (Plunge, Cut, Turn).
inline constexpr std::int32_t kKnifeTravelColour = 0xFF0000;
inline constexpr std::int32_t kKnifeCutColour = 0x00FFFF;

// One knife command as a preview vertex: its point at the command's height, its colour and
// blade angle (degrees).
struct KnifeVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t colour = kKnifeTravelColour;
    double angle = 0.0;
};

// One vertex per command, in order.
std::vector<KnifeVertex> commandsToVertices(const std::vector<KnifeCommand> &commands);

// The vertices with repeated travel stops merged: a travel vertex at exactly the place of the
// travel vertex before it replaces that one.
std::vector<KnifeVertex> mergeKnifeVertices(const std::vector<KnifeVertex> &vertices);

// The preview toolpath of merged vertices as segment pairs, vertex 2k with 2k + 1: each pair of
// the kind (Cut or Rapid) of its end vertex, with three more copies of each end where the knife
// leaves the material; retractBefore 1 on the first vertex only, and every vertex's blade
// angle in knifeAngles, which the knife G-code writer reads. Empty below two vertices.
Toolpath knifePreviewToolpath(const std::vector<KnifeVertex> &merged);

// Seconds to run the vertices: the approach from the start position and heights, the cuts at
// the feed, plunges and lifts at the plunge feed and moves in the air at the rapid rate
// (maxFeedRate); 0 for fewer than two vertices. Rates are per minute.
double estimateKnifeProcessingTime(const std::vector<KnifeVertex> &vertices,
                                   PathGenParams request);

// The NonZero union (precision 4) of the paths, one region per outer boundary with its holes,
// every ring closed; islands in holes are regions of their own. Regions are keyed 0, 1, ... by
// the lower-left corner of their outer boundary's box: x, then y when byColumns, else y, then
// x. unionIntoRegions keeps the union's own order. Throws GeometryError for coordinates the
// clipper refuses.
RingGroupMap unionIntoSortedRegions(const Polylines &paths, bool byColumns);
RingGroupMap unionIntoRegions(const Polylines &paths);

// Owned by the render application beside its toolpath builder and bound to its scene. GUI
// thread only; a build runs synchronously on the caller's thread and needs the view's GL
// context current (the preview's material builds its program).
class TangentialCutPreviewBuilder
{
public:
    // The scene is not owned and may be null (a build then makes nothing and fails).
    explicit TangentialCutPreviewBuilder(Scene *scene);
    TangentialCutPreviewBuilder(const TangentialCutPreviewBuilder &) = delete;
    TangentialCutPreviewBuilder &operator=(const TangentialCutPreviewBuilder &) = delete;

    // The operation's target meshes; not owned, alive during build.
    void setTargetMeshes(std::vector<Mesh *> meshes);
    // The previews of the operation's last build, which the next build takes out of the scene.
    void setMeshIdMap(const MeshNameMap &map);
    // Further tool requests; kept, but a build reads only its own request.
    void setToolRequests(std::vector<PathGenParams> requests);

    // Takes the previous previews out of the scene (freed unless someone else holds them),
    // then cuts the targets and lays one preview mesh under the current axis node, filed under
    // index 0. status gets kTangentialCutDone, kTangentialNothingToCut or
    // kTangentialCutFailed; only a done build has a map and a new processing time. Ends with
    // the hub's progressVisible(false).
    MeshNameMap build(const PathGenParams &request, std::int32_t *status);
    MeshNameMap meshIdMap() const { return toolMeshIds; }
    // Seconds of the last preview made; 3210 before the first.
    double processingTime() const { return processingTimeSeconds; }
    // Preview vertices of the last build, in command order.
    const std::vector<KnifeVertex> &previewVertices() const { return vertices; }

    // The cut of the targets: a status as build.
    std::int32_t run(const PathGenParams &request);
    // The knife's settings from a request: swivel limit 15, cut at -endDepth, lift at startZ,
    // knife offset toolRadius.
    static KnifeParams knifeParams(const PathGenParams &request);
    // Every line mesh (kind exactly 2) among the meshes and their children, as a contour of
    // its positions in the current axis node's frame, consecutive repeats dropped. Empty
    // without a scene or axis node.
    std::vector<FlaggedContour> contoursOfTargets(const std::vector<Mesh *> &meshes) const;
    // The contours merged into regions (unionIntoSortedRegions by columns), each a list of
    // closed contours: the outer boundary, then its holes. A contour inside an odd number of
    // the others is a hole whichever way it was drawn. Throws as unionIntoSortedRegions.
    static std::vector<std::vector<FlaggedContour>>
    groupContours(const std::vector<FlaggedContour> &contours);
    static std::vector<std::vector<FlaggedContour>>
    groupContoursUnsorted(const std::vector<FlaggedContour> &contours);
    // Merges repeated travel vertices, stores the estimate and lays the preview mesh of the
    // builder's vertices: kTangentialCutDone, kTangentialNothingToCut (no vertex, or a single
    // one: nothing to draw) or kTangentialCutFailed (no axis node, or a rate of 0 that makes
    // the time infinite).
    std::int32_t addPreviewMesh(PathGenParams request);

private:
    void removePreviousPreviews();

    Scene *scene = nullptr;
    std::vector<KnifeVertex> vertices;
    MeshNameMap toolMeshIds;
    std::vector<Mesh *> targetMeshes;
    std::int32_t toolIndex = 0;
    double processingTimeSeconds = 3210.0;
    std::vector<PathGenParams> toolRequests;
};

} // namespace toolpath
