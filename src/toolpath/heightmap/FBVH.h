#pragma once

// The height-map path generator: the part as work-frame triangles with a hierarchy over them,
// the part height grid, the tool's knife map, the settings an operation's builder copies in
// before each generation, and the six parallel pass vectors the builders read back. One
// thread at a time (its builder's); nothing here locks.

#include "HeightGrids.h"
#include "ToolDrop.h"
#include "TriangleBvh.h"

#include "../fitting/PathGenParams.h"

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Mesh;

namespace gcode {
struct PathMove;
}
namespace simulation::BVHImp {
class BVH;
}

namespace fbvh {

struct CylinderDepthMap;

// The drop hierarchy over work-frame vertices (x, y, z each) and indices (three per triangle),
// for setPartBvh or a rest stock. What the hierarchy refuses (an index past the vertices, more
// triangles than its node numbers address) comes as ToolpathArgumentError, message unchanged,
// so a generator refuses it as it refuses its other values.
std::shared_ptr<simulation::BVHImp::BVH>
makeDropHierarchy(const std::vector<float> &vertices, const std::vector<std::uint32_t> &indices);
// The same over triangleVertices, every three consecutive vertices a triangle.
std::shared_ptr<simulation::BVHImp::BVH>
makeDropHierarchy(const std::vector<float> &triangleVertices);

// The tool profiles of the knife map.
enum KnifeProfile : std::int32_t
{
    FlatEnd = 0,
    ConeWithFlatTip = 1,
    BallEnd = 2,
    TaperedBallEnd = 3,
};

// Scan lines cut by a boundary: per line its crossings along the line and the boundary edge
// of each; per line number (from 1) its segments, low end first.
using ScanCrossings = std::vector<std::vector<glm::dvec2>>;
using ScanEdges = std::vector<std::vector<std::int32_t>>;
using ScanSegment = std::vector<glm::vec3>;
using ScanSegmentMap = std::map<std::int32_t, std::vector<ScanSegment>>;

// How far the tool's rest may lie off a straight move between two dropped pass points before
// a point is put between them, and the shortest gap that is still halved (mm).
constexpr float kDropChordTolerance = 0.002f;
constexpr float kShortestDropGap = 0.001f;
// Material an earlier tool left that a rest pass goes after (mm): more than the tri-dexel
// stock's cells miss of a surface cut smooth.
constexpr float kRestLeft = 0.1f;

class FBVH
{
public:
    FBVH();
    FBVH(const FBVH &) = delete;
    FBVH &operator=(const FBVH &) = delete;

    // -- part triangles and the CPU hierarchy --
    // Replaces the triangles (work frame) and rebuilds the hierarchy.
    void loadTriangles(std::vector<BvhTriangle> partTriangles);
    void buildTriangleBvh();
    const std::vector<BvhTriangle> &partTriangles() const { return triangles; }

    // -- tool --
    // The tool as a grid of cellSize cells centred on its axis: each covered cell holds how far
    // the cutting surface lies below the tool's top reference, plus the allowance; -1 outside.
    // knifeMaxHeight becomes the tip's depth below that reference.
    void buildKnifeMap(float width, float depth, float angleDegrees, float allowance,
                       std::int32_t profile, float tipRadius, float taperHeight);
    // A flat end of the given diameter rounded at its rim by cornerRadius (a ball at the
    // radius), in the same cells; knifeMaxHeight becomes the corner radius.
    void buildBullNoseKnifeMap(float diameter, float cornerRadius, float allowance);
    const KnifeHeightMap *knife() const { return knifeMap.get(); }
    // The tool the drops lower onto the part: the exact shape the knife map was built from, or
    // for a map set from outside a stand-in read off its cells that never rests lower.
    ToolShape dropToolShape() const;

    // -- grids, pass points, rays --
    glm::vec3 &windowMinHeight(glm::vec3 &out, const HeightGrid &grid, int c, int r, int window,
                               bool alongColumns) const;
    void clearPassData();
    void appendPassPoint(const glm::vec3 &position, std::int32_t code, std::int32_t flag,
                         const glm::vec3 &reference, double feed, PassPointTag tag);
    // The nearest triangle the ray meets between tMin and tMax; the ray's tMax shrinks to it.
    RayHit intersectClosest(Ray &ray) const;
    RayHit intersectClosest(const Ray &ray, int) const;
    void intersectLeaf(const BvhNode &leaf, Ray &ray, RayHit &hit) const;

