/*
 * Draws a flat square through the tri-dexel stock shading and reads pixels back to check both ways
 * it is coloured. One uploaded mesh part and one set of inputs serve three draws, with a clear
 * before each: in the mesh colour, as stock, and as stock with a depth offset. The program has to
 * be built before the first draw, and the part is released after the last.
 */
#include "GlFixture.h"

#include <render/dexel/ToolMeshes.h>
#include <render/dexel/TriDexelStockShading.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Two triangles of the square -10 .. 10 at z = 0, facing +z.
std::vector<float> square()
{
    const float n[3] = {0, 0, 1};
    std::vector<float> v;
    for (const auto &[x, y] : {std::pair{-10.f, -10.f}, std::pair{10.f, -10.f},
                               std::pair{10.f, 10.f}, std::pair{-10.f, -10.f},
                               std::pair{10.f, 10.f}, std::pair{-10.f, 10.f}})
        v.insert(v.end(), {x, y, 0.0f, n[0], n[1], n[2]});
    return v;
}

class TriDexelStockShadingGl : public GlTest
{
};

TEST_F(TriDexelStockShadingGl, StockIsShadedByDepthAndOtherMeshesInTheirColour)
{
    TriDexelStockShading shading;
    shading.buildTriDexelPreviewProgram();
    ASSERT_NE(shading.program(), 0u);
    ToolMeshPart part = uploadToolMeshPart(square(), {}, {});
    TriDexelShadingInputs in;
    // The eye is 40 above the square. With 45 degrees of view the visible half height there is 40
    // * tan(22.5 degrees), about 16.6, so a square of half size 10 covers the middle and leaves
    // pixel (2, 2) to the background.
    in.view = glm::lookAt(glm::vec3(0, 0, 40), glm::vec3(0), glm::vec3(0, 1, 0));
    in.projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
    in.cameraPosition = {0, 0, 40};
    in.stockMin = {-10, -10, -1};
    in.stockMax = {10, 10, 0};
    in.maxDepth = triDexelMaxDepth(in.stockMin, in.stockMax, 0.2f);

    clear(QColor(0, 0, 0));
    shading.draw(part, in, false, glm::vec3(1, 0, 0));
    const QColor plain = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(plain.red(), 150);
    EXPECT_EQ(plain.green(), 0);
    EXPECT_EQ(plain.blue(), 0);
    EXPECT_EQ(pixel(2, 2), QColor(0, 0, 0)) << "outside the square";

    // The stock's own colour: near the light end of the depth ramp, not the mesh colour.
    clear(QColor(0, 0, 0));
    shading.draw(part, in, true, glm::vec3(1, 0, 0));
    const QColor near = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(near.green(), 100);
    EXPECT_LT(std::abs(near.red() - near.green()), 40);
    // Farther away it turns to the blue-grey middle of the ramp.
    in.shadingDepthOffset = 0.5f * in.maxDepth;
    clear(QColor(0, 0, 0));
    shading.draw(part, in, true, glm::vec3(1, 0, 0));
    const QColor far = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(far.blue() - far.red(), near.blue() - near.red() + 10);
    save("tridexel-stock-shading.png");
    releaseToolMeshPart(part);
}

} // namespace
