#include <workarea/CutterPathDesignArea.h>

#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>

#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

using fenrik::test::TempAppData;

class DesignAreaScheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager->clearProject();
        manager->setUntitled(false);
    }
    void TearDown() override { manager->clearProject(); }

    TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    CutterPathDesignArea area{1.0};
};

TEST_F(DesignAreaScheme, StartsAnUntitledProjectOfTheKindWithoutObjects)
{
    manager->projectData().nGraphihcessMaxNum = 7;

    area.sltSelectScheme(SchemeCustom4D, {"/models/a.stl", "/models/b.step"});

    EXPECT_TRUE(manager->isUntitled());
    EXPECT_EQ(manager->projectData().emSchemeType, SchemeCustom4D);
    // The files do not exist, so nothing is imported and the count stays at zero.
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 0);
}

TEST_F(DesignAreaScheme, TakesTheSavedStockDefaultsOfTheKind)
{
    ProjectData saved;
    saved.emSchemeType = Scheme2DLaser;
    saved.stStockInfo.length = 321.0;
    saved.stStockInfo.width = 123.0;
    saved.stStockInfo.height = 4.5;
    ASSERT_TRUE(ProjectDefaultConfig::instance().saveFrom(saved));

    area.sltSelectScheme(Scheme2DLaser, {});

    const StockInfo stock = manager->projectData().stStockInfo;
    EXPECT_DOUBLE_EQ(stock.length, 321.0);
    EXPECT_DOUBLE_EQ(stock.width, 123.0);
    EXPECT_DOUBLE_EQ(stock.height, 4.5);
}

TEST_F(DesignAreaScheme, DefaultsOfAnotherKindAreNotTaken)
{
    ProjectData saved;
    saved.emSchemeType = Scheme2DLaser;
    saved.stStockInfo.length = 321.0;
    ASSERT_TRUE(ProjectDefaultConfig::instance().saveFrom(saved));
    const double fresh = ProjectData().stStockInfo.length;

    area.sltSelectScheme(Scheme2DCNC, {});

    EXPECT_DOUBLE_EQ(manager->projectData().stStockInfo.length, fresh);
}
