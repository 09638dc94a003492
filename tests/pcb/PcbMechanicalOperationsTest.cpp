// Drill groups planned against their tools, and the drilling, hole pocket, dowel pin and
// outline records made from them, over hand-built boards with a fake scene: which feature ends
// where, the refusals with their texts and failing cards, and that a failed creation leaves
// nothing behind.

#include <pcb/internal/PcbMechanicalOperations.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Pocket2DPath.h>

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

// A scene that knows some mesh names; outlines resolve per side when allowed.
class MechGeometry : public PcbGeometrySource
{
public:
    // Only names in this set count as geometry that exists. addGroup adds the mesh of every
    // feature it is given, so a test that wants a hole without geometry has to remove the name
    // afterwards.
    QSet<QString> meshes;
    // Sides are plain numbers here, 1 for Top and 2 for Bottom. The set starts empty, so both
    // outline queries find nothing until a test names a side.
    QSet<int> outlineSides;
    // Handed out when a manual outline does not resolve. It stays empty in these tests, so the
    // outline refusals they expect are worded by the code under test and not by this scene.
    QString centrelineReason;
    bool copperMeshIds(const PcbLayerStrategy &, QStringList &, QString *) override { return false; }
    bool silkscreenMeshIds(const PcbLayerStrategy &, QStringList &, QString *) override
    {
        return false;
    }
    bool solderMaskMeshIds(const PcbLayerStrategy &, QStringList &, QString *) override
    {
        return false;
    }
    // Keeps the order of the references and drops repeats and unknown names. The tests compare
    // whole id lists, so this order shows up directly in the expected drill, pocket and slot
    // lists. The count parameter is left unwritten.
    QStringList featureMeshIds(const QList<PcbGraphicsReference> &references, int *) override
    {
        QStringList ids;
        for (const PcbGraphicsReference &r : references)
            for (const QString &id : r.meshUuids)
                if (meshes.contains(id) && !ids.contains(id))
                    ids << id;
        return ids;
    }
    // The id carries both the side asked for and the side the fallback belongs to, so a Top
    // outline resolved for the Bottom reads "manual-outline-2-from-1". A mix-up of the two would
    // show in the mesh name.
    QStringList outlineFallbackMeshIds(const PcbOutlineFallback &fallback, int side,
                                       QString *message) override
    {
        if (outlineSides.contains(side))
            return {QStringLiteral("manual-outline-%1-from-%2").arg(side).arg(int(fallback.side))};
        if (message)
            *message = centrelineReason;
        return {};
    }
    // Uses another prefix than the manual outline, so a record's mesh tells which of the two
    // sources its contour came from.
    QStringList outlineSourceMeshIds(const PcbLayerStrategy &, int side) override
    {
        return outlineSides.contains(side) ? QStringList{QStringLiteral("edge-cuts-%1").arg(side)}
                                           : QStringList{};
    }
    QStringList outlineMeshIdsForSide(int) override { return {}; }
    bool filterCopperMeshesForSide(int, const QStringList &ids, QStringList &kept,
                                   QString *) override
    {
        kept = ids;
        return true;
    }
    PcbOutlineSideStatus outlineStatusForSide(int) override { return {}; }
};

// The id doubles as the name, which is why a refusal can quote "d2.0". The default flute length of
// 12 mm is just above the 11.6 mm dowel limit of a 1.6 mm board, so flutes do not limit a depth
// unless a test shortens them.
Tool libraryTool(const QString &id, int type, double diameter, int number, double flute = 12.0)
{
    Tool tool;
    tool.setId(id);
    tool.setToolName(id);
    tool.setFluteLength(flute);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    // Only a drill gets a drill diameter and only an engraving bit gets a tip and an angle, so the
    // type and the measurements of a tool agree.
    tool.setDrillDiameter(type == PcbToolType::Drill ? diameter : 0.0);
    tool.setTipDiameter(type == PcbToolType::Engraving ? 0.1 : 0.0);
    tool.setAngle(type == PcbToolType::Engraving ? 30.0 : 0.0);
    tool.setToolNumber(number);
    return tool;
}

// Each tool has its own number, and record names start with it: "[T4]" can only be c1.0 and "[T5]"
// only c1.5. Tests read the chosen tool from that prefix.
PcbToolLibrary mechanicalLibrary()
{
    ToolGroup drills;
    drills.setName("Drills");
    drills.setTools({libraryTool("d0.8", PcbToolType::Drill, 0.8, 1),
                     libraryTool("d1.0", PcbToolType::Drill, 1.0, 2),
                     libraryTool("d2.0", PcbToolType::Drill, 2.0, 6)});
    ToolGroup corn;
    corn.setName("Corn");
    corn.setTools({libraryTool("c0.6", PcbToolType::FlatEnd, 0.6, 3),
                   libraryTool("c1.0", PcbToolType::FlatEnd, 1.0, 4),
                   libraryTool("c1.5", PcbToolType::FlatEnd, 1.5, 5),
                   libraryTool("eng", PcbToolType::Engraving, 3.175, 7)});
    PcbToolLibrary library;
    // The drills must stay first, because the dowel depth test reaches its 2 mm drill through
    // officialGroups[0].
    library.officialGroups = {drills, corn};
    return library;
}

