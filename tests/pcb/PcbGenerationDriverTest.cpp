// The whole board run over a table scene: the order and step names of every process's
// operations on both sides, the readiness check's failing card, and that a run failing in any
// process gives nothing at all.

#include "PcbGenerationTestSupport.h"

#include <pcb/PcbGenerationDriver.h>

#include <project/Paths.h>

#include <gtest/gtest.h>

namespace {

using namespace pcbtest;

// Holes and outline layers answered from the references and tables too.
class DriverGeometry : public TableGeometry
{
public:
    // Keyed by side number, 1 for Top and 2 for Bottom. A side without an entry yields an empty
    // list, because the lookup goes through value().
    QMap<int, QStringList> outlineLayers;
    PcbOutlineSideStatus status;
    // Joins the mesh ids of the references in the order given, duplicates kept, and reports none
    // as unresolved. The counter pointer may be null.
    QStringList featureMeshIds(const QList<PcbGraphicsReference> &references,
                               int *unresolved) override
    {
        if (unresolved)
            *unresolved = 0;
        QStringList ids;
        for (const PcbGraphicsReference &r : references)
            ids << r.meshUuids;
        return ids;
    }
    QStringList outlineSourceMeshIds(const PcbLayerStrategy &, int side) override
    {
        return outlineLayers.value(side);
    }
    // The side argument is ignored, so one status answers for both sides. A test that expects a
    // certain side number must get it from the project settings, not from here.
    PcbOutlineSideStatus outlineStatusForSide(int) override { return status; }
};

// A double-sided board with its tools and table geometry, but no processes yet. Tests add the
// strategies they need, change project, library or geometry directly, and call inputs() afresh for
// each run so that the changes are taken up.
struct DriverBoard
{
    ProjectData project;
    // The number in each id equals the tool number passed after the diameter, so a name starting
    // with "[T4]" can be traced back to the 0.8 mm drill T4.
    PcbToolLibrary library = toolLibrary({
        libraryTool("T1", PcbToolType::Engraving, 3.175, 1, 0.1),
        libraryTool("T2", PcbToolType::Engraving, 3.175, 2, 0.2),
        libraryTool("T3", PcbToolType::FlatEnd, 2.0, 3),
        libraryTool("T4", PcbToolType::Drill, 0.8, 4),
        libraryTool("T5", PcbToolType::FlatEnd, 1.0, 5),
    });
    DriverGeometry geometry;

