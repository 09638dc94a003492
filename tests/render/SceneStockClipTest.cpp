#include "SceneFixture.h"

#include <support/CaseName.h>

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>

#include <glm/gtc/matrix_transform.hpp>

TEST(SceneStockClip, SetStockClipEnablesOnlyAUsableVolume)
{
    Scene scene;
    scene.setStockClip(0, glm::vec3(10, 10, 0), 0.0f, glm::mat4(1.0f), 1.7f);
    EXPECT_FALSE(scene.stockClip.enabled);
    EXPECT_FLOAT_EQ(scene.stockClip.outsideOpacity, 1.0f);
    scene.setStockClip(1, glm::vec3(10, 0, 0), 5.0f, glm::mat4(1.0f), 0.35f);
    EXPECT_TRUE(scene.stockClip.enabled);
    scene.setStockClip(0, glm::vec3(-3, 10, 10), 0.0f, glm::mat4(1.0f), -1.0f);
    EXPECT_FALSE(scene.stockClip.enabled);
    EXPECT_FLOAT_EQ(scene.stockClip.halfSize.x, 0.0f);
    EXPECT_FLOAT_EQ(scene.stockClip.outsideOpacity, 0.0f);
}

struct StockCase
{
    const char *name;
    int shape;
    glm::vec3 boxMin, boxMax;
    int expected;
};

class SceneStockClassify : public ::testing::TestWithParam<StockCase>
{
};

TEST_P(SceneStockClassify, ClassifiesTheWorldBox)
{
    const StockCase &c = GetParam();
    Scene scene;
    scene.setStockClip(c.shape, glm::vec3(10, 10, 10), 10.0f, glm::mat4(1.0f), 0.35f);
    Mesh mesh(new CubeGeometry(c.boxMin, c.boxMax), new MeshPhongMaterial, MeshKind::Ordinary);
    EXPECT_EQ(Scene::classifyAgainstStock(&mesh, scene.stockClip), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneStockClassify,
    ::testing::Values(StockCase{"BoxInside", 0, {-5, -5, -5}, {5, 5, 5}, 0},
                      StockCase{
                          "BoxTouchingWithinTolerance", 0, {-10.00005f, -5, -5}, {10, 5, 5}, 0},
                      StockCase{"BoxCrossing", 0, {5, -5, -5}, {15, 5, 5}, 2},
                      StockCase{"BoxOutside", 0, {11, -5, -5}, {15, 5, 5}, 1},
                      StockCase{"CylinderInside", 1, {-5, -3, -3}, {5, 3, 3}, 0},
                      StockCase{"CylinderCornerOutsideRadius", 1, {-5, -9, -9}, {5, 9, 9}, 2},
                      StockCase{"CylinderBeyondItsEnd", 1, {11, -1, -1}, {12, 1, 1}, 1},
                      StockCase{"CylinderBesideIt", 1, {-1, 11, 11}, {1, 12, 12}, 1}),
    [](const ::testing::TestParamInfo<StockCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST_F(SceneTest, ClipCandidatesAreTheTopmostBodiesOnce)
{
    auto *a = new CountedMesh("a");
    auto *b = new CountedMesh("b");
    a->add(b);
    node()->add(a);
    a->markBodies(true);
    auto *c = new CountedMesh("c");
    node()->add(c);
    c->isBody = true;
    EXPECT_EQ(scene->clipCandidates(), (std::vector<Mesh *>{a, c}));
    Mesh empty("empty");
    scene->setStockClip(0, glm::vec3(1), 0.0f, glm::mat4(1.0f), 0.35f);
    EXPECT_EQ(Scene::classifyAgainstStock(&empty, scene->stockClip), 0);
    EXPECT_EQ(Scene::classifyAgainstStock(nullptr, scene->stockClip), 0);
}
