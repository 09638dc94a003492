/*
 * Checks what choosing a project kind does to the shared project, and which filter entries the
 * import dialog gets for a project kind and file type. The scheme tests call sltSelectScheme on a
 * local area and read the outcome back from the ProjectManager singleton, which is why the fixture
 * clears the project around each test. Saved defaults and the machine list live in singletons too,
 * so tests that need them fill them before the call. The filter tests need no project: they split
 * the string from importFilter at ";;" and compare the entries and their order.
 */
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <gcode/export/ExportSnapshot.h>

#include <import/ModelImport.h>
#include <project/LibraryLists.h>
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
        // The flag starts as false, so a true value later can only come from the call under test.
        manager->setUntitled(false);
    }
    // The manager outlives the fixture, so a project left in it would reach the next test.
    void TearDown() override { manager->clearProject(); }

    // Members are built in declaration order and destroyed in reverse, so appData is in place
    // before the manager is fetched and the area is built, and it outlives the area.
    TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    CutterPathDesignArea area{1.0};
};

TEST_F(DesignAreaScheme, StartsAnUntitledProjectOfTheKindWithoutObjects)
{
    // Puts in a count other than zero, so the zero checked at the end shows that the old value was
    // dropped.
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
    // saveFrom gets no separate kind argument: the kind travels inside the saved data and has to
    // match the one selected below.
    saved.emSchemeType = Scheme2DLaser;
    // The three sizes differ, so a mix-up of length, width and height would show.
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
    // Read from a newly built ProjectData, so the test does not repeat the built-in length. It
    // tells the two kinds apart as long as that length is not 321.
    const double fresh = ProjectData().stStockInfo.length;

    area.sltSelectScheme(Scheme2DCNC, {});

    EXPECT_DOUBLE_EQ(manager->projectData().stStockInfo.length, fresh);
}

// A new project always names its machine: the program's header carries its id, name and feed
// limit. A saved kind's defaults may name one; without them the library's Q7 is taken.
TEST_F(DesignAreaScheme, ANewProjectTakesTheLibrarysDefaultMachine)
{
    QList<MachineInfo> &machines = LibraryLists::instance().machineTypes;
    // The list above is a reference into the singleton, so every change here is seen outside this
    // test. The copy is put back on the last line, which is reached even after a failed check
    // because the test uses EXPECT and not ASSERT.
    const QList<MachineInfo> kept = machines;
    // Both id fields get the same text, so the test does not depend on which of them a lookup
    // compares.
    const auto machine = [](const char *id, const char *model, double feed) {
        MachineInfo m;
        m.id = QLatin1String(id);
        m.g_ID = QLatin1String(id);
        m.model = QLatin1String(model);
        m.maxFeedRate = feed;
        return m;
    };
    // Q7 stands last, so taking it cannot be confused with taking the first entry. Its index, 2,
    // is the emMachineType expected below.
    machines = {machine("Q5", "Sorvika", 3000), machine("QV5", "Sorvika Vela", 3000),
                machine("Q7", "FENRIK Q7", 5000)};
    area.sltSelectScheme(Scheme2DCNC, {});
    ProjectData &project = manager->projectData();
    EXPECT_EQ(project.machine.g_ID, "Q7");
    EXPECT_EQ(project.machine.model, "FENRIK Q7");
    EXPECT_EQ(project.emMachineType, 2);
    // The snapshot call is not handed the project, so these checks also cover the way the machine
    // reaches the export.
    const gcode::ExportProject header =
        DesignAreaController::instance()->programExport().exportProjectSnapshot();
    EXPECT_EQ(header.machineId, "Q7");
    EXPECT_EQ(header.machineName, "FENRIK Q7");
    EXPECT_EQ(header.maxFeedRate, 5000.0);

    // A machine the project has stays; without a Q7 the first is taken.
    project.machine = machine("QV5", "Sorvika Vela", 3000);
    // The result tells whether a machine was filled in: false here because one is named, true
    // below once it is blank, and false again when the library is empty.
    EXPECT_FALSE(ProjectDefaultConfig::completeMachine(project));
    EXPECT_EQ(project.machine.g_ID, "QV5");
    // Drops Q7 and leaves Q5 and QV5, so the blank machine becomes Q5 with index 0.
    machines.removeLast();
    project.machine = MachineInfo();
    EXPECT_TRUE(ProjectDefaultConfig::completeMachine(project));
    EXPECT_EQ(project.machine.g_ID, "Q5");
    EXPECT_EQ(project.emMachineType, 0);
    machines.clear();
    project.machine = MachineInfo();
    EXPECT_FALSE(ProjectDefaultConfig::completeMachine(project));
    machines = kept;
}