    DriverBoard()
    {
        // The copper depth limit depends on this height: the depth failure case expects its
        // message to quote 1.60 mm.
        project.stStockInfo.height = 1.6;
        project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
        // The board outline and the outline layer get different mesh ids on Bottom, so a test can
        // tell which source an operation drew from. Copper pockets are expected to use the first,
        // the outline cut the second.
        geometry.outline = {{1, {"outline-top"}}, {2, {"outline-bottom"}}};
        geometry.outlineLayers = {{2, {"edge-cuts-bottom"}}};
        geometry.copper = {{1, {"cu-top"}}, {2, {"cu-bottom"}}};
        geometry.silkscreen = {{1, {"silk-top"}}};
        geometry.solderMask = {{1, {"mask-top"}}};
    }
    PcbOperationInputs inputs() { return operationInputs(project, library, geometry); }
    // Strategies are appended, so the order of the calls fixes their index. The failure cases rely
    // on this when they alter strategy 0, 2 or 4. Silkscreen and drilling are added without a
    // tool.
    void add(PcbLayerType type, PcbSide side, const QString &tool = {})
    {
        project.pcbProject.layerStrategies << layerStrategy(type, side, tool);
    }
    // One enabled group with a single 0.8 mm round hole, cut from Top. The drill tool is named
    // here on the group, since the drill strategy itself carries none.
    void addDrillGroup()
    {
        PcbDrillGroup group;
        group.groupKey = "drill-rounded-0.800";
        group.executionSide = PcbSide::Top;
        group.machiningEnabled = true;
        group.nominalToolDiameterMm = 0.8;
        group.roundedSmallHoleGroup = true;
        group.toolId = "T4";
        PcbDrillFeature hole;
        hole.featureType = PcbDrillFeatureType::RoundHole;
        hole.featureSizeMm = 0.8;
        hole.objectReference.meshUuids = QStringList{"hole-1"};
        hole.objectReference.referenceState = PcbReferenceState::Valid;
        group.features = {hole};
        project.pcbProject.drillGroups << group;
    }
    QStringList names(const QList<Paths *> &records) const
    {
        QStringList out;
        for (const Paths *r : records)
            out << r->getPathName();
        return out;
    }
};

// Records come out by process before side: both coppers, then silkscreen, mask, drilling and
// outline. Step numbers run by side instead. Top uses 1 for copper, 2 for silkscreen and 3 for
// mask and drilling together; Bottom carries on at 4, which its copper and outline share because
// it has neither mask nor silkscreen.
TEST(PcbGenerationDriver, EveryProcessOfBothSidesNamedByItsSetup)
{
    DriverBoard board;
    board.add(PcbLayerType::Copper, PcbSide::Top, "T1");
    board.add(PcbLayerType::Silkscreen, PcbSide::Top);
    board.add(PcbLayerType::Soldermask, PcbSide::Top, "T3");
    board.add(PcbLayerType::Drill, PcbSide::Top);
    board.add(PcbLayerType::Copper, PcbSide::Bottom, "T2");
    board.add(PcbLayerType::Outline, PcbSide::Bottom, "T5");
    board.addDrillGroup();

    // Starts non-empty so that the isEmpty check below proves a passing validation clears the
    // message.
    QString message = "x";
    int side = -1;
    int process = -1;
    EXPECT_TRUE(validatePcbGeneration(board.inputs(), &message, &side, &process, true))
        << message.toStdString();
    EXPECT_TRUE(message.isEmpty());

    PcbGenerationTables tables;
    QList<Paths *> records = buildPcbOperations(board.inputs(), tables, &message);
    // An assertion rather than an expectation, since the lines below index records up to 5.
    ASSERT_EQ(records.size(), 6) << message.toStdString();
    EXPECT_EQ(board.names(records),
              QStringList({"[T1] STEP1_Copper", "[T2] STEP4_Copper", "STEP2_Silkscreen",
                           "[T3] STEP3_Solder Mask", "[T4] STEP3_Drill 0.8 mm",
                           "[T5] STEP4_Outline"}));
    // Both lists run parallel to the records. Categories do not rise with the order: silkscreen is
    // category 3 but comes before the mask, category 2.
    const QList<int> sides{1, 2, 1, 1, 1, 2};
    const QList<int> categories{1, 1, 3, 2, 4, 6};
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(tables.sides.value(records[i]), sides[i]) << i;
        EXPECT_EQ(tables.categories.value(records[i]), categories[i]) << i;
    }
    // The copper pocket is bounded by its side's outline, ahead of the copper.
    EXPECT_EQ(records[0]->getSelectedMeshes(), (std::vector<std::string>{"outline-top", "cu-top"}));
    EXPECT_EQ(records[0]->getSelectObjCount(), 2);
    EXPECT_DOUBLE_EQ(records[0]->depth().getEndDepth(), 0.05);
    EXPECT_EQ(records[5]->getSelectedMeshes(), (std::vector<std::string>{"edge-cuts-bottom"}));
    // The caller owns the returned records. The tables still hold these pointers as keys
    // afterwards, so they must not be used to reach a record past this point.
    qDeleteAll(records);
}

