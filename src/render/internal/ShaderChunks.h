#pragma once

// GLSL pieces shared by the material programs. Sources without a version
// line get one from glslVersionHeader.
namespace fenrik::render::internal {

// Vertex-stage declarations of stock clipping: stock_local_pos is the point
// in the stock's frame, set with stockLocal(world).
extern const char *const kStockClipVertex;
// Fragment-stage uniforms and stockOpacityMultiplier(): 1 without clipping,
// discards in "keep inside" (mode 1) outside the stock and in "keep outside"
// (mode 2) inside it, where it returns the outside opacity.
extern const char *const kStockClipFragment;
// The same rule as stockOpacityMultiplier(world) for programs that pass the world position
// on anyway: the stock's frame is worked out for the fragment, which spares the vertex stage a
// product and the rasteriser three interpolated values per vertex. Vertex stage needs nothing.
extern const char *const kStockClipWorldFragment;
// The dash rule on a distance in pixels: discard in the gaps.
extern const char *const kDashFunction;

} // namespace fenrik::render::internal