// Builds a feature whose reference is marked Valid whatever it holds. With an empty mesh name and
// the default graphics id of -1 it points at nothing, which is how the case of a feature without a
// reference is made.
PcbDrillFeature drillFeature(PcbDrillFeatureType type, double size, const QString &mesh, int graphics = -1)
{
    PcbDrillFeature f;
    f.featureType = type;
    f.featureSizeMm = size;
    f.objectReference.graphicsId = graphics;
    if (!mesh.isEmpty())
        f.objectReference.meshUuids = QStringList{mesh};
    f.objectReference.referenceState = PcbReferenceState::Valid;
    return f;
}

PcbDrillFeature roundHole(double size, const QString &mesh)
{
    return drillFeature(PcbDrillFeatureType::RoundHole, size, mesh);
}

// A board with its library and scene, ready for one mechanical run: 1.6 mm stock, machined from
// the Top, with drilling switched on but no groups yet. Each test or case builds its own, since
// groups, pins and strategies only pile up.
struct MechBoard
{
    ProjectData project;
    PcbToolLibrary library = mechanicalLibrary();
    MechGeometry geometry;

    MechBoard()
    {
        // The expected depths build on this thickness: through cuts end at 1.6 mm plus the
        // break-through, and dowel pins may go to 1.6 + 10 = 11.6 mm.
        project.stStockInfo.height = 1.6;
        project.pcbProject.boardMode = PcbBoardMode::SingleTop;
        PcbLayerStrategy drill;
        drill.executionSide = PcbSide::Top;
        drill.layerType = PcbLayerType::Drill;
        drill.machiningEnabled = true;
        // The drill strategy goes in first and drillStrategy() relies on that. Tests about
        // outlines alone clear the list, after which drillStrategy() must not be called.
        project.pcbProject.layerStrategies << drill;
    }
    // The inputs point into this board and copy nothing, so the board has to outlive them. Changes
    // made to it between two calls are seen by the second one.
    PcbOperationInputs inputs() { return {&project, &library, &geometry}; }
    // Appends a switched-on group and makes its meshes known to the scene. The returned reference
    // points into the project's list and is good only until the list next grows, so use it before
    // adding another group.
    PcbDrillGroup &addGroup(const QString &key, double nominal, bool rounded, const QString &tool,
                            const QList<PcbDrillFeature> &features, PcbSide side = PcbSide::Top)
    {
        PcbDrillGroup g;
        g.groupKey = key;
        g.executionSide = side;
        g.machiningEnabled = true;
        g.nominalToolDiameterMm = nominal;
        g.roundedSmallHoleGroup = rounded;
        g.toolId = tool;
        g.features = features;
        for (const PcbDrillFeature &f : features)
            for (const QString &m : f.objectReference.meshUuids)
                geometry.meshes.insert(m);
        project.pcbProject.drillGroups << g;
        return project.pcbProject.drillGroups.last();
    }
    // Switches registration pins on and adds one position. The mesh is not made known to the scene
    // here: that happens when addGroup gets a hole of the same mesh name, and the shared name is
    // what turns that hole into a dowel hole.
    void addPin(const QString &mesh, PcbReferenceState state, int graphics = -1)
    {
        PcbRegistrationPins &pins = project.pcbProject.registrationPins;
        pins.enabled = true;
        PcbRegistrationPinPosition pin;
        pin.geometryReference.meshUuids = QStringList{mesh};
        pin.geometryReference.graphicsId = graphics;
        pin.geometryReference.referenceState = state;
        pins.positions << pin;
    }
    PcbLayerStrategy &drillStrategy() { return project.pcbProject.layerStrategies.first(); }
};

// With a 1.0 mm mill, holes of 1.01 and 1.012 mm are plunged while 1.015 and 1.6 mm become
// pockets, so the border lies between 0.012 and 0.015 mm of oversize. The ids keep the order of
// the features within each list.
TEST(PcbDrillPlan, CornGroupSplitsDrilledHolesFromPockets)
{
    MechBoard board;
    const PcbDrillGroup &group = board.addGroup(
        "corn-1.000", 1.0, false, "c1.0",
        {roundHole(1.01, "h101"), roundHole(1.012, "h1012"), roundHole(1.015, "h1015"),
         drillFeature(PcbDrillFeatureType::Slot, 1.0, "slot"), roundHole(1.6, "h16")});
    PcbDrillPlan plan;
    // The text is a marker: a successful plan must leave the message alone, so a caller cannot
    // count on it being cleared here.
    QString message = "untouched";
    ASSERT_TRUE(planDrillGroup(board.inputs(), group, plan, &message, true)) << message.toStdString();
    EXPECT_EQ(message, "untouched");
    EXPECT_DOUBLE_EQ(plan.cuttingDiameter, 1.0);
    EXPECT_EQ(plan.drillIds, QStringList({"h101", "h1012"}));
    EXPECT_EQ(plan.pocketIds, QStringList({"h1015", "h16"}));
    // A slot as wide as the mill leaves a pocket no room: it is cut along its centre line.
    EXPECT_EQ(plan.slotIds, QStringList({"slot"}));
    EXPECT_TRUE(plan.dowelIds.isEmpty());
}