// Calls the naming step alone, with hand-made records and tables, to cover setups that a full
// board run would need many strategies to reach.
TEST(PcbGenerationDriver, StepNamesFollowTheSetupsOfEachSide)
{
    struct Record
    {
        int side;
        int category;
        // The name before numbering, with the tool tag directly against the process name. The
        // expected name leaves the tag out; the check loop adds it.
        QString name;
        QString expected;
    };
    struct Case
    {
        const char *name;
        QList<Record> records;
    };
    // Drilling and outline join the copper step when there is neither mask nor silkscreen, but
    // take a step of their own after silkscreen alone. In the fourth case the mask is listed first
    // and still gets STEP3, so numbers follow the process and not the list order. Its Bottom
    // outline gets STEP4 because Top has used three.
    const Case cases[] = {
        {"silkscreen and drilling only",
         {{1, 3, "Silkscreen", "STEP1_Silkscreen"}, {1, 4, "[T4]Drill 1 mm", "STEP2_Drill 1 mm"}}},
        {"no mask nor silkscreen: drilling with the copper",
         {{1, 1, "[T1]Copper", "STEP1_Copper"}, {1, 4, "[T4]Drill 1 mm", "STEP1_Drill 1 mm"},
          {1, 6, "[T5]Outline", "STEP1_Outline"}}},
        {"Bottom only counts from one",
         {{2, 1, "[T1]Copper", "STEP1_Copper"}, {2, 2, "[T3]Solder Mask", "STEP2_Solder Mask"}}},
        {"copper, silkscreen and mask",
         {{1, 2, "[T3]Solder Mask", "STEP3_Solder Mask"}, {1, 3, "Silkscreen", "STEP2_Silkscreen"},
          {1, 1, "[T1]Copper", "STEP1_Copper"}, {2, 6, "[T5]Outline", "STEP4_Outline"}}},
        {"a record of no side keeps its name", {{0, 1, "[T1]Copper", "[T1]Copper"}}},
    };
    for (const Case &c : cases) {
        QList<Paths *> records;
        PcbOperationSides sides;
        PcbOperationCategories categories;
        for (const Record &r : c.records) {
            Paths *record = Paths::createForType(PathType::kPocket2D).release();
            record->setPathName(r.name);
            // The tool number is the single character after "[T", so "[T4]Drill 1 mm" gives tool
            // 4. A two-digit number in a case would be cut to its first digit.
            if (r.name.startsWith("[T")) {
                auto *tool = new Tool;
                tool->setToolNumber(r.name.mid(2, 1).toInt());
                record->addTool(tool);
            }
            records << record;
            sides.insert(record, r.side);
            categories.insert(record, r.category);
        }
        assignPcbStepNames(records, sides, categories);
        for (int i = 0; i < records.size(); ++i) {
            const Record &r = c.records[i];
            // A numbered name gains a space after its tag: "[T1]Copper" on side 1 becomes "[T1]
            // STEP1_Copper". For side 0 the prefix stays empty, as the expected text there is
            // already the whole unchanged name.
            const QString prefix = r.name.startsWith("[T") && r.side != 0
                                       ? r.name.left(4) + QLatin1Char(' ')
                                       : QString();
            EXPECT_EQ(records[i]->getPathName(), prefix + r.expected) << c.name;
        }
        qDeleteAll(records);
    }
}

// Validation and building must agree: both give the same message for the same fault, and building
// returns no records even when the other processes are sound.
TEST(PcbGenerationDriver, AFailingProcessLeavesNoOperations)
{
    struct Case
    {
        const char *name;
        std::function<void(DriverBoard &)> breakIt;
        QString message;
        int side;
        int process;
    };
    // Emptying the library also takes away the mask and outline tools, yet the copper is the one
    // reported. The process numbers are the same as the category numbers of the built records.
    const Case cases[] = {
        {"copper tool removed", [](DriverBoard &b) { b.library = toolLibrary({}); },
         "A selected Top copper tool is no longer available.", 1, 1},
        {"silkscreen geometry gone", [](DriverBoard &b) { b.geometry.silkscreen.clear(); },
         "no silkscreen 1", 1, 3},
        {"mask tool removed",
         [](DriverBoard &b) { b.project.pcbProject.layerStrategies[2].toolId = "gone"; },
         "The selected Top solder mask tool is no longer available.", 1, 2},
        {"outline tool removed",
         [](DriverBoard &b) { b.project.pcbProject.layerStrategies[4].toolId = "gone"; },
         "The selected tool for Bottom board outline is no longer available.", 2, 6},
        {"copper depth into the bed",
         [](DriverBoard &b) {
             // 16 mm is far beyond the 1.6 mm board, and index 0 is the Top copper because it is
             // added first.
             b.project.pcbProject.layerStrategies[0].parameters.insert("endDepthMm", 16.0);
         },
         "The PCB copper depth must be greater than 0 mm and at most the 1.60 mm board thickness.",
         1, 1},
    };
    for (const Case &c : cases) {
        DriverBoard board;
        board.add(PcbLayerType::Copper, PcbSide::Top, "T1");
        board.add(PcbLayerType::Silkscreen, PcbSide::Top);
        board.add(PcbLayerType::Soldermask, PcbSide::Top, "T3");
        board.add(PcbLayerType::Drill, PcbSide::Top);
        board.add(PcbLayerType::Outline, PcbSide::Bottom, "T5");
        board.addDrillGroup();
        // Must follow the adds, since several cases reach into the strategy list by index.
        c.breakIt(board);
        QString message;
        int side = -1;
        int process = -1;
        EXPECT_FALSE(validatePcbGeneration(board.inputs(), &message, &side, &process, true))
            << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
        EXPECT_EQ(process, c.process) << c.name;
        PcbGenerationTables tables;
        // A leftover entry from an earlier run. Finding the table empty afterwards proves that a
        // failed build clears it, not merely that it adds nothing.
        tables.sides.insert(nullptr, 1);
        // Cleared so that the text compared below can only come from the build, not from the
        // validation before it.
        message.clear();
        EXPECT_TRUE(buildPcbOperations(board.inputs(), tables, &message).isEmpty()) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_TRUE(tables.sides.isEmpty()) << c.name;
        EXPECT_TRUE(tables.categories.isEmpty()) << c.name;
    }
}

