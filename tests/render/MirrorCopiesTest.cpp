/*
 * Checks that mirrored copies of a mesh land in the right place and still face outward.
 * mirrorCopy() reflects one mesh tree by a numbered mode, and mirrorCopies() does so for a list of
 * meshes about the work area or the loaded models. The helpers place the vertices with the local
 * matrix and measure a signed volume, whose sign shows whether the winding agrees with the
 * reflection. The sources are compared with their earlier state too, because a copy must not alter
 * them.
 */
#include <render/primitives/internal/MirrorCopies.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <support/CaseName.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A tetrahedron with outward winding, corners at (0,0,0), (2,0,0), (0,4,0), (0,0,6).
Mesh *makeTetrahedron()
{
    // The edges 2, 4 and 6 differ, so a reflection along the wrong axis gives other numbers. The
    // null material means that copying has to work without one.
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}});
    g->indices.setData({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    return new Mesh(g, nullptr, MeshKind::Ordinary);
}

// World positions of the corners (the mesh is a root: world = local).
std::vector<glm::vec3> placed(const Mesh &m)
{
    std::vector<glm::vec3> out;
    for (const glm::vec3 &p : m.geometry->position.values)
        out.emplace_back(m.localMatrix * glm::vec4(p, 1.0f));
    return out;
}

// Adds a sixth of the triple product for each triangle. On a closed mesh wound outward the sum is
// the volume wherever the mesh stands, here 2 * 4 * 6 / 6 = 8. A reflection without rewinding
// would give -8.
double signedVolumeOf(const Mesh &m)
{
    const std::vector<glm::vec3> p = placed(m);
    const auto &idx = m.geometry->indices.values;
    double v = 0.0;
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3)
        v += glm::dot(p[idx[k]], glm::cross(p[idx[k + 1]], p[idx[k + 2]])) / 6.0;
    return v;
}

// Flat at z = 0 with its centre at (100,100,0), so mirroring x about it takes 10 to 2 * 100 - 10 =
// 190.
Box3 grid200()
{
    return Box3::fromPoints(glm::vec3(0.0f), glm::vec3(200.0f, 200.0f, 0.0f));
}

