#pragma once

// Feature recognition on the scene's model meshes (kind 1024): their face records kept in the
// current user coordinate system, records built from the triangles when a model has none, and
// the face-set questions of the object choosers asked by mesh. GUI thread, like the meshes.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/FaceSets.h>
#include <geometry/features/ModelFaces.h>
#include <geometry/features/UcsFaceRecords.h>

#include <string>
#include <vector>

class Mesh;
class Scene;

// The mesh's records, user copy, matrix, neighbours and triangles as recognition reads them:
// views of the mesh, valid while it lives and its records and geometry stay as they are.
features::ModelFaces modelFacesOf(const Mesh &mesh);

// Updates the world matrices from the root down to the mesh. Nothing for null.
void updateWorldMatrixChain(Mesh *mesh);

// Model to user coordinates of the mesh: relative to the scene's current coordinate node,
// the world frame without one (or without a scene).
features::UcsTransform currentUcsTransform(Mesh *mesh, Scene *scene);

// Keeps mesh->ucsFaceRecords current with the mesh's and the coordinate node's placement,
// rebuilding only when the matrix changed. False for a null mesh, another kind or no records.
bool updateMeshUcsFaces(Mesh *mesh, Scene *scene);

// Drops what depends on the records (the top shading slots). Nothing for null.
void clearFaceDerivedCaches(Mesh *mesh);

// Fits the mesh's face records and neighbours from its triangles and face ids; false, and
// nothing changes, when its geometry does not number its faces soundly.
bool buildFaceRecordsFromMesh(Mesh *mesh, Scene *scene);

// The selections of the model meshes, keyed by mesh uuid (Mesh::id): the positive ids of
// the selected faces once each, else the picked face.
features::FaceIdSet faceIdSetFromMeshes(const std::vector<Mesh *> &meshes);

// faceIdSetFromMeshes over the scene's selected meshes; empty without a scene.
features::FaceIdSet collectSceneFaceIds(const Scene *scene);

// The number of feature groups the selection holds; 0 when nothing usable is selected.
int countFeatureGroups(Scene *scene, const features::FaceIdSet &set);

struct SelectionDepthStats
{
    bool hasFaces = false;
    bool allMeasured = false;
    double maxGroupHeight = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
};

// Heights of the selection's feature groups along the tool axis.
SelectionDepthStats depthStats(Scene *scene, const features::FaceIdSet &set);

// One feature of a model mesh's face selection, for region geometry: its faces and heights
// along the tool axis. The last members are region geometry's own and start cleared.
struct MeshFaceGroup
{
    Mesh *mesh = nullptr; // not owned
    features::FaceIds faceIds;
    bool found = false;
    double zMin = 0.0;
    double zMax = 0.0;
    features::FaceIds expandedFaceIds; // the faces measured, the rest of curved surfaces added
    bool regionFlags[2] = {false, false};
    float regionValues[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    MeshFaceGroup *regionLink = nullptr;
};

// The selected features of the meshes, each mesh once (null entries skipped): a mesh that is
// not a model or has nothing selected gives one entry with only the mesh; a model gives one
// entry per selected face, or with useGroups one per feature group with its heights.
std::vector<MeshFaceGroup> groupsOfMeshes(const std::vector<Mesh *> &meshes, Scene *scene,
                                          bool useGroups);

// Whether the path's extension (after its last dot) is step or stp in any case.
bool isStepPath(const std::string &path);

// Makes records and neighbours the mesh's face records: the user copy is rebuilt when next
// asked for and what depended on the old records is dropped. Nothing for null.
void storeFaceRecords(Mesh *mesh, std::vector<FaceRecord> records,
                      std::vector<std::vector<std::int32_t>> neighbours);

// Stores records read again from the model's STEP file, whose triangulation numbers faces up
// to numberedFaces, unless the file no longer numbers the faces the mesh does (its faceCount
// when above 0, or fewer records than that): a file changed since the import describes other
// faces; nor when the records' faces do not lie where the mesh's vertices are (a mirrored copy
// whose placement went into its vertices). False, and the mesh is left alone, then or without
// records.
bool adoptStepFaceRecords(Mesh *mesh, std::vector<FaceRecord> records,
                          std::vector<std::vector<std::int32_t>> neighbours,
                          std::int32_t numberedFaces);

// Appends the mesh when it is a model mesh with numbered faces, else the model meshes below it.
void collectModelMeshes(Mesh *mesh, std::vector<Mesh *> &out);

// Gives the mesh, or every model mesh below it, face records when it has none (from its STEP
// file through the scene's face sources, else fitted to its triangles) and a current user
// copy. True when there was at least one model mesh and every one ends with records.
bool ensureFaceRecords(Mesh *mesh, Scene *scene);
