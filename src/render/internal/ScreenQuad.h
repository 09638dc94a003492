#pragma once

// Pieces of the passes that draw over the whole target.
namespace fenrik::render::internal {

// A whole vertex stage: position (location 0) in clip space, uv (location 1)
// handed on to the fragment stage as v_uv.
extern const char *const kScreenQuadVertex;

// Makes a vertex array of two triangles covering clip space, position and uv
// at locations 0 and 1, for glDrawArrays(GL_TRIANGLES, 0, 6). The vertex
// array and array buffer bindings are left as they were.
void createScreenQuad(unsigned int &vertexArray, unsigned int &buffer);

} // namespace fenrik::render::internal
