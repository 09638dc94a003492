/*
 * Gives the defaults a shape keeps unless it overrides them: join refuses and transform does
 * nothing.
 */
#include "internal/Geometry2D.h"

#include <glm/geometric.hpp>

namespace dxfwrap {

Geometry2D::~Geometry2D() = default;

std::unique_ptr<Geometry2D> Geometry2D::clone() const
{
    return std::make_unique<Geometry2D>(*this);
}

bool Geometry2D::join(Geometry2D *)
{
    return false;
}

void Geometry2D::transform(const glm::mat2 &, const glm::vec2 &) {}

bool samePoint(const glm::vec2 &a, const glm::vec2 &b)
{
    // Strictly less, so NaN coordinates match nothing, not even themselves.
    return glm::distance(a, b) < 1e-4f;
}

} // namespace dxfwrap
