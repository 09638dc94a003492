// Face records: lookup by id, orientation classes, and the user-coordinate copy (transform,
// boxes and heights from the vertices, coaxial hole groups, projected hole diameters).

#include "FacePatches.h"

#include <geometry/features/MeshFaceRecords.h>
#include <geometry/features/UcsFaceRecords.h>
#include <geometry/mesh/FaceRecord.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace features;

namespace {

// Fills in just the id, kind and axis and leaves the other fields at their defaults, so a test
// that needs a radius, a width or an axis point sets it itself. The axis goes in as given, not
// normalised, which lets the cases below pass zero, tiny and huge vectors.
FaceRecord recordWith(std::int32_t id, SurfaceKind kind, glm::vec3 axis)
{
    FaceRecord r;
    r.faceId = id;
    r.surfaceKind = kind;
    r.axis = axis;
    return r;
}

} // namespace

TEST(FaceRecordLookup, TakesExpectedPositionElseFirstMatch)
{
    // Id n sits at index n - 1 here, the position the lookup expects, so id 3 must come back as
    // element 2.
    std::vector<FaceRecord> inOrder = {recordWith(1, SurfaceKind::Plane, {}),
                                       recordWith(2, SurfaceKind::Plane, {}),
                                       recordWith(3, SurfaceKind::Plane, {})};
    EXPECT_EQ(findFaceRecord(inOrder, 3), &inOrder[2]);
    // Index 2, where id 3 is expected, holds id 2, so the lookup has to search. Two records carry
    // id 3, and the first one, the plane at index 0, must win over the cone at index 3.
    std::vector<FaceRecord> shuffled = {
        recordWith(3, SurfaceKind::Plane, {}), recordWith(1, SurfaceKind::Plane, {}),
        recordWith(2, SurfaceKind::Plane, {}), recordWith(3, SurfaceKind::Cone, {})};
    EXPECT_EQ(findFaceRecord(shuffled, 3), &shuffled[0]);
    // Ids 0 and -2 would give the positions -1 and -3, and 7 gives position 6 in a list of four.
    // None of them may be read, and no record carries such an id, so the answer is null.
    EXPECT_EQ(findFaceRecord(shuffled, 0), nullptr);
    EXPECT_EQ(findFaceRecord(shuffled, -2), nullptr);
    EXPECT_EQ(findFaceRecord(shuffled, 7), nullptr);
}

TEST(FaceOrientation, ClassesPlanesWallsAndRoundFaces)
{
    // A plane is classed by its normal, so a normal along z is horizontal and one across z is
    // vertical; a cylinder, cone or freeform face is vertical when its axis runs along z. The
    // angle is the tolerance in degrees: a normal with z = 0.01 leans about 0.57 degrees, which
    // passes as vertical at 1.0 but is oblique at 0.1. The second row still expects horizontal
    // with a tolerance of 0, so that class does not depend on the angle. Spheres, tori and axes of
    // unusable length (1e-7, 2e6) are oblique.
    struct Case
    {
        SurfaceKind kind;
        glm::vec3 axis;
        double angle;
        int expected;
    } cases[] = {
        {SurfaceKind::Plane, {0, 0, -1}, 45.0, Face::HORIZ},
        {SurfaceKind::Plane, {0.01f, 0, 0.99995f}, 0.0, Face::HORIZ},
        {SurfaceKind::Plane, {0.99995f, 0, 0.01f}, 1.0, Face::VERT},
        {SurfaceKind::Plane, {0.99995f, 0, 0.01f}, 0.1, Face::OBLIQ},
        {SurfaceKind::Plane, {1, 0, 1}, 1.0, Face::OBLIQ},
        {SurfaceKind::Cylinder, {0, 0, 2}, 1.0, Face::VERT},
        {SurfaceKind::Cone, {0, 0.1f, 1}, 1.0, Face::OBLIQ},
        {SurfaceKind::Freeform, {0, 0.01f, 1}, 1.0, Face::VERT},
        {SurfaceKind::Sphere, {0, 0, 1}, 1.0, Face::OBLIQ},
        {SurfaceKind::Torus, {0, 0, 1}, 1.0, Face::OBLIQ},
        {SurfaceKind::Plane, {0, 0, 1e-7f}, 1.0, Face::OBLIQ},
        {SurfaceKind::Cylinder, {0, 0, 2e6f}, 1.0, Face::OBLIQ},
    };
    // The rows have no names, so a failure prints the kind and the axis to tell which one broke.
    for (const Case &c : cases)
        EXPECT_EQ(Face::isInclinedBy(recordWith(1, c.kind, c.axis), c.angle), c.expected)
            << int(c.kind) << " axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z;
}

