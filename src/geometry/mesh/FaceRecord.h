#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// The surface a face lies on, as feature recognition classes it.
enum class SurfaceKind : std::int32_t
{
    Unset = -1, // not analysed
    Plane = 0,
    Cylinder = 1,
    Sphere = 2,
    Cone = 3,
    Freeform = 4, // any other surface, or a mesh face no surface fits
    Torus = 5,
};

// The kind of the face group a face belongs to.
enum class FaceGroupKind : std::int32_t
{
    Ungrouped = 0,           // spheres, freeform
    PlanarConical = 1,       // planes, cones
    CylindricalToroidal = 2, // cylinders, tori
};

// One analysed face of an imported solid: its id (1-based in the solid's face map), the
// triangles that lie on it, and what feature recognition found about it. Lengths in model
// units (mm), angles in radians; directions and points in model coordinates, or in the user
// coordinate system in a mesh's user-coordinate copy.
struct FaceRecord
{
    std::int32_t faceId = -1;
    std::vector<std::int32_t> triangles;
    SurfaceKind surfaceKind = SurfaceKind::Unset;
    // 0 none, 1 inward torus face, 2 blend face.
    std::int32_t blendMark = 0;
    double area = 0.0;
    // Plane normal; axis of a cylinder, cone or torus; the axis found for a freeform face.
    glm::vec3 axis{0.0f};
    glm::vec3 centroid{0.0f};
    // A point on the plane or the axis; a sphere's centre.
    glm::vec3 axisPoint{0.0f};
    // Cylinder, sphere radius; cone radius at axisPoint; torus minor radius.
    double radius = 0.0;
    double semiAngle = 0.0;
    // Angle a cylinder or cone face sweeps round its axis, at most 2 pi.
    double angularSpan = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
    glm::dvec3 boxMin{0.0};
    glm::dvec3 boxMax{0.0};
    bool boxValid = false;
    double height = 0.0;
    double axialMin = 0.0;
    double axialMax = 0.0;
    std::int32_t holeGroup = -1;
    std::int32_t patchId = -1;
    double holeRadius = 0.0;
    double holeDepth = 0.0;
    bool isHoleFace = false;
    bool hasFlatBottom = false;
    double majorRadius = 0.0;
    double blendSize = 0.0;
    FaceGroupKind groupKind = FaceGroupKind::Ungrouped;
    double groupWidth = 0.0;
    glm::vec3 widthPointA{0.0f};
    glm::vec3 widthPointB{0.0f};
    std::vector<glm::dvec3> widthVectors;
    bool hasGroupWidth = false;
    std::int32_t groupId = -1;
    bool topShaded = false;
    std::int32_t shadingFaceId = -1;
    // Cylinders and cones: the face looks toward its axis (a hole's side); others: the face is
    // reversed against its surface.
    bool facesInward = false;
    // Set by feature recognition on the faces of a recognised thread, with the thread's group
    // number (above 0).
    bool threadMark = false;
    std::int32_t threadGroup = 0;

    // Signed distance from x to the record's surface (positive outside a cylinder, cone,
    // sphere or torus tube; along the normal of a plane through the centroid).
    double surfaceDistance(const glm::dvec3 &x) const;

    // Whether other lies on the same plane, cylinder, cone or torus: same kind, parallel axes
    // (|cos| >= 0.9999) and the same plane, axis line or centre and radii within 0.01 (a
    // cone's half angle within 1e-6). Spheres, freeform faces and unusable axes never match.
    bool isSameSurfaceAs(const FaceRecord &other) const;
};

// Whether a and b are parallel or opposite: |cos| >= cosTolerance; false when either is
// shorter than 1e-6.
bool isParallel(const glm::vec3 &a, const glm::vec3 &b, double cosTolerance);

// Signed distance to a torus from a point at distance rho from its axis and h along it. A
// spindle torus (minor radius above major) also holds the points minor away from the tube
// circle's far side, so the nearer of the two branches counts.
double torusSurfaceDistance(double rho, double h, double majorRadius, double minorRadius);

// The record of face id in records: the one at id - 1 when its id matches, else the first
// with that id; none for id <= 0 or an id found nowhere.
const FaceRecord *findFaceRecord(const std::vector<FaceRecord> &records, std::int32_t id);
FaceRecord *findFaceRecord(std::vector<FaceRecord> &records, std::int32_t id);

namespace Face {

// Orientation classes of a face against +Z.
enum Orientation : std::int32_t
{
    HORIZ = 0,
    VERT = 1,
    OBLIQ = 2,
};

// Whether a face is horizontal, vertical or neither: a plane is horizontal only when its
// normal is within 0.9999 of Z and vertical within sin(angleDegrees) of flat; cylinders, cones
// and freeform faces are vertical when their axis is within angleDegrees of Z; spheres, tori
// and faces without an axis are oblique.
std::int32_t isInclinedBy(const FaceRecord &face, double angleDegrees);

} // namespace Face
