#pragma once

// The surface classes of the selection card's "Select All Curved Surfaces" and "Select All
// Inclined Surfaces", and the select-all operation on a scene. GUI thread, like the meshes.

#include <functional>

class Scene;
struct FaceRecord;

namespace selection {

using FacePredicate = std::function<bool(const FaceRecord &)>;

// A selectable face neither plane nor unclassified that is a cone opening by at least the
// vertical angle, or that Face::isInclinedBy calls oblique.
bool isCurvedSurface(const FaceRecord &face);
// A selectable plane that is neither horizontal nor vertical.
bool isInclinedPlane(const FaceRecord &face);

// Selects every matching face (the user-coordinate records, top-shaded faces left out) of
// every visible face-numbered mesh of the scene, or deselects them all when all are already
// selected; then the selection is announced on the signal hub. Nothing changes, and nothing
// is announced, without a scene, a predicate or a matching face.
void selectAllSurfaces(Scene *scene, const FacePredicate &predicate);

// Where the card's buttons find the scene of the 3D view; unset or null: none.
std::function<Scene *()> &surfaceSceneSource();

} // namespace selection
