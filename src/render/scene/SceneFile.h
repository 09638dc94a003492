#pragma once

#include "MeshRef.h"

#include <geometry/features/UcsFaceRecords.h>
#include <geometry/mesh/FaceRecord.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class JobContext;
class Mesh;

// Where the face data of a restored face model comes from. A model's source
// path (a STEP file name taken from the scene file, so outside data) is read
// again only when isProjectFile accepts it and readStepFaces is set;
// otherwise the faces are rebuilt from the stored triangles.
struct FaceFeatureSources
{
    std::function<bool(const std::string &path)> isProjectFile;
    // Fills the mesh's face records from the file; false when it cannot.
    std::function<bool(Mesh *mesh, const std::string &path)> readStepFaces;
    // Top shading of records (model coordinates) on the file's exact faces, only the ids in
    // `only` when it is not empty; false when the file cannot be read or does not match.
    std::function<bool(const std::string &path, std::vector<FaceRecord> &records,
                       const std::vector<std::vector<std::int32_t>> &neighbours,
                       const features::UcsTransform &t, double toolAngleDegrees,
                       double coneLimitDegrees, const std::vector<std::int32_t> &only)>
        shadeFromStep;
};

// Rebuilds the face data of the face-id meshes below `mesh` (the mesh itself
// when it is one): meshes with face records get their world copies brought up
// to date, the others are read again or rebuilt from their triangles. True
// when there was at least one and every one succeeded.
bool restoreFaceFeatures(Mesh *mesh, const FaceFeatureSources &sources);

// A scene file read into meshes that belong to no scene yet: the part of a load that
// needs neither the scene nor GL, so it may run on a worker. The meshes' GL objects are
// made when they are first drawn.
struct LoadedScene
{
    int version = 0;
    // The current layer's new top-level meshes, in file order.
    std::vector<MeshRef> meshes;
    // Per group, its members as (layer name, position in that layer's list).
    std::vector<std::vector<std::pair<std::string, std::int32_t>>> groups;
};

// Reads and checks the whole scene file at `path` (a local 8-bit path) and builds its meshes,
// with their face data restored from `sources`. Any thread; progress and Stop through `job`
// (JobCancelled is thrown). False with an English reason in `error` on a missing or damaged
// file.
bool readLoadedScene(const std::string &path, const FaceFeatureSources &sources, JobContext &job,
                     LoadedScene &out, std::string *error);
