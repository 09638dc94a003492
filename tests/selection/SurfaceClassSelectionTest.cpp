// The curved and inclined surface classes, and selecting or deselecting them all on a scene
// of face-numbered meshes without a GL view.

#include <selection/SurfaceClassSelection.h>

#include <geometry/features/FaceChoice.h>
#include <geometry/mesh/FaceRecord.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <gtest/gtest.h>

#include <cmath>

namespace SurfaceClassSelectionCases {

// Checks two face predicates on hand-made face records, then hands the same predicates to
// selectAllSurfaces on a small scene. A press is judged by the selected faces and the picked face
// of each mesh, the scene's selection list and the announcements sent through the signal hub. The
// hub outlives each test, so its slots write to one static list that SetUp empties. Tests that
// should see all matching faces first turn useTopShading off, because with it on, faces hidden
// from above are left out.
constexpr double kPi = 3.14159265358979323846;

// The semi-angle is in radians and matters for cones. Fields not set here keep the defaults of
// FaceRecord.
FaceRecord face(int id, SurfaceKind kind, glm::vec3 axis, double semiAngle = 0.0)
{
    FaceRecord r;
    r.faceId = id;
    r.surfaceKind = kind;
    r.axis = axis;
    r.semiAngle = semiAngle;
    return r;
}

// A unit vector in the XZ plane, leaning from +Z towards +X: tilted(30) is about (0.5, 0, 0.866).
// It serves as the axis of cylinders and cones and as the normal of planes.
glm::vec3 tilted(double degreesFromZ)
{
    const double a = degreesFromZ * kPi / 180.0;
    return glm::vec3(static_cast<float>(std::sin(a)), 0.0f, static_cast<float>(std::cos(a)));
}

struct ClassCase
{
    // Also becomes the suffix of the test's name, so it must be unique and hold just letters,
    // digits and underscores.
    const char *name;
    FaceRecord face;
    bool curved;
    bool inclined;
};

class SurfaceClasses : public ::testing::TestWithParam<ClassCase>
{
};

} // namespace SurfaceClassSelectionCases
using namespace SurfaceClassSelectionCases;

TEST_P(SurfaceClasses, FollowTheOrientationRules)
{
    const ClassCase c = GetParam();
    const features::FaceMatchSettings settings{};
    EXPECT_EQ(selection::isCurvedSurface(c.face, settings), c.curved);
    EXPECT_EQ(selection::isInclinedPlane(c.face, settings), c.inclined);
}

// The rows sit on both sides of the limits. Cylinders lean 0.5 and 2 degrees around a limit of one
// degree; the narrow cone opens 0.01 radians, about 0.57 degrees, and the open one exactly 1. A
// plane whose normal has z 0.9999 still counts as flat, and one at 89.5 degrees, with z about
// 0.0087, as a wall. Ids of 0 and -1 are refused whatever the surface is.
INSTANTIATE_TEST_SUITE_P(
    Table, SurfaceClasses,
    ::testing::Values(
        ClassCase{"upright_cylinder", face(1, SurfaceKind::Cylinder, tilted(0.5)), false, false},
        ClassCase{"tilted_cylinder", face(1, SurfaceKind::Cylinder, tilted(2.0)), true, false},
        ClassCase{"narrow_upright_cone", face(1, SurfaceKind::Cone, tilted(0), 0.01), false,
                  false},
        ClassCase{"open_cone", face(1, SurfaceKind::Cone, tilted(0), 1.0 * kPi / 180.0), true,
                  false},
        ClassCase{"sphere", face(1, SurfaceKind::Sphere, tilted(0)), true, false},
        ClassCase{"unclassified", face(1, SurfaceKind::Unset, tilted(45)), false, false},
        ClassCase{"id_zero", face(0, SurfaceKind::Sphere, tilted(0)), false, false},
        ClassCase{"flat_plane", face(1, SurfaceKind::Plane, glm::vec3(0, 0.0141f, 0.9999f)),
                  false, false},
        ClassCase{"wall_plane", face(1, SurfaceKind::Plane, tilted(89.5)), false, false},
        ClassCase{"sloped_plane", face(1, SurfaceKind::Plane, tilted(30)), false, true},
        ClassCase{"plane_no_id", face(-1, SurfaceKind::Plane, tilted(30)), false, false}),
    [](const ::testing::TestParamInfo<ClassCase> &i) { return std::string(i.param.name); });

namespace SurfaceClassSelectionCases {

class SurfaceSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hub keeps its slots for the process: connected once for every test.
        static const bool connected = [] {
            // The slots capture nothing, since they live on after the fixture that connected them.
            // They log 1 for selectMeshes and 2 for selectionModified.
            Sigs::instance()->selectMeshes.connect(
                [](const std::vector<Mesh *> &) { announcements().push_back(1); });
            Sigs::instance()->selectionModified.connect(
                [](const std::vector<Mesh *> &, bool) { announcements().push_back(2); });
            return true;
        }();
        ASSERT_TRUE(connected);
        announcements().clear();
    }
    // A face-numbered mesh with these records, in the scene's default layer.
    Mesh *addMesh(std::vector<FaceRecord> records)
    {
        auto *mesh = new Mesh("part", nullptr, MeshKind::FaceSelectable);
        mesh->faceRecords = std::move(records);
        EXPECT_TRUE(scene.add(mesh));
        return mesh;
    }

    // A static function, so that the captureless slots can reach the list without a fixture
    // object.
    static std::vector<int> &announcements()
    {
        static std::vector<int> list;
        return list;
    }

    Scene scene;
    // Another name for the shared list, not a copy: clearing it in a test empties what the slots
    // write to.
    std::vector<int> &order = announcements();
};

} // namespace SurfaceClassSelectionCases
using namespace SurfaceClassSelectionCases;

