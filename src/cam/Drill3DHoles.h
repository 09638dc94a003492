#pragma once

// The 3D drilling's holes found on the models' plain copy (cam/PocketModels.h) rather than on
// the scene: the chosen solids' selected faces grouped into holes by their recognised face
// records in the work frame, and what the drilling reads of each hole (footprints, points,
// boxes, the wall's axis) together with the triangles of every model.

#include "Drill3DGenerator.h"
#include "PocketModels.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <unordered_set>
#include <vector>

class JobContext;

namespace cam {

// The models copied on the GUI thread: the project's model tree and the chosen objects
// (indices into it, in the operation's order).
struct Drill3DModels
{
    PocketScene scene;
    std::vector<std::size_t> objects;
};

// The input of generateDrill3D. Each distinct face model among the objects gives one hole per
// recognised hole group of its selection (a selected face beside a hole's wall, such as a
// blind hole's floor, drilled with it), one per other selected face the records do not know as
// no hole's, and, where the selection holds only some faces of a hole, one per connected piece
// of them; a model without records gives one hole of its selection. The code is
// toolpath::kNoHoleChosen when faces are chosen but none belongs to a hole, else
// kGenerationDone (also for another path kind, which generateDrill3D refuses). Stop is read
// between the models and the holes (JobCancelled). Any thread; the models are the caller's.
std::int32_t drill3DHoles(const Drill3DModels &models, const toolpath::PathGenParams &params,
                          Drill3DInput &input, JobContext *job = nullptr);

// A hole model's points in the work frame: one per entry of the index list, only of the wanted
// faces where the geometry names faces (one id per position) and wanted is not empty. Entries
// out of range and points that are not finite are left out.
std::vector<glm::vec3> holeFacePoints(const std::vector<glm::vec3> &positions,
                                      const std::vector<std::uint32_t> &indices,
                                      const std::vector<float> &faceIds, const glm::mat4 &toWork,
                                      const std::unordered_set<std::int32_t> &wanted);

// A model's triangles in the work frame appended to corners, three corners each: by the index
// list, or the positions in threes without one. A triangle with a corner out of range or not
// finite is left out.
void appendTriangleCorners(const std::vector<glm::vec3> &positions,
                           const std::vector<std::uint32_t> &indices, const glm::mat4 &toWork,
                           std::vector<glm::vec3> &corners);

// The model's face records in the user frame with its holes grouped along its z, as the scene
// keeps them for the current coordinate node; none for a model without records.
std::vector<FaceRecord> workFaceRecords(const PocketScene &scene, const PocketMesh &model);

// The holes drilled for a feature (faces of one hole): the feature itself when the selection
// holds all its faces, else the selected faces of it in connected pieces.
std::vector<std::vector<std::int32_t>>
holesOfFeature(std::vector<std::int32_t> feature, const std::vector<std::int32_t> &selected,
               const std::vector<std::vector<std::int32_t>> &adjacency);

// The faces of wanted that lie in feature, split into pieces that share edges (adjacency: for
// face id f, its neighbours at f - 1). Pieces come in the order of their first face in wanted,
// each sorted ascending. Linear in the faces and their neighbour lists.
std::vector<std::vector<std::int32_t>>
connectedFacePieces(const std::vector<std::int32_t> &feature,
                    const std::vector<std::int32_t> &wanted,
                    const std::vector<std::vector<std::int32_t>> &adjacency);

} // namespace cam
