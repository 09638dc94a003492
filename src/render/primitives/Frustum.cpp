/*
 * Tests points against bounding planes and keeps one process-wide stock clip pointer, stored as
 * given and never deleted here.
 */
#include "internal/Frustum.h"

#include "StockClip.h"

#include <glm/geometric.hpp>

namespace {
const StockClip *currentStockClip = nullptr;
}

bool Frustum::containsPoint(const glm::vec3 &p, bool allSix) const
{
    const std::size_t count = allSix ? 6 : 4;
    for (std::size_t i = 0; i < count; ++i) {
        // A point exactly on a plane gives 0 and counts as outside.
        if (glm::dot(p - planes[i].point, planes[i].normal) <= 0.0f)
            return false;
    }
    return true;
}

void setStockClip(const StockClip *clip)
{
    currentStockClip = clip;
}

const StockClip *stockClip()
{
    return currentStockClip;
}
