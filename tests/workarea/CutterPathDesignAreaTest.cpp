#include <workarea/CutterPathDesignArea.h>

#include <import/ModelImport.h>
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

// Issue 34: Import offered only 3D model files, whatever the project.
TEST(DesignAreaImportFilter, OffersEveryReadableFormatWithTheProjectKindsFirst)
{
    struct Case
    {
        SchemeType kind;
        const char *first;
    };
    const Case cases[] = {
        {Scheme2DCNC, "Vector drawings (*.dxf *.svg)"},
        {Scheme2DLaser, "Vector drawings (*.dxf *.svg)"},
        {Scheme3DCNC, "CAD models (*.stl *.obj *.step *.stp)"},
        {Scheme3DRelief, "CAD models (*.stl *.obj *.step *.stp)"},
        {SchemeCustom4D, "CAD models (*.stl *.obj *.step *.stp)"},
        {SchemeNone, "CAD models (*.stl *.obj *.step *.stp)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList groups =
            CutterPathDesignArea::importFilter(c.kind).split(QStringLiteral(";;"));
        ASSERT_EQ(groups.size(), 4);
        EXPECT_EQ(groups.first(), c.first);
        EXPECT_TRUE(groups.contains("Images (*.png *.jpg *.jpeg *.bmp)"));
        EXPECT_TRUE(groups.contains("CAD models (*.stl *.obj *.step *.stp)"));
        EXPECT_TRUE(groups.contains("Vector drawings (*.dxf *.svg)"));
        EXPECT_TRUE(groups.last().startsWith("All supported files ("));
        // The last entry takes every format the loader has a reader for.
        for (const ImportFormat &format : importFormats())
            EXPECT_TRUE(groups.last().contains(QStringLiteral("*.") +
                                               QLatin1String(format.extension) + " ") ||
                        groups.last().endsWith(QStringLiteral("*.") +
                                               QLatin1String(format.extension) + ")"))
                << format.extension;
    }
}