    // -- ramp entry --
    // The moves that bring the tool down onto the pass's first point along the pass itself at
    // a fixed slope, back and forth over the first rampStretch of it where that is too short,
    // then back at floor depth to the first point. Descends from extraHeight above one step
    // over the floor (fromRampHeight, at heightSlopeAngle) or one step (stepSlopeAngle); never below
    // the pass. A pass starting above the floor is entered at its own first point.
    std::vector<glm::vec4> &buildRampEntry(std::vector<glm::vec4> &out,
                                           std::vector<glm::vec4> pass, float rampStretch,
                                           float stepSlopeAngle, bool fromRampHeight,
                                           float heightSlopeAngle, float extraHeight,
                                           float layerStep, float floorZ) const;

    // -- run order and breaks --
    // Cuts one rotary layer's tags into runs along the pass lines and orders them by the
    // sweep; a layer after the first starts where the seed (the last tag of the layer before)
    // left off. The seed becomes the last tag.
    void orderLayerRuns(std::vector<PassPointTag> &tags, int alongAxis, bool first,
                        PassPointTag &seed) const;
    // Marks w = 1 on each point after which the tool leaves the material (the next point lies
    // 1.05 tool diameters away or more) and on the last; with reorderVerticals the chain's
    // stacks and points are first put in nearest order. Returns 0.
    int markPathBreaks(std::vector<glm::vec4> &points, bool reorderVerticals) const;

    // -- scan passes --
    // Joins scan segments into zig-zag passes: a segment, a walk along the boundary to the
    // nearest fitting segment of the next line (stepOver away), that one backwards, and so on;
    // what does not fit (further segments of a line, lines past a gap) makes further passes.
    // scanDirection 0: lines are rows. Lines taken in order; an empty input gives one empty
    // pass.
    std::vector<std::vector<glm::vec3>> linkScanSegments(const FlaggedContour &contour,
                                                         ScanCrossings crossings,
                                                         ScanEdges edges,
                                                         ScanSegmentMap segments,
                                                         std::int32_t scanDirection) const;

    // Appends a raised to the level, and the crossing when a and b lie on either side of it.
    void clipSegmentToLevel(const glm::vec3 &a, const glm::vec3 &b, float level,
                            std::vector<glm::vec4> &out) const;

    // One surface-following polyline as stepped levels from the top of its box down to its
    // lowest point: at each level the polyline clipped there, then a pass around its box.
    // With the tip grid the polyline was taken from, every move of a level (the links between
    // lines, the trip round the box) is sampled every cell and lifted onto the grid where the
    // part rises above the level; without one the polyline is all that is known of the part.
    std::vector<glm::vec4> &layeredPolylinePasses(std::vector<glm::vec4> &out,
                                                  const std::vector<glm::vec3> &polyline,
                                                  const HeightGrid *tipGrid = nullptr) const;
    // The stock above the scan box: layers stepDown apart from the top of boundsBox to the scan
    // box's top, each a zig-zag over the scan lines and a pass around the machined area (the
    // scan box's rectangle for boundaryMode 1, else the lines cut by the boundary, linked along
    // it, and the boundary itself). With a tip grid every move is kept on or above it, as for
    // the levels.
    std::vector<glm::vec4> &facingLayers(std::vector<glm::vec4> &out,
                                         const std::vector<float> &linePositions, Box3 scanBox,
                                         Box3 boundsBox, FlaggedContour boundary,
                                         std::int32_t scanDirection,
                                         const HeightGrid *tipGrid = nullptr) const;
    // Scan-line crossings linked into chains of entry and exit crossings along the boundary.
    std::vector<std::vector<glm::dvec2>> linkFacingCrossings(const FlaggedContour &boundary,
                                                            ScanCrossings crossings,
                                                            ScanEdges edges,
                                                            std::int32_t scanDirection) const;

    // The part grid widened by the tool footprint on the OpenCL device, clipped at the edges;
    // the host form answers when no device is usable or the device fails (one log line). out
    // must have the part's size. Returns 0.
    std::int32_t runMaxHeightFilterClipped(const HeightGrid &part, const KnifeHeightMap &tool,
                                           HeightGrid &out, float maxKnifeHeight) const;

