// The layer a new face of the stock starts with.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <render/scene/AxisNodeMesh.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controllertest::ControllerTest;

// The colours new layers take by id, in turn.
QColor workareaPalette(int id)
{
    static const QRgb palette[] = {0x8038FA, 0x2275FC, 0x0DCC53, 0xFD2E2E, 0xA94FFF,
                                   0xFF892F, 0x6366F1, 0xF9429D, 0x02B1FE, 0xFF85A2,
                                   0x09C9EA, 0x8CD818, 0x00DAC2, 0xFFB500};
    return QColor(palette[id % 14]);
}

class PageLayers : public ControllerTest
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
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    DesignItem *face(int key) { return manager->projectData().designItems.at(key).get(); }
    QStringList names(int key)
    {
        QStringList out;
        for (const Graphics *g : face(key)->getGraphicsList())
            out << g->getName();
        return out;
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

TEST_F(PageLayers, EachNewFaceStartsWithOneLayerUnderItsOwnOrigin)
{
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopFrontLeft, false);
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        const QList<Graphics *> layers = face(key)->getGraphicsList();
        ASSERT_EQ(layers.size(), 1);
        const Graphics *layer = layers.front();
        EXPECT_EQ(layer->getType(), 1);
        EXPECT_TRUE(layer->getActiveState());
        EXPECT_TRUE(layer->getShowState());
        EXPECT_EQ(layer->getColor(), workareaPalette(layer->getId()));
        ASSERT_EQ(layer->getListMeshesUuids().size(), 1u);
        const Mesh *group = scene->findMeshRecursive(layer->getListMeshesUuids().front());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->parent, scene->findAxisNodeMesh(face(key)->getUuid()));
    }
    EXPECT_NE(face(0)->getGraphicsList().front()->getId(),
              face(1)->getGraphicsList().front()->getId());

    // Edited again, the faces keep their layers and get no more.
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopCenter, false);
    EXPECT_EQ(face(0)->getGraphicsList().size(), 1);
    EXPECT_EQ(face(1)->getGraphicsList().size(), 1);
}

TEST_F(PageLayers, ATakenNameGetsANumberAndTheNewLayerIsTheActiveOne)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    Graphics *first = face(0)->getGraphicsList().front();
    // The list shows one row: the next name would be "Layer1".
    first->setName(QStringLiteral("Layer1"));
    const Graphics *second = area->addDefaultLayer(*face(0));
    EXPECT_EQ(second->getName(), QStringLiteral("Layer1(1)"));
    const Graphics *third = area->addDefaultLayer(*face(0));
    EXPECT_EQ(third->getName(), QStringLiteral("Layer2"));
    EXPECT_FALSE(first->getActiveState());
    EXPECT_FALSE(second->getActiveState());
    EXPECT_TRUE(third->getActiveState());
}

TEST_F(PageLayers, TheFifteenthLayerTakesTheFirstColourAgain)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    const QColor firstColour = workareaPalette(0);
    manager->projectData().nGraphihcessMaxNum = 14;
    const Graphics *layer = area->addDefaultLayer(*face(0));
    EXPECT_EQ(layer->getId(), 14);
    EXPECT_EQ(layer->getColor(), firstColour);
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 15);
}

} // namespace
