#pragma once

#include "CompressedVolume.h"

#include <stocksim/ToolDexelMap.h>
#include <stocksim/ToolSweep.h>

#include <QString>

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

// The in-program simulator's tool solids: the body, a profile revolved about its axis and
// tilted about X by the move's angle, cut as the milling library's solid stamp does, so each
// column loses the body's own intervals along its centre line. The position is the tip.
// Positions in cells (0.1 mm), dimensions in millimetres.
namespace DexelNS {

// Columns [c0, c1) x [r0, r1) of a volume; empty when c0 >= c1 or r0 >= r1.
struct ColumnRect
{
    int c0 = std::numeric_limits<int>::max();
    int c1 = std::numeric_limits<int>::min();
    int r0 = std::numeric_limits<int>::max();
    int r1 = std::numeric_limits<int>::min();
    bool empty() const { return c0 >= c1 || r0 >= r1; }
    void cover(int x0, int x1, int y0, int y1)
    {
        c0 = std::min(c0, x0);
        c1 = std::max(c1, x1);
        r0 = std::min(r0, y0);
        r1 = std::max(r1, y1);
    }
};

// An upright solid's stamp as bottoms: one interval along every column it reaches, so a
// placement whose tops all clear the stock removes everything of a column above its bottom.
struct BottomStamp
{
    // One per place of the tip within its cell, as the solid stamp has them.
    static constexpr int kGrids = 16;
    // Columns the floor's row loop lowers at once.
    static constexpr std::int64_t kBlock = 8;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Floats from one row of bottoms to the next: the width and a block less one more of
    // infinity, so whole blocks from anywhere in a row read past its end without lowering.
    std::int64_t stride = 0;
    // Per grid of the solid stamp: the bottom of each column (infinity where the solid misses
    // it), `stride` apart per row, the span [first, second) of finite columns of each row, and
    // the lowest top; no bottoms and a lowest top of -infinity for a grid the stamp lacks.
    std::array<std::vector<float>, std::size_t(kGrids)> bottoms;
    std::array<std::vector<std::pair<std::int32_t, std::int32_t>>, std::size_t(kGrids)> rows;
    std::array<float, std::size_t(kGrids)> lowestTop{};
    // Per grid, the box of its finite columns: rows [0, 1), columns [2, 3); empty without any.
    std::array<std::array<std::int32_t, 4>, std::size_t(kGrids)> extent{};
    // Per grid, whether every finite bottom holds the same bits (a flat end's), and which.
    std::array<bool, std::size_t(kGrids)> level{};
    std::array<float, std::size_t(kGrids)> levelBottom{};
    // The least of those.
    float lowest = std::numeric_limits<float>::infinity();
};

class FloorSpans;

class Tool
{
public:
    virtual ~Tool() = default;

