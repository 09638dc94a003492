// Circles and rectangles among the scene's outlines, grouped by radius and by size.
#include "ControllerFixture.h"

#include <workarea/internal/OutlineShapeGroups.h>

#include <cmath>

namespace controllertest {
namespace {

// Draws circles and rectangles as point lists, adds them to the fixture's scene as outlines, and
// checks which meshes the two searches group together. Near misses go in beside the true shapes,
// and since whole nested vectors are compared, an extra member, a missing one or a changed order
// fails the test. The last test removes the coordinate layer and expects empty results and the
// layer back in the scene.
std::vector<glm::vec2> circle(glm::vec2 centre, double radius, int segments, double sweep = 2.0)
{
    std::vector<glm::vec2> points;
    for (int k = 0; k < segments; ++k) {
        const double angle = sweep * M_PI * k / segments;
        points.emplace_back(centre.x + radius * std::cos(angle),
                            centre.y + radius * std::sin(angle));
    }
    return points;
}

// Corners run from `at` along the width, then up the height turned by `degrees`; `shear` slides
// the far side along the width, in mm. The sums stay in double until the corners are stored as
// floats.
std::vector<glm::vec2> rectangle(glm::vec2 at, double w, double h, double degrees,
                                 double shear = 0.0)
{
    const double a = degrees * M_PI / 180.0;
    const glm::dvec2 u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
    const glm::dvec2 side = v * h + u * shear;
    const glm::dvec2 o(at);
    return {glm::vec2(o), glm::vec2(o + u * w), glm::vec2(o + u * w + side),
            glm::vec2(o + side)};
}

using OutlineShapeGroups = ControllerTest;

TEST_F(OutlineShapeGroups, CirclesGroupByRadiusAndCoarseOrPartialOnesAreNot)
{
    Mesh *fine = addOutline(circle({0, 0}, 10.0, 720));
    Mesh *close = addOutline(circle({40, 0}, 10.0004, 720));
    Mesh *larger = addOutline(circle({80, 0}, 10.002, 720));
    addOutline(circle({0, 40}, 10.0, 64));       // chords sag 0.012 from the circle
    addOutline(circle({40, 40}, 10.0, 360, 1.0)); // a half circle: its centroid is off centre
    // Radii 0.0004 apart share a group and 0.002 apart do not; the smaller radius comes first.
    EXPECT_EQ(findCircleGroups(),
              (std::vector<std::vector<Mesh *>>{{fine, close}, {larger}}));
}

TEST_F(OutlineShapeGroups, RectanglesGroupBySizeWhateverTheirPlaceAndTurn)
{
    Mesh *wide = addOutline(rectangle({0, 0}, 20, 10, 0));
    Mesh *tall = addOutline(rectangle({50, 50}, 10, 20, 33));
    Mesh *square = addOutline(rectangle({-30, 0}, 5, 5, 0));
    // Corner points repeated and points closer than the tolerance collapse.
    std::vector<glm::vec2> repeated = rectangle({0, 40}, 20, 10, 0);
    // Makes a fifth point about 0.0014 mm from the first corner, which must not count as a corner
    // of its own.
    repeated.insert(repeated.begin() + 1, {repeated[0] + glm::vec2(0.001f, 0.001f)});
    Mesh *again = addPoints(repeated);
    addOutline(rectangle({0, 80}, 20, 10, 0, 10.0)); // a parallelogram with a 60 degree corner
    addOutline({{0, 120}, {20, 120}, {10, 130}});      // three corners
    // Four full circles of 16 points, spanning 20 x 10 mm together like `wide`, so comparing
    // bounding boxes alone would wrongly group them.
    std::vector<glm::vec2> rounded;
    for (glm::vec2 c : {glm::vec2(1, 151), glm::vec2(19, 151), glm::vec2(19, 159),
                        glm::vec2(1, 159)}) {
        for (const glm::vec2 &p : circle(c, 1.0, 16))
            rounded.push_back(p);
    }
    addPoints(rounded);
    // The square leads although it was added third, so groups are ordered by size; within a group
    // the order is that of adding.
    EXPECT_EQ(findRectangleGroups(),
              (std::vector<std::vector<Mesh *>>{{square}, {wide, tall, again}}));
}

TEST_F(OutlineShapeGroups, ASceneWithoutTheLayerHasNoGroupsAndGetsTheLayer)
{
    scene->layers.erase(SceneLayer::Coordinate);
    EXPECT_TRUE(findCircleGroups().empty());
    EXPECT_TRUE(findRectangleGroups().empty());
    EXPECT_EQ(scene->layers.count(SceneLayer::Coordinate), 1u);
}

} // namespace
} // namespace controllertest
