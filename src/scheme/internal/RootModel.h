#pragma once

class Mesh;

namespace scheme_internal {

// The model a scene mesh belongs to: its topmost parent below the coordinate node.
Mesh *rootModelOf(Mesh *mesh);

} // namespace scheme_internal
