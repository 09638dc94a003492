#pragma once

// What a laser job reads off the scene (GUI thread): the chosen image objects' pictures and
// places, and the chosen outlines' segments and contours. The jobs (cam/LaserImageGenerator.h,
// cam/LaserVectorGenerator.h) engrave these copies.

#include <cam/LaserImageGenerator.h>

#include <toolpath/laser/LaserVectorRun.h>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// The image meshes' (kind 32) pictures, world-box extents, centres and turns; other meshes
// are skipped.
std::vector<cam::LaserImageSource> laserImageSourcesOf(const std::vector<Mesh *> &meshes);
// The meshes as outlines, their contours in the scene's current axis node's frame (the world's
// without one, or without a scene).
std::vector<toolpath::LaserOutlineData> laserOutlinesOf(const std::vector<Mesh *> &meshes,
                                                        Scene *scene);

} // namespace preview