TEST(UcsFaceRecords, ScaledModelScalesAxisAndWidthButNotRadius)
{
    // The axis starts at unit length and the width has no vectors behind it, so under the uniform
    // scale of 2 the axis comes out 2 long, not normalised again, and the width becomes 4 * 2 = 8.
    // Radius and area are carried over as they are.
    FaceRecord r = recordWith(1, SurfaceKind::Cylinder, {0, 0, 1});
    r.radius = 3.0;
    r.area = 10.0;
    r.hasGroupWidth = true;
    r.groupWidth = 4.0;
    const UcsTransform t = makeUcsTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), nullptr);
    const FaceRecord out = transformFaceRecord(t, r);
    EXPECT_NEAR(glm::length(out.axis), 2.0f, 1e-6f);
    EXPECT_EQ(out.radius, 3.0);
    EXPECT_EQ(out.area, 10.0);
    EXPECT_NEAR(out.groupWidth, 8.0, 1e-9);
    EXPECT_TRUE(out.hasGroupWidth);

    // Stretched unevenly, a width without vectors cannot be carried over.
    const UcsTransform uneven =
        makeUcsTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 1.0f, 1.0f)), nullptr);
    // With factors 2, 1 and 1 there is no single number to multiply the width by, so both the flag
    // and the value are cleared rather than leaving a stale 4.
    const FaceRecord dropped = transformFaceRecord(uneven, r);
    EXPECT_FALSE(dropped.hasGroupWidth);
    EXPECT_EQ(dropped.groupWidth, 0.0);

    // With vectors the longest turned vector is the width.
    r.widthVectors = {{1.0, 0.0, 0.0}, {0.0, 3.0, 0.0}};
    // The vectors turn into (2, 0, 0) and (0, 3, 0), so the width is 3. The stored groupWidth of 4
    // plays no part once vectors are there.
    const FaceRecord kept = transformFaceRecord(uneven, r);
    EXPECT_TRUE(kept.hasGroupWidth);
    EXPECT_NEAR(kept.groupWidth, 3.0, 1e-9);
    ASSERT_EQ(kept.widthVectors.size(), 2u);
    EXPECT_NEAR(kept.widthVectors[0].x, 2.0, 1e-9);
}

TEST(UcsFaceRecords, ToolAxisComesFromTheAxisNode)
{
    // A quarter turn about x carries z onto -y, so the tool axis, which is the node's z direction,
    // must point along -y. Without a node it is plain +z.
    const glm::mat4 node = glm::rotate(glm::mat4(1.0f), float(kPatchPi / 2), glm::vec3(1, 0, 0));
    const UcsTransform t = makeUcsTransform(glm::mat4(1.0f), &node);
    EXPECT_NEAR(t.toolAxis.y, -1.0f, 1e-6f);
    const UcsTransform world = makeUcsTransform(glm::mat4(1.0f), nullptr);
    EXPECT_EQ(world.toolAxis, glm::vec3(0, 0, 1));
}

TEST(UcsFaceRecords, UniformScaleRejectsStretchAndShear)
{
    double s = 0.0;
    EXPECT_TRUE(uniformScale(glm::scale(glm::mat4(1.0f), glm::vec3(3.0f)), s));
    EXPECT_NEAR(s, 3.0, 1e-6);
    // One axis at 3.1 against two at 3.0 is already a stretch, so no single scale is reported.
    EXPECT_FALSE(uniformScale(glm::scale(glm::mat4(1.0f), glm::vec3(3.0f, 3.0f, 3.1f)), s));
    glm::mat4 shear(1.0f);
    // glm indexes by column first, so this turns the y column into (0.5, 1, 0), which is no longer
    // perpendicular to x.
    shear[1][0] = 0.5f;
    EXPECT_FALSE(uniformScale(shear, s));
    // The columns of a zero matrix are equally long, but a length of 0 is no scale and must be
    // refused.
    EXPECT_FALSE(uniformScale(glm::mat4(0.0f), s));
}

