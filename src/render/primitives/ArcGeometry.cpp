/*
 * Turns an arc's centre, radius and angles into separate line pairs in a plane of constant z. The
 * fields keep the values last given even when these yield no arc and the attributes are cleared.
 */
#include "internal/ArcGeometry.h"

#include <cmath>

namespace {
constexpr float kMaxArcChords = 65536.0f;
} // namespace

ArcGeometry::ArcGeometry()
{
    drawMode = kDrawLines;
}

Geometry *ArcGeometry::clone() const
{
    auto *copy = new ArcGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void ArcGeometry::setArc(float cx, float cy, float r, float startAngle, float endAngle,
                         float zValue)
{
    centerX = cx;
    centerY = cy;
    radius = r;
    z = zValue;
    const float sweep = endAngle - startAngle;
    // One chord per 0.005 of arc length, rounded: radius 1 over a quarter turn gives 314.66, so
    // 314 chords. An end angle below the start angle gives a negative count for a positive radius
    // and so an empty arc. A non-finite r or endAngle makes this value non-finite too, which is
    // why neither is tested by itself below.
    const float chords = sweep * r / 0.005f + 0.5f;
    // The count is an integer: a value that is not finite must not reach
    // the conversion, and a huge arc must not exhaust the memory.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(zValue) ||
        !std::isfinite(startAngle) || !std::isfinite(chords) || chords < 1.0f) {
        segmentCount = 0;
        clearAttributes();
        return;
    }
    segmentCount =
        chords >= kMaxArcChords ? static_cast<int>(kMaxArcChords) : static_cast<int>(chords);
    const float step = sweep / static_cast<float>(segmentCount);
    // Angles are worked out from the index rather than summed, so rounding errors do not build up
    // along the arc.
    const auto at = [&](int i) {
        const float a = startAngle + static_cast<float>(i) * step;
        return glm::vec3(cx + r * std::cos(a), cy + r * std::sin(a), zValue);
    };
    std::vector<glm::vec3> points;
    std::vector<std::uint32_t> order;
    points.reserve(static_cast<std::size_t>(segmentCount) * 2);
    for (int i = 0; i < segmentCount; ++i) {
        points.push_back(at(i));
        points.push_back(at(i + 1));
        order.push_back(static_cast<std::uint32_t>(2 * i));
        order.push_back(static_cast<std::uint32_t>(2 * i + 1));
    }
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(0.0f)));
    indices.setData(order);
    uploadBuffers(false, false);
}