// Every refusal has its exact text, and the cases also fix which check wins when several would
// apply. Labels take the size from the nominal diameter and not from the key: "corn-1.000" with a
// nominal size of 0.0 is called "Top 0.0 mm corn-cutter group".
TEST(PcbDrillPlan, RefusalsNameTheGroup)
{
    struct Case
    {
        const char *name;
        QString key;
        double nominal;
        bool rounded;
        QString tool;
        QList<PcbDrillFeature> features;
        QString message;
    };
    // Shared by the two cases where the tool exists but cannot cut the hole as assigned: a mill
    // wider than the hole, and an engraving bit.
    const QString reassign =
        "A tool no longer matches its assigned holes. Reassign tools in Drill Layer before "
        "calculating.";
    // The first case has no features, no tool and a nominal size of -1, yet must report unassigned
    // holes, so that check comes before the others. The blank tool is a single space, which has to
    // count as no tool and not as one that has gone missing.
    const Case cases[] = {
        {"unassigned before anything else", "drill-unassigned", -1, false, "",
         {},
         "Some holes are unassigned. Add or change tools in Drill Layer before calculating."},
        {"no features", "corn-1.000", 1.0, false, "c1.0", {},
         "The feature information for Top 1.0 mm corn-cutter group is invalid."},
        {"no size", "corn-1.000", 0.0, false, "c1.0", {roundHole(1.0, "a")},
         "The feature information for Top 0.0 mm corn-cutter group is invalid."},
        {"blank tool", "drill-rounded-0.800", 0.76, true, " ", {roundHole(0.76, "a")},
         "Select a machining tool for Top 0.8 mm drilling group."},
        {"tool gone", "corn-1.000", 1.0, false, "gone", {roundHole(1.0, "a")},
         "The selected tool for Top 1.0 mm corn-cutter group is no longer available."},
        {"feature without reference", "corn-1.000", 1.0, false, "c1.0",
         {drillFeature(PcbDrillFeatureType::RoundHole, 1.0, "")},
         "An invalid hole feature is present in Top 1.0 mm corn-cutter group."},
        {"slot in the small-hole group", "drill-rounded-0.600", 0.6, true, "c0.6",
         {drillFeature(PcbDrillFeatureType::Slot, 0.8, "s")},
         "A non-round hole cannot use the rounded small-hole drilling group."},
        {"drill on another size", "corn-1.000", 1.0, false, "d1.0", {roundHole(1.6, "a")},
         "A Drill tool can only drill round holes with matching diameters. Reassign tools in "
         "Drill Layer before calculating."},
        {"drill on a slot", "slot-1.000", 1.0, false, "d1.0",
         {drillFeature(PcbDrillFeatureType::Slot, 1.0, "a")},
         "A Drill tool can only drill round holes with matching diameters. Reassign tools in "
         "Drill Layer before calculating."},
        // The corn was widened in the library after planning: it would plunge oversize.
        {"mill wider than the hole", "corn-1.000", 1.0, false, "c1.5", {roundHole(1.0, "a")},
         reassign},
        // An engraving bit is no mill: at depth it cuts tapered and narrower than its diameter.
        {"engraving bit on a hole", "corn-1.500", 1.5, false, "eng", {roundHole(3.2, "a")}, reassign},
    };
    for (const Case &c : cases) {
        // A fresh board for each case, so that groups of earlier cases cannot take part.
        MechBoard board;
        const PcbDrillGroup &group =
            board.addGroup(c.key, c.nominal, c.rounded, c.tool, c.features);
        PcbDrillPlan plan;
        QString message;
        EXPECT_FALSE(planDrillGroup(board.inputs(), group, plan, &message, true)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// A nominal size of 0.76 mm is shown as 0.8, and the side word follows the group's own side. The
// missing tool serves to get a message that contains the label; it is refused even though no
// geometry is collected.
TEST(PcbDrillPlan, BottomLabelRoundsToOneDecimal)
{
    MechBoard board;
    const PcbDrillGroup &group = board.addGroup("drill-rounded-0.800", 0.76, true, "gone",
                                                {roundHole(0.76, "a")}, PcbSide::Bottom);
    PcbDrillPlan plan;
    QString message;
    EXPECT_FALSE(planDrillGroup(board.inputs(), group, plan, &message, false));
    EXPECT_EQ(message, "The selected tool for Bottom 0.8 mm drilling group is no longer available.");
}

// Being a dowel hole is decided by the pin's mesh and overrides the rule that a drill must match
// its hole. The depth is the default of 8 mm, which the 12 mm flutes of the 1.0 mm drill allow.
TEST(PcbDrillPlan, DowelHolesKeepTheirDrillAndDepth)
{
    MechBoard board;
    board.addPin("pin", PcbReferenceState::Valid);
    // The 1.0 drill does not match the 2.0 pin hole, yet drills it; a 2.0 ordinary hole fails.
    const PcbDrillGroup &group =
        board.addGroup("corn-1.000", 1.0, false, "d1.0", {roundHole(1.0, "h"), roundHole(2.0, "pin")});
    PcbDrillPlan plan;
    QString message;
    ASSERT_TRUE(planDrillGroup(board.inputs(), group, plan, &message, true)) << message.toStdString();
    EXPECT_EQ(plan.drillIds, QStringList({"h"}));
    EXPECT_EQ(plan.dowelIds, QStringList({"pin"}));
    // Side 1 is Top, and the tool is the one planDrillGroup stored in the plan, so this may only
    // be asked after planning has succeeded.
    EXPECT_DOUBLE_EQ(registrationPinEndDepth(board.project.pcbProject, 1, plan.tool), 8.0);

    // With pins switched off, the same 2.0 mm hole is an ordinary one again. The 1.0 mm drill does
    // not match it, and the whole group is refused.
    board.project.pcbProject.registrationPins.enabled = false;
    EXPECT_FALSE(planDrillGroup(board.inputs(), group, plan, &message, true));
    EXPECT_EQ(message.left(20), "A Drill tool can onl");
}

// A given depth must be a positive number, at most board plus 10 mm and at most the flute length;
// outside that it is refused, not trimmed. Only the default adapts: 8 mm becomes 6 mm with 6 mm
// flutes. The same case goes through reading, planning and creation, which must agree.
TEST(PcbDrillPlan, DowelDepthIsReadOnceAndBounded)
{
    struct Case
    {
        const char *name;
        // Undefined stands for a parameter that is not there at all, which selects the default.
        // The text "8" is present but not a number, and is refused instead of converted.
        QJsonValue depth;
        bool ok;
        double expected;
        QString message;
        double flute = 12.0; // of the pins' 2 mm drill; 0: not given
    };
    // The 16 mm case has 20 mm flutes so that the spoil board limit is what refuses it; with the
    // usual 12 mm the flutes would be passed as well. A flute length of 0 means unknown and sets
    // no limit, so the default stays at 8 mm.
    const Case cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), true, 8.0, {}},
        {"number", 5.5, true, 5.5, {}},
        {"board and spoil board", 11.6, true, 11.6, {}},
        {"as text", "8", false, 0.0, "Set a valid positive end depth for Dowel Pins."},
        {"zero", 0.0, false, 0.0, "Set a valid positive end depth for Dowel Pins."},
        {"negative", -1.0, false, 0.0, "Set a valid positive end depth for Dowel Pins."},
        {"into the bed", 16.0, false, 0.0,
         "The Dowel Pins end depth must be at most 11.6 mm: the board and 10 mm of spoil board "
         "below it.",
         20.0},
        // The starter library's 2 mm drill: the default goes as deep as its flutes reach.
        {"absent, short flutes", QJsonValue(QJsonValue::Undefined), true, 6.0, {}, 6.0},
        {"as deep as the flutes", 6.0, true, 6.0, {}, 6.0},
        {"past the flutes", 8.0, false, 0.0,
         "The Dowel Pins end depth of 8 mm passes the 6 mm flutes of \"d2.0\": the drill would "
         "pack its chips in the hole and break. Set an end depth of at most 6 mm, or choose a "
         "drill with longer flutes.",
         6.0},
        {"absent, no flute length", QJsonValue(QJsonValue::Undefined), true, 8.0, {}, 0.0},
    };
    for (const Case &c : cases) {
        MechBoard board;
        ToolGroup &drills = board.library.officialGroups[0];
        // The tools are changed in a copy of the list, so nothing reaches the library until
        // setTools puts the copy back.
        QList<Tool> tools = drills.getTools();
        for (Tool &t : tools)
            if (t.getId() == "d2.0")
                t.setFluteLength(c.flute);
        drills.setTools(tools);
        board.addPin("pin", PcbReferenceState::Valid);
        // An undefined value is left out altogether, so the strategy has no such key.
        if (!c.depth.isUndefined())
            board.drillStrategy().parameters.insert("registrationPinEndDepthMm", c.depth);
        // The 2.0 mm drill also matches the 2.0 mm hole, so the size rule has nothing to object to
        // and a refusal can only be about the depth.
        const PcbDrillGroup &group = board.addGroup("registration-pins", 2.0, false, "d2.0",
                                                    {roundHole(2.0, "pin")});
        double depth = 0.0;
        QString message;
        Tool drill;
        ASSERT_TRUE(board.library.findTool("d2.0", drill));
        EXPECT_EQ(readPcbDowelPinDepth(board.project.pcbProject, 1, 1.6, drill, depth, &message),
                  c.ok)
            << c.name;
        PcbDrillPlan plan;
        QString planMessage;
        EXPECT_EQ(planDrillGroup(board.inputs(), group, plan, &planMessage, true), c.ok) << c.name;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(depth, c.expected) << c.name;
            QString createMessage;
            int counter = 0;
            // The map of sides is optional, so null is passed. The group holds nothing but the
            // pin, hence exactly one record.
            QList<Paths *> records =
                createMechanicalOperations(board.inputs(), &counter, nullptr, &createMessage);
            ASSERT_EQ(records.size(), 1) << c.name;
            EXPECT_DOUBLE_EQ(records.front()->depth().getEndDepth(), c.expected) << c.name;
            // The returned records belong to the caller, who has to delete them.
            qDeleteAll(records);
        } else {
            EXPECT_EQ(message, c.message) << c.name;
            EXPECT_EQ(planMessage, c.message) << c.name;
        }
    }
}

