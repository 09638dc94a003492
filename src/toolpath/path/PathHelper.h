#pragma once

// The per-operation work object of the path generators: the moves of a generated toolpath,
// their G-code lines, the supports (tab and support regions) the path is shaped around and
// the moves grouped by path index. One thread at a time.

#include "PathMove.h"

#include "../core/Polyline.h"

#include <geometry/FlaggedContour.h>
#include <geometry/Polyline.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace toolpath {

struct ObjectSupportFootprint;
struct PassRequest;
struct PathGenParams;
struct RingOffsetSettings;

// One point of a generated toolpath: the path code's move record (position, move kind and
// trailing fields the support code leaves zero).
using ToolpathPoint = PathMove;
// A point reached by a move of the given kind (kTravelMoveKind or kCutMoveKind); the trailing
// fields stay zero.
inline ToolpathPoint toolpathPoint(double x, double y, double z, std::int32_t kind)
{
    ToolpathPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.kind = kind;
    return p;
}
// A 2D contour of the support code: points, one edge flag per point, box, closed flag.
using polygon = FlaggedContour;

// Base of everything that holds a path up (point supports, tabs, support shapes). values
// holds the position (x, y, z) first; the rest is the shape's own.
class PathSupport
{
public:
    PathSupport() = default;
    PathSupport(double v0, double v1, double v2, double v3, double v4, double v5)
        : values{v0, v1, v2, v3, v4, v5}
    {
    }
    virtual ~PathSupport() = default;

    glm::dvec3 position() const { return {values[0], values[1], values[2]}; }

    // The point lies inside the support's solid.
    virtual bool contains(const glm::dvec3 &point) const;
    // Appends the straight move from -> to to out, split where it enters and leaves the
    // support, each point with its move kind; whether the move touches the support.
    virtual bool clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                          std::vector<ToolpathPoint> &out) const;
    // A displacement of the support; zero for every support kind.
    virtual glm::dvec3 offsetVector() const { return {0.0, 0.0, 0.0}; }
    // Wire outline for display, consecutive pairs forming segments.
    virtual std::vector<glm::vec3> outlineSegments() const { return {}; }
    // For a closed contour, the stretch carried over the support as feed moves, with the
    // start of the contour edge closest to the support and the contour indices where the
    // stretch leaves and rejoins the contour (written back). extra is passed through.
    virtual bool raisedStretch(const std::vector<ToolpathPoint> &contour,
                               std::vector<ToolpathPoint> &out, int &closestIndex,
                               int &firstIndex, int &lastIndex, int extra) const;
    // The same, lifted over the support: up with rapid moves, down with feed moves.
    virtual bool bridgeStretch(const std::vector<ToolpathPoint> &contour,
                               std::vector<ToolpathPoint> &out, int &closestIndex,
                               int &firstIndex, int &lastIndex) const;

    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<ToolpathPoint> pointCache;
};

// A spherical support region.
class PathSupportPoint : public PathSupport
{
public:
    PathSupportPoint(double x, double y, double z, double r)
        : PathSupport(x, y, z, 0, 0, 0), radius(r)
    {
    }
    // Strictly inside: squared distance below the squared radius.
    bool contains(double x, double y, double z) const { return contains(glm::dvec3(x, y, z)); }
    bool contains(const glm::dvec3 &point) const override;
    // Appends the entry point (rapid when from is inside, else feed), the exit point (rapid;
    // only past 0.01 beyond the entry) and to (rapid when inside, else feed). True when both
    // ends are inside or the move's line meets the sphere between them.
    bool clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                  std::vector<ToolpathPoint> &out) const override;
    // Three segments through the centre along x, y and z, each one diameter long: the six
    // extreme points, worked out in single precision from the centre and radius.
    std::vector<glm::vec3> outlineSegments() const override;
    // A point support holds no state to ask about: always false.
    bool query() const { return false; }

    double radius = 0.0;
};

struct PathHelper
{
    // Set when made; the drivers clear it after the first layer (the first layer alone takes
    // the pre-offset of offset clearing).
    bool firstRun = true;
    std::vector<PathMove> moves;
    std::vector<std::string> gcodeLines;
    // The ring builder's collection of the last ring offsetting (its kept remainders).
    Polylines offsetPaths;
    std::vector<std::unique_ptr<PathSupport>> supports; // owned
    std::map<std::int32_t, std::vector<PathMove>> movesByPath;

    // Offset rings of a contour set (a negative distance shrinks the region): one contour per
    // ring chain, a run of nested rings whose links stay inside the region; pieces that split
    // apart come as contours of their own, so a pass never links them by a feed. ringMode 4
    // leaves the rings as built; 0 and 1 turn them with settings.keepDirection. innermost,
    // when given, receives the last chain's rings. offsetPaths is replaced by the builder's
    // collection. Throws ToolpathError as edgeFlagRings does (OffsetRingWorkers.h).
    std::vector<polygon> offsetRings(const std::vector<polygon> &contours,
                                     const RingOffsetSettings &settings, std::int32_t ringMode,
                                     std::vector<polygon> *innermost = nullptr);
    // The same with whole contour records: one closed contour per ring piece, turned by
    // settings.keepDirection and the sign of the first offset (offsetFlaggedRings in
    // OffsetRingWorkers.h, with offsetPaths as its collection).
    std::vector<polygon> offsetFlaggedRings(const std::vector<polygon> &contours,
                                            const RingOffsetSettings &settings);

