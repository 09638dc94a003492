// Candidate groups of a 2D choice: circles by diameter, rectangles and other outlines by size.
#include "ControllerFixture.h"

#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Geometry.h>

#include <QFileInfo>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace controllertest {
namespace {

class ControllerCandidates : public ControllerTest
{
protected:
    void TearDown() override
    {
        controller->choice().clearChooseCandidates();
        ControllerTest::TearDown();
    }
    // count points on a circle (or an arc of that many radians), each once.
    Mesh *circle(float diameter, int count, float span = 2.0f * glm::pi<float>(),
                 glm::vec2 at = glm::vec2(0.0f))
    {
        std::vector<glm::vec2> points;
        const bool closed = span >= 2.0f * glm::pi<float>();
        for (int i = 0; i < count; ++i) {
            const float a = -glm::pi<float>() + span * static_cast<float>(i) /
                                                    static_cast<float>(closed ? count : count - 1);
            points.push_back(at + diameter / 2.0f * glm::vec2(std::cos(a), std::sin(a)));
        }
        return addPoints(points);
    }
    Mesh *rectangle(float w, float h, glm::vec2 at = glm::vec2(0.0f))
    {
        return addPoints({at, at + glm::vec2(w, 0), at + glm::vec2(w, h), at + glm::vec2(0, h)});
    }
};

TEST_F(ControllerCandidates, ClosedCirclesGroupByDiameter)
{
    Mesh *few = circle(10.0f, 22);
    Mesh *enough = circle(10.0f, 23, 2.0f * glm::pi<float>(), {30, 0});
    Mesh *arc = circle(10.0f, 100, glm::radians(340.0f), {60, 0});
    Mesh *wider = circle(10.08f, 40, 2.0f * glm::pi<float>(), {90, 0});
    Mesh *widest = circle(10.11f, 40, 2.0f * glm::pi<float>(), {120, 0});
    const std::vector<ChoiceCandidates::CircleGroup> groups =
        controller->choice().collectCircleGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].members, (std::vector<Mesh *>{enough, wider}));
    EXPECT_NEAR(groups[0].diameter, 10.0, 1e-3);
    EXPECT_EQ(groups[1].members, std::vector<Mesh *>{widest});
    (void)few;
    (void)arc;
    controller->choice().buildChooseCandidates(1);
    EXPECT_EQ(controller->choice().circleGroups.size(), 2u);
    EXPECT_EQ(controller->choice().candidateGroups.size(), 2u);
    EXPECT_EQ(controller->choice().candidateGroupOf(wider), (std::vector<Mesh *>{enough, wider}));
    EXPECT_EQ(controller->choice().candidateGroupOf(few), std::vector<Mesh *>{few});
}

TEST_F(ControllerCandidates, SameSizeGroupsForAPocketChoice)
{
    Mesh *r1 = rectangle(10, 20);
    Mesh *r2 = rectangle(20, 10, {40, 0});
    Mesh *r3 = rectangle(10, 20.06f, {80, 0});
    Mesh *tiny = rectangle(0.2f, 0.2f, {120, 0});
    Mesh *unit = rectangle(1, 1, {130, 0});
    Mesh *c = circle(6.0f, 40, 2.0f * glm::pi<float>(), {150, 0});
    const auto rectangles = controller->choice().collectRectangleGroups();
    ASSERT_EQ(rectangles.size(), 3u);
    EXPECT_EQ(rectangles[0].members, std::vector<Mesh *>{unit});
    controller->choice().buildChooseCandidates(2);
    EXPECT_TRUE(controller->choice().circleGroups.empty());
    EXPECT_EQ(controller->choice().candidateGroupOf(r2), (std::vector<Mesh *>{r1, r2}));
    EXPECT_EQ(controller->choice().candidateGroupOf(r3), std::vector<Mesh *>{r3});
    EXPECT_EQ(controller->choice().candidateGroupOf(c), std::vector<Mesh *>{c});
    // Too small a square for the hull's tolerance falls into a bounds group of its own.
    EXPECT_EQ(controller->choice().candidateGroupOf(tiny), std::vector<Mesh *>{tiny});
    // Every outline in one group only.
    std::size_t members = 0;
    for (const auto &group : controller->choice().candidateGroups)
        members += group.size();
    EXPECT_EQ(members, 6u);
    EXPECT_EQ(controller->choice().candidateGroups.front(), std::vector<Mesh *>{c});
}

