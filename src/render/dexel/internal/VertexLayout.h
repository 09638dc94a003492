#pragma once

#include "../../internal/Gl.h"

namespace dexel_vertex {

// The simulation's line and solid vertices: two vec3 per vertex (position, then colour or
// normal), 24 bytes apart, at attributes 0 and 1 of the bound vertex array and buffer.
inline void bindTwoVec3Attributes()
{
    constexpr GLsizei kStride = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glVertexAttribDivisor(0, 0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void *>(3 * sizeof(float)));
    glVertexAttribDivisor(1, 0);
}

} // namespace dexel_vertex
