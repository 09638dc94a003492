#pragma once

// The grid records every pass producer of the height-map generator shares, the tag of a rotary
// pass point, and the ray records of the generator's hierarchy.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace fbvh {

// Most cells one grid may hold: 268 million (3 GiB of part-grid cells); a larger request is
// refused before anything is allocated.
constexpr std::uint64_t kMaxGridCells = std::uint64_t(1) << 28;

// width x height cells of (x, y, z), row-major: cell (c, r) is r * width + c. z is the value the
// producers work with; x and y the cell's position as the producer stored it.
class HeightGrid
{
public:
    // Zero-filled. Throws ToolpathArgumentError for a negative size and ToolpathError past
    // kMaxGridCells.
    HeightGrid(int width, int height);

    int width() const { return gridWidth; }
    int height() const { return gridHeight; }
    // (0, 0, 0) outside the grid.
    glm::vec3 cellAt(int c, int r) const;
    // Blended from the four cells around (c, r), a cell outside the grid counting as zero
    // (on either side); on the last column or row exactly, that cell unblended. A position no
    // int can hold counts as outside.
    glm::vec3 sampleBilinear(float c, float r) const;
    // Unchecked: callers pass indices inside the grid.
    void setCell(int c, int r, const glm::vec3 &value) { cells[index(c, r)] = value; }
    glm::vec3 *data() { return cells.get(); }
    const glm::vec3 *data() const { return cells.get(); }

private:
    std::size_t index(int c, int r) const { return std::size_t(r) * std::size_t(gridWidth) + std::size_t(c); }

    int gridWidth = 0;
    int gridHeight = 0;
    std::unique_ptr<glm::vec3[]> cells;
};

// The tool's height per cell, row-major, negative outside the tool's footprint.
class KnifeHeightMap
{
public:
    // Zero-filled; the same limits as HeightGrid.
    KnifeHeightMap(int width, int height);

    int width() const { return mapWidth; }
    int height() const { return mapHeight; }
    float at(int column, int row) const { return values[index(column, row)]; }
    // 0 outside the map.
    float cellAt(int column, int row) const;
    // As HeightGrid::sampleBilinear.
    float sampleBilinear(float column, float row) const;
    void set(int column, int row, float value) { values[index(column, row)] = value; }
    const float *data() const { return values.data(); }

private:
    std::size_t index(int c, int r) const { return std::size_t(r) * std::size_t(mapWidth) + std::size_t(c); }

    int mapWidth = 0;
    int mapHeight = 0;
    std::vector<float> values;
};

// What the rotary producers keep with each pass point.
struct PassPointTag
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t pointIndex = 0;
    std::int32_t layer = 0;
    std::int32_t step = 0;
    std::int32_t keep = 0;

    PassPointTag() = default;
    PassPointTag(std::int32_t c, std::int32_t r, std::int32_t index, std::int32_t layerIndex,
                 std::int32_t stepIndex, std::int32_t kept)
        : column(c), row(r), pointIndex(index), layer(layerIndex), step(stepIndex), keep(kept)
    {
    }
};

struct Ray
{
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    float tMin = 0.0f;
    float tMax = 3.4028235e38f;

    Ray() = default;
    Ray(const glm::vec3 &from, const glm::vec3 &towards, float nearest, float farthest)
        : origin(from), direction(towards), tMin(nearest), tMax(farthest)
    {
    }
};

// A ray prepared for the slab tests: octant signs, and the inverse direction with components
// below 2^-23 widened to +-2^-23 by their own sign, so no test multiplies zero by infinity.
struct RaySlabSetup
{
    int sx = 0;
    int sy = 0;
    int sz = 0;
    glm::vec3 scaledOrigin{0.0f};
    glm::vec3 invDirection{0.0f};

    static RaySlabSetup fromRay(const Ray &ray);
};

struct RayHit
{
    std::uint64_t triangle = 0;
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    bool present = false;
};

// How many of from, from + step, (from + step) + step, ... do not pass to: the positions a grid
// fill visits by the same additions. Throws ToolpathError when the step cannot move from or
// the count would pass kMaxGridCells, where the fill would not end or the grid not be held.
int accumulatedCount(float from, float to, float step);

// count + 1 evenly spaced points from a to b inclusive, w = 0; a and b closer than 1e-22 give
// count + 1 copies of a, and a count below 1 gives a alone.
void interpolateLine(std::vector<glm::vec4> &out, const glm::vec4 &a, const glm::vec4 &b,
                     int count);

} // namespace fbvh
