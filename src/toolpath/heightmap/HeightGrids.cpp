#include "HeightGrids.h"
#include "../ToolpathError.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fbvh {

namespace {

std::size_t checkedCells(int width, int height)
{
    if (width < 0 || height < 0)
        throw ToolpathArgumentError("height grid size must not be negative");
    const std::uint64_t cells = std::uint64_t(width) * std::uint64_t(height);
    if (cells > kMaxGridCells)
        throw ToolpathError("height grid of " + std::to_string(width) + " x " +
                            std::to_string(height) + " cells is too large");
    return std::size_t(cells);
}

float widenedInverse(float d)
{
    constexpr float kSmallest = 1.1920929e-7f;
    if (std::abs(d) < kSmallest)
        d = std::signbit(d) ? -kSmallest : kSmallest;
    return 1.0f / d;
}

// The bilinear blend of a grid's cells at (c, r); cell(i, j) gives zero outside.
template <typename T, typename Cell>
T blendCells(float c, float r, int width, int height, const Cell &cell)
{
    // Truncating a position beyond the int range would be undefined: such a position lies
    // outside every grid.
    if (!(std::abs(c) < 2.0e9f) || !(std::abs(r) < 2.0e9f))
        return T(0.0f);
    // Rounded down, not towards zero: just left of the first column the blend takes the
    // cells outside as zero like those past the last, rather than weighing the first two
    // columns by more than one and less than zero.
    const int i = int(std::floor(c)), j = int(std::floor(r));
    if (c == float(width - 1) || r == float(height - 1))
        return cell(i, j);
    const float fc = c - float(i), fr = r - float(j);
    return (cell(i, j) * (1.0f - fc) + cell(i + 1, j) * fc) * (1.0f - fr) +
           (cell(i, j + 1) * (1.0f - fc) + cell(i + 1, j + 1) * fc) * fr;
}

} // namespace

glm::vec3 HeightGrid::sampleBilinear(float c, float r) const
{
    return blendCells<glm::vec3>(c, r, gridWidth, gridHeight,
                                 [this](int i, int j) { return cellAt(i, j); });
}

float KnifeHeightMap::cellAt(int column, int row) const
{
    if (column < 0 || column >= mapWidth || row < 0 || row >= mapHeight)
        return 0.0f;
    return values[index(column, row)];
}

float KnifeHeightMap::sampleBilinear(float column, float row) const
{
    return blendCells<float>(column, row, mapWidth, mapHeight,
                             [this](int i, int j) { return cellAt(i, j); });
}

HeightGrid::HeightGrid(int width, int height)
    : gridWidth(width), gridHeight(height),
      cells(std::make_unique<glm::vec3[]>(checkedCells(width, height)))
{
}

glm::vec3 HeightGrid::cellAt(int c, int r) const
{
    if (c < 0 || c >= gridWidth || r < 0 || r >= gridHeight)
        return glm::vec3(0.0f);
    return cells[index(c, r)];
}

KnifeHeightMap::KnifeHeightMap(int width, int height)
    : mapWidth(width), mapHeight(height), values(checkedCells(width, height), 0.0f)
{
}

RaySlabSetup RaySlabSetup::fromRay(const Ray &ray)
{
    RaySlabSetup s;
    s.sx = std::signbit(ray.direction.x) ? 1 : 0;
    s.sy = std::signbit(ray.direction.y) ? 1 : 0;
    s.sz = std::signbit(ray.direction.z) ? 1 : 0;
    s.invDirection = glm::vec3(widenedInverse(ray.direction.x), widenedInverse(ray.direction.y),
                               widenedInverse(ray.direction.z));
    s.scaledOrigin = -ray.origin * s.invDirection;
    return s;
}

void interpolateLine(std::vector<glm::vec4> &out, const glm::vec4 &a, const glm::vec4 &b,
                     int count)
{
    out.clear();
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < 1e-22 || count < 1) {
        // A count of 0 between distinct points would divide by zero: the start alone.
        const int copies = d < 1e-22 ? count + 1 : 1;
        for (int i = 0; i < copies; ++i)
            out.emplace_back(a.x, a.y, a.z, 0.0f);
        return;
    }
    out.reserve(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double along = double(i) * (d / count);
        out.emplace_back(float(a.x + dx / d * along), float(a.y + dy / d * along),
                         float(a.z + dz / d * along), 0.0f);
    }
}

} // namespace fbvh
