// The DXF reader on any bytes: dime's parse and our conversion of its
// entities, blocks and texts. Drawings come from files the user picks.

#include <import/dxf/internal/Arc.h>
#include <import/dxf/internal/Circle.h>
#include <import/dxf/internal/DxfReader.h>
#include <import/dxf/internal/LineList.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool finitePoints(const std::vector<glm::vec2> &points)
{
    for (const glm::vec2 &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const dxfwrap::DxfReader reader(reinterpret_cast<const char *>(data), size);
    long long points = 0;
    for (const auto &g : reader.geometries) {
        switch (g->type) {
        case dxfwrap::Geometry2D::TypeLineList: {
            const auto &p = static_cast<const dxfwrap::LineList &>(*g).points;
            if (p.empty() || !finitePoints(p))
                __builtin_trap();
            points += static_cast<long long>(p.size());
            break;
        }
        case dxfwrap::Geometry2D::TypeArc: {
            const auto &a = static_cast<const dxfwrap::Arc &>(*g);
            if (a.points.size() < 2 || !finitePoints(a.points))
                __builtin_trap();
            points += static_cast<long long>(a.points.size());
            break;
        }
        case dxfwrap::Geometry2D::TypeCircle:
            if (!std::isfinite(static_cast<const dxfwrap::Circle &>(*g).radius))
                __builtin_trap();
            break;
        default:
            break;
        }
    }
    // Joined pieces move their points, so the sum may exceed the budget by
    // at most what the budget admitted once more.
    if (points > 2 * dxfwrap::kMaxDxfPoints)
        __builtin_trap();
    return 0;
}
