/*
 * Turns a vertex list into running pixel lengths and feeds them to a shader attribute. bind
 * recomputes them on each call that has a camera, lets reserve make a new buffer when the present
 * one does not serve, then uploads. Buffer name, capacity and owning context belong together and
 * are set together in reserve.
 */
#include "internal/DashDistances.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::render::internal {

DashDistances::~DashDistances()
{
    releaseGlObject(ownerContext, GlObject::Buffer, distanceBuffer);
}

std::vector<float> DashDistances::compute(const std::vector<glm::vec3> &positions,
                                          const Camera &camera)
{
    std::vector<float> out(positions.size(), 0.0f);
    const glm::mat4 m = camera.projectionMatrix() * camera.viewMatrix();
    const float halfW = camera.width / 2.0f;
    const float halfH = camera.height / 2.0f;
    float previousX = 0.0f, previousY = 0.0f, total = 0.0f;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const glm::vec4 clip = m * glm::vec4(positions[j], 1.0f);
        const float sx = clip.x / clip.w * halfW + halfW;
        const float sy = clip.y / clip.w * halfH + halfH;
        // The first vertex stays at 0; screen points (0, 0), (3, 4) and (3, 10) give 0, 5 and 11.
        if (j > 0)
            total += std::sqrt((sx - previousX) * (sx - previousX) +
                               (sy - previousY) * (sy - previousY));
        out[j] = total;
        previousX = sx;
        previousY = sy;
    }
    return out;
}

void DashDistances::reserve(unsigned int bytes)
{
    if (!glReady() || bytes <= capacity)
        return;
    // Must come before ownerContext is overwritten, as the old buffer is released under the
    // context that made it.
    releaseGlObject(ownerContext, GlObject::Buffer, distanceBuffer);
    glGenBuffers(1, &distanceBuffer);
    ownerContext = currentGlContext();
    glBindBuffer(GL_ARRAY_BUFFER, distanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    capacity = bytes;
}

void DashDistances::bind(ShaderProgram &program, const std::vector<glm::vec3> &positions,
                         const Camera *camera)
{
    if (!camera)
        return;
    distances = compute(positions, *camera);
    const auto bytes = static_cast<unsigned int>(distances.size() * sizeof(float));
    if (distanceBuffer == 0 || ownerContext != currentGlContext() || bytes > capacity) {
        // Zeroing the capacity gets past the early return in reserve when the context has changed
        // but the size would still fit.
        capacity = 0;
        // The minimum of 4 bytes gives an empty list a buffer as well; a request for 0 would
        // return early.
        reserve(std::max(bytes, 4u));
    }
    glBindBuffer(GL_ARRAY_BUFFER, distanceBuffer);
    if (bytes > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, distances.data());
    program.bindAttributeBuffer("distance", distanceBuffer, 1, GL_FLOAT, false, 0, 0);
}

} // namespace fenrik::render::internal