TEST(UcsFaceRecords, BoundsComeFromTheFaceVertices)
{
    // Face 1 is half a cylinder of radius 5 from z = 1 to 4 and face 2 a flat square at z = 0;
    // their records are elements 0 and 1.
    FacePatches parts;
    parts.patch(cylinderPatch(5.0, 0.0, kPatchPi, 1.0, 4.0), 8, 2);
    parts.patch([](double u, double v) { return glm::dvec3(u * 10, v * 10, 0.0); }, 1, 1);
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    // The records are fitted while the ids are still intact; the id spoiled below affects the
    // bounds alone.
    ASSERT_TRUE(buildFaceRecordsFromMesh(parts.mesh, 0, records, neighbours));
    // A bad id from a file is skipped, not cast.
    parts.mesh.faceIds[0] = std::numeric_limits<float>::quiet_NaN();
    const glm::mat4 lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 10));
    // The vertex that lost its id is (5, 0, 1). Others on the same face still reach z = 1 and y =
    // 0, so the box keeps its full extent: z from 1 to 4 lifted by 10 gives 11 to 14.
    computeUcsFaceBounds(parts.mesh.positions, parts.mesh.faceIds, lift, records);
    EXPECT_TRUE(records[0].boxValid);
    EXPECT_NEAR(records[0].zMin, 11.0, 1e-6);
    EXPECT_NEAR(records[0].zMax, 14.0, 1e-6);
    EXPECT_NEAR(records[0].height, 3.0, 1e-6);
    EXPECT_NEAR(records[0].boxMin.y, 0.0, 1e-5);
    EXPECT_NEAR(records[0].boxMax.y, 5.0, 1e-5);
    EXPECT_NEAR(records[1].zMin, 10.0, 1e-6);
    EXPECT_EQ(records[1].height, 0.0); // planes keep no axial height

    // Without vertices the heights stay and no face has a box.
    std::vector<FaceRecord> copy = records;
    computeUcsFaceBounds({}, {}, lift, copy);
    EXPECT_FALSE(copy[0].boxValid);
    EXPECT_EQ(copy[0].zMin, records[0].zMin);
}

namespace {

// A blind hole of radius 2 made of two half cylinders (inward), its flat floor at z 0, and a
// hole along y of radius 1 as one full inward cylinder.
FacePatches holePart()
{
    FacePatches parts;
    // Cylinder patches turn outward by default, so both halves are flipped to face the axis as the
    // wall of a hole does.
    parts.patch(cylinderPatch(2.0, 0.0, kPatchPi, 0.0, 5.0), 16, 2, true);
    parts.patch(cylinderPatch(2.0, kPatchPi, 2 * kPatchPi, 0.0, 5.0), 16, 2, true);
    // Here v runs from the centre to the rim. The 32 steps round the rim match the 16 of each half
    // wall, so floor and walls meet at equal coordinates and count as neighbours.
    parts.patch(
        [](double u, double v) {
            const double a = 2 * kPatchPi * u;
            return glm::dvec3(2.0 * v * std::cos(a), 2.0 * v * std::sin(a), 0.0);
        },
        32, 1, true);
    // With the circle in x and z and the height along y, the unflipped triangles already face the
    // axis, so this patch needs no flip.
    parts.patch(
        [](double u, double v) {
            const double a = 2 * kPatchPi * u;
            return glm::dvec3(20 + std::cos(a), 6 * v, std::sin(a));
        },
        32, 2);
    return parts;
}

} // namespace

