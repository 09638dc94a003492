#pragma once

// How many machining objects a face choice holds, as the object choosers show it (whole meshes,
// single faces, holes: all faces of one hole group, and thread walls). Face-id sets are keyed
// by mesh uuid. GUI thread.

#include "ThreadWalls.h"

#include <geometry/features/FaceChoice.h>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

enum class ChooserCountKind : std::int32_t
{
    FaceCount = 0,
    ContourFaceCount = 1,
    GroupCount = 2,
    HoleFeatureCount = 3,
    ThreadFeatureCount = 4,
};

// The distinct positive ids of the mesh's selection in first-seen order, else its picked face.
std::vector<std::int32_t> selectedFaceIdsOf(const Mesh *mesh);

// Distinct positive ids per entry, summed over the entries.
std::int32_t countFaces(const features::FaceIdSet &set);
// One per hole group, one per face outside a group; with useScene false (or no scene) the face
// count.
std::int32_t countFeatures(Scene *scene, const features::FaceIdSet &set, bool useScene);
// One per selected thread wall (a partly selected hole wall: one per connected part), one per
// face outside any wall; 0 without a scene.
std::int32_t countThreadFeatures(Scene *scene, const features::FaceIdSet &set);
std::int32_t countSelectedFaces(const std::vector<Mesh *> &meshes);
std::int32_t countMeshSelection(Scene *scene, const std::vector<Mesh *> &meshes, bool byFeatures);

// The count a chooser of the kind shows for the selection (the face set when it has entries,
// else the meshes' own selections), falling back to the stored choice, recordCount and then
// objectCount.
std::int32_t countSelectedFeatures(Scene *scene, ChooserCountKind kind,
                                   const std::vector<Mesh *> &meshes,
                                   const features::FaceIdSet &faceSet, std::int32_t objectCount,
                                   std::int32_t recordCount);
