/*
 * Hands out process-wide serial numbers and folds the current GL state into a running digest.
 * digestDrawState only queries GL and changes none of its state; since the mixing depends on
 * order, values must keep their slots for digests to compare.
 */
#include "Digest.h"

#include "Gl.h"

#include <atomic>

namespace fenrik::render::internal {

std::uint64_t nextContentSerial()
{
    // The atomic increment gives distinct numbers even to threads calling at once.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::uint64_t digestDrawState(std::uint64_t h)
{
    GLint state[17] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &state[0]);
    glGetIntegerv(GL_VIEWPORT, &state[1]);
    // Slots 5 and 6 are both set aside, since GL may return separate front and back modes.
    glGetIntegerv(GL_POLYGON_MODE, &state[5]);
    glGetIntegerv(GL_CULL_FACE_MODE, &state[7]);
    glGetIntegerv(GL_FRONT_FACE, &state[8]);
    state[9] = glIsEnabled(GL_CULL_FACE);
    state[10] = glIsEnabled(GL_BLEND);
    state[11] = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean masks[5] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, masks);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &masks[4]);
    for (int i = 0; i < 5; ++i)
        state[12 + i] = masks[i];
    h = digestMix(h, currentGlContext());
    for (const GLint v : state)
        h = digestMix(h, static_cast<std::uint32_t>(v));
    // Line and point sizes, polygon offset and depth range: whatever the last draw left.
    GLfloat sizes[7] = {};
    glGetFloatv(GL_LINE_WIDTH, &sizes[0]);
    glGetFloatv(GL_POINT_SIZE, &sizes[1]);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &sizes[2]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &sizes[3]);
    glGetFloatv(GL_DEPTH_RANGE, &sizes[4]);
    // One power of two per flag keeps all sixteen combinations apart: polygon offset with depth
    // clamp gives 5.
    sizes[6] = static_cast<GLfloat>(glIsEnabled(GL_POLYGON_OFFSET_FILL)) +
               2.0f * static_cast<GLfloat>(glIsEnabled(GL_PROGRAM_POINT_SIZE)) +
               4.0f * static_cast<GLfloat>(glIsEnabled(GL_DEPTH_CLAMP)) +
               8.0f * static_cast<GLfloat>(glIsEnabled(GL_LINE_SMOOTH));
    h = digestMixFloats(h, sizes, 7);
    // With the scissor test off the box clips nothing, so a change in it leaves the digest alone.
    if (state[11]) {
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (const GLint v : box)
            h = digestMix(h, static_cast<std::uint32_t>(v));
    }
    return h;
}

} // namespace fenrik::render::internal
