#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/primitives/PBRMaterial.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

Mesh *transformCube(glm::vec3 a, glm::vec3 b)
{
    return new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
}

// One triangle in the XY plane facing +Z, counter-clockwise from the front.
Mesh *triangle()
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    g->normal.setData(std::vector<glm::vec3>(3, glm::vec3(0, 0, 1)));
    g->indices.setData({0, 1, 2});
    return new Mesh(g, new MeshPhongMaterial, MeshKind::Ordinary);
}

glm::vec3 windingNormal(const Geometry &g)
{
    const auto &p = g.position.values;
    const auto &i = g.indices.values;
    return glm::normalize(glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]));
}

} // namespace

TEST(MeshClone, CopiesTheTreeWithNewIdsAndTheSavedMaterial)
{
    std::unique_ptr<Mesh> root(transformCube({0, 0, 0}, {1, 1, 1}));
    root->name = "root";
    Mesh *child = transformCube({2, 0, 0}, {3, 1, 1});
    child->name = "child";
    child->setPosition({0, 5, 0});
    root->add(child);
    child->add(transformCube({0, 0, 0}, {1, 1, 1}));
    // A highlight shown in `material` while the mesh's own one is saved.
    auto *own = new MeshBasicMaterial(glm::vec3(0.1f, 0.2f, 0.3f));
    root->savedMaterial = own;
    Material *highlight = root->material;
    root->material = new MeshPhongMaterial;
    delete highlight;
    root->material->setColor({1, 0, 0});

    std::unique_ptr<Mesh> copy(root->clone());
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->name, "root_clone");
    EXPECT_NE(copy->id, root->id);
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->name, "child_clone");
    EXPECT_EQ(copy->children[0]->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->localMatrix, child->localMatrix);
    EXPECT_EQ(copy->worldBoundingBox().max, root->worldBoundingBox().max);
    EXPECT_NE(copy->geometry, root->geometry);
    EXPECT_EQ(copy->savedMaterial, nullptr);
    auto *copied = dynamic_cast<MeshBasicMaterial *>(copy->material);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->color, glm::vec3(0.1f, 0.2f, 0.3f));
}

// Several materials used to clone as a plain Material, losing their class,
// colours and shading.
TEST(MeshClone, MaterialsKeepTheirClassAndSettings)
{
    PBRMaterial pbr;
    pbr.roughness = 0.7f;
    pbr.setColor({0.3f, 0.6f, 0.9f});
    std::unique_ptr<Material> copy(pbr.clone());
    auto *asPbr = dynamic_cast<PBRMaterial *>(copy.get());
    ASSERT_NE(asPbr, nullptr);
    EXPECT_FLOAT_EQ(asPbr->roughness, 0.7f);
    EXPECT_EQ(asPbr->color, glm::vec3(0.3f, 0.6f, 0.9f));
    EXPECT_NE(asPbr->shaderProgram, nullptr);
    EXPECT_NE(asPbr->shaderProgram.get(), pbr.shaderProgram.get());
}

TEST(MeshClone, FaceSelectableGroupRootKeepsItsName)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->name = "part";
    m->kind = MeshKind::FaceSelectable;
    m->pickChildren = true;
    std::unique_ptr<Mesh> copy(m->clone());
    EXPECT_EQ(copy->name, "part");
    EXPECT_TRUE(copy->pickChildren);
    m->pickChildren = false;
    std::unique_ptr<Mesh> plain(m->clone());
    EXPECT_EQ(plain->name, "part_clone") << "only a face model root keeps its name";
    EXPECT_FALSE(plain->pickChildren);
}

