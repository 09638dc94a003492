#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The in-program dexel simulator's stock: vertical columns of 0.1 mm cells, each with up to
// twelve solid intervals along Z, in cells. Unrelated to the milling library's volume; this
// one has no caller but the simulator beside it.
namespace DexelNS {

inline constexpr int kDexelSegments = 12;
// One cell in millimetres, along every axis.
inline constexpr float kDexelCell = 0.1f;

// 25 words: the count, then (bottom, top) per interval, ascending, not overlapping.
struct DexelColumn
{
    std::int32_t count = 0;
    std::array<std::array<float, 2>, kDexelSegments> intervals{};

    // The last interval's top; 0 for an empty column.
    float top() const { return count > 0 ? intervals[std::size_t(count - 1)][1] : 0.0f; }
    // A full column ignores the call.
    void append(float bottom, float top);
    // (top, bottom) of interval k, (0, 0) past the count.
    std::pair<float, float> segment(int k) const;
    void clear() { *this = DexelColumn{}; }
};
static_assert(sizeof(DexelColumn) == 100, "columns are 25 words, as the renderers read them");

// What the OpenCL ray caster keeps of a volume between frames.
struct DexelDeviceCopies;

class CompressedVolume
{
public:
    // Every column [0, topZ].
    CompressedVolume(int width, int height, float topZ);
    virtual ~CompressedVolume() = default;

    void initialise(int width, int height, float topZ);
    // Null outside the grid.
    DexelColumn *column(int x, int y);
    const DexelColumn *column(int x, int y) const;
    std::array<float, 3> dimensions() const { return {float(width), float(height), topZ}; }
    int widthInColumns() const { return width; }
    int heightInColumns() const { return height; }
    // Inside some interval, bounds included; the column by floor of x and y.
    bool isSolid(float x, float y, float z) const { return isSolid(x, y, z, nullptr); }
    // The same of the columns as cut from above down to `floors` (one per column, row-major,
    // infinity where none waits; null for none): what they hold once the cuts are made.
    bool isSolid(float x, float y, float z, const float *floors) const;

    std::array<float, 3> origin{};
    bool fourAxis = false;
    // Of a four-axis volume: where its millimetres from column (0, 0)'s bottom lie in the
    // scene, column-major. The renderers place the stock with it.
    std::array<float, 16> sceneFromVolume{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int width = 0;
    int height = 0;
    float topZ = 0;
    std::vector<DexelColumn> columns;
    // The stock texture last loaded for this volume (loadTextureImage).
    int textureWidth = 0;
    int textureHeight = 0;
    int textureChannels = 0;
    // Set by an owner that marks every row it writes (markRowsChanged): the device copies then
    // take only the rows marked since. Unset, each upload takes the whole stock.
    bool rowsTracked = false;
    // Rows [begin, end) written since the device copies last took them; `whole` after a change
    // of the stock's size or shape.
    struct ChangedRows
    {
        int begin = 0;
        int end = 0;
        bool whole = true;
        void cover(int from, int to);
        bool empty() const { return !whole && begin >= end; }
    };
    ChangedRows changedRows;
    void markRowsChanged(int begin, int end) { changedRows.cover(begin, end); }
    // The same of the floors an owner hands the casters beside the columns.
    ChangedRows changedFloorRows;
    void markFloorRowsChanged(int begin, int end) { changedFloorRows.cover(begin, end); }
    // Made by the first GPU frame; released with the volume or by releaseDeviceCopies.
    std::shared_ptr<DexelDeviceCopies> deviceCopies;

    // Columns kept as a height alone: [0, h] for the owner's floor h > 0 of the column, empty
    // for h <= 0, whatever the column itself holds (never less than that; see DexelSimulator,
    // the one owner that keeps any). None after initialise. A bit per column, each row in
    // words of its own, so threads on disjoint rows never share a word.
    bool topOnly(int x, int y) const
    {
        return topOnlyBits.empty()
                   ? false
                   : (topOnlyBits[std::size_t(y) * topOnlyWords + std::size_t(x) / 64] >>
                      (std::size_t(x) % 64)) & 1u;
    }
    void setTopOnly(int x, int y, bool kept);
    // Every column, when each is [0, topZ] with topZ above 0.
    void keepAllTopOnly();
    std::size_t topOnlyWords = 0;
    std::vector<std::uint64_t> topOnlyBits;
};

} // namespace DexelNS
