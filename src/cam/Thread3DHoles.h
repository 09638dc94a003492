#pragma once

// The 3D thread's holes and bosses found on the models' plain copy (cam/Drill3DHoles.h) rather
// than on the scene: the selected faces grouped into thread walls by their recognised face
// records in the user frame, told hole from boss, measured and put in visit order.

#include "Drill3DHoles.h"
#include "Thread3DGenerator.h"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class JobContext;

namespace cam {

// An analytic face of a solid model, by its face id, as the thread reads it.
struct SolidFaceRecord
{
    std::int32_t faceId = 0;
    std::int32_t surfaceType = 0; // 1 cylinder, 3 cone
    std::int32_t reserved = 0;    // a face counts only with 0 here
    glm::dvec3 axis{0.0, 0.0, 1.0};
    double radius = 0.0;
    double halfAngle = 0.0; // cone, radians
    double secondRadius = 0.0;
    bool secondRadiusValid = false;
    bool internal = false; // the material lies outside the surface: a hole
};

// The records of a model's recognised faces (none without): cylinders and cones looking
// toward their axis are internal, blends reserved.
std::vector<SolidFaceRecord> solidFaceRecords(const std::vector<FaceRecord> &records);

// Whether the faces are all near-vertical cylinders (or cones under 1 degree) of one side:
// internal is then set for a hole and cleared for a boss. False when a face has no usable
// record. axisToWork turns a record's axis into the work frame (rotation part only).
bool classifyByFaceRecords(const std::vector<std::int32_t> &faceIds,
                           const std::vector<SolidFaceRecord> &records,
                           const glm::dmat3 &axisToWork, bool &internal);

// Whether wall points lie across a horizontal axis along y: on exactly two y levels (the
// wall's two rims) and on at least three times as many z levels. Otherwise the axis is upright.
bool wallAxisAlongY(const std::vector<glm::dvec3> &points);

// Centre and diameter of a thread wall's points in the work frame, about its axis (along y
// when wallAxisAlongY, else upright): half a circle (one box extent twice the other) by its
// farthest pair; else the circle fitted about the axis, the centre taking meshCentre's y (side
// hole) or z; when no circle fits, meshCentre, or the wall's box centre when that lies clearly
// elsewhere, with the farthest pair as the diameter. meshCentre is the middle of the solid's
// box. False for no points or a result that is not finite.
bool measureThreadWall(const std::vector<glm::dvec3> &points, const glm::dvec3 &meshCentre,
                       glm::dvec3 &centre, double &diameter);

// The faces of one hole or boss of a model (an index into the copy's tree), with the axis of
// an outward wall in the model's own coordinates.
struct SolidHoleFeature
{
    std::size_t model = kNoMesh;
    std::vector<std::int32_t> faceIds;
    bool axisValid = false;
    glm::dvec3 axisPoint{0.0};
    glm::dvec3 axisDirection{0.0, 0.0, 1.0};
    double radius = 0.0;
};

// The thread features of the objects' selections: for a model with records, one per selected
// thread wall (an outward wall with its axis and radius), per connected part of a partly
// selected hole wall and per other selected face; for one without, one per connected set of
// selected faces (the picked face among them). Each distinct face model once, in order; Stop
// is read between models (JobCancelled).
std::vector<SolidHoleFeature> threadFeaturesOf(const Drill3DModels &models,
                                               JobContext *job = nullptr);

// The input of generateThread3D from the objects' selected faces: the features classified (by
// their records, else by what lies above them), measured and put in visit order. The code is a
// refusal of the request or the selection found before any cut (a ThreadResult), else 0; a run
// with no site then has input.foundCode. Stop is read between models and features
// (JobCancelled). Any thread; the models are the caller's.
std::int32_t thread3DSites(const Drill3DModels &models,
                           const toolpath::Thread3DPathRequest &request, Thread3DInput &input,
                           JobContext *job = nullptr);

} // namespace cam