TEST(MeshTransform, ApplyMatrixInParentOrLocalSpace)
{
    for (bool local : {false, true}) {
        std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
        m->rotate(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), false);
        m->applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)), false, local);
        const glm::vec3 p = m->getPosition();
        EXPECT_NEAR(p.x, local ? 0.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, local ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(MeshTransform, RotateAndScaleAboutTheCentreKeepTheCentre)
{
    std::unique_ptr<Mesh> m(transformCube({9, -1, -1}, {11, 1, 1}));
    m->rotate(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)), true);
    EXPECT_NEAR(glm::length(m->worldBoundingBox().center() - glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    std::unique_ptr<Mesh> s(transformCube({9, -1, -1}, {11, 1, 1}));
    s->setScale({2, 2, 2}, true);
    const Box3 box = s->worldBoundingBox();
    EXPECT_NEAR(glm::length(box.center() - glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(box.size().x, 4.0f, 1e-4f);
}

TEST(MeshBake, TranslationOnlyStaysInTheMatrix)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->setPosition({3, 0, 0});
    Geometry *before = m->geometry;
    m->bakeTransform();
    EXPECT_EQ(m->geometry, before);
    EXPECT_EQ(m->getPosition(), glm::vec3(3, 0, 0));
}

TEST(MeshBake, ScaleMovesIntoThePositionsAndKeepsTheWorldBox)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), false);
    const Box3 before = m->worldBoundingBox();
    m->bakeTransform();
    EXPECT_EQ(m->localMatrix, glm::mat4(1.0f));
    EXPECT_EQ(m->geometry->boundingBox.max, glm::vec3(2, 2, 2));
    EXPECT_EQ(m->worldBoundingBox().max, before.max);
}

// Baking used to leave normals as they were and keep the winding of a
// mirrored transform, so baked parts lit and culled inside out.
TEST(MeshBake, RotatesNormalsAndFlipsWindingOfMirrors)
{
    std::unique_ptr<Mesh> turned(triangle());
    turned->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)),
                      false);
    turned->bakeTransform();
    const glm::vec3 n = turned->geometry->normal.values[0];
    EXPECT_NEAR(glm::length(n - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(windingNormal(*turned->geometry) - n), 0.0f, 1e-5f);

    std::unique_ptr<Mesh> mirrored(triangle());
    mirrored->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -2)), false);
    mirrored->bakeTransform();
    const glm::vec3 m = mirrored->geometry->normal.values[0];
    EXPECT_NEAR(glm::length(m - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(windingNormal(*mirrored->geometry) - m), 0.0f, 1e-5f);
}

// A mirrored copy is baked: its picking triangles must move and turn with its positions, and
// keep their face ids; lines have no faces to turn.
TEST(MeshBake, FaceTrianglesFollowTheBakedPositionsAndLinesKeepTheirOrder)
{
    std::unique_ptr<Mesh> faces(triangle());
    faces->geometry->face_id.setData({3, 3, 3});
    faces->faceTriangles = {FaceTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3}};
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), glm::vec3(20, 0, 0)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    faces->setMatrix(mirror, false);
    faces->bakeTransform();
    const auto &p = faces->geometry->position.values;
    const auto &i = faces->geometry->indices.values;
    ASSERT_EQ(faces->faceTriangles.size(), 1u);
    const FaceTriangle &t = faces->faceTriangles[0];
    EXPECT_EQ(t.faceId, 3);
    EXPECT_EQ(t.a, p[i[0]]);
    EXPECT_EQ(t.b, p[i[1]]);
    EXPECT_EQ(t.c, p[i[2]]);
    EXPECT_NEAR(glm::length(glm::normalize(glm::cross(t.b - t.a, t.c - t.a)) -
                            faces->geometry->normal.values[0]),
                0.0f, 1e-5f);
    EXPECT_EQ(faces->geometry->face_id.values, (std::vector<float>{3, 3, 3}));

    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    g->indices.setData({0, 1, 1, 2});
    g->drawMode = kDrawLines;
    Mesh lines(g, new MeshBasicMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    lines.setMatrix(mirror, false);
    lines.bakeTransform();
    EXPECT_EQ(lines.geometry->indices.values, (std::vector<std::uint32_t>{0, 1, 1, 2}));
    EXPECT_EQ(lines.geometry->position.values[1], glm::vec3(19, 0, 0));
}

TEST(MeshTransform, ClosedPolylineToleratesAThousandth)
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0005f}});
    Mesh m(g, nullptr, MeshKind::Shape);
    EXPECT_TRUE(m.isClosedPolyline());
    g->position.values.back() = {0, 0, 0.002f};
    EXPECT_FALSE(m.isClosedPolyline());
}

TEST(MeshTransform, ScaledGeometryBoxUsesTheMatrixScale)
{
    std::unique_ptr<Mesh> m(transformCube({1, 0, 0}, {2, 1, 1}));
    m->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)), false);
    const Box3 box = m->scaledGeometryBox();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.size().x, 1.0f, 1e-5f);
}
