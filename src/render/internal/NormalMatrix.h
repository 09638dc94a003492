#pragma once

// The matrix that carries normals through a transform: the inverse transpose of its linear
// part, so they stay perpendicular to their surfaces under non-uniform scale.

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace fenrik::render::internal {

inline glm::mat3 normalMatrix(const glm::mat4 &transform)
{
    return glm::transpose(glm::inverse(glm::mat3(transform)));
}

} // namespace fenrik::render::internal
