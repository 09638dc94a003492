// The faces of the stock and their work origins as the origin dialog edits them from the page.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <operations/KnifePathControl.h>
#include <project/DesignItem.h>
#include <project/operation/Drill2DPath.h>
#include <render/scene/AxisNodeMesh.h>

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <memory>

namespace {

using controllertest::ControllerTest;

class PageOrigins : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 1;
        stock.length = 100.0;
        stock.width = 60.0;
        stock.height = 20.0;
        area = std::make_unique<CutterPathDesignArea>(1.0);
        QObject::connect(area.get(), &CutterPathDesignArea::sigEditCoordinateFinshed, area.get(),
                         [this](bool top, bool bottom, bool front, bool back) {
                             finished.push_back({top, bottom, front, back});
                         });
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    DesignItem *face(int key)
    {
        const auto &items = manager->projectData().designItems;
        const auto found = items.find(key);
        return found != items.end() ? found->second.get() : nullptr;
    }
    AxisNodeMesh *nodeOf(int key)
    {
        DesignItem *item = face(key);
        return item ? scene->findAxisNodeMesh(item->getUuid()) : nullptr;
    }
    static glm::vec3 origin(const AxisNodeMesh *node) { return glm::vec3(node->worldMatrix[3]); }
    // The Z axis the node was made with (the face's outward normal).
    static glm::vec3 zAxis(const AxisNodeMesh *node) { return node->axis2; }

    std::unique_ptr<CutterPathDesignArea> area;
    std::vector<std::array<bool, 4>> finished;
};

bool near(const glm::vec3 &a, const glm::vec3 &b)
{
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST_F(PageOrigins, TopAndBottomFacesTakeTheirCornersAndObjectsStayOnTheStock)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const glm::mat4 placed = outline->worldMatrix;
    AxisNodeMesh *machineNode = scene->currentAxisNode();

    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopFrontLeft, false);
    ASSERT_NE(nodeOf(0), nullptr);
    ASSERT_NE(nodeOf(1), nullptr);
    // The top face takes the machine's node; the bottom one its own, turned over.
    EXPECT_EQ(nodeOf(0), machineNode);
    EXPECT_NE(nodeOf(1), machineNode);
    EXPECT_EQ(face(0)->getName(), QStringLiteral("TOP"));
    EXPECT_EQ(face(1)->getName(), QStringLiteral("BOTTOM"));
    EXPECT_EQ(face(0)->getOriginPoint(), 0);
    EXPECT_EQ(face(1)->getOriginPoint(), 5);
    EXPECT_TRUE(near(origin(nodeOf(0)), {-50, -30, 10}));
    EXPECT_TRUE(near(origin(nodeOf(1)), {50, -30, -10}));
    EXPECT_TRUE(near(zAxis(nodeOf(1)), {0, 0, -1}));
    // The drawing has not moved with its node.
    EXPECT_TRUE(near(glm::vec3(outline->worldMatrix[3]), glm::vec3(placed[3])));
    EXPECT_EQ(scene->currentAxisNode(), nodeOf(0));
    EXPECT_EQ(manager->projectData().emOriginPoint, 0);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front(), (std::array<bool, 4>{true, true, false, false}));

    // Another corner moves both origins; nothing is made twice and the operations stay.
    auto *record = new Drill2DPath;
    face(1)->setPathList({record});
    AxisNodeMesh *bottomNode = nodeOf(1);
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopCenter, false);
    EXPECT_EQ(nodeOf(1), bottomNode);
    EXPECT_EQ(scene->axisNodes().size(), 2u);
    EXPECT_TRUE(near(origin(nodeOf(0)), {0, 0, 10}));
    EXPECT_TRUE(near(origin(nodeOf(1)), {0, 0, -10}));
    EXPECT_EQ(face(1)->getPathList().size(), 1);
    EXPECT_TRUE(near(glm::vec3(outline->worldMatrix[3]), glm::vec3(placed[3])));

    // Hiding the bottom takes the face, its node and its operation away.
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopCenter, false);
    EXPECT_EQ(face(1), nullptr);
    EXPECT_EQ(scene->axisNodes().size(), 1u);
    EXPECT_NE(face(0), nullptr);
}

TEST_F(PageOrigins, FourAxisFacesStandAroundTheRotaryAxis)
{
    area->sltEditCoordinate(true, true, true, true, OriginPoint::LeftCenter, true);
    const struct
    {
        int key;
        int type;
        glm::vec3 z;
    } expected[] = {
        {0, 11, {0, 0, 1}}, {2, 12, {0, -1, 0}}, {1, 13, {0, 0, -1}}, {3, 14, {0, 1, 0}}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.key);
        ASSERT_NE(nodeOf(e.key), nullptr);
        EXPECT_EQ(face(e.key)->getOriginPoint(), e.type);
        EXPECT_TRUE(near(origin(nodeOf(e.key)), {-50, 0, 0}));
        EXPECT_TRUE(near(zAxis(nodeOf(e.key)), e.z));
    }
    // Switching faces makes that face's node current and it alone active.
    area->sltChangeCoordinate(2);
    EXPECT_EQ(scene->currentAxisNode(), nodeOf(2));
    EXPECT_TRUE(face(2)->getActive());
    EXPECT_FALSE(face(0)->getActive());
    // An angle without a face changes nothing.
    area->sltEditCoordinate(true, false, false, false, OriginPoint::LeftCenter, true);
    area->sltChangeCoordinate(2);
    EXPECT_EQ(scene->currentAxisNode(), nodeOf(0));
}

TEST_F(PageOrigins, TheListsOriginButtonReachesThePage)
{
    // The list passes the dialog's choice on; the page's answer brings the list to the face.
    emit area->pathControl()->sigEditCoordinate(true, false, false, false,
                                                OriginPoint::TopBackRight, false);
    ASSERT_NE(nodeOf(0), nullptr);
    EXPECT_TRUE(near(origin(nodeOf(0)), {50, 30, 10}));
    EXPECT_EQ(finished.size(), 1u);
}

} // namespace
