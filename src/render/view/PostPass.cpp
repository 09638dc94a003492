/*
 * Draws one full-screen quad with the pass's program, feeding it the camera's matrices and
 * position and the textures listed in inputTextures. The target is whatever frame buffer the
 * caller has bound. The quad is made at the first draw and kept until the destructor.
 */
#include "internal/PostPass.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "../internal/ScreenQuad.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>

PostPass::~PostPass()
{
    // A pass that never drew has no quad, and GL calls are made only while GL is ready.
    if (quadVao && fenrik::render::internal::glReady()) {
        glDeleteBuffers(1, &quadVbo);
        glDeleteVertexArrays(1, &quadVao);
    }
}

void PostPass::draw(Camera *camera)
{
    if (!program) {
        std::fputs("POSTPass shader not ready", stdout);
        return;
    }
    if (!quadVao)
        fenrik::render::internal::createScreenQuad(quadVao, quadVbo);
    program->use();
    const glm::mat4 view = glm::lookAtRH(camera->eye, camera->target, camera->up);
    const int rect = program->uniformLocation("rect");
    if (rect >= 0)
        glUniform4f(rect, -1.0f, 1.0f, 2.0f, -2.0f);
    program->setVec2("viewport_size", glm::vec2(camera->width, camera->height));
    program->setVec3("cam_pos", camera->eye);
    // The size of one pixel in texture coordinates, not the pixel count: a width of 800 gives
    // 0.00125.
    program->setVec2("resolution", glm::vec2(1.0f / camera->width, 1.0f / camera->height));
    program->setMat4("view", view);
    program->setMat4("proj", camera->projectionMatrix());
    program->setMat4("inv_view", glm::inverse(view));
    GLint unit = 0;
    // Units are handed out in the order of the container, and each sampler is told the unit its
    // texture got.
    for (const auto &[sampler, texture] : inputTextures) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture.first);
        program->setInt(sampler.c_str(), unit);
        ++unit;
    }
    glBindVertexArray(quadVao);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    const char *names[2] = {"position", "uv"};
    for (int i = 0; i < 2; ++i) {
        const GLint loc = glGetAttribLocation(program->program, names[i]);
        // A program that does not use the attribute has no location for it.
        if (loc == -1)
            continue;
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribDivisor(static_cast<GLuint>(loc), 0);
        // A vertex is four floats, 16 bytes: position at offset 0, uv at offset 8.
        glVertexAttribPointer(static_cast<GLuint>(loc), 2, GL_FLOAT, GL_FALSE, 16,
                              reinterpret_cast<const void *>(static_cast<std::size_t>(i * 8)));
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUseProgram(0);
    glBindVertexArray(0);
}
