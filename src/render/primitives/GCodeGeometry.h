#pragma once

#include "Geometry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace toolpath {
struct Toolpath;
}

// Toolpath line list with one colour per point. The payload members belong
// to the toolpath preview code; they are only stored and copied here.
class GCodeGeometry : public Geometry
{
public:
    // The normal and uv of every point as the scene file stores them; the geometry holds
    // none (a toolpath has millions of points, and no material reads them), nor indices: it
    // draws its points in order.
    static constexpr glm::vec3 kNormal{0.0f, 1.0f, 0.0f};
    static constexpr glm::vec2 kUv{0.0f, 0.0f};

    GCodeGeometry();
    // The colours are taken over when handed in as a temporary: a toolpath's millions.
    GCodeGeometry(const std::vector<glm::vec3> &points, std::vector<glm::vec3> colours);
    Geometry *clone() const override;

    std::vector<std::int32_t> vertexTags;
    std::vector<std::int32_t> secondTags;
    std::vector<glm::vec3> pathPoints;
    std::vector<std::int64_t> pathEntries;
    std::pair<float, float> floatPair{0.0f, 0.0f};
    std::uint32_t unsignedValue = 0;
    double angleDegrees = 0.0;
    std::int64_t int64Value = 0;
    bool firstFlag = false;
    bool secondFlag = true;
    // The toolpath value the preview builder made this geometry from; null for one read from a
    // scene file. Shared, not copied: the scene's preview and the export read one immutable
    // value, and a clone shares it too.
    std::shared_ptr<const toolpath::Toolpath> sourceToolpath;
};