// When the layer is gone, the pin no longer counts and its hole moves to the ordinary drill list.
// The group must plan either way, only with the hole in another list.
TEST(PcbDrillPlan, ReopenedPinCountsWhileItsLayerIsThere)
{
    // A reopened board reads its pins back untrusted; they stay dowel pins as long as the
    // layer graphics they name are still in the project.
    for (const bool layerPresent : {true, false}) {
        MechBoard board;
        if (layerPresent) {
            board.project.designItems[0] = std::make_unique<DesignItem>();
            auto *g = new Graphics;
            g->setId(4);
            g->setType(2);
            // The mesh name is the link: the pin has the default graphics id of -1, not the 4
            // given to this layer, and is found by its "pin" mesh.
            g->setListMeshesUuids({"pin"});
            board.project.designItems[0]->setGraphicsList({g});
        }
        board.addPin("pin", PcbReferenceState::Unresolved);
        // The drill matches the hole exactly, so the hole can still be drilled as an ordinary one
        // once it has stopped being a dowel hole.
        const PcbDrillGroup &group =
            board.addGroup("registration-pins", 2.0, false, "d2.0", {roundHole(2.0, "pin")});
        PcbDrillPlan plan;
        QString message;
        ASSERT_TRUE(planDrillGroup(board.inputs(), group, plan, &message, true));
        EXPECT_EQ(plan.dowelIds.size(), layerPresent ? 1 : 0) << layerPresent;
        EXPECT_EQ(plan.drillIds.size(), layerPresent ? 0 : 1) << layerPresent;
    }
}

