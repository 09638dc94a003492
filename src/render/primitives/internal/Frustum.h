#pragma once

#include "../../core/Camera.h"

#include <array>

// Six planes; the first four bound a selection rectangle at its sides.
struct Frustum
{
    std::array<FrustumPlane, 6> planes;

    // Strictly on the inner side of planes 0-3 (and 4-5 with allSix).
    bool containsPoint(const glm::vec3 &p, bool allSix) const;
};