    // -- projected road: the OpenCL hierarchy and dropping onto the part --
    // Lets go of the part hierarchy, freeing its device objects.
    ~FBVH();
    // The part the drops rest on: a share of a hierarchy built elsewhere (work frame,
    // makeDropHierarchy), its device queries set up; null or one without triangles leaves no
    // part.
    void setPartBvh(std::shared_ptr<simulation::BVHImp::BVH> hierarchy);
    // Frees the hierarchy's device objects and lets go of it: no later drop can reach it.
    void releaseBvh();

    // Every point lowered to where the tool's tip rests on the part: the highest tip at which
    // the tool (dropToolShape) touches a facet, edge or vertex within its reach, whatever the
    // safe height; a point with no part in reach gets bottomZ. Same polylines, same points, in
    // batches of at most 100000. Without a part every point keeps its z.
    // Throws ToolpathArgumentError without a knife map or a usable cellSize.
    std::vector<std::vector<glm::vec3>> dropOntoPart(
        std::vector<std::vector<glm::vec3>> polylines) const;
    // The same, refined across drops (refineAcrossDrops), then each polyline without the
    // inner points of straight runs whose height stays within zTolerance, but for those the
    // straight move would pass under.
    std::vector<std::vector<glm::vec3>> dropOntoPartThinned(
        std::vector<std::vector<glm::vec3>> polylines) const;
    // True when every point lies above level (a NaN height counts as above); true when empty.
    bool allPointsAbove(const std::vector<std::vector<glm::vec3>> &polylines, float level) const;

    // The builder's 2D pattern (travel points start its cut runs) cut flat at bottomZ: every
    // cut run one pass, all at bottomZ (singlePass) or in layers stepDown apart from topZ down
    // with a last pass at bottomZ, each led in by a ramp entry when rampEnabled. A pattern
    // ending in travel points still emits its last run. Each pass ends with w = 1. Throws
    // ToolpathArgumentError for layers that cannot end or would not fit in memory.
    std::vector<glm::vec4> emitFixedDepthPasses(const std::vector<gcode::PathMove> &points,
                                                bool singlePass) const;
    // Dropped polylines as passes: each one following the surface, never below bottomZ
    // (singlePass), or layers stepDown apart from topZ down, each point at the surface where
    // that lies above the layer and at the layer elsewhere, then a last pass on the surface
    // down to bottomZ. Points above topZ are left out of the layers and split their polyline
    // there; straight runs within zTolerance are thinned (thinStraightRunsOverRidges); ramp
    // entries as for the fixed depth.
    // Throws as that does.
    std::vector<glm::vec4> emitProjectedLayerPasses(std::vector<std::vector<glm::vec3>> polylines,
                                                    bool singlePass) const;

    // The part hierarchy the drops query; shared with the builder that made it.
    std::shared_ptr<simulation::BVHImp::BVH> bvh;