// Without collecting, the plan checks tools and sizes only and must not touch the scene, so a null
// scene is allowed. When collecting, one hole without geometry refuses the whole group, though the
// other hole has its mesh.
TEST(PcbDrillPlan, GeometryIsOnlyAskedWhenCollecting)
{
    MechBoard board;
    const PcbDrillGroup &group = board.addGroup("corn-1.000", 1.0, false, "c1.0",
                                                {roundHole(1.0, "gone"), roundHole(1.2, "here")});
    // Has to come after addGroup, which has just made both meshes known.
    board.geometry.meshes.remove("gone");
    PcbDrillPlan plan;
    QString message;
    PcbOperationInputs noScene{&board.project, &board.library, nullptr};
    EXPECT_TRUE(planDrillGroup(noScene, group, plan, &message, false));
    EXPECT_FALSE(planDrillGroup(board.inputs(), group, plan, &message, true));
    EXPECT_EQ(message,
              "No valid geometry is available for a 1.000 mm feature in Top 1.0 mm corn-cutter "
              "group.");
}

// Each case checks the text and the card it belongs to. The side is 1 for Top, 2 for Bottom and 0
// when no single side is to blame; the process is 4 for drilling, 6 for the outline and 0 when the
// fault concerns the whole board. Creation must then refuse the same board.
TEST(PcbMechanicalOperations, ChecksReportTheFailingCard)
{
    struct Case
    {
        const char *name;
        // Runs on a fresh MechBoard, which starts with drilling enabled on Top. Outline cases
        // first clear the strategies so that the missing drill groups cannot be reported instead.
        std::function<void(MechBoard &)> setUp;
        QString message;
        int side;
        int process;
    };
    const Case cases[] = {
        {"no stock",
         [](MechBoard &b) {
             b.project.stStockInfo.height = 0.0;
             b.addGroup("corn-1.000", 1.0, false, "c1.0", {roundHole(1.0, "a")});
         },
         "Set a valid PCB stock thickness before generating mechanical toolpaths.", 0, 0},
        {"every group switched off",
         [](MechBoard &b) {
             // Strategy, board mode and group all move to the Bottom together, so the group is
             // left out only because it is switched off and the failure carries side 2.
             b.drillStrategy().executionSide = PcbSide::Bottom;
             b.project.pcbProject.boardMode = PcbBoardMode::SingleBottom;
             b.addGroup("corn-1.000", 1.0, false, "c1.0", {roundHole(1.0, "a")}, PcbSide::Bottom)
                 .machiningEnabled = false;
         },
         "No valid hole or slot groups are available for the enabled Drill process.", 2, 4},
        {"a group that fails",
         [](MechBoard &b) {
             // The first group is sound on its own, but the unassigned one after it still fails
             // the process as a whole.
             b.addGroup("corn-1.000", 1.0, false, "c1.0", {roundHole(1.0, "a")});
             b.addGroup("drill-unassigned", 0.3, false, "", {roundHole(0.3, "b")});
         },
         "Some holes are unassigned. Add or change tools in Drill Layer before calculating.", 1, 4},
        {"manual outlines on both sides",
         [](MechBoard &b) {
             b.project.pcbProject.layerStrategies.clear();
             b.project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
             // One enabled manual outline for each side. The conflict belongs to both, so the
             // reported side is 0.
             for (PcbSide s : {PcbSide::Top, PcbSide::Bottom}) {
                 PcbOutlineFallback f;
                 f.side = f.executionSide = s;
                 f.enabled = f.machiningEnabled = true;
                 f.contourMode = PcbContourMode::SingleLine;
                 f.toolId = "c1.0";
                 b.project.pcbProject.outlineFallbacks << f;
             }
         },
         "Enable manual PCB Outline machining on only one side.", 0, 6},
        {"outline layer missing",
         [](MechBoard &b) {
             // The outline strategy has a tool that exists, but the scene has no outline side set,
             // so the source query comes back empty.
             b.project.pcbProject.layerStrategies.clear();
             PcbLayerStrategy outline;
             outline.executionSide = PcbSide::Top;
             outline.layerType = PcbLayerType::Outline;
             outline.machiningEnabled = true;
             outline.toolId = "c1.0";
             b.project.pcbProject.layerStrategies << outline;
         },
         "No valid geometry is available for the Top board outline.", 1, 6},
        {"double line without centre",
         [](MechBoard &b) {
             b.project.pcbProject.layerStrategies.clear();
             PcbOutlineFallback f;
             f.side = f.executionSide = PcbSide::Top;
             f.enabled = f.machiningEnabled = true;
             // The contour mode picks the wording: a double line reports a missing center contour,
             // a single line reports missing manual outline geometry. In both cases the scene
             // simply has no outline for the side.
             f.contourMode = PcbContourMode::DoubleLine;
             f.toolId = "c1.0";
             b.project.pcbProject.outlineFallbacks << f;
         },
         "No valid double-line center contour is available for Top.", 1, 6},
        {"single line gone",
         [](MechBoard &b) {
             b.project.pcbProject.layerStrategies.clear();
             PcbOutlineFallback f;
             f.side = f.executionSide = PcbSide::Top;
             f.enabled = f.machiningEnabled = true;
             f.contourMode = PcbContourMode::SingleLine;
             f.toolId = "c1.0";
             b.project.pcbProject.outlineFallbacks << f;
         },
         "No valid manual board-outline geometry is available for Top.", 1, 6},
    };
    for (const Case &c : cases) {
        MechBoard board;
        c.setUp(board);
        QString message;
        // Both start at -1, which no case expects, so an expected 0 proves that the check wrote
        // it.
        int side = -1;
        int process = -1;
        EXPECT_FALSE(checkMechanicalProcesses(board.inputs(), &message, &side, &process, true))
            << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
        EXPECT_EQ(process, c.process) << c.name;
        int counter = 0;
        PcbOperationSides sides;
        // Creation on a refused board returns no records and leaves the counter where it was, so
        // no numbers are used up by a failed run.
        EXPECT_TRUE(createMechanicalOperations(board.inputs(), &counter, &sides, &message).isEmpty())
            << c.name;
        EXPECT_EQ(counter, 0) << c.name;
    }
    // Nothing mechanical switched on is no failure.
    MechBoard idle;
    idle.project.pcbProject.layerStrategies.clear();
    // Unlike planDrillGroup, which leaves the message alone on success, this check clears it. Side
    // and process may be null when the caller does not need the card.
    QString message = "x";
    EXPECT_TRUE(checkMechanicalProcesses(idle.inputs(), &message, nullptr, nullptr, true));
    EXPECT_TRUE(message.isEmpty());
}

