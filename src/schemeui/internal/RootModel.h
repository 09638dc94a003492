#pragma once

#include <string>

class Mesh;
class Scene;

namespace schemeui_internal {

// The model a scene mesh belongs to: its topmost parent below the coordinate node.
Mesh *rootModelOf(Mesh *mesh);
// The scene mesh an id of the scheme names: a top-level mesh's name, else a mesh's uuid.
Mesh *findSchemeMesh(Scene *scene, const std::string &id);

} // namespace schemeui_internal
