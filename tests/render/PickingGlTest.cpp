/*
 * Draws meshes in colours that encode pick ids, reads the ids back from pixels and hands them to
 * pickById to find the mesh and face again. Drawing and lookup both walk the tree with a running
 * counter, so they agree only when both start from the same number and the tree has not changed in
 * between.
 */
#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/primitives/internal/PickMaterial.h>
#include <render/primitives/PlaneGeometry.h>

#include <QOpenGLExtraFunctions>

#include <memory>

namespace {

Mesh *block(float x)
{
    auto *mesh = new Mesh(new CubeGeometry({-10, -10, -10}, {10, 10, 10}), new MeshPhongMaterial,
                          MeshKind::Ordinary);
    mesh->setPosition({x, 0, 0});
    return mesh;
}

// Two triangles side by side with face ids 1 and 2.
Mesh *twoFaces(float x)
{
    auto *g = new Geometry;
    g->position.setData({{-10, -10, 0}, {0, -10, 0}, {0, 10, 0}, {0, -10, 0}, {10, -10, 0},
                         {10, 10, 0}});
    g->normal.setData(std::vector<glm::vec3>(6, glm::vec3(0, 0, 1)));
    // The id is stored per vertex, so the two triangles repeat the corners they have in common
    // instead of sharing them through the indices.
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->indices.setData({0, 1, 2, 3, 4, 5});
    auto *mesh = new Mesh(g, new MeshPhongMaterial, MeshKind::FaceSelectable);
    // The face count decides how many ids the mesh takes up: two here, which is why the mesh after
    // it gets 4 in the first test.
    mesh->faceCount = 2;
    mesh->setPosition({x, 0, 0});
    return mesh;
}

} // namespace

class PickingGl : public GlTest
{
protected:
    unsigned int idAt(const glm::vec3 &world)
    {
        // Projects the point as the draw does, divides by w and maps -1..1 to pixels. Y is flipped
        // because picture rows run downwards.
        const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1);
        const QColor c = pixel(int((clip.x / clip.w * 0.5f + 0.5f) * kWidth),
                               int((0.5f - clip.y / clip.w * 0.5f) * kHeight));
        return static_cast<unsigned int>(c.red() + 256 * c.green() + 65536 * c.blue());
    }

    void drawPick(Mesh &root)
    {
        clear();
        pick.bind(&camera);
        // Numbering starts at 1, which leaves 0 to mean that no mesh was hit.
        unsigned int counter = 1;
        root.drawPick(&camera, &pick, counter);
    }

    Camera camera{kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
    PickMaterial pick;
};

TEST_F(PickingGl, IdColoursNameTheMeshAndTheFace)
{
    Mesh root("root");
    Mesh *a = block(-40);
    Mesh *b = twoFaces(0);
    Mesh *c = block(40);
    root.add(a);
    root.add(b);
    root.add(c);
    drawPick(root);
    save("pick_ids.png");
    // A gets 1, B's faces 2 and 3, C 4.
    EXPECT_EQ(idAt({-40, 0, 0}), 1u);
    EXPECT_EQ(idAt({-5, -5, 0}), 2u);
    EXPECT_EQ(idAt({5, -5, 0}), 3u);
    EXPECT_EQ(idAt({40, 0, 0}), 4u);
    EXPECT_EQ(idAt({0, 50, 0}), 0u);

    // The lookup advances the counter as it walks, so it is set back to 1 before each call to
    // repeat the numbering of the draw.
    unsigned int counter = 1;
    EXPECT_EQ(root.pickById(idAt({5, -5, 0}), counter, false, false), b);
    // Id 3 less B's first id 2, plus one, gives face 2.
    EXPECT_EQ(b->pickedFace, 2);
    counter = 1;
    EXPECT_EQ(root.pickById(idAt({40, 0, 0}), counter, false, false), c);
    counter = 1;
    // With the last argument true the face is reported in hoveredFace instead of pickedFace.
    EXPECT_EQ(root.pickById(idAt({-5, -5, 0}), counter, false, true), b);
    EXPECT_EQ(b->hoveredFace, 1);
}

TEST_F(PickingGl, HiddenAndUnpickableSubtreesAreNeverPicked)
{
    Mesh root("root");
    Mesh *hiddenGroup = block(-40);
    Mesh *hiddenChild = block(40);
    hiddenGroup->add(hiddenChild);
    // The position is relative to the parent at x = -40, so the child stands at (40, 30, 0), where
    // the check below looks for it.
    hiddenChild->setPosition({80, 30, 0});
    root.add(hiddenGroup);
    Mesh *visibleMesh = block(0);
    root.add(visibleMesh);
    Mesh *excluded = block(0);
    excluded->setPosition({0, -40, 0});
    excluded->kind = MeshKind::NotPickable;
    root.add(excluded);
    // Just the parent is hidden; the child has to disappear with it.
    hiddenGroup->setVisible(false);
    drawPick(root);
    EXPECT_EQ(idAt({-40, 0, 0}), 0u);
    EXPECT_EQ(idAt({40, 30, 0}), 0u);
    EXPECT_EQ(idAt({0, -40, 0}), 0u);
    const unsigned int id = idAt({0, 0, 0});
    // The hidden group comes first in the tree, yet the visible mesh still gets 1: hidden meshes
    // use up no ids.
    EXPECT_EQ(id, 1u);
    unsigned int counter = 1;
    EXPECT_EQ(root.pickById(id, counter, false, false), visibleMesh);
    for (unsigned int other = 2; other < 6; ++other) {
        counter = 1;
        EXPECT_EQ(root.pickById(other, counter, false, false), nullptr) << other;
    }
}

TEST(PickIds, ColourEncodesLittleEndianBytes)
{
    // 1005 is 3 * 256 + 237, so red holds 237, green 3 and blue nothing.
    const glm::vec3 c = pickIdColor(1005);
    EXPECT_NEAR(c.r * 255.0f, 237.0f, 1e-3f);
    EXPECT_NEAR(c.g * 255.0f, 3.0f, 1e-3f);
    EXPECT_EQ(c.b, 0.0f);
}