TEST_F(SurfaceSelection, SecondPressDeselectsExactlyWhatTheFirstSelected)
{
    // Face 1 is a flat plane and no match, while the sphere, the cylinder leaning 10 degrees and
    // the torus on the second mesh are curved.
    Mesh *a = addMesh({face(1, SurfaceKind::Plane, tilted(0)), face(2, SurfaceKind::Sphere, tilted(0)),
                       face(3, SurfaceKind::Cylinder, tilted(10))});
    Mesh *b = addMesh({face(1, SurfaceKind::Torus, tilted(0))});
    // A selection made beforehand, to show that neither press touches faces outside the class.
    a->selectedFaces = {1};
    a->pickedFace = 1;
    scene.selection = {a};
    scene.featureCache.settings.useTopShading = false;

    order.clear();
    selection::selectAllSurfaces(&scene, &selection::isCurvedSurface);
    // Matches are appended behind the earlier face, and the last one added becomes the picked
    // face.
    EXPECT_EQ(a->selectedFaces, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(a->pickedFace, 3);
    EXPECT_EQ(b->selectedFaces, std::vector<int>({1}));
    EXPECT_EQ(scene.selection, std::vector<Mesh *>({a, b}));
    EXPECT_EQ(order, std::vector<int>({1, 2}));

    // Every curved face is selected by now, so the same call takes them away again. Mesh a falls
    // back to face 1 as its picked face; b has none left, so its picked face becomes -1 and it
    // leaves the scene's selection.
    selection::selectAllSurfaces(&scene, &selection::isCurvedSurface);
    EXPECT_EQ(a->selectedFaces, std::vector<int>({1}));
    EXPECT_EQ(a->pickedFace, 1);
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_EQ(b->pickedFace, -1);
    EXPECT_EQ(scene.selection, std::vector<Mesh *>({a}));
}

TEST_F(SurfaceSelection, SomeSelectedMeansSelectTheRest)
{
    Mesh *a = addMesh({face(1, SurfaceKind::Sphere, tilted(0)), face(2, SurfaceKind::Sphere, tilted(0))});
    a->selectedFaces = {2};
    scene.featureCache.settings.useTopShading = false;
    selection::selectAllSurfaces(&scene, &selection::isCurvedSurface);
    // One unselected match is enough to make the press a selecting one. Face 2 keeps its place and
    // face 1 is added behind it, with no duplicate.
    EXPECT_EQ(a->selectedFaces, std::vector<int>({2, 1}));
}

TEST_F(SurfaceSelection, NothingMatchingChangesNothingAndSaysNothing)
{
    // The sphere would match, but its mesh is hidden and therefore skipped.
    Mesh *hidden = addMesh({face(1, SurfaceKind::Sphere, tilted(0))});
    hidden->setVisible(false);
    addMesh({face(1, SurfaceKind::Plane, tilted(0))});
    auto *other = new Mesh("outline", nullptr, MeshKind::Shape);
    scene.add(other);
    order.clear();
    selection::selectAllSurfaces(&scene, &selection::isCurvedSurface);
    selection::selectAllSurfaces(&scene, &selection::isInclinedPlane);
    // An empty predicate and a null scene are both accepted and do nothing.
    selection::selectAllSurfaces(&scene, {});
    selection::selectAllSurfaces(nullptr, &selection::isCurvedSurface);
    // A press that changes nothing must not announce anything either.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(hidden->selectedFaces.empty());
    EXPECT_TRUE(scene.selection.empty());
}

TEST_F(SurfaceSelection, AMeshReachedTwiceIsHandledOnce)
{
    Mesh *a = addMesh({face(1, SurfaceKind::Sphere, tilted(0))});
    scene.addToLayer("second", a); // refused: already in the scene
    auto *parent = new Mesh("root", nullptr, MeshKind::FaceSelectable);
    scene.add(parent);
    auto *child = new Mesh("child", nullptr, MeshKind::FaceSelectable);
    child->faceRecords = {face(4, SurfaceKind::Sphere, tilted(0))};
    // The child joins after its parent is already in the scene and is still found through it. The
    // parent itself has no face records.
    parent->add(child);
    scene.featureCache.settings.useTopShading = false;
    selection::selectAllSurfaces(&scene, &selection::isCurvedSurface);
    EXPECT_EQ(a->selectedFaces, std::vector<int>({1}));
    EXPECT_EQ(child->selectedFaces, std::vector<int>({4}));
    // A second entry for mesh a would make this three.
    EXPECT_EQ(scene.selection.size(), 2u);
}

// Facing down alone does not rule a plane out. Face 1 points down at 20 degrees from the vertical
// and is selected just like face 2, which points up; face 3, at 10 degrees, is dropped. The
// settings stay at their defaults here, unlike in the tests that turn useTopShading off.
TEST_F(SurfaceSelection, APlaneFacingDownIsNeverTaken)
{
    Mesh *a = addMesh({face(1, SurfaceKind::Plane, -tilted(20)), face(2, SurfaceKind::Plane, tilted(20))});
    // Downward within 15 degrees of straight down: hidden from above.
    a->faceRecords.push_back(face(3, SurfaceKind::Plane, -tilted(10)));
    selection::selectAllSurfaces(&scene, &selection::isInclinedPlane);
    EXPECT_EQ(a->selectedFaces, std::vector<int>({1, 2}));
}
