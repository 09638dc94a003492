// A contour picked on one board side placed on the other: unchanged on its own side, moved
// between the sides' content centres keeping its handedness (an L outline, whose handedness
// shows: the Bottom layers lie where they were drawn), and carried exactly through a shared
// outline's two placements. Shapes are compared with Boost.Geometry.

#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <workarea/board/internal/PCBOutlinePlacement.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/transform.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/transform/matrix_transformers.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include <tuple>

namespace controllertest {
namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

const std::vector<PcbContourPoint> kL{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {0, 20}};

BgPolygon polygonOf(const std::vector<PcbContourPoint> &points)
{
    BgPolygon polygon;
    for (const PcbContourPoint &p : points)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    return polygon;
}

class PcbOutlinePlacement : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.designItems[0] = std::make_unique<DesignItem>();
        project.designItems[1] = std::make_unique<DesignItem>();
    }
    // A layer entry of one box (centred at x, y) on the face.
    Mesh *addContent(int face, float x, float y, int id)
    {
        Mesh *box = addBox({x, y, 0}, {40, 30, 1.6f});
        auto *graphics = new Graphics;
        graphics->setId(id);
        graphics->setType(2);
        graphics->setListMeshesUuids({box->id});
        DesignItem *item = manager->projectData().designItems.at(face).get();
        QList<Graphics *> list = item->getGraphicsList();
        list << graphics;
        item->setGraphicsList(list);
        return box;
    }
    ProjectData &project() { return manager->projectData(); }
};

TEST_F(PcbOutlinePlacement, OnItsOwnSideNothingMoves)
{
    std::vector<PcbContourPoint> points = kL;
    const PcbSidePlacement placed = placeContourOnSide(project(), {}, 1, 1, 1.25, points, scene);
    EXPECT_EQ(placed.transformSignature, "same-side-v1");
    EXPECT_FLOAT_EQ(placed.z, 1.25f);
    EXPECT_EQ(points[1].x, 30.0);
}

// The Bottom layers are mirrored about the line their frame is turned about, which lays them in
// the world where they were drawn: an L picked on the Top only moves onto the Bottom's content.
// Turned over about its own middle, as it was, it pointed the wrong way there, and a board cut
// out along it from the Bottom was cut to the wrong shape.
TEST_F(PcbOutlinePlacement, AnLCarriedToTheBottomKeepsItsHandedness)
{
    addContent(0, 15, 10, 501);
    addContent(1, 115, 40, 502);
    BgPolygon translated;
    bg::transform(polygonOf(kL), translated,
                  bg::strategy::transform::translate_transformer<double, 2, 2>(100, 30));
    bg::correct(translated);
    BgPolygon turned;
    bg::transform(polygonOf(kL), turned,
                  bg::strategy::transform::matrix_transformer<double, 2, 2>(-1, 0, 115 + 15, 0, 1,
                                                                            40 - 10, 0, 0, 1));
    bg::correct(turned);
    for (const bool mirrored : {true, false}) {
        SCOPED_TRACE(mirrored);
        project().pcbProject.bottomFace.manualMirrorApplied = mirrored;
        std::vector<PcbContourPoint> points = kL;
        const PcbSidePlacement placed = placeContourOnSide(project(), {}, 1, 2, 0.0, points, scene);
        EXPECT_TRUE(placed.transformSignature.startsWith("fallback-side-v4|placement-center-v1|"));
        EXPECT_FALSE(placed.transformSignature.endsWith("|mirror-x"));
        BgPolygon got = polygonOf(points);
        bg::correct(got);
        EXPECT_TRUE(bg::equals(got, translated));
        EXPECT_FALSE(bg::equals(got, turned));
        EXPECT_NEAR(contourSignedArea(points), contourSignedArea(kL), 1e-9);
        EXPECT_NEAR(placed.z, 0.0, 1e-5);
    }
}

TEST_F(PcbOutlinePlacement, WithoutTargetContentNothingMoves)
{
    addContent(0, 15, 10, 503);
    project().pcbProject.bottomFace.manualMirrorApplied = true;
    std::vector<PcbContourPoint> points = kL;
    const PcbSidePlacement placed = placeContourOnSide(project(), {}, 1, 2, 0.5, points, scene);
    EXPECT_EQ(placed.transformSignature,
              "fallback-side-v4|placement-center-v1|src=15.0000,10.0000,0.5000|dst=15.0000,"
              "10.0000,0.5000");
    EXPECT_EQ(points[1].x, 30.0);
}