TEST_F(ControllerCandidates, SimilarOutlinesOfAnOutlinesOwnClass)
{
    Mesh *twelve = circle(10.0f, 12);
    Mesh *round = circle(10.0f, 40, 2.0f * glm::pi<float>(), {30, 0});
    // Points along the sides: a rectangle of its corners alone would pass the circle test.
    Mesh *box =
        addPoints({{60, 0}, {65, 0}, {70, 0}, {70, 10}, {70, 20}, {65, 20}, {60, 20}, {60, 10}});
    Mesh *triangle = addPoints({{100, 0}, {130, 0}, {100, 5}});
    // Twelve points pass the circle test but make no circle group.
    const auto dodecagon = controller->choice().similarOutlineGroup(twelve);
    EXPECT_EQ(dodecagon.outlineClass, -1);
    EXPECT_TRUE(dodecagon.members.empty());
    const auto circular = controller->choice().similarOutlineGroup(round);
    EXPECT_EQ(circular.outlineClass, 0);
    EXPECT_NEAR(circular.first, 5.0, 1e-3);
    const auto rectangular = controller->choice().similarOutlineGroup(box);
    EXPECT_EQ(rectangular.outlineClass, 1);
    EXPECT_NEAR(rectangular.first, 20.0, 1e-6);
    EXPECT_NEAR(rectangular.second, 10.0, 1e-6);
    const auto other = controller->choice().similarOutlineGroup(triangle);
    EXPECT_EQ(other.outlineClass, 2);
    EXPECT_EQ(other.members, std::vector<Mesh *>{triangle});
    EXPECT_EQ(controller->choice().similarOutlineGroup(nullptr).outlineClass, -1);
}

TEST_F(ControllerCandidates, HoleFactsOfAFinishedChoice)
{
    Mesh *a = circle(5.0f, 40);
    Mesh *b = circle(5.0f, 40, 2.0f * glm::pi<float>(), {20, 0});
    Mesh *c = circle(8.0f, 40, 2.0f * glm::pi<float>(), {40, 0});
    Mesh *box = rectangle(10, 20, {60, 0});
    controller->choice().buildChooseCandidates(1);
    const struct
    {
        std::vector<std::string> chosen;
        double diameter;
        std::vector<double> diameters;
        bool nonHoles;
    } cases[] = {
        {{c->id, a->id, b->id}, 5.0, {5.0, 8.0}, false},
        {{box->id, c->id}, 8.0, {8.0}, true},
        {{a->id, a->id}, 5.0, {5.0}, false},
        {{box->id}, 0.0, {}, true},
        {{}, 0.0, {}, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.chosen.size());
        EXPECT_NEAR(controller->choice().chosenHoleDiameter(k.chosen), k.diameter, 1e-3);
        const std::vector<double> diameters = controller->choice().chosenHoleDiameters(k.chosen);
        ASSERT_EQ(diameters.size(), k.diameters.size());
        for (std::size_t i = 0; i < diameters.size(); ++i)
            EXPECT_NEAR(diameters[i], k.diameters[i], 1e-3);
        EXPECT_EQ(controller->choice().chosenIncludesNonHoles(k.chosen), k.nonHoles);
    }
    controller->choice().clearChooseCandidates();
    EXPECT_TRUE(controller->choice().chosenIncludesNonHoles({a->id}));
    EXPECT_EQ(controller->choice().chosenHoleDiameter({a->id}), 0.0);
}

// A drawing's circle is a hole of its own diameter however few chords its small radius gets:
// the reader gives a 0.8 mm circle 20 chords and a 0.5 mm one 16, whose points alone span less
// than a full turn. A circle stretched into an ellipse is no hole.
TEST_F(ControllerCandidates, DrawnCirclesAreHolesWhateverTheirChords)
{
    const auto drawnCircle = [this](float radius, int chords, glm::vec2 at) {
        auto *geometry = new CircleGeometry(at.x, at.y, radius);
        geometry->rebuild(chords);
        return scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
    };
    Mesh *small = drawnCircle(0.4f, 20, {0, 0});
    Mesh *smaller = drawnCircle(0.25f, 16, {10, 0});
    Mesh *twin = drawnCircle(0.25f, 16, {20, 0});
    Mesh *stretched = drawnCircle(3.0f, 400, {30, 0});
    stretched->localMatrix = glm::scale(glm::mat4(1.0f), glm::vec3(1.2f, 1.0f, 1.0f));
    stretched->updateMatrixWorld();
    controller->choice().buildChooseCandidates(1);
    ASSERT_EQ(controller->choice().circleGroups.size(), 2u);
    EXPECT_NEAR(controller->choice().circleGroups[0].diameter, 0.5, 1e-3);
    EXPECT_EQ(controller->choice().circleGroups[0].members, (std::vector<Mesh *>{smaller, twin}));
    EXPECT_NEAR(controller->choice().circleGroups[1].diameter, 0.8, 1e-3);
    EXPECT_EQ(controller->choice().circleGroups[1].members, std::vector<Mesh *>{small});
    EXPECT_NEAR(controller->choice().chosenHoleDiameter({twin->id}), 0.5, 1e-3);
}