    // -- projected road: emission entries and contour and rest passes --
    // The samples of a straight move every cellSize from a, at a's height; b itself only when
    // the length is a whole number of cells. Nothing for a move shorter than 0.0001 mm.
    std::vector<glm::vec3> resampleSegment(const glm::vec3 &a, const glm::vec3 &b) const;
    // The contour (one polyline) and the segment lists (each segment its own polyline; pairs
    // (L0, L1), (L2, L3) ... with segmentPairs, else consecutive points) resampled at height 0.
    // Each polyline ends at its own end point. Throws ToolpathArgumentError for a cellSize
    // that is not positive or would give more samples than the generator holds.
    std::vector<std::vector<glm::vec3>> resampleContours(
        const std::vector<glm::dvec2> &contour,
        const std::vector<std::vector<glm::dvec2>> &segmentLists, bool segmentPairs) const;
    // The builder's moves cut into runs: each run starts at the travel point before its first
    // cut and is resampled along its cutting moves, ending at the run's last cut point. Travel
    // moves are never part of a run; a run is kept whatever follows it.
    std::vector<std::vector<glm::vec3>> splitCutRuns(
        const std::vector<gcode::PathMove> &points) const;
    // Dropped polylines refined where a straight move between two neighbours would leave the
    // tool's rest: wherever the tool dropped halfway between them rests further than
    // kDropChordTolerance off their chord, that point is put in and both halves are looked at
    // again, down to gaps of kShortestDropGap. A gap whose middle still lies off its chord at
    // that length (a wall's top edge) gets a corner: the tool keeps the higher height across
    // it and goes straight down or up on the lower side. Without a part the polylines stay as
    // they are.
    // Throws ToolpathError when the refinement would pass the projected point limit.
    std::vector<std::vector<glm::vec3>>
    refineAcrossDrops(std::vector<std::vector<glm::vec3>> dropped) const;
    // Dropped polylines as passes: one surface-following pass each (singlePass, never below
    // bottomZ), or levels stepDown apart from topZ down to bottomZ where every point lies at
    // the higher of the level and the surface, and points more than a step under the
    // surface are left out; a level's points form one chain with w = 1 where the tool must
    // leave the material. Breaks come from the tool-diameter distance, from every left-out
    // point and from every longer link the part rises through (checked by dropping samples of
    // the link). The first level is entered by one ramp after ordering. Throws
    // ToolpathArgumentError for settings that cannot end.
    std::vector<glm::vec4> emitProjectedPasses(std::vector<std::vector<glm::vec3>> polylines,
                                               bool singlePass, bool segmentPairs);
    // The same over the residual stock: overStock is the same polylines dropped onto the
    // stock left by earlier tools (empty: the stock top at 0); a level keeps a point only
    // where that stock reaches the level. No ramps.
    // The emission entries: each replaces pathPoints, also with nothing. fixedDepth cuts the
    // builder's moves flat at bottomZ (the contour and segment lists are not used); otherwise
    // emitLayerPaths drops the moves' cut runs onto the part (thinned) as surface-following
    // or layered passes, and emitPaths drops the resampled contour and segment lists as
    // projected passes. The knife map must be built. Throws ToolpathArgumentError for
    // settings that cannot end.
    void emitLayerPaths(const std::vector<gcode::PathMove> &points, bool singlePass,
                        bool fixedDepth);
    void emitPaths(const std::vector<gcode::PathMove> &points,
                   const std::vector<glm::dvec2> &contour,
                   const std::vector<std::vector<glm::dvec2>> &segmentLists, bool singlePass,
                   bool fixedDepth, bool segmentPairs);
    // The rest machining of params' tool: the pattern dropped onto the part (bvh as it is) and
    // onto residualStock (the stock earlier tools left, work frame; null: the part itself)
    // with the knife map rebuilt for params' tool, then kept only where stock remains, the
    // tool over a residual stock lowered by kRestLeft: in levels, where the stock stands above
    // the level and the part; as one surface-following pass (singlePass), where it stands
    // above the part, each such stretch with its neighbour on either side a pass of its own.
    // bvh is the part's again afterwards; the knife map stays params' tool's.
    void emitRestPaths(const toolpath::PathGenParams &params,
                       const std::shared_ptr<simulation::BVHImp::BVH> &residualStock,
                       const std::vector<gcode::PathMove> &points,
                       const std::vector<glm::dvec2> &contour,
                       const std::vector<std::vector<glm::dvec2>> &segmentLists, bool singlePass,
                       bool fixedDepth, bool segmentPairs);
    std::vector<glm::vec4> emitRestProjectedPasses(std::vector<std::vector<glm::vec3>> overPart,
                                                   std::vector<std::vector<glm::vec3>> overStock,
                                                   bool singlePass, bool segmentPairs);

    // -- rotary: row range, part grids and the GPU finishing build --
    // What a rotary build needs of the scene, all in the triangles' frame: the work area, the
    // part meshes' boxes, the pivot (the A axis is the line along X through it) and the
    // holder's box (empty: no holder).
    struct RotaryScene
    {
        Box3 workArea;
        std::vector<Box3> meshBoxes;
        glm::vec3 pivot{0.0f};
        Box3 holderBox;
    };
    // A rotary grid cell: row along X, column around the axis.
    struct RotaryCell
    {
        int row = 0;
        int column = 0;
    };
    // Largest number of rays one device query takes (1.5 MB of rays): far below the smallest
    // single allocation an OpenCL device must allow, and few enough that Stop (checkStop,
    // read between queries) is seen within a moment on a device that runs on the host.
    static constexpr std::size_t kRotaryRayBatch = std::size_t(1) << 16;