    // One layer of passes over the contours at request.passZ, by request.mode: 0 one-way and
    // 1 zig-zag line fill, 2 offset rings, 3 profile (any other mode: line fill without
    // lines). A line fill with a non-zero contourOffset links its lines against keep-out
    // rings and follows them with the boundary rings; with 0 it takes the lines one way or in
    // zig-zag pairs and follows them with the contours. Offset rings take firstRunOffset on a
    // first run. Profiles and line fills are split at the supports; profiles also append
    // their G-code lines to gcodeLines. Every pass is entered by a rapid, or by the ramp when
    // useRamping is set; pieces of one ring contour are never joined by a feed. The moves are
    // appended to moves and returned. Throws ToolpathError for a request that is not finite
    // or a fill step not above 0 (line fills and rings), nothing appended then.
    std::vector<ToolpathPoint> generateSupportedPaths(const std::vector<polygon> &contours,
                                                      const PassRequest &request);
    // The same with the boundary rings of a line fill taken on the contours themselves and
    // offset rings reversed when keepDirection is clear.
    std::vector<ToolpathPoint> generateSupportedPathsChecked(const std::vector<polygon> &contours,
                                                             const PassRequest &request);
    // The relief form: offset rings as in the checked form, profiles from the contours (a
    // contourOffset of 0) or their one ring, every contour pass reversed when keepDirection
    // is clear and every profile closed; a line fill with a non-zero contourOffset shrinks the
    // contours once by it and links its lines along that boundary. A line fill without lines
    // gives nothing.
    std::vector<ToolpathPoint> generateReliefPasses(const std::vector<polygon> &contours,
                                                    const PassRequest &request);
    // generateReliefPasses for the builders that draw or clip: outline receives the boundary
    // worked on (left as it was when there is none), polylines the fill lines as built (line
    // fills) or the x, y of every move held in moves (rings and profiles). A line fill with a
    // non-zero contourOffset walks each whole line, alternately forwards and backwards, as
    // feeds at z 0.
    std::vector<ToolpathPoint> generateReliefPassesWithOutline(Polylines &polylines,
                                                               polygon &outline,
                                                               const std::vector<polygon> &contours,
                                                               const PassRequest &request);

    // Fill lines linked along the region contour (edgeIds: per line and point, the region
    // edge the point lies on), spacing apart; see linkScanLinesAlongBoundary.
    static std::vector<ToolpathPoint>
    linkReliefHatchSegments(const Polylines &lines,
                            const std::vector<std::vector<std::int32_t>> &edgeIds,
                            const polygon &region, double spacing, double passZ);

    // The path with the stretch of every support that lifts it spliced in: raisedStretch when
    // stretchMode >= 0, else bridgeStretch. A closed path whose stretch runs over its start is
    // first turned to start after the stretch, at most ten times (depth counts the turns
    // already made; callers pass 0); past that the path comes back as it is. Stretches whose
    // footprints overlap along the path become one, flat at the higher top over both.
    std::vector<ToolpathPoint> splitAtSupports(std::vector<ToolpathPoint> path,
                                               std::int32_t stretchMode,
                                               std::int32_t depth = 0) const;

    // One footprint per box or triangle support, in their order; point supports are skipped.
    // Throws ToolpathError for any other support kind.
    std::vector<ObjectSupportFootprint> collectObjectSupports() const;
    // One pass of the contours as moves at request.passZ, appended to moves (and, for a
    // contour pass, its G-code lines to gcodeLines) and returned. Tabs (point supports) lift
    // the pass. A line fill that asks keepRest (with a contour offset) replaces offsetPaths
    // with what its boundary rings leave for the next tool. Throws ToolpathError for a bad
    // request; nothing is appended or replaced then.
    std::vector<ToolpathPoint> processPass(const PathGenParams &params,
                                           const std::vector<polygon> &contours,
                                           const PassRequest &request);
    // The same, for a helper that may hold box or triangle supports; without any it is
    // processPass.
    std::vector<ToolpathPoint> processPassWithSupports(const PathGenParams &params,
                                                       const std::vector<polygon> &contours,
                                                       const PassRequest &request);

