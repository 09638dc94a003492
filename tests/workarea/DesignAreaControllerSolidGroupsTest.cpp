// Solid models chosen by shape: round ones by radius and height, level ones by height, and
// the models between two level meshes.
#include "ControllerFixture.h"

#include <render/primitives/Geometry.h>

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace controllertest {
namespace {

// Builds solids from bare points and checks how the controller sorts them by shape. Round ones are
// grouped by radius, or by radius and height; level ones by the height of their plane. The last
// tests take the range between two level meshes and ask which models lie in it. Helpers attach
// every solid to the work frame, where the collecting functions look for candidates without being
// given a list.
class ControllerSolidGroups : public ControllerTest
{
protected:
    Mesh *solid(const std::vector<glm::vec3> &positions)
    {
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        return scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::FaceSelectable));
    }
    // Points on its bottom and top circles, opposite points included.
    Mesh *cylinder(float radius, float height, glm::vec2 at = glm::vec2(0.0f), int count = 36)
    {
        // An even count gives each point its opposite: of 36, point 0 faces point 18.
        std::vector<glm::vec3> points;
        for (float z : {0.0f, height})
            for (int i = 0; i < count; ++i) {
                const float a =
                    2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(count);
                points.emplace_back(at.x + radius * std::cos(a), at.y + radius * std::sin(a), z);
            }
        return solid(points);
    }
    // A square of side 10 with all points at one z, which makes it level.
    Mesh *sheet(float z, glm::vec2 at = glm::vec2(0.0f))
    {
        return solid({{at.x, at.y, z},
                      {at.x + 10, at.y, z},
                      {at.x + 10, at.y + 10, z},
                      {at.x, at.y + 10, z}});
    }
    // Two opposite corners are enough to span the height from bottom to top.
    Mesh *block(float bottom, float top, glm::vec2 at)
    {
        return solid({{at.x, at.y, bottom}, {at.x + 2, at.y + 2, top}});
    }
};

TEST_F(ControllerSolidGroups, RoundModelsGroupBySnappedRadius)
{
    // Radius 3.004 has to snap to the same value as 3.0, while 3.01 stays apart; rounding to
    // hundredths does this.
    Mesh *r3 = cylinder(3.0f, 5.0f);
    Mesh *r3004 = cylinder(3.004f, 5.0f, {20, 0});
    Mesh *r301 = cylinder(3.01f, 5.0f, {40, 0});
    Mesh *flat = solid({{60, 0, 1}, {63, 0, 1}, {63, 3, 1}}); // no height: never round
    // A square block with points along its sides as well (its corners alone lie on a circle).
    std::vector<glm::vec3> block;
    // Each side starts at a corner and stops a step before the next, giving 24 different points
    // per level. From the centre (83, 3) the corners are about 4.24 away and the middles of the
    // sides 3, so no single circle holds them.
    for (float z : {0.0f, 5.0f})
        for (float t = 0.0f; t < 6.0f; t += 1.0f) {
            block.emplace_back(80 + t, 0, z);
            block.emplace_back(86, t, z);
            block.emplace_back(86 - t, 6, z);
            block.emplace_back(80, 6 - t, z);
        }
    Mesh *square = solid(block);
    const auto groups = controller->solidGroups().collectCircularSolidGroups(0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<Mesh *>{r3, r3004}));
    EXPECT_EQ(groups[1], std::vector<Mesh *>{r301});
    (void)flat;
    (void)square;
}

TEST_F(ControllerSolidGroups, BoxesAreNotRound)
{
    // A box's mesh has its corners alone, and they all lie on one circle about its centre.
    const auto box = [this](float w, float d, glm::vec2 at) {
        std::vector<glm::vec3> corners;
        for (float z : {0.0f, 5.0f})
            for (const glm::vec2 &c :
                 {glm::vec2(0, 0), glm::vec2(w, 0), glm::vec2(w, d), glm::vec2(0, d)})
                corners.emplace_back(at.x + c.x, at.y + c.y, z);
        return solid(corners);
    };
    // The square is the hardest case: its four corners are on a circle and evenly spaced too, so
    // even spacing cannot tell it from a cylinder. The two others have uneven spacing.
    box(6, 6, {0, 0});
    box(6, 3, {20, 0});
    box(6, 4, {40, 0});
    // A coarse cylinder of eight sides still is.
    Mesh *octagon = cylinder(3.0f, 5.0f, {60, 0}, 8);
    EXPECT_EQ(controller->solidGroups().collectCircularSolidGroups(0),
              (std::vector<std::vector<Mesh *>>{{octagon}}));
}

