#pragma once

// Scene-facing forms of the height-map generator's part hierarchy: the listed meshes'
// triangles, in the frame of the scene's current coordinate node (the work frame), become the
// hierarchy the generator's drops rest on. GUI thread (the scene is read).

#include <cstddef>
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

namespace preview {

// The generator's own triangle list from the meshes (models and face meshes only, in list
// order; a mesh without an index list adds none), in the work frame of the scene's current
// coordinate node (the world without one), then its hierarchy rebuilt. A triangle naming a
// position the geometry does not hold is skipped: imported index lists are not trusted. An
// empty list changes nothing. Returns the number of triangles kept.
std::size_t setPartTriangles(fbvh::FBVH &generator, Scene &scene,
                             const std::vector<Mesh *> &meshes);
// The same for one mesh whatever its kind; its outline seen from above (the union of its
// triangles on the work XY plane, two decimals) becomes the generator's boundary contour when
// there is one. Null changes nothing.
std::size_t setPartTrianglesFromMesh(fbvh::FBVH &generator, Scene &scene, Mesh *mesh);

} // namespace preview
