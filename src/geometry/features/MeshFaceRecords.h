#pragma once

// Face records of a face-numbered triangle mesh from the face ids of its vertices alone: the
// triangles grouped by id, each face fitted as a plane, cylinder, cone, sphere, torus or
// freeform, the fits improved from the neighbours, and the neighbours by shared edges.

#include "../mesh/FaceRecord.h"
#include "../mesh/MeshData.h"

#include <cstdint>
#include <vector>

namespace features {

// records: one per face id 1 ... n, in id order, n being faceIdCount when above 0, else the
// highest id; a face without non-degenerate triangles keeps an unanalysed record (kind
// Unset). neighbours: per face (id - 1) the ascending ids of the faces sharing an edge with it
// (edges matched by exact positions). False, with both left as they were, for a mesh without
// faces, whose ids are not finite whole numbers 1 ... corner count alike on all three
// corners of each triangle, with an id above faceIdCount (when that is above 0), or whose
// indices or coordinates are out of range or not finite. Any thread.
bool buildFaceRecordsFromMesh(const MeshData &mesh, std::int32_t faceIdCount,
                              std::vector<FaceRecord> &records,
                              std::vector<std::vector<std::int32_t>> &neighbours);

// Whether the records describe the faces where the mesh's vertices are: each vertex of a
// plane, cylinder, cone, sphere or torus record's face (by the per-vertex face ids) lies within
// tolerance of its surface, and the vertex normals of a plane's face, when there is one per
// vertex, turn to the side of its normal. Records of other kinds and ids without a record are
// not asked. Any thread.
bool recordsLieOnVertices(const std::vector<FaceRecord> &records,
                          const std::vector<glm::vec3> &positions,
                          const std::vector<glm::vec3> &normals, const std::vector<float> &faceIds,
                          double tolerance);

} // namespace features
