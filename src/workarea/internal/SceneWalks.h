#pragma once

// What the controller's operations hand to Mesh::traverse, which visits a mesh and then its
// children depth first: each walk tests the visited mesh and collects or changes it. The walks
// hold references to what the caller gives and live for one traverse. GUI thread.

#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class Mesh;
class Scene;

namespace SceneWalks {

using Walk = std::function<void(Mesh *)>;

// Visible meshes with a geometry and a kind: the outlines a choice offers.
Walk collectVisibleOutlines(std::vector<Mesh *> &out);
// Meshes with a geometry that are not markers (tab markers and the like).
Walk collectWithGeometry(std::vector<Mesh *> &out);
Walk collectWithGeometryInSet(std::unordered_set<Mesh *> &out);
// The uuids of the toolpath previews.
Walk collectPathPreviewUuids(std::vector<std::string> &out);
// The uuid of the first mesh with a geometry, while `uuid` is still empty.
Walk takeFirstUuid(std::string &uuid);
// Every mesh but markers takes the colour (components 0..1) as its own, the base colour too.
Walk setMeshColor(const glm::vec3 &colour);
// shown false: the mesh leaves the selection (the whole selection is cleared when it was the
// only one) and is hidden; true: shown again, except markers. Meshes with a geometry only.
Walk setMeshShown(Scene &scene, bool shown);
// An operation's meshes that are not its own, while it is previewed: models and face models
// see-through and not pickable, solid edges hidden, previews not pickable. A mesh leaves the
// selection unless it is the only one. reference is the operation's model (may be null).
Walk dimForPreview(Scene &scene, const Mesh *reference);
// What dimForPreview did, taken back (previews stay unpickable).
Walk undimAfterPreview(const Mesh *reference);

// t in 0..1: the mesh's material opacity 1 - t, transparent while t > 0; nothing without a
// material.
void setTransparency(Mesh &mesh, float t);

} // namespace SceneWalks
