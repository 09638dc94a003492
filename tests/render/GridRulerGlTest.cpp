#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/MeshFactory.h>

#include <glm/gtc/quaternion.hpp>

#include <QOpenGLExtraFunctions>

#include <cmath>
#include <memory>

namespace {

// The ruler is built in its x-z plane; a quarter turn about -X lays it on the
// work plane (ruler z along world y).
void layFlat(Mesh &ruler)
{
    const float half = -3.14159265f / 4.0f;
    ruler.rotate(glm::quat(std::cos(half), std::sin(half), 0.0f, 0.0f), false);
}

} // namespace

using GridRulerGl = GlTest;

// 2 pixels per unit, looking straight down at the work plane.
TEST_F(GridRulerGl, GridDrawsItsBoxAndOutlineAndLeavesBlendAndCullingAsFound)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    std::unique_ptr<GridMesh> grid(
        makeGridMesh({-200, -200, -5}, {200, 200, 5}, glm::vec3(0.529f)));
    ASSERT_EQ(grid->name, "grid");
    grid->setBounds({-50, -50, -5}, {50, 50, 5});
    EXPECT_EQ(grid->worldBoundingBox().size(), glm::vec3(100, 100, 10));
    gl().glDisable(GL_BLEND);
    gl().glDisable(GL_CULL_FACE);
    grid->draw(&camera, false, 3);
    EXPECT_FALSE(gl().glIsEnabled(GL_BLEND));
    EXPECT_FALSE(gl().glIsEnabled(GL_CULL_FACE));
    // The box edge at x = -50 falls on pixel 28; inside the box is empty.
    const int cy = kHeight / 2;
    bool edge = false;
    for (int x = 26; x <= 30; ++x)
        edge = edge || colorDistance(pixel(x, cy), QColor(135, 135, 135)) < 40;
    EXPECT_TRUE(edge);
    EXPECT_EQ(pixel(kWidth / 2, cy), QColor(0, 0, 0));
    EXPECT_EQ(pixel(10, cy), QColor(0, 0, 0));

    grid->setVisible(false);
    clear();
    grid->draw(&camera, false, 0);
    EXPECT_EQ(image(), [&] {
        clear();
        return image();
    }());
}

TEST_F(GridRulerGl, RulerDrawsMajorAndMinorLinesInTheirGreys)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    std::unique_ptr<Mesh> ruler(makeRulerMesh(glm::vec4(0, 60, 0, 60), 0.0f));
    layFlat(*ruler);
    ruler->draw(&camera, false, 0);
    // World (x, y) lands on pixel (128 + 2x, 128 - 2y); row 58 is y = 35,
    // between two lines along x.
    auto greyNear = [&](int px, int py) {
        int best = 0;
        for (int d = -1; d <= 1; ++d)
            best = std::max(best, pixel(px + d, py).red());
        return best;
    };
    EXPECT_NEAR(greyNear(128 + 20, 128 - 70), 26, 6);      // minor line x = 10
    EXPECT_NEAR(greyNear(128, 128 - 70), 77, 6);           // major line x = 0
    EXPECT_EQ(pixel(128 + 10, 128 - 70), QColor(0, 0, 0)); // x = 5: between lines
    EXPECT_EQ(pixel(128 - 20, 128 - 70), QColor(0, 0, 0)); // left of the ruler
}

TEST_F(GridRulerGl, GridWithItsRulerForTheReviewer)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(-120, -160, 200), glm::vec3(0),
                  glm::vec3(0, 0, 1));
    std::unique_ptr<GridMesh> grid(
        makeGridMesh({-200, -200, -5}, {200, 200, 5}, glm::vec3(0.529f)));
    grid->setBounds({-60, -60, -5}, {60, 60, 5});
    std::unique_ptr<Mesh> ruler(makeRulerMesh(glm::vec4(-60, 60, -60, 60), -5.0f));
    layFlat(*ruler);
    ruler->draw(&camera, false, 0);
    grid->draw(&camera, false, 0);
    save("grid_ruler.png");
    int lit = 0;
    const QImage picture = image();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit += picture.pixelColor(x, y) != QColor(0, 0, 0);
    EXPECT_GT(lit, 500);
}