void expectNear(const glm::vec3 &a, const glm::vec3 &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

struct MirrorCase
{
    // As the cases show, 0 to 2 mirror x, y and z about the mesh's own box centre, 3 to 5 about
    // the origin, and 6 to 8 about the work-area centre.
    int mode;
    // Where the source corner (0,0,0) and (2,0,0) go, source at (10,0,0).
    glm::vec3 origin;
    // A second point shows the direction of x as well as the place. In modes 4, 5 and 8 both
    // points lie in the mirror plane and stay put, so there the determinant and volume checks
    // reveal the reflection.
    glm::vec3 xCorner;
};

class MirrorCopyModes : public ::testing::TestWithParam<MirrorCase>
{
};

TEST_P(MirrorCopyModes, PlaceTheCopyAndKeepItsFacesOutside)
{
    const MirrorCase c = GetParam();
    std::unique_ptr<Mesh> source(makeTetrahedron());
    source->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    const auto sourceIndices = source->geometry->indices.values;
    const double sourceVolume = signedVolumeOf(*source);
    // Without a source known to face outward, equal volumes below would prove nothing about the
    // copy's faces.
    ASSERT_GT(sourceVolume, 0.0);

    std::unique_ptr<Mesh> copy(mirrorCopy(*source, c.mode, grid200()));
    ASSERT_TRUE(copy);
    const std::vector<glm::vec3> p = placed(*copy);
    expectNear(p[0], c.origin);
    expectNear(p[1], c.xCorner);
    // The reflection stays in the copy's matrix. The volume can then be positive only if the
    // copy's triangles were turned round as well.
    EXPECT_LT(glm::determinant(glm::mat3(copy->localMatrix)), 0.0f);
    EXPECT_NEAR(signedVolumeOf(*copy), sourceVolume, 1e-3);
    // The source is left as it was.
    EXPECT_EQ(source->geometry->indices.values, sourceIndices);
    EXPECT_EQ(source->localMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    EXPECT_NE(copy->id, source->id);
}

// The tetrahedron's box centre is (1,2,3) in its own coordinates.
INSTANTIATE_TEST_SUITE_P(Modes, MirrorCopyModes,
                         ::testing::Values(MirrorCase{0, {12, 0, 0}, {10, 0, 0}},
                                           MirrorCase{1, {10, 4, 0}, {12, 4, 0}},
                                           MirrorCase{2, {10, 0, 6}, {12, 0, 6}},
                                           MirrorCase{3, {-10, 0, 0}, {-12, 0, 0}},
                                           MirrorCase{4, {10, 0, 0}, {12, 0, 0}},
                                           MirrorCase{5, {10, 0, 0}, {12, 0, 0}},
                                           MirrorCase{6, {190, 0, 0}, {188, 0, 0}},
                                           MirrorCase{7, {10, 200, 0}, {12, 200, 0}},
                                           MirrorCase{8, {10, 0, 0}, {12, 0, 0}}),
                         [](const ::testing::TestParamInfo<MirrorCase> &c) {
                             return fenrik::test::caseName("mode " + std::to_string(c.param.mode));
                         });

// An unknown mode still yields a copy, but an unreflected one, so its indices must not be turned
// either.
TEST(MirrorCopy, ModeOutsideTheRangeKeepsTheMatrix)
{
    std::unique_ptr<Mesh> source(makeTetrahedron());
    source->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    std::unique_ptr<Mesh> copy(mirrorCopy(*source, 9, grid200()));
    EXPECT_EQ(copy->localMatrix, source->localMatrix);
    EXPECT_EQ(copy->geometry->indices.values, source->geometry->indices.values);
}

TEST(MirrorCopy, ChildrenAreRewoundAndKeepTheirIds)
{
    std::unique_ptr<Mesh> root(new Mesh("part.step", nullptr, MeshKind::FaceSelectable));
    // With this flag the copy keeps the plain name "part.step", as a clone of a face model root
    // does.
    root->pickChildren = true;
    Mesh *faces = makeTetrahedron();
    faces->geometry->face_id.setData({1, 1, 1, 1});
    FaceTriangle t;
    t.b = glm::vec3(1, 0, 0);
    t.c = glm::vec3(0, 1, 0);
    t.faceId = 1;
    faces->faceTriangles = {t};
    root->add(faces);
    auto *lines = new Geometry;
    lines->position.setData({{0, 0, 0}, {1, 0, 0}});
    lines->indices.setData({0, 1, 1});
    lines->drawMode = kDrawLines;
    root->add(new Mesh(lines, nullptr, MeshKind::IgnoresStates));

    std::unique_ptr<Mesh> copy(mirrorCopy(*root, 3, grid200()));
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_EQ(copy->name, "part.step");
    // Each triple keeps its first index and swaps the other two: 0,2,1 becomes 0,1,2. The ids
    // belong to vertices, which do not move, so they stay in order.
    EXPECT_EQ(copy->children[0]->geometry->indices.values,
              (std::vector<std::uint32_t>{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}));
    EXPECT_EQ(copy->children[0]->geometry->face_id.values, (std::vector<float>{1, 1, 1, 1}));
    ASSERT_EQ(copy->children[0]->faceTriangles.size(), 1u);
    EXPECT_EQ(copy->children[0]->faceTriangles[0].b, glm::vec3(0, 1, 0));
    EXPECT_EQ(copy->children[0]->faceTriangles[0].faceId, 1);
    // Lines have no faces to turn.
    EXPECT_EQ(copy->children[1]->geometry->indices.values, (std::vector<std::uint32_t>{0, 1, 1}));
}

// Modes 0, 2, 3 and 5 work in mirrorCopy(), yet here they give an empty list, just like the
// numbers outside the range.
TEST(MirrorCopies, OnlyTheWorkAreaModesAreServed)
{
    std::unique_ptr<Mesh> source(makeTetrahedron());
    for (const int mode : {-1, 0, 2, 3, 5, 9})
        EXPECT_TRUE(mirrorCopies({source.get()}, mode, false, grid200(), Box3()).empty()) << mode;
}

TEST(MirrorCopies, MirrorAboutTheWorkAreaOrTheLoadedModels)
{
    std::unique_ptr<Mesh> a(makeTetrahedron());
    std::unique_ptr<Mesh> b(makeTetrahedron());
    a->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    b->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0, 30, 0));
    const Box3 models = Box3::fromPoints(glm::vec3(20, 40, -5), glm::vec3(60, 80, 5));

    // The models' box runs in x from 20 to 60, so its centre is 40. An empty box falls back to the
    // work-area centre at 100 even with the flag set.
    struct Case
    {
        bool aboutModels;
        Box3 bounds;
        float centreX;
    };
    // No model loaded yet: the work-area centre, whatever the flag.
    for (const Case &c :
         {Case{false, models, 100}, Case{true, Box3(), 100}, Case{true, models, 40}}) {
        const auto copies = mirrorCopies({a.get(), b.get()}, 6, c.aboutModels, grid200(), c.bounds);
        ASSERT_EQ(copies.size(), 2u);
        // The copies come back as raw pointers in the order of the sources, and the caller must
        // take ownership of them.
        std::unique_ptr<Mesh> ca(copies[0]), cb(copies[1]);
        // The first source starts at x = 10 and goes to 190 about the work area or to 70 about the
        // models; the second starts at 0, goes to 200 or 80, and keeps its y of 30.
        expectNear(placed(*ca)[0], glm::vec3(2 * c.centreX - 10, 0, 0));
        expectNear(placed(*cb)[0], glm::vec3(2 * c.centreX, 30, 0));
        EXPECT_NEAR(signedVolumeOf(*ca), signedVolumeOf(*a), 1e-3);
    }
}
