#pragma once

// Face records expressed in a user coordinate system, whose +Z is the tool axis: the matrices,
// the transformed records with their boxes and heights from the triangles, and the coaxial
// hole groups along the tool axis. Plain values; any thread.

#include "../mesh/FaceRecord.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace features {

struct UcsTransform
{
    glm::mat4 modelToUcs{1.0f};
    glm::mat4 ucsToModel{1.0f};
    // The user Z axis in model coordinates, of unit length.
    glm::vec3 toolAxis{0.0f, 0.0f, 1.0f};
};

// From the mesh's world matrix and the world matrix of the user coordinate system's node
// (none: the world frame).
UcsTransform makeUcsTransform(const glm::mat4 &meshWorld, const glm::mat4 *axisNodeWorld);

// v / |v| when |v| is finite and above 1e-6, else fallback.
glm::vec3 normalizeOr(const glm::vec3 &v, const glm::vec3 &fallback);

// Whether m scales uniformly and keeps right angles; scale is then the mean column length.
bool uniformScale(const glm::mat4 &m, double &scale);

// Turns the source's width vectors by m into destination; false (length 0) for none or a
// vector that is not finite, and when the longest is not above 0.01.
bool transformWidthVectors(const glm::mat4 &m, const FaceRecord &source, FaceRecord &destination,
                           double &longest);

// The record with its axis, points and group width taken through modelToUcs. Radius and area
// stay in model units.
FaceRecord transformFaceRecord(const UcsTransform &t, const FaceRecord &record);
std::vector<FaceRecord> transformFaceRecords(const UcsTransform &t,
                                             const std::vector<FaceRecord> &records);
// The model records behind a user copy made with modelToUcs: the copy taken back through it.
std::vector<FaceRecord> modelFaceRecordsOf(const std::vector<FaceRecord> &ucsRecords,
                                           const glm::mat4 &modelToUcs);

// The records of a model whose positions were taken through m (its placement written into its
// vertices): points through m, axes by its linear part (plane normals as normals) at unit
// length, radii, depths and areas by its stretch, and boxes and heights again from the moved
// vertices (positions and per-vertex face ids); a record without vertices has its heights moved
// when m keeps z apart from x and y. Model coordinates in and out, like the records.
std::vector<FaceRecord> movedFaceRecords(const glm::mat4 &m, const std::vector<FaceRecord> &records,
                                         const std::vector<glm::vec3> &movedPositions,
                                         const std::vector<float> &faceIds);

// Boxes and heights of the records from the mesh's vertices (positions and per-vertex face
// ids) taken through modelToUcs. Ids that are not finite whole numbers of a record are
// skipped. Without vertices the heights stay as they are and no record has a box.
void computeUcsFaceBounds(const std::vector<glm::vec3> &positions,
                          const std::vector<float> &faceIds, const glm::mat4 &modelToUcs,
                          std::vector<FaceRecord> &records);

// Groups the vertical hole walls of the user-coordinate records into coaxial holes and writes
// their hole fields; model records carry the groups known before (by position).
void groupCoaxialHoles(const std::vector<FaceRecord> &modelRecords,
                       const std::vector<std::vector<std::int32_t>> &neighbours,
                       std::vector<FaceRecord> &ucsRecords);

// The records of a face-numbered model in the user frame as recognition reads them: taken
// through t, bounded by the model's vertices (positions and per-vertex face ids, none for a
// model without triangles) and with the coaxial holes along the user z grouped.
std::vector<FaceRecord> userFaceRecords(const UcsTransform &t,
                                        const std::vector<FaceRecord> &modelRecords,
                                        const std::vector<std::vector<std::int32_t>> &neighbours,
                                        const std::vector<glm::vec3> &positions,
                                        const std::vector<float> &faceIds);

// The diameter a circle of radius round the face's axis shows under m (the smaller stretch);
// false when radius is not above 0.01 or the result is not.
bool projectedHoleDiameter(const glm::mat4 &m, const FaceRecord &face, double radius,
                           double &diameter);

} // namespace features