// Copper leaving nothing of the board to machine is found only as the pocket is made: the run
// gives nothing, with the geometry's reason, after the checks passed.
TEST(PcbGenerationDriver, CopperLeavingNoBoardToMachineStopsTheRunWithItsReason)
{
    DriverBoard board;
    board.add(PcbLayerType::Copper, PcbSide::Top, "T1");
    board.add(PcbLayerType::Outline, PcbSide::Bottom, "T5");
    board.geometry.copperRefusal = QStringLiteral("covered");
    QString message;
    // Side and process may be passed as null when the caller wants only the message.
    EXPECT_TRUE(validatePcbGeneration(board.inputs(), &message, nullptr, nullptr, true));
    PcbGenerationTables tables;
    EXPECT_TRUE(buildPcbOperations(board.inputs(), tables, &message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("covered"));
    EXPECT_TRUE(tables.sides.isEmpty());
}

TEST(PcbGenerationDriver, NothingEnabledAndTheOutlineComeFirst)
{
    DriverBoard board;
    board.add(PcbLayerType::Copper, PcbSide::Top, "T1");
    // The strategy stays in the list but is switched off, which must count the same as having no
    // process.
    board.project.pcbProject.layerStrategies[0].machiningEnabled = false;
    QString message;
    int side = -1;
    int process = -1;
    EXPECT_FALSE(validatePcbGeneration(board.inputs(), &message, &side, &process, false));
    EXPECT_EQ(message, "Enable at least one PCB machining process.");
    // Side 0 means the failure belongs to neither side.
    EXPECT_EQ(side, 0);
    PcbGenerationTables tables;
    EXPECT_TRUE(buildPcbOperations(board.inputs(), tables, &message).isEmpty());
    EXPECT_EQ(message, "Enable at least one PCB machining process.");

    // A double-line outline without its centre stops the check before any process is looked
    // at, even one that would fail too.
    board.project.pcbProject.layerStrategies[0].machiningEnabled = true;
    // With no tools left the copper would fail as well, so getting the contour message shows that
    // the outline is checked first.
    board.library = toolLibrary({});
    board.geometry.status.isOutlineSide = true;
    board.geometry.status.contourMode = 2;
    board.geometry.status.ready = false;
    board.geometry.status.message = "No usable closed board contour was found.";
    // The reported side 2 comes from this setting. Process 0 in the result means that no single
    // process is to blame.
    board.project.pcbProject.outlineSourceSide = PcbSide::Bottom;
    EXPECT_FALSE(validatePcbGeneration(board.inputs(), &message, &side, &process, true));
    EXPECT_EQ(message, "No usable closed board contour was found.");
    EXPECT_EQ(side, 2);
    EXPECT_EQ(process, 0);
}

} // namespace