// One kind of file asked for narrows the dialog to it; a board project offers its board files
// and their archives, which the model loader does not read.
TEST(DesignAreaImportFilter, NarrowsToTheAskedKindAndAddsBoardFilesInBoardProjects)
{
    using Area = CutterPathDesignArea;
    const QString images = "Images (*.png *.jpg *.jpeg *.bmp)";
    const QString drawings = "Vector drawings (*.dxf *.svg)";
    const QString models = "CAD models (*.stl *.obj *.step *.stp)";
    struct Case
    {
        SchemeType kind;
        int type;
        QStringList leading; // the entries before "All supported files"
        bool boardFiles;     // the board files' entry, with or without archives
        bool archives;
    };
    // A board project adds the board entry when any file or board files are asked for, but not for
    // models. Outside a board project, asking for board files gives that entry without *.zip.
    const Case cases[] = {
        {Scheme3DCNC, Area::kOpenImage, {images}, false, false},
        {Scheme2DCNC, Area::kOpenDrawing, {drawings}, false, false},
        {Scheme2DCNC, Area::kOpenModel, {models}, false, false},
        {Scheme3DCNC, Area::kOpenAnyFile, {models, drawings, images}, false, false},
        {SchemePCB, Area::kOpenAnyFile, {models, drawings, images}, true, true},
        {SchemePCB, Area::kOpenModel, {models}, false, false},
        {SchemePCB, Area::kOpenPcbFile, {}, true, true},
        {Scheme3DCNC, Area::kOpenPcbFile, {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " type " << c.type);
        // Splitting an empty string gives one empty entry, not an empty list, so an empty filter
        // still fails the checks below.
        QStringList groups = Area::importFilter(c.kind, c.type).split(QStringLiteral(";;"));
        QString board;
        // The board entry is last when it stands alone and otherwise second to last, before the
        // catch-all. A board project asked for any file gives five entries, so index 3 is taken
        // out and four remain.
        if (!groups.isEmpty() && groups.last().startsWith("Circuit board files (")) {
            board = groups.takeLast();
        } else if (groups.size() > 1 &&
                   groups.at(groups.size() - 2).startsWith("Circuit board files (")) {
            board = groups.takeAt(groups.size() - 2);
        }
        EXPECT_EQ(!board.isEmpty(), c.boardFiles) << board.toStdString();
        if (c.boardFiles) {
            // The space after the extension makes sure the pattern ends there. The *.zip check has
            // none, so it also matches at the end of the entry.
            EXPECT_TRUE(board.contains("*.gtl ")) << "copper of the top side";
            EXPECT_TRUE(board.contains("*.drl ")) << "drill files";
            EXPECT_EQ(board.contains("*.zip"), c.archives);
        }
        // This type has no catch-all entry, so the checks that take one off the end do not apply.
        if (c.type == Area::kOpenPcbFile) {
            EXPECT_TRUE(groups.isEmpty()) << "the board files alone";
            continue;
        }
        // takeLast needs a list that is not empty.
        ASSERT_FALSE(groups.isEmpty());
        const QString all = groups.takeLast();
        EXPECT_TRUE(all.startsWith("All supported files (")) << all.toStdString();
        // With the board entry and the catch-all taken out, what remains must match in order as
        // well as content.
        EXPECT_EQ(groups, c.leading);
        // Whatever was asked for, the last entry still takes every file the import reads.
        EXPECT_TRUE(all.contains("*.svg")) << all.toStdString();
        // Among the cases that get this far, only the board project asked for any file has
        // archives in its catch-all.
        EXPECT_EQ(all.contains("*.zip"), c.archives && c.type == Area::kOpenAnyFile);
    }
}

// Issue 34: Import offered only 3D model files, whatever the project.
TEST(DesignAreaImportFilter, OffersEveryReadableFormatWithTheProjectKindsFirst)
{
    struct Case
    {
        SchemeType kind;
        const char *first;
    };
    // The two 2D kinds put drawings first; the others, SchemeNone included, put CAD models first.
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
        // Three groups and the catch-all: none of these kinds gets a board entry. Stopping here on
        // a mismatch also keeps first and last from running on an empty list.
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
