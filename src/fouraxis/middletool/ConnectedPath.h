#pragma once

#include "MiddleRegionRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fouraxis::middletool {

// One straight move of the connected middle path, from start to end, with the tool direction
// at its end (unit, in the x-y plane, z 0). Ids of a linking move are those of the path it
// leads from or to.
struct MiddleConnectedMove
{
    std::int32_t machiningRegionId = 0;
    std::int32_t directionGroupId = 0;
    std::int32_t sliceLayer = 0;
    std::int32_t passId = 0;
    bool rapid = false;
    std::string motion;
    Point3d start{};
    Point3d end{};
    Point3d direction{1, 0, 0};
};

// The motion names of the connected path.
namespace motion {
inline constexpr const char *kCut = "cut";
inline constexpr const char *kZigzagConnect = "zigzag_connect";
inline constexpr const char *kDirectLayerConnect = "direct_layer_connect";
inline constexpr const char *kLayerConnect = "layer_connect"; // read only, never made
inline constexpr const char *kSafeApproach = "safe_approach";
inline constexpr const char *kSafeRetract = "safe_retract";
inline constexpr const char *kSafeTransfer = "safe_transfer";
inline constexpr const char *kSafeFinalRetract = "safe_final_retract";
inline constexpr const char *kShortRetract = "short_retract";
inline constexpr const char *kShortRetractFeed = "short_retract_feed";
inline constexpr const char *kShortTransfer = "short_transfer";
inline constexpr const char *kShortApproach = "short_approach";
inline constexpr const char *kShortApproachFeed = "short_approach_feed";
} // namespace motion

// True for the names moved at feed; every other text, unknown ones included, is rapid.
bool isFeedMotion(const std::string &name);

// What the connection made, with its counters and timings (seconds).
struct MiddleConnectionResult
{
    std::vector<MiddleConnectedMove> moves;
    std::uint64_t regionCount = 0;
    std::uint64_t directionGroupCount = 0;
    std::uint64_t regionLayerCount = 0;
    std::uint64_t inLayerLinks = 0;
    std::uint64_t inLayerTransfers = 0;
    std::uint64_t crossLayerLinks = 0;
    std::uint64_t directLayerLinks = 0;
    std::uint64_t crossLayerTransfers = 0;
    std::uint64_t linksVerified = 0;
    std::uint64_t linksRejected = 0;
    std::uint64_t pathsScreened = 0;
    std::uint64_t pathsRejected = 0;
    std::uint64_t segmentsScreened = 0;
    double collisionModelSeconds = 0;
    double screeningSeconds = 0;
    double linkCheckSeconds = 0;
    double orderingSeconds = 0;
    std::uint64_t transfers = 0;
    std::uint64_t retracts = 0;
    std::uint64_t shortRetracts = 0;
    double safeRadius = 0; // mm
    bool valid = false;
};

// How the connection joins the paths; the values are those of the middle stage.
struct MiddleConnectionSettings
{
    double sameDirectionTolerance = 15; // degrees, 1 to 180
    double safeCylinderMargin = 1.0;    // mm, > 0
    double sweepStep = 0.02;            // mm, in (0, 0.05]
    double maxDirectLinkLength = 2.0;   // mm, > 0
    bool tryShortRetracts = true;
    // mm, 0 or more: what the paths leave on the part; a path whose tool, grown by it all
    // round, meets the part is dropped as one that touches it.
    double allowance = 0;
};

// One cutting segment of a path, its points and direction rounded to 6 decimals.
struct MiddleConnectSegment
{
    Point3d start{};
    Point3d end{};
    Point3d direction{1, 0, 0};
};

// The segments of one pass, in row order, with the ids of its first row.
struct MiddleConnectPath
{
    std::int32_t passId = 0;
    std::int32_t machiningRegionId = 0;
    std::int32_t sliceLayer = 0;
    std::int32_t polygonId = 0;
    std::int32_t offsetLevel = 0;
    Point3d meanDirection{1, 0, 0};
    double length = 0;
    std::vector<MiddleConnectSegment> segments;
};

// A path as a region runs it: forward or reversed, and whether the link from the previous
// visit of the region may be direct.
struct MiddlePathVisit
{
    std::uint64_t path = 0;
    bool reversed = false;
    bool direct = false;
};

struct MiddleRegionLayout
{
    std::int32_t regionId = 0;
    std::int32_t directionGroupId = 0;
    double angle = 0; // radians in [0, 2 pi)
    Point3d meanDirection{1, 0, 0};
    std::vector<MiddlePathVisit> visits;
};

// Where a visit enters and leaves its path, with the directions of those segments.
struct VisitEnds
{
    Point3d entry{};
    Point3d entryDirection{1, 0, 0};
    Point3d exit{};
    Point3d exitDirection{1, 0, 0};
};
VisitEnds visitEnds(const MiddleConnectPath &path, bool reversed);

// (x, y, 0) over the length of (x, y); (1, 0, 0) when x^2 + y^2 <= 1e-18.
Point3d normalizeXY(const Point3d &v);

// Where the point, moved along the planar direction, meets the cylinder of radius R about the
// axis; a point already outside it (or never reaching it) projects radially.
Point3d liftToCylinder(const Point3d &point, const Point3d &direction, double radius);

double distance3(const Point3d &a, const Point3d &b);

// The connected middle path CSV: header line, then one line per move.
inline constexpr const char *kConnectedPathHeader =
    "sequence,machining_region_id,direction_group_id,slice_layer,pass_id,motion,x0_mm,y0_mm,"
    "z0_mm,x1_mm,y1_mm,z1_mm,dir_x,dir_y,dir_z";
std::string connectedPathCsv(const std::vector<MiddleConnectedMove> &moves);

// Writes the CSV whole and owner-only; a failed write throws std::runtime_error with the path
// and leaves any earlier file as it was.
void writeConnectedPathCsv(const std::vector<MiddleConnectedMove> &moves, const std::string &path);

// The moves of a connected middle path CSV: the header exactly, then rows of exactly 15
// fields (the sequence column is not read; rapid follows the motion name). Throws
// std::runtime_error "Invalid connected middle path header" / "Invalid connected middle path
// row", and the number fields' errors; a row's error names its line.
std::vector<MiddleConnectedMove> parseConnectedPathCsv(const std::string &text);
// The same from a file within the middle-tool CSV limits; "Cannot read connected middle path"
// when it cannot be read.
std::vector<MiddleConnectedMove> readConnectedPathCsv(const std::string &path);

} // namespace fouraxis::middletool