// The features come in mixed order, but the records come as drill, pocket, dowel. The two 1.0 mm
// holes share one drill record, and the 1.2 mm slot becomes a pocket because it is wider than the
// 1.0 mm mill.
TEST(PcbMechanicalOperations, GroupGivesDrillPocketAndDowelRecordsInOrder)
{
    MechBoard board;
    board.addPin("pin", PcbReferenceState::Valid);
    board.addGroup("corn-1.000", 1, false, "c1.0",
                   {roundHole(1.0, "h1"), drillFeature(PcbDrillFeatureType::Slot, 1.2, "slot"),
                    roundHole(2.0, "pin"), roundHole(1.0, "h2")});
    // Starts at 1 and ends at 4, one step for each of the three records.
    int counter = 1;
    PcbOperationSides sides;
    QString message = "x";
    QList<Paths *> records = createMechanicalOperations(board.inputs(), &counter, &sides, &message);
    ASSERT_EQ(records.size(), 3) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(records[0]->getPathName(), "[T4]Drill 1 mm");
    EXPECT_EQ(records[0]->getType(), PathType::kDrill2D);
    EXPECT_EQ(records[1]->getPathName(), "[T4]Hole Pocket 1 mm");
    EXPECT_EQ(records[1]->getType(), PathType::kPocket2D);
    EXPECT_EQ(records[2]->getPathName(), "[T4]Dowel Pins");
    EXPECT_EQ(records[0]->getSelectedMeshes(), (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(records[1]->getSelectedMeshes(), (std::vector<std::string>{"slot"}));
    EXPECT_EQ(records[2]->getSelectedMeshes(), (std::vector<std::string>{"pin"}));
    // Through the board and the break-through below it (a mill has no point to add).
    EXPECT_DOUBLE_EQ(records[0]->depth().getEndDepth(), 1.6 + kPcbDefaultBreakThroughMm);
    EXPECT_DOUBLE_EQ(records[1]->depth().getEndDepth(), 1.6 + kPcbDefaultBreakThroughMm);
    // The dowel record ignores the break-through: it ends at the pins' own depth, here the default
    // of 8 mm.
    EXPECT_DOUBLE_EQ(records[2]->depth().getEndDepth(), 8.0);
    const auto *pocket = dynamic_cast<const Pocket2DPath *>(records[1]);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->getPocketStrategy(), 0);
    EXPECT_EQ(pocket->getDirection(), 2);
    EXPECT_EQ(pocket->getPathOrder(), 0);
    for (const Paths *record : records)
        EXPECT_EQ(sides.value(record), 1);
    qDeleteAll(records);
}

// A side gets one outline record even when a strategy and a manual outline, or two manual
// outlines, ask for it. On a double-sided board an outline set up for Top is cut from side 2, and
// its meshes are asked for that side.
TEST(PcbMechanicalOperations, OneOutlinePerSide)
{
    struct Case
    {
        const char *name;
        PcbBoardMode mode;
        bool strategy;
        QList<PcbSide> fallbackSides;
        int expectedSide;
        QString expectedMesh;
        // Holds the whole expected record name; its number tells whose tool was used, T4 for the
        // strategy and T5 for the manual outline.
        QString tool;
    };
    const Case cases[] = {
        // The manual outline's contour, cut with the strategy's tool.
        {"strategy and fallback of Top", PcbBoardMode::SingleTop, true, {PcbSide::Top}, 1,
         "manual-outline-1-from-1", "[T4]Outline"},
        {"double-sided Top fallback", PcbBoardMode::DoubleSided, false, {PcbSide::Top}, 2,
         "manual-outline-2-from-1", "[T5]Outline"},
        {"double-sided strategy of Top", PcbBoardMode::DoubleSided, true, {}, 2, "edge-cuts-2",
         "[T4]Outline"},
        {"two fallbacks of one side", PcbBoardMode::SingleTop, false,
         {PcbSide::Top, PcbSide::Top}, 1, "manual-outline-1-from-1", "[T5]Outline"},
    };
    for (const Case &c : cases) {
        MechBoard board;
        board.project.pcbProject.layerStrategies.clear();
        board.project.pcbProject.boardMode = c.mode;
        // Both sides resolve, so asking for the wrong one would not fail but would show up in the
        // mesh name.
        board.geometry.outlineSides = {1, 2};
        if (c.strategy) {
            PcbLayerStrategy outline;
            outline.executionSide = PcbSide::Top;
            outline.layerType = PcbLayerType::Outline;
            outline.machiningEnabled = true;
            outline.toolId = "c1.0";
            board.project.pcbProject.layerStrategies << outline;
        }
        for (PcbSide s : c.fallbackSides) {
            PcbOutlineFallback f;
            f.side = f.executionSide = s;
            f.enabled = f.machiningEnabled = true;
            f.contourMode = PcbContourMode::SingleLine;
            // Deliberately another tool than the strategy's c1.0, so that the record name tells
            // the two apart.
            f.toolId = "c1.5";
            board.project.pcbProject.outlineFallbacks << f;
        }
        QString message;
        ASSERT_TRUE(checkMechanicalProcesses(board.inputs(), &message, nullptr, nullptr, true))
            << c.name << ": " << message.toStdString();
        PcbOperationSides sides;
        QList<Paths *> records = createMechanicalOperations(board.inputs(), nullptr, &sides, &message);
        ASSERT_EQ(records.size(), 1) << c.name;
        const auto *outline = dynamic_cast<const Contour2DPath *>(records.front());
        ASSERT_NE(outline, nullptr) << c.name;
        EXPECT_EQ(outline->getPathName(), c.tool) << c.name;
        EXPECT_EQ(sides.value(outline), c.expectedSide) << c.name;
        EXPECT_EQ(outline->getSelectedMeshes(),
                  std::vector<std::string>{c.expectedMesh.toStdString()})
            << c.name;
        EXPECT_EQ(outline->getContourPosition(), 0);
        // Support tabs are on unless the project switches them off; the next test sets
        // outlineSupportEnabled to false and expects 0 here.
        EXPECT_EQ(outline->getTabs().getSupportTabs(), 1);
        EXPECT_DOUBLE_EQ(outline->getTabs().getTabsHeight(), 1.5);
        EXPECT_DOUBLE_EQ(outline->getTabs().getTabsWidth(), 8.0);
        EXPECT_EQ(outline->getTabs().tabsAutoNums, 4);
        EXPECT_DOUBLE_EQ(outline->depth().getEndDepth(), 1.6 + kPcbDefaultBreakThroughMm);
        qDeleteAll(records);
    }
}

// An outline that cannot be made must take the finished drill records with it: the caller gets no
// records and no entries in the map of sides. The board is first shown to work, giving one drill
// and one outline record.
TEST(PcbMechanicalOperations, OutlineWithoutToolLeavesNoDrillRecords)
{
    MechBoard board;
    board.geometry.outlineSides = {1};
    board.addGroup("corn-1.000", 1.0, false, "c1.0", {roundHole(1.0, "a")});
    board.project.pcbProject.outlineSupportEnabled = false;
    PcbLayerStrategy outline;
    outline.executionSide = PcbSide::Top;
    outline.layerType = PcbLayerType::Outline;
    outline.machiningEnabled = true;
    outline.toolId = "c1.0";
    board.project.pcbProject.layerStrategies << outline;
    PcbOperationSides sides;
    QString message;
    // The check passes; the tool leaves the library before the outline record is made.
    ASSERT_TRUE(checkMechanicalProcesses(board.inputs(), &message, nullptr, nullptr, true));
    QList<Paths *> made = createMechanicalOperations(board.inputs(), nullptr, &sides, &message);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(dynamic_cast<const Contour2DPath *>(made[1])->getTabs().getSupportTabs(), 0);
    qDeleteAll(made);
    // The map still has the records just deleted as keys. It is emptied so that the last check can
    // show that the failed run added nothing.
    sides.clear();
    // Called directly with side 2, so the refusal names the Bottom; the failing run below is on
    // side 1 and names the Top.
    std::unique_ptr<Paths> none =
        createBoardOutlineOperation(board.inputs(), {"x"}, "gone", 2, 1.6, true, &message);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(message, "The selected tool for Bottom board outline is no longer available.");
    // The outline strategy was added after the drill one, so it is the last. The drill group stays
    // valid, and only the outline can make the run fail.
    board.project.pcbProject.layerStrategies.last().toolId = "gone";
    int counter = 0;
    EXPECT_TRUE(createMechanicalOperations(board.inputs(), &counter, &sides, &message).isEmpty());
    EXPECT_TRUE(sides.isEmpty());
    EXPECT_EQ(message, "The selected tool for Top board outline is no longer available.");
}

} // namespace

