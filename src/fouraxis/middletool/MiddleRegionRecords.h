#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fouraxis::middletool {

// How stage 4 groups the middle tool's cutting segments. Angles in degrees, distances mm.
struct MiddleRegionSettings
{
    double localOrientationTolerance = 15.0; // 1..180: passes this close join a direction group
    double maxContinuousTurn = 30.0;         // localOrientationTolerance..180
    double adjacencyDistance = 1.0;          // > 0
    bool linkAdjacentLayers = true;          // relate neighbouring slice layers
};

// One stage-3 segment with the ids stage 4 gave it; one row of the middle regions CSV.
struct MiddleRegionSegment
{
    std::int32_t spatial_region_id = -1;
    std::int32_t exit_branch_id = -1; // the machining region's ordinal in its spatial region
    std::int32_t machining_region_id = -1;
    std::int32_t pass_id = -1;
    std::int32_t slice_layer = 0;
    std::int32_t polygon_id = 0;
    std::int32_t offset_level = 0;
    double x0_mm = 0, y0_mm = 0, z0_mm = 0;
    double x1_mm = 0, y1_mm = 0, z1_mm = 0;
    double dir_x = 1, dir_y = 0, dir_z = 0; // dir0 + dir1 normalised
    std::uint64_t source_segment = 0;       // the stage-3 segment_id
};

// Stage 4's result: one row per input segment, in input order. passCount is 0 exactly when
// there was no segment. Moved on to the connection.
struct MiddleRegionPlan
{
    std::vector<MiddleRegionSegment> rows;
    std::uint64_t passCount = 0;
    std::uint64_t spatialRegionCount = 0;
    std::uint64_t machiningRegionCount = 0;
    std::uint64_t crossLayerLinkCount = 0;
};

using Point3d = std::array<double, 3>;

// The working records of one partition run; nothing of them outlives it.

struct PreparedSegment
{
    std::int32_t slice_layer = 0;
    std::int32_t polygon_id = 0;
    std::int32_t offset_level = 0;
    std::uint64_t segment_id = 0;
    Point3d start{};
    Point3d end{};
    Point3d direction{1, 0, 0}; // unit
};

// A box tree over a pass's segments, for passes of 9 segments or more; node 0 is the root.
struct PassSegmentTree
{
    struct Node
    {
        Point3d boxMin{};
        Point3d boxMax{};
        std::uint64_t first = 0; // positions first..end-1 of indices
        std::uint64_t end = 0;
        std::int32_t left = -1; // -1: a leaf
        std::int32_t right = -1;
    };
    std::vector<std::uint64_t> indices; // a permutation of the segment positions
    std::vector<Node> nodes;
};

inline constexpr double kEmptyBoxMin = 1.7976931348623157e308;

// A run of consecutive chained segments of one slice layer, polygon and offset level.
struct MiddleRegionPass
{
    std::int32_t pass_id = -1;
    std::int32_t spatial_region_id = -1;
    std::int32_t exit_branch_id = -1;
    std::int32_t machining_region_id = -1; // -1: not in a machining region yet
    std::int32_t slice_layer = -1;
    std::int32_t polygon_id = -1;
    std::int32_t offset_level = -1;
    double length = 0;              // mm
    Point3d meanDirection{1, 0, 0}; // length-weighted, unit
    Point3d boxMin{kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin};
    Point3d boxMax{-kEmptyBoxMin, -kEmptyBoxMin, -kEmptyBoxMin};
    std::vector<PreparedSegment> segments;
    PassSegmentTree tree;
};

// The passes of one slice layer and one polygon.
struct MiddlePolygonGroup
{
    std::int32_t index = 0;
    std::int32_t slice_layer = 0;
    std::int32_t polygon_id = 0;
    std::int32_t spatial_region_id = -1;
    Point3d boxMin{kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin};
    Point3d boxMax{-kEmptyBoxMin, -kEmptyBoxMin, -kEmptyBoxMin};
    std::vector<std::int32_t> passes; // ascending
};

// Union-find over 0..n-1 with full path compression. unite keeps the first argument's root
// as the root of the union: the partition's tie-breaks compare roots and rely on it.
class DisjointSets
{
public:
    explicit DisjointSets(std::size_t count);
    std::size_t find(std::size_t element);
    void unite(std::size_t a, std::size_t b);
    std::size_t size() const { return m_parent.size(); }

private:
    std::vector<std::size_t> m_parent;
};

// The fields of one CSV line: every comma ends a field, a comma at the very end starts no
// empty field, an empty line has none. No quoting.
std::vector<std::string> splitCsvFields(const std::string &line);

// CSV number fields, read from the field's start as strtol/strtod read them (leading white
// space skipped, trailing text ignored) but in any locale. Throws std::invalid_argument when
// the field does not begin with a number (or, for csvDouble, with a finite one: nan and inf
// would reach the geometry unseen) and std::out_of_range when it does not fit; both name the
// field.
std::int32_t csvInt32(const std::string &field);
std::uint64_t csvUint64(const std::string &field);
double csvDouble(const std::string &field);

// What the file-driven stages read at most: a middle-tool CSV file of these many bytes and
// data lines. A real part's stage makes well under a tenth of either.
inline constexpr std::uint64_t kMostMiddleCsvBytes = std::uint64_t(512) << 20;
inline constexpr std::uint64_t kMostMiddleCsvLines = std::uint64_t(1) << 22;

// The bytes of a middle-tool CSV file. Throws std::runtime_error `cannotRead` when it cannot
// be opened or read, and `cannotRead` with the limit when it holds more than
// kMostMiddleCsvBytes; the size is checked before anything is read.
std::string readMiddleCsvFile(const std::filesystem::path &path, const std::string &cannotRead);

// Walks middle-tool CSV text: the first line must equal `header` exactly (else
// std::runtime_error `badHeader`, an empty text too), then `row` is called with the fields of
// every further line, the last line's newline optional. More than kMostMiddleCsvLines data
// lines fail before the next is read. Whatever `row` throws comes out as the same kind of
// error (invalid argument, out of range, runtime) with " (line <n>)" after its text, n
// counting the header as line 1.
void forEachMiddleCsvRow(const std::string &text, const char *header, const char *badHeader,
                         const std::function<void(const std::vector<std::string> &)> &row);

} // namespace fouraxis::middletool