    // lengthSteps rings of angleSteps samples (x, R sin a, R cos a, a in degrees) from x 0 on,
    // lengthSteps apart over length; the inclusive form adds the ring at the far end.
    static void sampleCylinder(std::vector<glm::vec4> &out, float length, int angleSteps,
                               int lengthSteps, float radius);
    static std::vector<glm::vec4> sampleCylinderInclusive(float radius, float length,
                                                          int angleSteps, int lengthSteps);
    // The cell of the current rotary grid nearest to the pivot-relative x and the angle about
    // the axis (radians, any turn): the one mapping every rotary producer uses. The row is not
    // clamped; the column wraps.
    RotaryCell rotaryCell(double x, double angle) const;
    // The inward ray of a ring sample: from the sampling cylinder towards the A axis, origin in
    // the triangles' frame.
    Ray rotarySampleRay(const glm::vec4 &sample) const;
    // The grid depth under the pivot-relative x and angle (radians): the least depth over the
    // window as windowMinHeight takes it, 0 where no part lies under it.
    double rotaryDepthAt(const HeightGrid &grid, double x, double angle, int window,
                         bool alongColumns) const;

    // The rotary part grid of the roughing route: one inward ray per ring sample, rings from
    // the low end of the part and work area to the far end inclusive; depths clamped as
    // clampDepth and depthLimitTop say. Throws ToolpathArgumentError for a cell size that is
    // no positive number and ToolpathError for a grid past kMaxGridCells.
    void buildRotaryPartGrid(const RotaryScene &scene);
    // First and last ring the rotary passes machine: where the part is, inside the work area,
    // clear of the holder. first > last when there is nothing to machine.
    void rotaryRowRange(std::int32_t &firstRow, std::int32_t &lastRow) const;
    // The rotary finishing passes: the part sampled on a cylinder about the A axis, widened by
    // the tool (a true 3-D contact test around the axis), walked in rings (alongAxis 0) or in
    // lines along the axis (1), with an entry ramp when rampEnabled. Positions are relative to
    // the pivot; codes are the A angles in thousandths of a degree. Throws
    // ToolpathArgumentError without a knife map or with settings that cannot end.
    void buildOnGpu(const RotaryScene &scene, int alongAxis);
    // The rotary part grid widened by the knife map: per cell the depth at which the tool,
    // its axis on the cell's inward ray, first touches any part cell around the axis; above
    // 10000 where it touches none.
    void widenRotaryGrid(const HeightGrid &part, HeightGrid &out) const;
    // The holder's box relative to the pivot, from the last rotary build (empty: none).
    Box3 holderBounds;

    // -- rotary: ordering, linking, ramps and the layered driver --
    // The layered roughing passes of the rotary part grid (partGrid, samplePoints and the
    // knife map built): the grid widened by the tool, then layers from the stock surface
    // inwards as rings around the axis (alongAxis 0) or lines along it (alongAxis 1) over
    // rings firstRow..lastRow (rotaryRowRange's in the one-argument form), never deeper than
    // the widened grid allows; linked, ramped into each layer when rampEnabled, and without
    // interior points of straight runs. Positions are relative to the pivot (the A axis is
    // the x axis there). Throws ToolpathArgumentError for missing grids or settings that
    // cannot end.
    void rotaryCarvingPasses(int alongAxis);
    void rotaryCarvingPasses(int alongAxis, int firstRow, int lastRow);
    // Drops the points tagged keep 0, orders the rest layer by layer (outside in) in runs
    // along the passes, and inserts the moves between them: direct along a pass, else a
    // retract to the radius safeHeight about the rotary axis, a traverse there and a re-entry
    // one layer up.
    void orderAndLinkPassPoints(int alongAxis, const HeightGrid &depthGrid);
    // The depth inward from the sampling cylinder at which a tagged point cuts: its layer's
    // depth, limited by what the widened grid allows over the tag's window.
    double passPointDepth(int alongAxis, const HeightGrid &depthGrid,
                          const PassPointTag &tag) const;
    glm::vec3 passPointPosition(int alongAxis, const HeightGrid &depthGrid,
                                const PassPointTag &tag) const;
    // The point depth inward from cell (column, row), columns wrapping; false for a negative
    // column or row. deep is 1 past the rotary axis.
    bool toolPointAtDepth(int column, int row, int alongAxis, double depth,
                          const HeightGrid &depthGrid, glm::vec4 &point, std::int32_t &code,
                          std::int32_t &deep, glm::vec3 &reference, double &feed) const;

