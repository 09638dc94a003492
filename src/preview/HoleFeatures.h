#pragma once

// What a 3D thread run asks of the machining feature recognition: the hole features of the
// selected solids and the analytic records of their faces. The recognition answers through a
// HoleFeatureSource; without one, the selection alone makes the features.

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

namespace toolpath {

// An analytic face of a solid mesh (kind 1024), by its face id. Not the mesh geometry's face
// record, which lists the face's triangles.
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

// The faces of one hole or boss on a solid mesh, with the axis the recognition found.
struct SolidHoleFeature
{
    Mesh *mesh = nullptr; // not owned
    std::vector<std::int32_t> faceIds;
    bool axisValid = false;
    bool axisRejected = false;
    glm::dvec3 axisPoint{0.0};               // in the mesh's own coordinates
    glm::dvec3 axisDirection{0.0, 0.0, 1.0}; // in the mesh's own coordinates
    double radius = 0.0;
};

// The recognition's answers; the default finds features in the face selection and reads the
// mesh's face records. GUI thread.
class HoleFeatureSource
{
public:
    virtual ~HoleFeatureSource() = default;
    // One feature per connected set of selected faces (ids above 0, neighbours by the mesh's
    // face adjacency) of each solid mesh, in mesh order, each set's ids ascending.
    virtual std::vector<SolidHoleFeature> holeFeatureList(const std::vector<Mesh *> &meshes) const;
    // The records of the mesh's faces, from its recognised face records (none while it has
    // none): cylinders and cones looking toward their axis are internal.
    virtual std::vector<SolidFaceRecord> faceRecords(const Mesh &mesh) const;
};

// The recognised thread walls of the selection: one feature per selected thread wall (an
// outward wall with its axis and radius), per connected part of a partly selected hole wall
// and per other selected face. Models whose user-frame records cannot be made current answer
// as the default source does. The scene is not owned.
class RecognisedHoleFeatureSource : public HoleFeatureSource
{
public:
    explicit RecognisedHoleFeatureSource(Scene *workScene) : scene(workScene) {}
    std::vector<SolidHoleFeature> holeFeatureList(const std::vector<Mesh *> &meshes) const override;

private:
    Scene *scene;
};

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

} // namespace toolpath