// The circles of a real drawing, as the reader imports them, are holes of their diameters.
TEST_F(ControllerCandidates, ADrawingsCirclesAreItsHoles)
{
    // An A3 drawing frame from the Debian package librecad-data, with holes of 6, 5.6 and
    // 3.2 mm.
    const QString drawing = QStringLiteral("/usr/share/librecad/library/misc/a3.dxf");
    if (!QFileInfo::exists(drawing))
        GTEST_SKIP() << "librecad-data is not installed";
    std::vector<Mesh *> circles;
    for (Mesh *shape : importShapes(drawing))
        if (dynamic_cast<CircleGeometry *>(shape->geometry))
            circles.push_back(shape);
    ASSERT_EQ(circles.size(), 14u);
    controller->choice().buildChooseCandidates(1);
    std::vector<double> diameters;
    std::size_t members = 0;
    for (const ChoiceCandidates::CircleGroup &group : controller->choice().circleGroups) {
        diameters.push_back(group.diameter);
        members += group.members.size();
    }
    ASSERT_EQ(diameters.size(), 3u);
    EXPECT_NEAR(diameters[0], 3.2, 1e-3);
    EXPECT_NEAR(diameters[1], 5.6, 1e-3);
    EXPECT_NEAR(diameters[2], 6.0, 1e-3);
    EXPECT_EQ(members, circles.size());
    for (Mesh *circle : circles)
        EXPECT_NE(circle->name, circle->id) << "a drawing's mesh is found by its uuid only";
}

// Points crowded on one side of a circle, and doubled where its curves meet, moved their mean
// off the centre: the circle looked no round and was no hole. Its centre is that of its line.
TEST_F(ControllerCandidates, ACircleWithCrowdedPointsIsAHole)
{
    std::vector<glm::vec2> points;
    const glm::vec2 at(40.0f, 10.0f);
    const auto on = [&](float a) { points.push_back(at + 5.0f * glm::vec2(std::cos(a), std::sin(a))); };
    // Sixty points on one half, twelve on the other, the first one three times.
    on(0.0f);
    on(0.0f);
    for (int i = 0; i < 60; ++i)
        on(glm::pi<float>() * static_cast<float>(i) / 60.0f);
    for (int i = 0; i < 12; ++i)
        on(glm::pi<float>() * (1.0f + static_cast<float>(i) / 12.0f));
    Mesh *crowded = addPoints(points);
    const std::vector<ChoiceCandidates::CircleGroup> groups =
        controller->choice().collectCircleGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].members, std::vector<Mesh *>{crowded});
    EXPECT_NEAR(groups[0].diameter, 10.0, 0.05);
}

// The holes of an SVG plate (from the Debian package openscad-testing-data), each drawn as four
// curves, are holes of one diameter; the plate's square is none.
TEST_F(ControllerCandidates, AnSvgPlatesCurvedHolesAreHoles)
{
    const QString drawing = QStringLiteral("/usr/share/openscad/testdata/svg/box-w-holes.svg");
    if (!QFileInfo::exists(drawing))
        GTEST_SKIP() << "openscad-testing-data is not installed";
    const std::vector<Mesh *> shapes = importShapes(drawing);
    ASSERT_EQ(shapes.size(), 5u) << "the square and its four holes";
    controller->choice().buildChooseCandidates(1);
    ASSERT_EQ(controller->choice().circleGroups.size(), 1u);
    EXPECT_EQ(controller->choice().circleGroups[0].members.size(), 4u);
    const float square = std::max_element(shapes.begin(), shapes.end(), [](Mesh *a, Mesh *b) {
                             return a->worldBoundingBox().size().x < b->worldBoundingBox().size().x;
                         })[0]->worldBoundingBox().size().x;
    // The holes are a fifth of the square's side, as the file draws them.
    EXPECT_NEAR(controller->choice().circleGroups[0].diameter, square * 28.4 / 141.7,
                0.05 * square / 141.7);
}

TEST_F(ControllerCandidates, HiddenOutlinesAreNoCandidates)
{
    Mesh *hidden = rectangle(5, 5);
    hidden->setVisible(false);
    controller->choice().buildChooseCandidates(2);
    EXPECT_TRUE(controller->choice().candidateGroups.empty());
    EXPECT_TRUE(controller->choice().candidateGroupIndex.empty());
}

} // namespace
} // namespace controllertest
