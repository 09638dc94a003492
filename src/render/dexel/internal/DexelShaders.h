#pragma once

// The dexel display's composite program: a full-screen triangle whose fragment stage rebuilds
// the stock surface from a depth frame and lights it.
namespace dexel_shaders {

extern const char *const kCompositeVertex;
extern const char *const kCompositeFragment;

} // namespace dexel_shaders
