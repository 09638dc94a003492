#pragma once

#include <functional>
#include <string>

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
};

// Rebuilds the face data of the face-id meshes below `mesh` (the mesh itself
// when it is one): meshes with face records get their world copies brought up
// to date, the others are read again or rebuilt from their triangles. True
// when there was at least one and every one succeeded.
bool restoreFaceFeatures(Mesh *mesh, const FaceFeatureSources &sources);
