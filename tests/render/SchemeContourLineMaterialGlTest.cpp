// The scheme contour line on a GL target: its width in pixels per state, its dashes, its colour
// and that it shows in front of the solid it lies behind.

#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/SchemeContourLineMaterial.h>

#include <vector>

namespace {

const QColor kMagenta(255, 0, 217);

bool isContourPixel(const QColor &c)
{
    return colorDistance(c, kMagenta) < 40;
}

int contourRows(const QImage &picture, int x)
{
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        rows += isContourPixel(picture.pixelColor(x, y)) ? 1 : 0;
    return rows;
}

// Lengths of the drawn runs along row y between from and to.
std::vector<int> contourRuns(const QImage &picture, int y, int from, int to)
{
    std::vector<int> out;
    int run = 0;
    for (int x = from; x < to; ++x) {
        if (isContourPixel(picture.pixelColor(x, y))) {
            ++run;
        } else if (run > 0) {
            out.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        out.push_back(run);
    return out;
}

Camera contourCamera()
{
    // 2 pixels per unit: the window spans +-64 units.
    return Camera(256, 256, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
}

SchemeContourLineMaterial *contourMaterial()
{
    auto *m = new SchemeContourLineMaterial(glm::vec3(1.0f, 0.0f, 217.0f / 255.0f));
    return m;
}

} // namespace

using SchemeContourLineGl = GlTest;

TEST_F(SchemeContourLineGl, WidthInPixelsFollowsTheState)
{
    struct Row
    {
        int state;
        int width;
        bool dotted;
    } rows[] = {{0, 2, false}, {1, 3, false}, {2, 2, true},
                {4, 4, true},  {7, 2, false}, {-1, 2, false}};
    for (const Row &r : rows) {
        clear();
        Camera camera = contourCamera();
        auto *material = contourMaterial();
        ASSERT_TRUE(material->programReady());
        material->applyState(r.state);
        EXPECT_EQ(material->dotted, r.dotted) << r.state;
        // A 100-pixel horizontal segment whose edges fall between pixel rows: centred on a row
        // for odd widths, between two rows for even ones.
        const float y = r.width % 2 ? 0.25f : 0.0f;
        Mesh line(new Line3DGeometry({{-25, y, 0}, {25, y, 0}}), material, MeshKind::Ordinary);
        line.draw(&camera, false, 0);
        const QImage picture = image();
        if (r.state < 0) {
            EXPECT_LT(colorDistance(picture.pixelColor(128, 127), QColor(89, 89, 89)), 40);
            continue;
        }
        if (!r.dotted) {
            EXPECT_EQ(contourRows(picture, 128), r.width) << "state " << r.state;
        } else {
            int widest = 0;
            for (int x = 80; x < 176; ++x)
                widest = std::max(widest, contourRows(picture, x));
            EXPECT_EQ(widest, r.width) << "state " << r.state;
        }
    }
}

TEST_F(SchemeContourLineGl, DashesOfHalfTheirLengthInPixelsStartingWithADash)
{
    clear();
    Camera camera = contourCamera();
    auto *material = contourMaterial();
    material->applyState(2); // dash 5, gap 5: 2.5 pixels each
    Mesh line(new Line3DGeometry({{-25, 0.25f, 0}, {25, 0.25f, 0}}), material, MeshKind::Ordinary);
    line.draw(&camera, false, 0);
    save("scheme-contour-dashes.png");
    const QImage picture = image();
    int row = -1;
    for (int y = 120; y < 136 && row < 0; ++y)
        if (!contourRuns(picture, y, 70, 190).empty())
            row = y;
    ASSERT_GE(row, 0);
    const std::vector<int> dashes = contourRuns(picture, row, 70, 190);
    // 100 pixels with a period of 5 pixels.
    EXPECT_GE(dashes.size(), 18u);
    EXPECT_LE(dashes.size(), 22u);
    for (int d : dashes)
        EXPECT_LE(d, 3);
    EXPECT_TRUE(isContourPixel(picture.pixelColor(78, row)) ||
                isContourPixel(picture.pixelColor(79, row)));

    // Dash and gap both 0: solid.
    clear();
    material->dashSize = 0;
    material->gapSize = 0;
    line.draw(&camera, false, 0);
    EXPECT_EQ(contourRuns(image(), row, 70, 190).size(), 1u);
}

TEST_F(SchemeContourLineGl, ShowsInFrontOfTheSolidBehindIt)
{
    clear();
    Camera camera = contourCamera();
    // A grey block above the line (nearer the camera), which would hide it with a plain depth.
    Mesh block(new CubeGeometry(glm::vec3(-40, -40, 1), glm::vec3(40, 40, 20)),
               new MeshBasicMaterial(glm::vec3(0.5f)), MeshKind::Ordinary);
    block.draw(&camera, false, 0);
    auto *material = contourMaterial();
    material->applyState(0);
    Mesh line(new Line3DGeometry({{-25, 0, 0}, {25, 0, 0}}), material, MeshKind::Ordinary);
    line.draw(&camera, false, 0);
    save("scheme-contour-front.png");
    const QImage picture = image();
    EXPECT_LT(colorDistance(picture.pixelColor(128, 100), QColor(128, 128, 128)), 40)
        << "the block is not drawn, so it hides nothing";
    EXPECT_EQ(contourRows(picture, 128), 2);
}

TEST_F(SchemeContourLineGl, AZeroViewportDrawsWithoutFailing)
{
    clear();
    Camera camera(0, 0, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    Mesh line(new Line3DGeometry({{-25, 0, 0}, {25, 0, 0}}), contourMaterial(), MeshKind::Ordinary);
    line.draw(&camera, false, 0);
    SUCCEED();
}

TEST_F(SchemeContourLineGl, EachMeshGetsItsOwnMaterialAndNullsAreSkipped)
{
    Mesh a(new Line3DGeometry({{0, 0, 0}, {1, 0, 0}}), new MeshBasicMaterial(glm::vec3(1)),
           MeshKind::Ordinary);
    Mesh b(new Line3DGeometry({{0, 0, 0}, {1, 0, 0}}), nullptr, MeshKind::Ordinary);
    applySchemeContourLineMaterial({&a, nullptr, &b});
    auto *ma = dynamic_cast<SchemeContourLineMaterial *>(a.material);
    auto *mb = dynamic_cast<SchemeContourLineMaterial *>(b.material);
    ASSERT_TRUE(ma && mb);
    EXPECT_NE(ma, mb);
    EXPECT_NEAR(ma->color.r, 1.0f, 1e-6);
    EXPECT_NEAR(ma->color.g, 0.0f, 1e-6);
    EXPECT_NEAR(ma->color.b, 217.0f / 255.0f, 1e-6);
    EXPECT_TRUE(ma->dotted); // until the mesh applies a state
    Material *copy = ma->clone();
    EXPECT_NE(copy, ma);
    EXPECT_TRUE(dynamic_cast<SchemeContourLineMaterial *>(copy));
    delete copy;
}
