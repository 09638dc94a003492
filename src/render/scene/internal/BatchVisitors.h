#pragma once

// The per-mesh work of the collectors over named objects. A collector owns the state, makes
// a visitor holding references to it, hands the visitor to Mesh::traverse of each object and
// reads the result afterwards. Every visitor first records the mesh among the handled ones and
// returns at once when it was already there, so a mesh reached through two objects counts
// once. Face-id sets and records are keyed by mesh uuid (Mesh::id). GUI thread, no locks.

#include "../PocketFloors.h"
#include "../VerticalWalls.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleRecords.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class Mesh;
class Scene;

using features::SelectableHoleRecord;

namespace batchvisit {

using HandledMeshes = std::unordered_set<const Mesh *>;

// Sets `found` when the mesh holds a small hole (under 3.2 with a 0.01 margin), wholly seen
// from the top, whose key (mesh uuid, group) is not among `known` (sorted by compareNameKey).
// Does nothing once `found` is set.
struct SmallHoleVisitor
{
    Scene *scene;
    bool &found;
    HandledMeshes &handled;
    const std::vector<features::HoleGroupKey> &known;
    void operator()(Mesh *mesh) const;
};

// Sets `found` when the mesh holds a hole up to 6.75 wide wholly seen from the top, as a pick
// in the top view would take; counts the model meshes it examined.
struct TopViewHoleVisitor
{
    Scene *scene;
    bool &found;
    HandledMeshes &handled;
    std::uint64_t &meshCount;
    void operator()(Mesh *mesh) const;
};

// Appends the pocket floors among the mesh's upward horizontal faces; with dropShaded (and
// top shading on in the match settings) faces a tool cannot reach from the top go first.
struct PocketFloorVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    bool dropShaded;
    std::vector<PocketFloor> &floors;
    void operator()(Mesh *mesh) const;
};

// Writes the mesh's entry of `output`: every face of each unshaded hole group that the faces
// of its entry in `input` touch. Listed faces outside hole groups are not carried over.
struct HoleExpansionVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    const features::FaceIdSet &input;
    features::FaceIdSet &output;
    void operator()(Mesh *mesh) const;
};

// Appends one record per unshaded hole group of the mesh at least `tolerance` wide, groups in
// the order of their first record.
struct HoleRecordVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    double tolerance;
    std::vector<SelectableHoleRecord> &holes;
    void operator()(Mesh *mesh) const;
};

// Writes the mesh's entry of `output`: its vertical faces with an edge longer than a quarter
// of `distance` in plan lying within `distance` of the closed contour (user coordinates).
// Only meshes inside `object` whose owners up to it are all visible take part.
struct ContourWallVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    const Mesh *object;
    double distance;
    const std::vector<glm::dvec2> &contour;
    double distanceSquared;
    features::FaceIdSet &output;
    void operator()(Mesh *mesh) const;
};

// Appends the walls of each visible model mesh, found with the options over all its faces.
struct WallVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    const WallCollectOptions &options;
    std::vector<SceneWallFeature> &walls;
    void operator()(Mesh *mesh) const;
};

// Appends each visible model mesh whose user records are current.
struct VisibleMeshVisitor
{
    Scene *scene;
    HandledMeshes &handled;
    std::vector<Mesh *> &meshes;
    void operator()(Mesh *mesh) const;
};

} // namespace batchvisit