TEST(CoaxialHoles, HalvesOfAVerticalHoleFormOneGroupWithItsFloor)
{
    FacePatches parts = holePart();
    std::vector<FaceRecord> model;
    std::vector<std::vector<std::int32_t>> neighbours;
    ASSERT_TRUE(buildFaceRecordsFromMesh(parts.mesh, 0, model, neighbours));
    // The grouping works on inward cylinders, so the fit is checked first; otherwise a bad fit
    // would show up as a puzzling grouping failure.
    ASSERT_EQ(model[0].surfaceKind, SurfaceKind::Cylinder);
    ASSERT_TRUE(model[0].facesInward);
    ASSERT_EQ(model[3].surfaceKind, SurfaceKind::Cylinder);
    // Model records carry the floor's normal facing up: the patch was flipped to face +z.
    const UcsTransform t = makeUcsTransform(glm::mat4(1.0f), nullptr);
    // The order matters: the records are taken into the user frame, then get their heights from
    // the vertices, and only then are grouped. The expected depth of 5 is the wall's span from z =
    // 0 to 5.
    std::vector<FaceRecord> ucs = transformFaceRecords(t, model);
    computeUcsFaceBounds(parts.mesh.positions, parts.mesh.faceIds, t.modelToUcs, ucs);
    groupCoaxialHoles(model, neighbours, ucs);
    EXPECT_EQ(ucs[0].holeGroup, 1);
    EXPECT_EQ(ucs[1].holeGroup, 1);
    EXPECT_TRUE(ucs[0].hasFlatBottom);
    EXPECT_NEAR(ucs[0].holeRadius, 2.0, 1e-3);
    EXPECT_NEAR(ucs[0].holeDepth, 5.0, 1e-5);
    EXPECT_FALSE(ucs[3].isHoleFace); // along y: not a hole from the top

    // Seen from a frame whose z is the model's y, the side hole is the only hole.
    const glm::mat4 node = glm::rotate(glm::mat4(1.0f), float(-kPatchPi / 2), glm::vec3(1, 0, 0));
    // A turn by -90 degrees about x makes the node's z the model's y, so the side hole now stands
    // upright and its span in y from 0 to 6 becomes its depth. The records are made afresh from
    // the model's, so nothing of the first grouping carries over and the numbering starts at 1
    // again.
    const UcsTransform side = makeUcsTransform(glm::mat4(1.0f), &node);
    std::vector<FaceRecord> turned = transformFaceRecords(side, model);
    computeUcsFaceBounds(parts.mesh.positions, parts.mesh.faceIds, side.modelToUcs, turned);
    groupCoaxialHoles(model, neighbours, turned);
    EXPECT_FALSE(turned[0].isHoleFace);
    EXPECT_EQ(turned[3].holeGroup, 1);
    EXPECT_FALSE(turned[3].hasFlatBottom);
    EXPECT_NEAR(turned[3].holeDepth, 6.0, 1e-4);
}

TEST(ProjectedHoleDiameter, TakesTheSmallerStretch)
{
    const FaceRecord hole = recordWith(1, SurfaceKind::Cylinder, {0, 0, 1});
    double d = 0.0;
    // The 5.0 is a radius: the smaller stretch across the axis is 1, which gives 2 * 5 * 1 = 10,
    // where the larger would give 20.
    EXPECT_TRUE(
        projectedHoleDiameter(glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1)), hole, 5.0, d));
    EXPECT_NEAR(d, 10.0, 1e-6);
    // A radius of 0.01 is too small to report, and the output must be reset to 0 instead of
    // keeping the 10 from the call before.
    EXPECT_FALSE(projectedHoleDiameter(glm::mat4(1.0f), hole, 0.01, d));
    EXPECT_EQ(d, 0.0);
    // A zero axis gives no direction to project along.
    EXPECT_FALSE(
        projectedHoleDiameter(glm::mat4(1.0f), recordWith(1, SurfaceKind::Cylinder, {}), 5.0, d));
}

TEST(FaceDirections, ParallelCountsOppositeAndRejectsShortVectors)
{
    // The last argument is the smallest cosine that counts as parallel. Sign and length drop out,
    // so (0, 0, -2) matches exactly.
    EXPECT_TRUE(isParallel({0, 0, 1}, {0, 0, -2}, 0.985));
    // The limit of 0.99 lies between these two angles: cos 0.1 is about 0.995 and passes, cos 0.2
    // is about 0.980 and fails.
    EXPECT_TRUE(isParallel({0, 0, 1}, {0, std::sin(0.1f), std::cos(0.1f)}, 0.99));
    EXPECT_FALSE(isParallel({0, 0, 1}, {0, std::sin(0.2f), std::cos(0.2f)}, 0.99));
    EXPECT_FALSE(isParallel({0, 0, 1}, {0, 0, 0}, 0.5));
    // The direction matches exactly, but a vector 5e-7 long is too short to be given one.
    EXPECT_FALSE(isParallel({0, 0, 5e-7f}, {0, 0, 1}, 0.5));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(isParallel({nan, 0, 1}, {0, 0, 1}, 0.5));
}

namespace {

// Adds the point and radius that fix a surface in space. Every record gets id 1, so a comparison
// can tell two of them apart by geometry alone.
FaceRecord surface(SurfaceKind kind, glm::vec3 axis, glm::vec3 point, double radius = 0.0)
{
    FaceRecord r = recordWith(1, kind, axis);
    r.axisPoint = point;
    r.radius = radius;
    return r;
}

} // namespace