    // -- diagnostics --
    // The workbench's roughing zig-zag over box (the selection's work area, in the triangles'
    // frame): the part grid (one downward ray per cell from safeHeight above workArea,
    // box.min.z where nothing is hit), widened by the knife map, then pass rows stepOver apart
    // (at least one row) and the last row, alternating in direction, each point at the highest
    // widened height within half a tool of its row. linePositions gets each pass's y. Throws
    // ToolpathError without a knife map and ToolpathArgumentError for a step-over or cell
    // size that is no positive number.
    std::vector<glm::vec3> diagnosticsZigzag(const Box3 &box, const Box3 &workArea,
                                             std::vector<float> &linePositions);
    // The zig-zag, then unless skipPasses facing layers from workArea's top when it lies above
    // the zig-zag and the zig-zag's stepped levels. Returns those passes; throws as the zig-zag
    // and the passes it calls.
    std::vector<glm::vec4> zigzagRoughingPoints(const Box3 &box, const Box3 &workArea,
                                                int skipPasses);
    // The distance inward to the part from a cylinder around the union of meshBounds and
    // workArea (its axis along X through the union's centre), one ray per sample: columns
    // steps around (the part's circumference about the pivot in cells, at most 20000) by rows
    // steps along X (the union's length in cells, at most 20000). partGrid is let go: nothing
    // here fills it. Throws ToolpathArgumentError for a cell size that is no positive number
    // and ToolpathError past kMaxCylinderMapCells.
    CylinderDepthMap cylinderDepthMap(const Box3 &meshBounds, const Box3 &workArea,
                                      const glm::vec3 &pivot);
    // The preview meshes the diagnostics put in the scene, by identifier.
    std::vector<std::string> meshIds;

    // -- accessors (copies) --
    std::vector<glm::vec4> passList() const { return pathPoints; }
    // The pass list itself, leaving none behind: a run that keeps its passes holds no copy.
    std::vector<glm::vec4> takePassList() { return std::exchange(pathPoints, {}); }
    std::vector<glm::vec3> passCellPoints() const { return pathCellPoints; }
    std::vector<std::int32_t> passCodes() const { return pathCodes; }
    std::vector<std::int32_t> passFlags() const { return pathFlags; }
    std::vector<double> passFeeds() const { return pathFeeds; }
    Box3 bounds() const { return partBounds; }

private:
    // Calls level(z) for each level stepDown apart below the box's top, and once more at its
    // bottom unless the last of them lies there already.
    template <typename Level> void forEachLevel(const Box3 &box, Level &&level) const
    {
        const float depth = box.max.z - box.min.z;
        const int levels = int(depth / stepDown);
        float z = box.max.z - stepDown;
        for (int k = 0; k < levels; ++k, z -= stepDown)
            level(z);
        if (depth - float(levels) * stepDown != 0.0f)
            level(box.min.z);
    }
    // Throws ToolpathArgumentError unless stepDown is a positive number: levels and layers
    // would never end.
    void requireStepDown() const;
    // The polyline at a level: points below it raised to it, crossings added, not closed.
    std::vector<glm::vec4> clipPolylineToLevel(const std::vector<glm::vec3> &polyline,
                                               float level) const;
    // Appends a piece of one level (with its ramp entry when ramping is on) ending in w = 1.
    void appendPiece(std::vector<glm::vec4> &out, std::vector<glm::vec4> piece,
                     bool fromRampHeight, float floor) const;
    // A piece of a level or layer kept on or above the tip grid (when there is one), without
    // the inner points of the straight runs that do not change height.
    std::vector<glm::vec4> onOrAboveTips(std::vector<glm::vec4> piece,
                                         const HeightGrid *tipGrid) const;
    // The part as a height field over box: one downward ray per cellSize cell from safeHeight
    // above the work area; cells without a hit hold the floor (bottomZ when fixedBottom).
    void fillPartGrid(Box3 box, const Box3 &workArea);

