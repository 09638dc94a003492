/*
 * Supplies the vertex stage and the vertex data for passes that cover the whole target; the buffer
 * interleaves position and uv as the shader's locations 0 and 1 read them, and a GL context must
 * be current when it is made.
 */
#include "internal/ScreenQuad.h"

#include "internal/Gl.h"

namespace fenrik::render::internal {

const char *const kScreenQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 v_uv;
void main()
{
    v_uv = uv;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

void createScreenQuad(unsigned int &vertexArray, unsigned int &buffer)
{
    GLint savedVao = 0, savedBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
    const float quad[24] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1,
                            -1, -1, 0, 0, 1, 1,  1, 1, -1, 1, 0, 1};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // A vertex is four floats, x y u v: 16 bytes apart, with uv starting at byte 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void *>(8));
    glBindVertexArray(static_cast<GLuint>(savedVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
}

} // namespace fenrik::render::internal
