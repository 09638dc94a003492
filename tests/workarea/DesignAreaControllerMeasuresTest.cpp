// The measures the scheme items take of chosen outlines and models before recommending tools.
#include "ControllerFixture.h"

#include <render/primitives/Geometry.h>

#include <cmath>
#include <limits>

namespace controllertest {
namespace {

class ControllerMeasures : public ControllerTest
{
};

TEST_F(ControllerMeasures, LineSpacingAndCornerRadiusOfOutlines)
{
    // Two 20 mm squares 6 mm apart, and a 40 mm square holding a 10 mm one 5 mm from its side.
    Mesh *left = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Mesh *right = addOutline({{26, 0}, {46, 0}, {46, 20}, {26, 20}});
    EXPECT_NEAR(controller->measures().measureMinLineSpacing({left, right}, true), 6.0f, 0.2f);
    Mesh *frame = addOutline({{100, 0}, {140, 0}, {140, 40}, {100, 40}});
    Mesh *hole = addOutline({{105, 5}, {115, 5}, {115, 15}, {105, 15}});
    EXPECT_NEAR(controller->measures().measureMinLineSpacing({frame, hole}, false), 5.0f, 0.2f);
    EXPECT_FLOAT_EQ(controller->measures().measureMinLineSpacing({}, false), -1.0f);
    EXPECT_FLOAT_EQ(controller->measures().measureMinCornerRadius({}, true), -1.0f);
}

TEST_F(ControllerMeasures, TheCornerRadiusOfARoundedRectangle)
{
    // 30 by 20 with corners of radius 3, counter-clockwise.
    std::vector<glm::vec2> points;
    const glm::vec2 centres[] = {{27, 3}, {27, 17}, {3, 17}, {3, 3}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 8; ++k) {
            const float a = static_cast<float>((c * 90 - 90 + k * 90.0 / 8) * M_PI / 180.0);
            points.push_back(centres[c] + 3.0f * glm::vec2(std::cos(a), std::sin(a)));
        }
    Mesh *rounded = addOutline(points);
    // Counter-clockwise corners face a tool inside the outline; from outside none is a limit.
    EXPECT_NEAR(controller->measures().measureMinCornerRadius({rounded}, false), 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(controller->measures().measureMinCornerRadius({rounded}, true), -1.0f);
}

TEST_F(ControllerMeasures, AnOutlineTheAnalysisCannotTakeHasNoMeasure)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh *broken = addOutline({{0, 0}, {nan, 0}, {20, 20}, {0, 20}});
    Mesh *other = addOutline({{30, 0}, {50, 0}, {50, 20}, {30, 20}});
    EXPECT_FLOAT_EQ(controller->measures().measureMinLineSpacing({broken, other}, true), -1.0f);
    EXPECT_FLOAT_EQ(controller->measures().measureMinCornerRadius({broken, other}, true), -1.0f);
}

TEST_F(ControllerMeasures, ToolDiametersThatFitAModel)
{
    const std::vector<float> &list = ObjectMeasures::fittingToolDiameterList();
    EXPECT_EQ(list, (std::vector<float>{6.35f, 6.0f, 4.0f, 3.175f, 2.5f, 2.0f, 1.5f, 1.0f}));
    // A wide block fits every tool of the list; a rib 3 mm thick only those that fit in it.
    Mesh *block = scene->createCubeMesh(glm::vec3(0), 40, 20, 10);
    Mesh *rib = scene->createCubeMesh(glm::vec3(0, 60, 0), 40, 3, 10);
    for (Mesh *mesh : {block, rib}) {
        ASSERT_NE(scene->attachToAxisNode(mesh), nullptr);
        mesh->updateMatrixWorld();
    }
    EXPECT_EQ(controller->measures().fittingToolDiameters(block, true), list);
    EXPECT_EQ(controller->measures().fittingToolDiameters(rib, true),
              (std::vector<float>{2.5f, 2.0f, 1.5f, 1.0f}));
    EXPECT_TRUE(controller->measures().fittingToolDiameters(nullptr, false).empty());
    EXPECT_TRUE(controller->measures()
                    .fittingToolDiameters(addOutline({{0, 0}, {1, 0}, {1, 1}}), true)
                    .empty());
}

TEST_F(ControllerMeasures, TheRoundingOfAModelAndItsChildren)
{
    // A bowl: the lower half of a sphere of radius 4 seen from inside, as a child of a block
    // whose flat faces have no curvature of their own.
    std::vector<glm::vec3> bowl;
    const int rings = 12, sectors = 24;
    auto at = [](int i, int j) {
        const double theta = M_PI / 2 + (M_PI / 2) * i / 12.0; // below the equator
        const double phi = 2 * M_PI * j / 24.0;
        return glm::vec3(static_cast<float>(4 * std::sin(theta) * std::cos(phi)),
                         static_cast<float>(4 * std::sin(theta) * std::sin(phi)),
                         static_cast<float>(4 * std::cos(theta)));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j)
            for (const glm::vec3 &p : {at(i, j), at(i + 1, j + 1), at(i + 1, j), at(i, j),
                                       at(i, j + 1), at(i + 1, j + 1)})
                bowl.push_back(p);
    auto *geometry = new Geometry;
    geometry->position.setData(bowl);
    auto *bowlMesh = new Mesh(geometry, nullptr, MeshKind::Ordinary);
    Mesh *block = scene->createCubeMesh(glm::vec3(0), 40, 20, 10);
    ASSERT_NE(scene->attachToAxisNode(block), nullptr);
    EXPECT_FLOAT_EQ(controller->measures().measureMeshes({block}), -1.0f)
        << "flat faces do not curve";
    block->add(bowlMesh);
    block->updateMatrixWorld();
    const float radius = controller->measures().measureMeshes({block});
    // The curvature fit reads a sphere of radius 4 as 8 (one over its mean coefficient), as the
    // kernel's own tests pin; the block's flat faces do not lower it.
    EXPECT_GT(radius, 0.8f * 8.0f);
    EXPECT_LT(radius, 1.02f * 8.0f);
    EXPECT_FLOAT_EQ(controller->measures().measureMeshes({}), -1.0f);
    EXPECT_FLOAT_EQ(controller->measures().measureMeshes({nullptr}), -1.0f);
}

} // namespace
} // namespace controllertest
