#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace stocksim {

// Leaves the values it makes as they come: for a field whose cells are set before they are
// read, so sizing it costs no pass over the stock's columns.
template <typename T> struct UnsetAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U> &) noexcept {}
    template <typename U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <typename U, typename... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

// Material of one vertical column: up to 20 intervals along Z (mm), ascending, not
// overlapping (neighbours may touch). 164 bytes: previews and the preview worker copy the
// record as it is.
struct DexelColumn
{
    static constexpr int kMaxSegments = 20;

    std::int32_t segmentCount = 0;
    // (low, high) pairs; those past segmentCount are zero in a fresh column.
    std::array<std::array<float, 2>, kMaxSegments> segments{};

    // Appends [low, high]; a full column stays as it is.
    void append(float low, float high)
    {
        if (segmentCount >= kMaxSegments)
            return;
        segments[std::size_t(segmentCount)] = {low, high};
        ++segmentCount;
    }
    // Set one end of interval k; nothing for k outside the valid intervals.
    void setLow(int k, float value)
    {
        if (k >= 0 && k < segmentCount)
            segments[std::size_t(k)][0] = value;
    }
    void setHigh(int k, float value)
    {
        if (k >= 0 && k < segmentCount)
            segments[std::size_t(k)][1] = value;
    }
};
static_assert(sizeof(DexelColumn) == 164, "the column record is copied byte for byte");

// Where a non-cutting part of the tool met material in one column: the union of every overlap
// seen. The empty value compares so that any real interval replaces it.
struct CollisionRange
{
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
};
static_assert(sizeof(CollisionRange) == 8, "collision records travel with the columns");

// Which part of the tool assembly a collision channel or part map belongs to.
enum CollisionKind : std::uint32_t
{
    Shank = 0,
    StopCollar = 1,
    Spindle = 2,
};
inline constexpr std::size_t kCollisionKinds = 3;

// The lowest low and highest high over every interval of the columns; (0, 0) when there is
// none.
std::pair<float, float> columnsHeightRange(const std::vector<DexelColumn> &columns);

// The stock as a grid of dexel columns over XY, row-major (column (x, y) is element
// y * countX + x), cells of cellSize mm from (minX, minY). No lock: written by one thread,
// handed to readers only once nobody writes it.
class CompressVolume
{
public:
    // All counts zero, cell 0.1 mm, no columns.
    CompressVolume() = default;
    // A box (or, with cylindrical, a bar lying along X) of sizeX x sizeY x height mm from the
    // origin. A height of exactly 0 becomes 10 mm. Throws std::invalid_argument for a size,
    // height or cell size that is not positive.
    CompressVolume(float sizeX, float sizeY, float height, float cellSize, bool cylindrical);

    std::uint64_t countX = 0;
    std::uint64_t countY = 0;
    float cellSize = 0.1f;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    std::vector<DexelColumn> columns;
    bool heightRangeValid = false;
    float heightRangeLow = 0;
    float heightRangeHigh = 0;
    // Per collision channel: empty or one record per column, in column order.
    std::array<std::vector<CollisionRange>, kCollisionKinds> collisionRanges;
    // Per channel: empty or one flag per row, 1 when a column of that row recorded a collision.
    std::array<std::vector<std::uint8_t>, kCollisionKinds> collisionRows;
    float minZ = 0;
    float maxZ = 0;
    // Set by the box constructor: every column is still the one interval [0, maxZ], so a cut
    // may know the columns by their tops without reading a record. Whoever writes the columns
    // other than through the cut clears it.
    bool wholeBox = false;
    // Of a block the cut knows by its tops (CompressData::columnTops), per column: kTopsAlone
    // while its material is the one interval [0, its top], so a cut from above reads nothing
    // of its record and writes only the top; kRecord once anything else may have cut it.
    // Whatever writes a record otherwise marks it kRecord (see kindsRow). Empty for other
    // blocks.
    static constexpr std::uint8_t kRecord = 0;
    static constexpr std::uint8_t kTopsAlone = 1;
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> columnKinds;
    // Per row of such a block, how much of its kinds and of its CompressData::columnTops are
    // written: a row no cut reaches is never written, and one is written just before it is
    // read. A fresh row is all kTopsAlone at maxZ. Empty when every row is written.
    static constexpr std::uint8_t kRowFresh = 0;
    static constexpr std::uint8_t kRowBusy = 1;
    static constexpr std::uint8_t kRowKinds = 2;
    static constexpr std::uint8_t kRowWritten = 3;
    std::vector<std::uint8_t> columnRows;
    // Row y's kinds, written first if fresh, and with tops (row y of the tops) its tops too.
    // Workers may ask for the same row side by side; each row is written once.
    std::uint8_t *kindsRow(std::uint64_t y, float *tops = nullptr);

    std::size_t columnCount() const { return columns.size(); }
    DexelColumn &at(std::uint64_t x, std::uint64_t y) { return columns[y * countX + x]; }
    const DexelColumn &at(std::uint64_t x, std::uint64_t y) const
    {
        return columns[y * countX + x];
    }

    // Sizes channel i to one empty record per column and one clear flag per row unless it
    // already has those sizes. Nothing for i > 2.
    void ensureCollisionChannel(std::size_t i);
    bool hasCollisionChannel(std::size_t i) const;
    bool isCollisionChannelTouched(std::size_t i) const;

    // Cached Z extent of the material; see columnsHeightRange.
    std::pair<float, float> heightRange();
    // Stores the range as the cache; an inverted pair becomes (0, 0).
    void setHeightRange(float low, float high);
};

} // namespace stocksim
