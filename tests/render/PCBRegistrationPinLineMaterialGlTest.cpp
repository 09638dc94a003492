// The registration pin line on a GL target: a dashed pin circle of a great many short segments
// shows its gaps all around (the contour line it is made from restarts its dashes on each
// segment and draws such a circle solid), a solid one is three pixels wide, and the pin
// colour reads as the derived pin layer's.

#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/PCBRegistrationPinLineMaterial.h>

#include <cmath>

namespace {

const QColor kPinMagenta(255, 0, 217);

bool isPinPixel(const QColor &c)
{
    return colorDistance(c, kPinMagenta) < 40;
}

Camera pinLineCamera()
{
    // 2 pixels per unit: the window spans +-64 units.
    return Camera(256, 256, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
}

// The share of the circle of radius 80 pixels about the window's middle that is drawn.
double drawnShare(const QImage &picture)
{
    int drawn = 0;
    int samples = 0;
    for (int k = 0; k < 500; ++k) {
        const double a = 2.0 * M_PI * k / 500.0;
        const int x = int(std::lround(128.0 + 80.0 * std::cos(a)));
        const int y = int(std::lround(128.0 - 80.0 * std::sin(a)));
        // The line is 3 pixels wide about the radius: a pixel of it either way counts.
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                hit = isPinPixel(picture.pixelColor(x + dx, y + dy));
        drawn += hit ? 1 : 0;
        ++samples;
    }
    return double(drawn) / samples;
}

} // namespace

using PcbPinLineGl = GlTest;

TEST_F(PcbPinLineGl, ADashedPinCircleShowsItsGapsAllAround)
{
    const glm::vec3 colour = parseRgbColor(QStringLiteral("#FF00D9"));
    // Dashed, 3 pixels wide (state 3): the pin's dashes run on around the circle.
    clear();
    Camera camera = pinLineCamera();
    auto *pin = new PCBRegistrationPinLineMaterial(colour);
    ASSERT_TRUE(pin->programReady());
    pin->applyState(3);
    Mesh circle(new CircleGeometry(0, 0, 40), pin, MeshKind::Ordinary);
    ASSERT_GT(circle.geometry->indices.values.size(), 2000u) << "a circle of short segments";
    circle.draw(&camera, false, 0);
    save("pcb-pin-dashed.png");
    const double dashed = drawnShare(image());
    EXPECT_GT(dashed, 0.3);
    EXPECT_LT(dashed, 0.8) << "the gaps show";

    // The contour line it comes from starts each tiny segment with a dash: solid.
    clear();
    auto *contour = new SchemeContourLineMaterial(colour);
    contour->applyState(3);
    Mesh restarting(new CircleGeometry(0, 0, 40), contour, MeshKind::Ordinary);
    restarting.draw(&camera, false, 0);
    EXPECT_GT(drawnShare(image()), 0.95) << "the reference draws the same circle solid";

    // Solid (state 1): three pixels wide where the circle crosses the x axis.
    clear();
    pin->applyState(1);
    circle.draw(&camera, false, 0);
    save("pcb-pin-solid.png");
    const QImage picture = image();
    EXPECT_GT(drawnShare(picture), 0.98);
    int across = 0;
    for (int x = 196; x < 220; ++x)
        across += isPinPixel(picture.pixelColor(x, 128)) ? 1 : 0;
    EXPECT_EQ(across, 3);
    Material *copy = pin->clone();
    EXPECT_TRUE(dynamic_cast<PCBRegistrationPinLineMaterial *>(copy));
    delete copy;
}

TEST(PcbPinColour, NamesWithOrWithoutTheHashAndUnreadableOnesAsWhite)
{
    const struct
    {
        const char *name;
        glm::vec3 rgb;
    } cases[] = {
        {"#FF00D9", {1.0f, 0.0f, 217.0f / 255.0f}},
        {"FF00D9", {1.0f, 0.0f, 217.0f / 255.0f}},
        {"  #ff00d9 ", {1.0f, 0.0f, 217.0f / 255.0f}},
        {"#00ff00", {0.0f, 1.0f, 0.0f}},
        {"no colour", {1.0f, 1.0f, 1.0f}},
        {"", {1.0f, 1.0f, 1.0f}},
    };
    for (const auto &c : cases) {
        const glm::vec3 got = parseRgbColor(QString::fromLatin1(c.name));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.rgb[i], 1e-6) << c.name;
    }
}