// A drill goes on by the length of its point, 118 degrees unless its angle is a drill's, and
// the setting's break-through below that; a setting out of range or not a number falls back.
TEST(PcbDrillPlan, ThroughDepthsPassTheUnderside)
{
    Tool drill;
    drill.setToolType(PcbToolType::Drill);
    drill.setDiameter(1.0);
    drill.setAngle(60.0); // a V-bit's, not a drill's: 118 stands
    // Half the diameter over the tangent of half the angle is the point length: 0.5 / tan 59° is
    // about 0.300 mm, so the depth is about 2.100 mm. At 140 degrees the point is flatter, about
    // 0.182 mm, and the depth about 1.982 mm.
    EXPECT_NEAR(pcbThroughHoleDepth(drill, 1.6, 0.2), 1.6 + 0.5 / std::tan(59.0 * M_PI / 180.0) + 0.2,
                1e-12);
    drill.setAngle(140.0);
    EXPECT_NEAR(pcbThroughHoleDepth(drill, 1.6, 0.2), 1.6 + 0.5 / std::tan(70.0 * M_PI / 180.0) + 0.2,
                1e-12);
    Tool mill;
    mill.setToolType(1);
    mill.setDiameter(1.0);
    // A mill has a flat end, so only the break-through is added: 1.6 + 0.3 = 1.9 mm.
    EXPECT_DOUBLE_EQ(pcbThroughHoleDepth(mill, 1.6, 0.3), 1.9);
    // A huge drill still stops within the spoil board.
    drill.setDiameter(1000.0);
    EXPECT_DOUBLE_EQ(pcbThroughHoleDepth(drill, 1.6, 0.2), 1.6 + kPcbDowelSpoilBoardMm);
    // Zero is a valid setting and is kept. A value below zero or above the maximum gives the
    // default and is not moved to the nearest limit, and a number written as text counts as no
    // number.
    const struct
    {
        QJsonValue value;
        double expected;
    } cases[] = {{QJsonValue(0.5), 0.5},
                 {QJsonValue(0.0), 0.0},
                 {QJsonValue(-0.1), kPcbDefaultBreakThroughMm},
                 {QJsonValue(kPcbMostBreakThroughMm + 1.0), kPcbDefaultBreakThroughMm},
                 {QJsonValue(QStringLiteral("0.5")), kPcbDefaultBreakThroughMm},
                 {QJsonValue(), kPcbDefaultBreakThroughMm}};
    for (const auto &c : cases) {
        QJsonObject parameters;
        // The null value in the last case stands for a setting that is not there, so the key is
        // not inserted at all.
        if (!c.value.isNull())
            parameters.insert(QStringLiteral("breakThroughMm"), c.value);
        EXPECT_DOUBLE_EQ(pcbBreakThrough(parameters), c.expected);
    }
}
