#include "HeightGrids.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fbvh {

namespace {

std::size_t checkedCells(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("height grid size must not be negative");
    const std::uint64_t cells = std::uint64_t(width) * std::uint64_t(height);
    if (cells > kMaxGridCells)
        throw std::length_error("height grid of " + std::to_string(width) + " x " +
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

} // namespace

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
