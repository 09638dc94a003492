#pragma once

// The 3D pocket's and the 3D drilling's input taken from the scene: the model tree of the
// "Coordinate" layer and the chosen objects as plain values, in the current coordinate node's
// frame. GUI thread.

#include <cam/Drill3DHoles.h>
#include <cam/Pocket3DGenerator.h>

#include <vector>

class Mesh;
class Scene;

namespace slicer {

// The scene's models and the objects (not owned; those outside the layer are taken with their
// trees) with their face selections as they are now, and the centre of the scene's selection.
// The scene's world matrices are brought up to date first. objectIndices gets each object's
// place in the tree, in order (null objects left out).
cam::PocketScene pocketSceneOf(Scene *scene, const std::vector<Mesh *> &objects,
                               std::vector<std::size_t> &objectIndices);
// The input of a pocket run over the objects with the first tool's request and the others'.
cam::Pocket3DInput pocket3DInputOf(Scene *scene, const std::vector<Mesh *> &objects,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools);

// The models the 3D drilling finds its holes on: the tree and the objects with their face
// selections as they are now (cam::drill3DHoles).
cam::Drill3DModels drill3DModelsOf(Scene *scene, const std::vector<Mesh *> &objects);

} // namespace slicer