TEST_F(ControllerSolidGroups, ExtentModeSplitsByHeight)
{
    Mesh *low = cylinder(3.0f, 5.0f);
    Mesh *high = cylinder(3.0f, 8.0f, {20, 0});
    // Mode 0 compares the radius alone, so heights 5 and 8 share a group; mode 1 parts them.
    EXPECT_EQ(controller->solidGroups().collectCircularSolidGroups(0),
              (std::vector<std::vector<Mesh *>>{{low, high}}));
    EXPECT_EQ(controller->solidGroups().collectCircularSolidGroups(1),
              (std::vector<std::vector<Mesh *>>{{low}, {high}}));
}

TEST_F(ControllerSolidGroups, OnlyVisibleSolidModelsAreCandidates)
{
    Mesh *shown = cylinder(3.0f, 5.0f);
    // Same radius and height as the shown one, so visibility alone keeps it out.
    Mesh *hidden = cylinder(3.0f, 5.0f, {20, 0});
    hidden->setVisible(false);
    addOutline({{40, 0}, {43, 0}, {43, 3}});
    EXPECT_EQ(controller->solidGroups().collectCircularSolidGroups(0),
              (std::vector<std::vector<Mesh *>>{{shown}}));
}

TEST_F(ControllerSolidGroups, LevelModelsGroupByHeight)
{
    // Heights 0.0005 apart belong together, but 10.002 is already a group of its own.
    Mesh *a = sheet(10.0f);
    Mesh *b = sheet(10.0005f, {20, 0});
    Mesh *c = sheet(10.002f, {40, 0});
    // Its points are at z 0, 1 and 2, and the cylinder after it is 5 high; neither is level, so
    // neither may form a group.
    Mesh *slanted = solid({{60, 0, 0}, {70, 0, 1}, {70, 10, 2}});
    cylinder(3.0f, 5.0f, {80, 0});
    const auto groups = controller->solidGroups().collectLevelSolidGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<Mesh *>{a, b}));
    EXPECT_EQ(groups[1], std::vector<Mesh *>{c});
    (void)slanted;
}

TEST_F(ControllerSolidGroups, LevelTestUsesTheUserFrame)
{
    // Under a coordinate node lifted by 4, a sheet at world z 14 is level at 10.
    Mesh *a = sheet(10.0f);
    Mesh *node = a->parent;
    ASSERT_NE(node, nullptr);
    // Lifts the frame together with the sheet. The world matrices must follow, or the conversion
    // back into the frame would use old values; a height read in world space would be 14.
    node->setPosition({0, 0, 4});
    refreshWorldMatrices(a);
    const std::optional<double> height = controller->solidGroups().levelHeight(a);
    ASSERT_TRUE(height.has_value());
    EXPECT_NEAR(*height, 10.0, 1e-6);
}

TEST_F(ControllerSolidGroups, ModelsBetweenTwoLevelMeshes)
{
    Mesh *floor = sheet(0.0f);
    Mesh *ceiling = sheet(20.0f, {20, 0});
    // Reaches exactly from 0 to 20, so both limits count as inside. The next two overstep one
    // limit by 0.01 each and must be left out.
    Mesh *inside = block(0.0f, 20.0f, {40, 0});
    Mesh *above = block(0.0f, 20.01f, {50, 0});
    Mesh *below = block(-0.01f, 10.0f, {60, 0});
    // The block in the selection is not level, so it must not disturb the range, and being
    // selected does not exclude it from the result. The two level meshes that set the range are
    // excluded.
    const std::vector<Mesh *> between =
        controller->solidGroups().meshesBetweenLevelMeshes({inside, floor, ceiling});
    EXPECT_NE(std::find(between.begin(), between.end(), inside), between.end());
    EXPECT_EQ(std::find(between.begin(), between.end(), above), between.end());
    EXPECT_EQ(std::find(between.begin(), between.end(), below), between.end());
    EXPECT_EQ(std::find(between.begin(), between.end(), floor), between.end());
    EXPECT_EQ(std::find(between.begin(), between.end(), ceiling), between.end());
}

TEST_F(ControllerSolidGroups, OneLevelMeshGivesNothing)
{
    Mesh *floor = sheet(0.0f);
    block(0.0f, 10.0f, {40, 0});
    // The block stands on the floor, but a single level mesh gives no second limit and hence no
    // range.
    EXPECT_TRUE(controller->solidGroups().meshesBetweenLevelMeshes({floor}).empty());
    EXPECT_TRUE(controller->solidGroups().meshesBetweenLevelMeshes({}).empty());
}

} // namespace
} // namespace controllertest