    // The pass processPassWithSupports makes of an offset clearing request, not appended: it
    // reads nothing moves holds, so several may be made at once while nothing changes the
    // helper. Throws ToolpathError for a bad request or another mode.
    std::vector<ToolpathPoint> clearingPassMoves(const PathGenParams &params,
                                                 const std::vector<polygon> &contours,
                                                 const PassRequest &request) const;
    // Throws as clearingPassMoves does for a request it refuses.
    static void checkClearingRequest(const PassRequest &request);
    // clearingPassMoves of a request checkClearingRequest took, with the supports
    // collectObjectSupports gives: for many passes of the same requests and supports. Reads
    // no helper state.
    static std::vector<ToolpathPoint>
    clearingPassMoves(const PathGenParams &params, const std::vector<polygon> &contours,
                      const PassRequest &request,
                      const std::vector<ObjectSupportFootprint> &objects);
    // Appends a pass to moves as processPass appends the one it makes: a pass entered by a
    // rapid above where moves ended at depth first goes over the retract plane.
    void appendPass(const PassRequest &request, const std::vector<ToolpathPoint> &pass);

    // Replaces moves with the given list.
    void setVertices(std::vector<ToolpathPoint> vertices) { moves = std::move(vertices); }

    // Appends the five lines that open a job for one tool to gcodeLines: "T<n> M6",
    // "S<rpm> M3", "G0 Z<safeZ>", "G0 X<startX> Y<startY>" and "G0 Z<startZ>", numbers as a
    // default stream writes them (2.34568e+06, -0). Throws ToolpathError, appending nothing,
    // for a negative tool number or spindle speed or a height or position that is not finite:
    // each would go to the machine as a command.
    void appendToolChangeHeader(std::int32_t toolNumber, std::int32_t spindleSpeed, float safeZ,
                                float startX, float startY, float startZ);
    // The same from a request: its tool number, spindle speed truncated toward zero (999.99
    // gives 999), safe height, start position and start height.
    void appendToolChangeHeader(const PathGenParams &params);
    // Passes contour by contour at request.passZ, by request.mode: kDrillPointPass one point at
    // the centre of the contours' box (a rapid when request.fillStep is 0, else a feed), the
    // others through contourPasses. Returns all of moves (earlier calls' too). Throws
    // ToolpathError for a bad request or contour point; nothing is appended then.
    std::vector<ToolpathPoint> contoursForKind(const std::vector<polygon> &contours,
                                               const PassRequest &request);
    // The same with the drill point at centre.
    std::vector<ToolpathPoint> contoursForKindAt(const std::vector<polygon> &contours,
                                                 const glm::vec2 &centre,
                                                 const PassRequest &request);
    // The passes of one contour, appended to moves and returned, split at the supports:
    // kOffsetClearingPass the arc-keeping rings |contourOffset| in and then |fillStep| apart
    // (at most 1000), each fitted with lines and arcs, and their G-code lines (arcs as G2/G3)
    // appended to gcodeLines; kContourPass the contour, or its ring contourOffset out (negative
    // in), closed, with its G-code lines; any other mode parallel fill lines fillStep apart at
    // fillAngle over the contour or its ring, linked one-way (0) or zig-zag (1), followed by
    // the ring's outline. Throws ToolpathError for a bad request or contour, and "no valid
    // points" for a contour pass of a contour without points.
    std::vector<ToolpathPoint> contourPasses(const polygon &contour, const PassRequest &request);
    // Arc-keeping offset rings of the contour, in ring order: the first firstOffset from it,
    // each later step from the one before (negative distances inward), at most maxRings,
    // ending early when nothing is left; a ring that splits goes on as several. Throws
    // ToolpathError for a distance that is not finite.
    static std::vector<polygon> arcOffsetRings(const polygon &contour, double step,
                                               double firstOffset, int maxRings);
    // The contour as a closed clockwise path of straight segments, without a repeated closing
    // point.
    static cavc::Path3d toBulgePath(const polygon &contour);
    // The contour of the path's points (toPoints).
    static polygon contourFromBulgePath(const cavc::Path3d &path);
    // For kContourPass only (anything else gives nothing): each contour, or with a non-zero
    // contourOffset its offset ring (offsetRings, one ring, orderCode as ring mode) closed,
    // reversed unless keepDirection, as one pass at passZ; split at the supports, G-code lines
    // appended to gcodeLines and moves appended to moves. Returns this call's moves. Throws
    // ToolpathError for a bad request.
    std::vector<ToolpathPoint> generateProfilePasses(const std::vector<polygon> &contours,
                                                     const PassRequest &request);
};

// Shared: the toolpath builder keeps it across runs and the preview drivers read the same one.
std::shared_ptr<PathHelper> makePathHelper();

// The clearing and support operations of a helper, or of the helper a builder may hold.
namespace SupportPathProcessor {

// Empties moves, G-code lines and grouped moves, and destroys every support.
void clear(PathHelper &helper);
// As clear when the builder holds a helper; otherwise nothing.
void clearOwned(const std::shared_ptr<PathHelper> &builderHelper);
// A spherical support (centre and radius widened to double); nothing without a helper.
void addSupportPoint(const std::shared_ptr<PathHelper> &builderHelper, float x, float y, float z,
                     float radius);

} // namespace SupportPathProcessor

} // namespace toolpath