TEST_F(PcbOutlinePlacement, ASharedOutlineCarriesTheContourThroughItsTwoPlacements)
{
    Mesh *top = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    Mesh *bottom = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    // The Bottom copy mirrored in X and moved.
    const glm::mat4 turned = glm::translate(glm::mat4(1.0f), glm::vec3(200, 5, 1.6f)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    bottom->setMatrix(turned, true);
    PcbSource shared;
    shared.sourceId = QStringLiteral("edge");
    shared.sourceSide = PcbSourceSide::SharedMechanical;
    shared.layerType = PcbLayerType::Outline;
    shared.parserState.status = PcbParserStatus::Ready;
    shared.objectReference.meshUuids << QString::fromStdString(top->id);
    shared.sharedBottomObjectReference.meshUuids << QString::fromStdString(bottom->id);
    project().pcbProject.sources << shared;

    std::vector<PcbContourPoint> points = kL;
    const PcbSidePlacement placed = placeContourOnSide(project(), {top}, 1, 2, 0.0, points, scene);
    EXPECT_TRUE(placed.transformSignature.startsWith("shared-outline-root-v1|-1.000000,"));
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, 200.0 - kL[i].x, 1e-4);
        EXPECT_NEAR(points[i].y, kL[i].y + 5.0, 1e-4);
    }
    EXPECT_NEAR(placed.z, 1.6, 1e-5);

    // The way back is the inverse.
    placeContourOnSide(project(), {bottom}, 2, 1, 1.6, points, scene);
    EXPECT_NEAR(points[1].x, 30.0, 1e-4);
    EXPECT_NEAR(points[1].y, 0.0, 1e-4);
}

// A shared outline whose two placements cannot be matched mesh for mesh (the Bottom copy names
// one mesh more): the contour moves from the Top placement's box to the Bottom's, keeping its
// handedness, as the copy lies where the outline lies only lined up elsewhere.
TEST_F(PcbOutlinePlacement, AnUnmatchedSharedOutlineMovesTheContourBetweenItsBoxes)
{
    Mesh *top = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    Mesh *bottom = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    bottom->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 5, 0)), true);
    // Each placement an entry of its side's layers.
    for (const auto &[face, mesh, id] :
         {std::make_tuple(0, top, 601), std::make_tuple(1, bottom, 602)}) {
        auto *graphics = new Graphics;
        graphics->setId(id);
        graphics->setType(2);
        graphics->setListMeshesUuids({mesh->id});
        DesignItem *item = project().designItems.at(face).get();
        QList<Graphics *> list = item->getGraphicsList();
        list << graphics;
        item->setGraphicsList(list);
    }
    PcbSource shared;
    shared.sourceId = QStringLiteral("edge");
    shared.sourceSide = PcbSourceSide::SharedMechanical;
    shared.layerType = PcbLayerType::Outline;
    shared.parserState.status = PcbParserStatus::Ready;
    shared.objectReference.graphicsId = 601;
    shared.objectReference.meshUuids << QString::fromStdString(top->id);
    shared.sharedBottomObjectReference.graphicsId = 602;
    shared.sharedBottomObjectReference.meshUuids << QString::fromStdString(bottom->id)
                                                 << QStringLiteral("gone");
    project().pcbProject.sources << shared;

    std::vector<PcbContourPoint> points = kL;
    const PcbSidePlacement placed = placeContourOnSide(project(), {top}, 1, 2, 0.0, points, scene);
    EXPECT_TRUE(placed.transformSignature.startsWith("shared-outline-root-v1|1.000000,"))
        << placed.transformSignature.toStdString();
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, kL[i].x + 100.0, 1e-4);
        EXPECT_NEAR(points[i].y, kL[i].y + 5.0, 1e-4);
    }
    EXPECT_NEAR(contourSignedArea(points), contourSignedArea(kL), 1e-6);
}

} // namespace
} // namespace controllertest