    // -- private: projected road: the OpenCL hierarchy and dropping onto the part --
    // The exact tool of the last knife map built here, with the cells and tip depth it was
    // built as: a map changed since then has no known shape.
    void recordKnifeShape(ToolShape shape);
    ToolShape knifeShape;
    std::vector<float> knifeShapeCells;
    float knifeShapeMaxHeight = 0.0f;
    // The points without the inner points of straight runs whose height stays within
    // zTolerance (a corner keeps the point before it).
    std::vector<glm::vec4> thinStraightRuns(const std::vector<glm::vec4> &points) const
    {
        return thinStraightRuns(points, zTolerance);
    }
    std::vector<glm::vec4> thinStraightRuns(const std::vector<glm::vec4> &points,
                                            float tolerance) const;
    // thinStraightRuns, then the points it left out put back, the highest first, wherever
    // they lie more than kDropChordTolerance above the straight move that replaced them: a
    // ridge between two kept points must not be cut through.
    std::vector<glm::vec4> thinStraightRunsOverRidges(const std::vector<glm::vec4> &points) const;
    // The drop heights of the queries (origins' x and y), in batches of at most 100000.
    std::vector<float> dropHeights(const std::vector<simulation::BVHImp::RayInput> &queries) const;
    // The same for `count` queries that `fill` writes a batch at a time, in order (queries
    // first to last of the count into the batch): no list of all of them is held.
    using DropBatchFill = std::function<void(std::size_t first, std::size_t last,
                                             std::vector<simulation::BVHImp::RayInput> &batch)>;
    std::vector<float> dropHeights(std::size_t count, const DropBatchFill &fill) const;
    // The number of layers from topZ down to bottomZ; throws when they cannot end or the
    // polylines repeated on every layer would be too many points.
    int layerCount(const std::vector<std::vector<glm::vec3>> &polylines) const;
    // Appends a pass, with its ramp entry when ramping is on, and marks the output's end.
    void appendPass(std::vector<glm::vec4> &out, std::vector<glm::vec4> pass, bool fromRampHeight,
                    float depth, float floorZ) const;

    // -- private: projected road: emission entries and contour and rest passes --
    std::vector<glm::vec4> projectedChains(std::vector<std::vector<glm::vec3>> overPart,
                                           const std::vector<std::vector<glm::vec3>> *overStock,
                                           bool singlePass, bool segmentPairs, bool ramps);
    // Sets w = 1 on the first point of every link (longer than one cell, not yet a break)
    // that the part rises through on the way to the next point.
    void breakLinksThroughPart(std::vector<glm::vec4> &chain);
    void requireProjectedSettings(bool layered) const;

    // -- private: rotary: row range, part grids and the GPU finishing build --
    // The rotary fields both grid builds share (bounds, pivot, start, diameter, holder);
    // startAtWorkArea: ring 0 at the work area's low end rather than the union's.
    void setRotaryFrame(const RotaryScene &scene, bool startAtWorkArea);
    // Refuses a cell size that is no positive number.
    void requireRotaryCellSize() const;
    // Distance between rings along X in the current rotary grid.
    double rotaryRowSpacing() const;
    // Inward ray distances for every sample (-1 for a miss), device queries in batches.
    std::vector<float> castRotaryRays(const std::vector<glm::vec4> &samples) const;
    // The distances along count rays over the triangles (-1 for a miss), in device batches.
    std::vector<float> castRays(std::size_t count,
                                const std::function<Ray(std::size_t)> &rayAt) const;
    // The finishing walk's exact drops: the triangles (pivot-relative) listed by the ring and
    // the sector of angles they may touch (listed[offsets[key] .. offsets[key + 1]), key
    // row * kSectors + sector), and the tool. The grid alone misses surface between its
    // samples.
    struct RotaryDrops
    {
        static constexpr int kSectors = 64;
        std::vector<DropTriangle> triangles;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> listed;
        ToolShape tool;
    };
    void prepareRotaryDrops();
    // The depth below the cylinder at which the tool over a sample first touches the part,
    // or NaN where nothing lies within its reach.
    double rotaryDropDepth(int column, int row) const;
    RotaryDrops rotaryDrops;
    // The drops of one ring (lineRow) or one line along the axis (lineColumn), worked out on
    // the threads before the walk appends its points one by one.
    void prepareLineDrops(int row, int column);
    std::vector<double> lineDrops;
    int lineRow = -1;
    int lineColumn = -1;
    void appendRotaryPoint(int column, int row, int turn, bool closing, int window,
                           bool alongColumns, const HeightGrid &widened, double feed,
                           bool first);
    void finishRotaryPasses(int alongAxis, const HeightGrid &widened);
    // The part's diameter around the axis in the last finishing build.
    double partDiameterForPasses = 0.0;

