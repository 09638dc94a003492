#pragma once

// The GLSL sources of the G-code preview: the line mesh with its axis gizmo, and the tool
// meshes.
namespace GcodeShaders {

extern const char *const kLineVertex;
extern const char *const kLineFragment;
extern const char *const kToolVertex;
extern const char *const kToolFragment;

} // namespace GcodeShaders
