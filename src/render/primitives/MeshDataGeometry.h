#pragma once

#include <geometry/mesh/MeshData.h>

class Geometry;

// A new geometry of a mesh record (the caller owns it): its positions and
// indices, and its normals, uvs and face ids where the record has them; a
// line record draws as GL_LINES. The record's lists move into the geometry
// (pass a copy to keep them). The one way plain meshes become drawable. No GL
// context is needed; GUI thread.
Geometry *makeMeshDataGeometry(MeshData data);
