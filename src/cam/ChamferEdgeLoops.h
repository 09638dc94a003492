#pragma once

// The edges the 3D chamfer along a solid's edges cuts, found on plain copies of the chosen
// face models rather than on the scene: the border loops of each model's selected faces.

#include "Chamfer3DEdgesGenerator.h"

#include <geometry/mesh/MeshData.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class JobContext;

namespace cam {

// A face model of the scene's selection, copied on the GUI thread: its positions, indices and
// per-vertex face ids (shared: only read), its world matrix and its face selection.
struct ChamferFaceModel
{
    std::shared_ptr<const MeshData> data;
    glm::mat4 worldMatrix{1.0f};
    std::vector<int> selectedFaces;
    int pickedFace = -1;
};

// The border loops of the model's selected faces (the list's distinct positive ids, else the
// picked face when positive) in world coordinates, each closed (its first point repeated at the
// end). Corners are joined by exact position, as the faces of one solid share their edge
// points; a triangle with a corner that is not finite is left out. None without one face id per
// position or without a selection. Throws ToolpathError for faces that do not make a surface.
std::vector<std::vector<glm::vec3>> selectedFaceLoops(const ChamferFaceModel &model);

// Every loop of the models in order as a chamfer edge: a closed line drawing in the world with
// the world box of its model's positions. Stop is read before each model (JobCancelled). Any
// thread; the models are the caller's.
std::vector<ChamferEdge> chamferEdgesOf(const std::vector<ChamferFaceModel> &models,
                                        JobContext *job = nullptr);

} // namespace cam
