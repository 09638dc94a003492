#pragma once

// Scene-facing forms of the height-map generator's part hierarchy: the listed meshes'
// triangles, in the frame of the scene's current coordinate node (the work frame), become the
// hierarchy the generator's drops rest on. GUI thread (the scene is read).

#include <vector>

class Mesh;
class Scene;

namespace fbvh {
class FBVH;
}

namespace preview {

// Builds the generator's part hierarchy over the meshes and sets up its device queries. An
// empty list, or a scene without a current coordinate node, leaves the generator without a
// part: the previous hierarchy is released, never kept for a later drop.
void setPartMesh(fbvh::FBVH &generator, Scene &scene, const std::vector<Mesh *> &meshes);
// The same for one mesh; null leaves no part.
void setSinglePartMesh(fbvh::FBVH &generator, Scene &scene, Mesh *mesh);
// setPartMesh over the generator's partMeshes / residualMeshes lists.
void buildBvhFromPartMeshes(fbvh::FBVH &generator, Scene &scene);
void buildBvhFromResidualMeshes(fbvh::FBVH &generator, Scene &scene);

} // namespace preview
