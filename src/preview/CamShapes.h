#pragma once

// Scene meshes as the headless generators read them: the snapshot taken on the GUI thread.

#include <cam/Chamfer2DGenerator.h>
#include <cam/ChamferEdgeLoops.h>
#include <cam/LineShape.h>
#include <cam/Drill2DGenerator.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/Profile2DGenerator.h>
#include <cam/RotaryReliefGenerator.h>
#include <cam/TabMeshes.h>
#include <cam/TangentialCutGenerator.h>
#include <cam/VCarveGenerator.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// The mesh as a line shape: its positions, placement and world box brought up to date, and
// the first line drawing with points of its tree (itself first) as its contour. GUI thread.
cam::LineShape lineShapeOf(Mesh &mesh);

// The inverse world matrix of the scene's current axis node; the identity without one.
glm::mat4 workFrameOf(Scene &scene);

// A face model as the chamfer along edges reads it: its geometry, world matrix and face
// selection as they are now. GUI thread.
cam::ChamferFaceModel chamferFaceModelOf(const Mesh &mesh);
// The face models of the scene's selection and their trees (face-selectable, with a geometry),
// each once, in selection and tree order. GUI thread.
std::vector<cam::ChamferFaceModel> chamferFaceModelsOf(Scene &scene);

// The pocket input of the meshes (in order, each as given), the requests and the scene's work
// frame and selection. GUI thread.
cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   Scene &scene);
// The same with the work frame and the selection's centre given: for meshes read from a scene
// file that no scene shows. The thread that owns the meshes.
cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   const glm::mat4 &workFrame, const glm::vec3 &selectionCentre);

// The graphic as a hole to drill: its own positions and placement, its world box, and every
// line drawing with points of its tree, parent first. GUI thread.
cam::DrillHole drillHoleOf(Mesh &mesh);

// The meshes the request's tabs name (markers and the shapes they sit on) that the scene
// holds, each once, with their parents and placement. GUI thread.
std::vector<cam::TabMesh> tabMeshesOf(const toolpath::PathGenParams &params, Scene &scene);

// The profile input of the meshes (in order, each as given), the request with its tabs, and
// the scene's work frame and selection. GUI thread.
cam::Profile2DInput profile2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params, Scene &scene);
// The chamfer input of the line drawings (in order, each as given), the request and the
// scene's work frame and selection. GUI thread.
cam::Chamfer2DInput chamfer2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params, Scene &scene);
// The carving input of the chosen objects (in order, each as given), the requests and the
// scene's coordinate node. GUI thread.
cam::VCarveInput vCarveInputOf(const std::vector<Mesh *> &meshes,
                               const std::vector<toolpath::PathGenParams> &requests, Scene &scene);
// The knife input of the chosen objects: every line drawing (kind 2 with a geometry) among them
// and their children, depth first, its positions as one contour in the work frame (consecutive
// repeats dropped), and the request. The thread that owns the meshes.
cam::TangentialCutInput tangentialCutInputOf(const std::vector<Mesh *> &meshes,
                                             const toolpath::PathGenParams &params,
                                             const glm::mat4 &workFrame);
// The rotary relief input: the requests, the current axis node's world matrix (none without a
// node), the triangle meshes among the models of the layer "Coordinate" and their subtrees
// (kinds 1 and 1024 with a geometry, the view's dynamic mesh none) with their world matrices,
// and the world boxes of the models among the targets (those meshes themselves), or of every
// part when the targets name none. World matrices are brought up to date first. GUI thread.
cam::RotaryReliefInput rotaryReliefInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                           toolpath::PathGenParams primary,
                                           std::vector<toolpath::PathGenParams> furtherTools);
// The drilling input of the graphics (in order, each as given). GUI thread.
cam::Drill2DInput drill2DInputOf(const std::vector<Mesh *> &meshes,
                                 const toolpath::PathGenParams &params, Scene &scene);
// The same three with the work frame, the selection's centre and (for the profile) the tab
// meshes given: for meshes read from a scene file that no scene shows.
cam::Profile2DInput profile2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params,
                                     std::vector<cam::TabMesh> tabs,
                                     const glm::mat4 &workFrame, const glm::vec3 &selectionCentre);
cam::Drill2DInput drill2DInputOf(const std::vector<Mesh *> &meshes,
                                 const toolpath::PathGenParams &params,
                                 const glm::mat4 &workFrame, const glm::vec3 &selectionCentre);
cam::Chamfer2DInput chamfer2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params,
                                     const glm::mat4 &workFrame, const glm::vec3 &selectionCentre);

} // namespace preview