    // Position (cells) and angle (degrees about +X); the axis turns from +Z to
    // (0, -sin a, cos a), taken as the axis at the angle's quarter-turn class's angle in
    // [0, 90] mirrored along Y and/or Z, so the solids of one class are exact mirrors of one
    // another. Marks the footprint stale when this tool's angle changed.
    float setPose(float x, float y, float z, float angleDegrees);
    // Rebuilds the stamp that cuts when stale or empty: the class's solid at its angle in
    // [0, 90], which this one cuts with mirrored. With `shareWith`, a solid of the same body
    // and class holding its stamp, that stamp is shared instead of made again; it is the same
    // either way. Only the grids in `grids` (see stampGridAt) need be made, and a stamp
    // lacking some of them gains them: a turned solid met at a few points reads one or two of
    // its sixteen, an upright one on a program of round coordinates a few. Throws
    // std::length_error for a body wider than any G-code tool.
    void buildFootprint(const Tool *shareWith = nullptr,
                        std::uint32_t grids = stocksim::SolidStamp::kAllGrids);
    // The grid of the stamp a cut with the tip at (x, y) cells reads, as a bit of `grids`;
    // 0 for a point that is not finite.
    std::uint32_t stampGridAt(float x, float y) const { return gridLocator().gridAt(x, y); }
    // stampGridAt's part that depends on the pose alone, for a run of placements of one pose.
    struct GridLocator
    {
        double cornerX = 0;
        double cornerY = 0;
        bool flipY = false;
        std::uint32_t gridAt(float x, float y) const;
    };
    GridLocator gridLocator() const;
    // Cuts that read a grid the stamp lacks, each made with a whole stamp of its own: none
    // when the stamp was built for what it cuts.
    std::uint64_t wholeStampCuts() const { return m_wholeStampCuts.load(); }
    // The stamp held, shared by the solids of a class that were built from one another; null
    // when none.
    const void *stampKey() const { return m_map.solidCache.get(); }
    // The angle in [0, 90] of this pose's class: a, 180 - a, a - 180 or 360 - a.
    float classAngle() const { return m_classAngle; }
    // Throws std::length_error, as buildFootprint would, for a body at this pose wider than
    // any G-code tool.
    void checkFootprint() const;
    // Whether buildFootprint has something to do.
    bool needsBuild() const { return m_dirty || !m_map.solidCache; }
    bool needsBuild(std::uint32_t grids) const
    {
        return needsBuild() || (m_map.solidCache->gridsMade & grids) != grids;
    }
    // Memory the stamp holds (the inspection footprint and an upright solid's bottoms aside:
    // one tool's bottoms, against the thousands of angles a four-axis program may stamp;
    // whole, though other solids may share it), and its release: the next build makes it
    // again.
    std::size_t stampBytes() const;
    void releaseStamp();
    // Upright bodies' stamps are kept across solids and simulators, so a program loaded again
    // does not make them anew; this forgets them (solids holding one keep theirs).
    static void dropKeptStamps();
    void cutAtPose(CompressedVolume &volume) const;
    // Cuts with the tip at (x, y, z) cells; only rows [rowBegin, rowEnd) of the volume, so
    // threads may cut disjoint bands of rows at once.
    void cutAt(CompressedVolume &volume, float x, float y, float z, int rowBegin = 0,
               int rowEnd = std::numeric_limits<int>::max()) const;
    // The cut of cutAt gathered instead: lowers `floor` (one float per column of `volume`,
    // row-major) to the solid's bottom wherever it reaches within rows [rowBegin, rowEnd),
    // and widens `touched` to cover what it lowered. Only for a placement that removes
    // everything above its bottom from each column it reaches, the stock being no higher
    // than volume.topZ: false, having done nothing, for any other (a tilted or turned solid,
    // or one whose top dips into the stock there).
    // With `spans`, a placement of one bottom across its stamp leaves its rows there instead.
    bool lowerFloor(const CompressedVolume &volume, float *floor, float x, float y, float z,
                    int rowBegin, int rowEnd, ColumnRect &touched,
                    FloorSpans *spans = nullptr) const;
    // Whether lowerFloor takes a placement at height z on a stock no higher than `ceiling`
    // wherever its tip lies in its cell.
    bool lowersFloor(float z, float ceiling) const
    {
        return m_bottoms && !m_flipY && !m_flipZ && m_map.solidCache &&
               z + m_bottoms->lowest >= ceiling;
    }
    // The rows a cut with the tip at row coordinate y may reach: [first, second).
    std::pair<int, int> rowsReached(float y) const;
    // The same of the columns, along x.
    std::pair<int, int> columnsReached(float x) const;
    int footprintWidth() const { return maxX - minX + 1; }
    int footprintHeight() const { return maxY - minY + 1; }

    int type() const { return m_type; }
    bool dirty() const { return m_dirty; }
    double radius() const { return m_radius; }
    double length() const { return m_length; }
    const std::array<double, 3> &axis() const { return m_axis; }
    const std::array<double, 3> &position() const { return m_position; }
    // The body's intervals along the vertical line at whole cell offsets from the tip, for
    // inspection, made on first use after each build; the cut takes its own places of the tip
    // within a cell. Empty before the first build.
    const std::vector<DexelColumn> &footprint() const;
    // The cell at offset (x, y) from the position; null outside the footprint.
    const DexelColumn *footprintCell(int x, int y) const;
    // The profile cut with, in cells: radius and axial distance from the tip.
    const std::vector<float> &profileRadii() const { return m_map.solidRadii; }
    const std::vector<float> &profileHeights() const { return m_map.solidHeights; }
    void setRadius(double radius);
    void setLength(double length);

    // Inspection dumps of the footprint as last built, to path + ".raw" (one float per cell,
    // the first interval's bottom, 0 when empty) and path + ".tga" (those bottoms in grey).
    // False with `error` set when the file cannot be written; the previous file stays.
    bool writeFootprintRaw(const QString &path, QString *error = nullptr) const;
    bool writeFootprintTga(const QString &path, QString *error = nullptr) const;

    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;

protected:
    // Throws std::invalid_argument "Dexel tool radius must be positive" for a radius that is
    // not above 0 and "Dexel tool length must not be negative" likewise.
    Tool(int type, double radius, double length);
    // Horizontal reach of the body around its axis.
    virtual double reach() const { return m_radius; }
    // The body's profile in millimetres: radii and axial distances from the tip, rising.
    virtual void profile(std::vector<float> &radii, std::vector<float> &heights) const;

private:
    void cut(CompressedVolume &volume, double x, double y, double z, int rowBegin,
             int rowEnd) const;
    // The cells [minX, maxX] x [minY, maxY] from the tip the body reaches at this pose.
    std::array<int, 4> reachedCells() const;
    // The map the stamp is made from: the class's solid, unmirrored.
    stocksim::ToolDexelMap stampSource() const;

