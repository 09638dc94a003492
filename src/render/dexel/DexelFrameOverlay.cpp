/*
 * Holds a ray-cast picture in main memory and turns it into a textured quad when the view draws.
 * Setting or clearing a picture touches no GL object; draw makes the program, quad and texture on
 * first use and sends the floats while m_dirty is set. The floats stay in m_pending after the
 * upload, so a new context can be given the same picture again.
 */
#include "DexelFrameOverlay.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "../internal/ScreenQuad.h"

#include <utility>

namespace {

// Alpha carries the window depth, not an opacity: 1.0 is still drawn, while kNoHit (2.0) is
// discarded and leaves colour and depth untouched.
const char kFragment[] = R"(#version 330 core
in vec2 v_uv;
out vec4 fragColor;
uniform sampler2D frame;
void main()
{
    vec4 t = texture(frame, v_uv);
    if (t.a > 1.0)
        discard;
    fragColor = vec4(t.rgb, 1.0);
    gl_FragDepth = t.a;
}
)";

} // namespace

using namespace fenrik::render::internal;

DexelFrameOverlay::DexelFrameOverlay() = default;

DexelFrameOverlay::~DexelFrameOverlay()
{
    release();
}

void DexelFrameOverlay::release()
{
    if (m_context == 0)
        return;
    if (m_texture)
        releaseGlObject(m_context, GlObject::Texture, m_texture);
    if (m_vbo)
        releaseGlObject(m_context, GlObject::Buffer, m_vbo);
    if (m_vao)
        releaseGlObject(m_context, GlObject::VertexArray, m_vao);
    m_texture = m_vbo = m_vao = 0;
    m_context = 0;
    m_program.reset();
}

void DexelFrameOverlay::setFrame(int width, int height, std::vector<float> rgbDepth)
{
    // The upload reads width x height x 4 floats, so a shorter buffer would be read past its end;
    // 640 x 480 needs 1,228,800. The casts come before the product, which could overflow an int.
    if (width <= 0 || height <= 0 ||
        rgbDepth.size() < std::size_t(width) * std::size_t(height) * 4) {
        clear();
        return;
    }
    m_width = width;
    m_height = height;
    m_pending = std::move(rgbDepth);
    m_dirty = true;
}

void DexelFrameOverlay::clear()
{
    m_width = m_height = 0;
    m_pending.clear();
    m_dirty = false;
}

void DexelFrameOverlay::draw()
{
    if (!hasFrame() || !glReady())
        return;
    // A view that got a new context starts its objects afresh.
    if (m_context != currentGlContext()) {
        release();
        m_context = currentGlContext();
        m_dirty = !m_pending.empty();
    }
    if (!m_program)
        m_program.reset(ShaderProgram::create(kScreenQuadVertex, kFragment));
    if (!m_program->isValid())
        return;
    if (!m_vao)
        createScreenQuad(m_vao, m_vbo);
    if (!m_texture) {
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        // Linear filtering would mix depths across the stock's edge: halfway between 0.4 and 2.0
        // lies 1.2, which the shader discards.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (m_dirty) {
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, m_width, m_height, 0, GL_RGBA, GL_FLOAT,
                     m_pending.data());
        m_dirty = false;
    }
    GLint savedVao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
    m_program->use();
    m_program->setTexture("frame", m_texture);
    // GL writes depth only while the depth test is enabled, so gl_FragDepth needs this as well as
    // the depth mask.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(static_cast<GLuint>(savedVao));
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}