    // -- private: rotary: ordering, linking, ramps and the layered driver --
    struct RotaryCellFrame;
    struct RotaryRamp;
    RotaryCellFrame rotaryCellFrame(int column, int row) const;
    double rotaryLayerCount() const;
    RotaryRamp rotaryRamp(int alongAxis, const HeightGrid &depthGrid, std::size_t b,
                          const PassPointTag &tag, int direction) const;
    void checkRotarySettings() const;
    // Per pass point the tag it came from after linking (-1 for link points).
    std::vector<std::int32_t> pathTagOfPoint;

public:
    // -- state, in the order the generator's producers share it --
    std::vector<BvhTriangle> triangles;
    std::unique_ptr<HeightGrid> partGrid;
    std::unique_ptr<KnifeHeightMap> knifeMap;
    TriangleBvh bvhTree;
    std::vector<glm::vec4> pathPoints;
    std::vector<glm::vec3> pathCellPoints;
    std::vector<std::int32_t> pathCodes;
    std::vector<std::int32_t> pathFlags;
    std::vector<double> pathFeeds;
    std::vector<PassPointTag> pathTags;
    Box3 partBounds;
    float knifeMaxHeight = 0.0f;
    std::vector<glm::vec4> samplePoints;
    Box3 rotaryBounds;
    Box3 meshBounds;
    Box3 workAreaRelative;
    glm::vec3 rotarySize{0.0f};
    std::int32_t columns = 5000;
    std::int32_t rows = 5000;
    glm::vec3 rotaryOrigin{0.0f};
    glm::vec3 rotaryStart{0.0f};
    double rotaryDiameter = 0.0;
    bool holderLimit = false;
    Mesh *holderMesh = nullptr; // not owned
    float safeHeight = 250.0f;
    float toolDiameter = 0.0f;
    bool fixedBottom = false;
    float bottomZ = -50.0f;
    float stepDown = 1.0f;
    float stepOver = 2.0f;
    bool rampEnabled = false;
    float rampLength = 1.0f;
    float stepRampAngle = 1.0f; // radians
    float rampAngle = 1.0f;     // radians
    float rampHeight = 1.0f;
    float cellSize = 0.05f;
    float boundaryOffset = 0.0f;
    std::int32_t boundaryMode = 0;
    std::int32_t toolSide = 1; // 0 inside, 1 outside, 2 on
    bool outlinePass = false;
    bool limitRotaryEnd = false;
    float topZ = 0.0f;
    double degreesPerColumn = 0.0;
    bool gridBuiltOnGpu = false;
    std::int32_t codeOffset = 0;
    float zTolerance = 0.0f;
    bool restrictToStock = true;
    float depthLimitTop = 10.0f;
    bool clampDepth = false;
    FlaggedContour boundaryContour;
    // Called before every batch of drops and between the stages of an emission; it may throw
    // to end the work there (a job's Stop), the pass list left as it was. The rotary builds
    // call it per batch of rays, per ring or line of passes and per row of the widening (from
    // its worker threads too: it must be safe to call from any thread), and a throw there
    // leaves their passes half made. Unset: nothing.
    std::function<void()> checkStop;
    // Called as the rotary widening, the long part of a rotary build, gets on: the share of
    // its rows done (0..1, rising), one call at a time but from its worker threads. Unset:
    // nothing.
    std::function<void(double)> reportProgress;
};

// One trace line, "<label> time:<seconds> s", on standard output and in the debug log, with the
// whole milliseconds since the previous call (steady clock; the first call measures from
// itself). An empty label only restarts the measure. One mark for the whole process: calls
// from several threads measure against each other's.
void debugElapsedTime(const std::string &label);

} // namespace fbvh