    int m_type;
    bool m_dirty = true;
    mutable std::vector<DexelColumn> m_footprint;
    // The body in cells as the milling library's map of a solid, with its stamp.
    stocksim::ToolDexelMap m_map;
    // Of an upright solid, that stamp's bottoms; null otherwise.
    std::shared_ptr<const BottomStamp> m_bottoms;
    std::array<double, 3> m_position{};
    std::array<double, 3> m_axis{0.0, 0.0, 1.0};
    double m_radius;
    double m_length;
    // This tool's last angle: a tool posed at another tool's angle still rebuilds.
    float m_lastAngle = -10000.0f;
    float m_classAngle = 0.0f;
    bool m_flipY = false;
    bool m_flipZ = false;
    mutable std::atomic<std::uint64_t> m_wholeStampCuts{0};
};

// A ball end and above it a cylinder up to `length` from the tip.
class ToolSphere : public Tool
{
public:
    ToolSphere(double radius, double length) : Tool(0, radius, length) {}

protected:
    void profile(std::vector<float> &radii, std::vector<float> &heights) const override;
};

// A flat end: a cylinder of `length`.
class ToolCylinder : public Tool
{
public:
    ToolCylinder(double radius, double length) : Tool(1, radius, length) {}
};

// A ball end of `radius` under a cone of `halfAngleDegrees` that widens to `topRadius`, then a
// cylinder up to `length` from the tip: a tapered ball nose, whose ball is far smaller than its
// shank.
class ToolTaperedBall : public Tool
{
public:
    ToolTaperedBall(double radius, double length, float topRadius, float halfAngleDegrees);

protected:
    double reach() const override;
    void profile(std::vector<float> &radii, std::vector<float> &heights) const override;

private:
    float m_topRadius;
    float m_halfAngle;
};

// The radius runs linearly from `radius` at the position to `topRadius` at the far end.
class ToolPyramid : public Tool
{
public:
    ToolPyramid(double radius, double length, float topRadius);
    float topRadius() const { return m_topRadius; }

protected:
    double reach() const override;
    void profile(std::vector<float> &radii, std::vector<float> &heights) const override;

private:
    float m_topRadius;
};

// Which tiles of a volume's columns may hold a floor still to be cut (see PlacementCutter), so
// floors may wait past one run of placements and only the tiles holding some are visited when
// the stock is read. Threads may mark and settle tiles of disjoint bands of kRows-aligned rows
// at once.
class FloorTiles
{
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 32;
    // Nothing marked, for a volume of width x height columns.
    void reset(int width, int height);
    void mark(const ColumnRect &rect);
    bool any() const;
    // Whether a tile may hold a floor over a column kept whole (not as a height alone).
    bool anyPending() const;
    // Tiles marked.
    std::size_t marked() const;
    // Cuts every column of the marked tiles that meet `within` to its floor, sets those floors
    // back to infinity and unmarks the tiles; the columns of the tiles it cut. A column the
    // volume keeps as a height alone (CompressedVolume::topOnly) is cut to it and keeps it as
    // its floor; one the cut leaves a single interval from 0 becomes such a column. With
    // `pendingOnly` the columns kept as heights are left as they are, and their tiles stay
    // marked for the next settle without it.
    ColumnRect settle(CompressedVolume &volume, float *floor, const ColumnRect &within,
                      bool pendingOnly = false);
    // Makes the columns of `within` kept as heights alone whole columns again, their floors
    // back to infinity, for a cut that writes them: their tiles must have been settled first.
    static void expandTops(CompressedVolume &volume, float *floor, const ColumnRect &within);

private:
    // A tile's mark: floors may wait there, or only columns kept as heights may be ahead of
    // what they hold.
    static constexpr std::uint8_t kHeights = 1;
    static constexpr std::uint8_t kPending = 2;
    int m_across = 0;
    int m_down = 0;
    std::vector<std::uint8_t> m_marked;
};

// The column at (x, y) as the volume and `floors` (as CompressedVolume::isSolid takes them;
// null for none) hold it: cut down to its floor, or built from its height alone where the
// volume keeps it so; an empty column outside the grid.
DexelColumn columnAsCut(const CompressedVolume &volume, const float *floors, int x, int y);

// The floors of a run of level placements at one height, gathered as one span per row: a flat
// end's sweep along a row lowers each of its columns once, not once per placement. A span
// that neither meets nor touches the row's last one lowers the floor for that one first.
class FloorSpans
{
public:
    // Rows [rowBegin, rowEnd) of a volume `width` columns wide.
    void reset(int rowBegin, int rowEnd, std::int64_t width);
    // The height the spans added next go down to.
    void lower(float *floor, float bottom);
    // Stamp rows [j0, j1) of `rows` (spans of stamp columns, cut to [k0, k1)), stamp row j on
    // volume row row0 + j and stamp column k on volume column column0 + k, to go down to that
    // height; the columns they cover. `box` bounds the stamp's spans (rows [0, 1), columns
    // [2, 3)): a stamp within the cut covers just that.
    ColumnRect addRows(float *floor, const std::pair<std::int32_t, std::int32_t> *rows,
                       std::int64_t j0, std::int64_t j1, std::int64_t k0, std::int64_t k1,
                       std::int64_t row0, std::int64_t column0,
                       const std::array<std::int32_t, 4> &box);
    // Lowers the floor under every span held, and holds none.
    void write(float *floor);

private:
    void writeRow(float *floor, std::int64_t row);
    std::int64_t m_rowBegin = 0;
    std::int64_t m_width = 0;
    float m_bottom = 0.0f;
    // Per row of the band, [first, second) columns; empty where first >= second.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_spans;
    // Rows of the band holding one, within [m_low, m_high).
    std::int64_t m_low = 0;
    std::int64_t m_high = 0;
};

// Cuts placements of tools with their tips at (x, y, z) cells, in order, within rows
// [rowBegin, rowEnd) of the volume, leaving the stock byte for byte as cutAt one after another
// does. Placements that remove everything above their bottoms (see Tool::lowerFloor) only
// lower a floor per column; each column is cut to its floor once, when another kind of
// placement reaches it or at flush. `floor` holds one float per column, infinity wherever
// nothing is pending, and is left so by flush; cutters of disjoint rows may share it. With
// `tiles`, the floors left at the end stay pending, marked there, for a later cutter or
// FloorTiles::settle to cut once finish has put the cutter's last spans into them; the rows
// must then start and end on multiples of FloorTiles::kRows (or the volume's end).
class PlacementCutter
{
public:
    PlacementCutter(CompressedVolume &volume, float *floor, int rowBegin, int rowEnd,
                    FloorTiles *tiles = nullptr);
    void cut(const Tool &tool, float x, float y, float z);
    // Cuts what is pending in the cutter's rows; call before reading the stock.
    void flush();
    // With tiles: leaves every floor gathered so far in the floors, pending there.
    void finish();

private:
    CompressedVolume &m_volume;
    float *m_floor;
    int m_rowBegin;
    int m_rowEnd;
    FloorTiles *m_tiles;
    ColumnRect m_pending;
    FloorSpans m_spans;
};

// Whether floors are lowered with the processor's widest vectors where it has them (the
// default) or with the narrower ones every processor has: the same bits either way.
void useWideFloors(bool use);

// Removes [z + bottom, z + top] of every interval of `cut` from `column`. Pieces of no length
// are dropped; when the pieces outgrow the column, the two closest are merged, so material is
// never lost to the capacity.
void subtractDexelInterval(DexelColumn &column, const DexelColumn &cut, float z);

// Where a ray enters and leaves a solid; `hit` false when it misses.
struct RaySolidHit
{
    bool hit = false;
    glm::vec3 entry{0.0f};
    glm::vec3 exit{0.0f};
};

// The side of the cylinder of `radius` around the segment start..end, between the two end
// planes. A ray along the axis has no side hit.
RaySolidHit intersectRayCylinderSegment(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                        const glm::vec3 &origin, const glm::vec3 &direction);
// The capsule around start..end: the cylinder side between the end planes, rounded by the
// spheres of `radius` at both ends.
RaySolidHit intersectRayCapsule(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                const glm::vec3 &origin, const glm::vec3 &direction);
// The point where the ray meets the plane; the origin for a ray parallel to it.
glm::vec3 intersectRayPlane(const glm::vec3 &planePoint, const glm::vec3 &normal,
                            const glm::vec3 &origin, const glm::vec3 &direction);
// Ascending distances t >= 0 (in units of |direction|) where the ray meets the closed
// cylinder from `base` along `axis` (its length is the height): the side within the height,
// and the two caps within the radius.
std::vector<float> intersectRayCylinderRoots(const glm::vec3 &origin, const glm::vec3 &direction,
                                             const glm::vec3 &base, const glm::vec3 &axis,
                                             float radius);

} // namespace DexelNS
