#pragma once

#include <string>

namespace fenrik::render::internal {

// The per-vertex colour program of the axis, point and G-code materials:
// one vertex stage, a fragment stage that outputs the vertex colour.
extern const char *const kVertexColorVertex;
extern const char *const kVertexColorFragment;

} // namespace fenrik::render::internal
