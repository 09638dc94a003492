#pragma once

// The recognised holes of the scene's model meshes (geometry/features/HoleFeatures.h) with
// their records made current first. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleFeatures.h>

#include <vector>

class Mesh;
class Scene;

using SceneHoleFeature = features::HoleFeature;

// The holes of the model mesh, by hole group; empty when its user records cannot be made
// current. Top shading is not brought up to date here.
std::vector<SceneHoleFeature> holeFeaturesOf(Mesh *mesh, Scene *scene);

// The holes the set touches, each once, meshes in key order.
std::vector<SceneHoleFeature> holeFeatures(Scene *scene, const features::FaceIdSet &set);
