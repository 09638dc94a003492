#pragma once

// The surface classes of the selection card's "Select All Curved Surfaces" and "Select All
// Inclined Surfaces", and the select-all operation on a scene. GUI thread, like the meshes.

#include <functional>

class Scene;
struct FaceRecord;

namespace features {
struct FaceMatchSettings;
class FeatureCache;
} // namespace features

namespace selection {

// Whether the face belongs to the class, under the scene's matching settings.
using FacePredicate = std::function<bool(const FaceRecord &, const features::FaceMatchSettings &)>;

// A selectable face neither plane nor unclassified that is a cone opening by at least the
// vertical angle, or that Face::isInclinedBy calls oblique.
bool isCurvedSurface(const FaceRecord &face, const features::FaceMatchSettings &settings);
// A selectable plane that is neither horizontal nor vertical.
bool isInclinedPlane(const FaceRecord &face, const features::FaceMatchSettings &settings);

// Selects every matching face (the user-coordinate records, top-shaded faces left out) of
// every visible face-numbered mesh of the scene, or deselects them all when all are already
// selected; then the selection is announced on the signal hub. Nothing changes, and nothing
// is announced, without a scene, a predicate or a matching face.
void selectAllSurfaces(Scene *scene, const FacePredicate &predicate);

// Where the card's buttons, the choosers and the scheme pages find the scene of the 3D view:
// the one way to the scene whose face choice they start, switch and end. Unset or null: none.
std::function<Scene *()> &surfaceSceneSource();
// The scene that source names; null without one.
Scene *faceChoiceScene();
// The face choice of that scene; null without a scene.
features::FeatureCache *sceneFeatureCache();

} // namespace selection