TEST(FaceSameSurface, KindsAxesAndTolerances)
{
    struct Case
    {
        const char *what;
        FaceRecord a, b;
        bool same;
    };
    FaceRecord cone1 = surface(SurfaceKind::Cone, {0, 0, 1}, {1, 1, 0}, 4.0);
    cone1.semiAngle = 0.3;
    FaceRecord cone2 = cone1;
    cone2.axisPoint = {1, 1, 7};
    FaceRecord coneOff = cone1;
    // Half angles are in radians and held far tighter than lengths: 2e-6 apart is already another
    // cone, while radii 0.009 apart still match.
    coneOff.semiAngle = 0.3 + 2e-6;
    FaceRecord torus1 = surface(SurfaceKind::Torus, {0, 0, 1}, {2, 0, 0}, 1.0);
    torus1.majorRadius = 6.0;
    FaceRecord torus2 = torus1;
    torus2.axis = {0, 0, -1};
    FaceRecord torusShifted = torus1;
    // A torus is fixed by its centre, so a shift along the axis makes another surface, whereas a
    // cylinder's point may slide along its axis freely.
    torusShifted.axisPoint = {2, 0, 0.5f};
    FaceRecord torusMajor = torus1;
    torusMajor.majorRadius = 6.02;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs bracket the length tolerance: differences of 0.005 and 0.009 pass, 0.02 fails. For
    // planes just the offset along the normal counts, so the point (30, -9, 2.005) is 0.005 away
    // from the plane z = 2.
    const std::vector<Case> cases = {
        {"cylinders 5.000 and 5.009, shifted along the axis",
         surface(SurfaceKind::Cylinder, {0, 0, 1}, {3, 4, 0}, 5.0),
         surface(SurfaceKind::Cylinder, {0, 0, -2}, {3, 4, 10}, 5.009), true},
        {"cylinders 5.0 and 5.02", surface(SurfaceKind::Cylinder, {0, 0, 1}, {3, 4, 0}, 5.0),
         surface(SurfaceKind::Cylinder, {0, 0, 1}, {3, 4, 0}, 5.02), false},
        {"parallel cylinder axes 0.1 apart",
         surface(SurfaceKind::Cylinder, {0, 0, 1}, {3, 4, 0}, 5.0),
         surface(SurfaceKind::Cylinder, {0, 0, 1}, {3.1f, 4, 0}, 5.0), false},
        {"plane against cylinder", surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 0}),
         surface(SurfaceKind::Cylinder, {0, 0, 1}, {0, 0, 0}, 5.0), false},
        {"coplanar planes, points apart in the plane",
         surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 2}),
         surface(SurfaceKind::Plane, {0, 0, -1}, {30, -9, 2.005f}), true},
        {"parallel planes 0.02 apart", surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 2}),
         surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 2.02f}), false},
        {"planes tilted 1 degree", surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 0}),
         surface(SurfaceKind::Plane, {0, std::sin(0.01745f), std::cos(0.01745f)}, {0, 0, 0}),
         false},
        {"cones, other point on the axis", cone1, cone2, true},
        {"cones with half angles 2e-6 apart", cone1, coneOff, false},
        {"tori with opposite axes", torus1, torus2, true},
        {"tori with centres 0.5 apart along the axis", torus1, torusShifted, false},
        {"tori of major radii 6.0 and 6.02", torus1, torusMajor, false},
        {"spheres never", surface(SurfaceKind::Sphere, {0, 0, 1}, {0, 0, 0}, 2.0),
         surface(SurfaceKind::Sphere, {0, 0, 1}, {0, 0, 0}, 2.0), false},
        {"freeform never", surface(SurfaceKind::Freeform, {0, 0, 1}, {0, 0, 0}),
         surface(SurfaceKind::Freeform, {0, 0, 1}, {0, 0, 0}), false},
        {"no axis", surface(SurfaceKind::Plane, {0, 0, 0}, {0, 0, 0}),
         surface(SurfaceKind::Plane, {0, 0, 0}, {0, 0, 0}), false},
        {"axis point not a number", surface(SurfaceKind::Plane, {0, 0, 1}, {nan, 0, 0}),
         surface(SurfaceKind::Plane, {0, 0, 1}, {0, 0, 0}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The relation must not depend on which record asks, so each pair is tried both ways
        // round.
        EXPECT_EQ(c.a.isSameSurfaceAs(c.b), c.same);
        EXPECT_EQ(c.b.isSameSurfaceAs(c.a), c.same);
    }
}
