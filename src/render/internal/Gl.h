#pragma once

// The generated OpenGL 3.3 loader. Only sources of this area include it: it
// must come before any other GL header, and other areas talk to the render
// code through GL-free headers.
#include <glad/gl.h>

#include <cstdint>

namespace fenrik::render::internal {

// True when a GL context is current on this thread; loads the entry points
// through that context the first time.
bool glReady();

// A serial number of the current context, unique for the process (never
// reused, unlike addresses), or 0 without one.
std::uint64_t currentGlContext();

enum class GlObject { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program };

// Deletes a GL object now when its context is current, otherwise queues it
// for the next flushGlDeletions() with that context current. Objects of a
// context that is gone died with it and are forgotten.
void releaseGlObject(std::uint64_t context, GlObject kind, GLuint name);

} // namespace fenrik::render::internal
