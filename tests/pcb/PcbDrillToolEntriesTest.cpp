// The drill tool list of a board side and its groups in both modes, over a small library:
// which hole goes to which entry, the protected and last entries, and that an unchanged or
// reopened board is not changed (nor its operations invalidated) by reconciling again. The
// second half drives the same list through the strategy synchronisation, as the panel does.

#include "PcbSyncBoard.h"

#include <pcb/PcbDrillToolEntries.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace pcbsynctest;

Tool entryTool(const QString &id, int type, double diameter)
{
    Tool tool;
    tool.setId(id);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    tool.setDrillDiameter(type == PcbToolType::Drill ? diameter : 0.0);
    tool.setToolName(id);
    return tool;
}

PcbToolLibrary entryLibrary()
{
    ToolGroup drills;
    drills.setName("Drills");
    drills.setTools(
        {entryTool("d0.4", PcbToolType::Drill, 0.4), entryTool("d1.0", PcbToolType::Drill, 1.0)});
    ToolGroup corn;
    corn.setName("Corn Bits");
    corn.setTools({entryTool("c0.8", PcbToolType::FlatEnd, 0.8),
                   entryTool("c1.0", PcbToolType::FlatEnd, 1.0),
                   entryTool("c1.0b", PcbToolType::FlatEnd, 1.0)});
    PcbToolLibrary library;
    library.officialGroups = {drills, corn};
    return library;
}

PcbDrillFeature entryHole(double size, const QString &mesh,
                          PcbDrillFeatureType type = PcbDrillFeatureType::RoundHole)
{
    PcbDrillFeature f;
    f.featureType = type;
    f.featureSizeMm = size;
    f.objectReference.meshUuids = QStringList{mesh};
    f.objectReference.referenceState = PcbReferenceState::Valid;
    return f;
}

PcbDrillGroup planned(const QString &key, double nominal, bool rounded, const QString &tool,
                      const QList<PcbDrillFeature> &features)
{
    PcbDrillGroup g;
    g.groupKey = key;
    g.executionSide = PcbSide::Top;
    g.machiningEnabled = true;
    g.nominalToolDiameterMm = nominal;
    g.roundedSmallHoleGroup = rounded;
    g.toolId = tool;
    g.features = features;
    return g;
}

struct EntryBoard
{
    PcbProjectState state;
    PcbToolLibrary library = entryLibrary();
    int invalidations = 0;
    PcbDrillEntryEditor editor{state, library,
                               [this](int, const QList<PcbDrillGroup> &) { ++invalidations; }};

    EntryBoard()
    {
        PcbLayerStrategy drill;
        drill.executionSide = PcbSide::Top;
        drill.layerType = PcbLayerType::Drill;
        drill.machiningEnabled = true;
        state.layerStrategies << drill;
    }
    const PcbDrillGroup *group(const QString &key) const
    {
        for (const PcbDrillGroup &g : state.drillGroups)
            if (g.groupKey == key)
                return &g;
        return nullptr;
    }
    // The entry whose group holds the hole's mesh; empty when unassigned.
    QString toolOfHole(const QString &mesh) const
    {
        for (const PcbDrillGroup &g : state.drillGroups)
            for (const PcbDrillFeature &f : g.features)
                if (f.objectReference.meshUuids.contains(mesh))
                    return g.toolId;
        return QStringLiteral("<none>");
    }
    void useEntries(const QStringList &tools)
    {
        QList<PcbDrillToolEntry> entries;
        for (const QString &t : tools) {
            PcbDrillToolEntry e;
            e.entryId = QStringLiteral("entry-%1").arg(t);
            e.toolId = t;
            entries << e;
        }
        ASSERT_TRUE(editor.storeDrillToolEntries(1, entries));
    }
};

TEST(PcbDrillToolEntries, AutomaticModeKeepsPlannedGroupsAndDerivesEntries)
{
    EntryBoard board;
    const QList<PcbDrillGroup> plan{
        planned("drill-rounded-0.400", 0.4, true, "d0.4", {entryHole(0.4, "a")}),
        planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "b")}),
        planned("slot-1.200", 1.2, false, "c1.0", {entryHole(1.2, "s", PcbDrillFeatureType::Slot)}),
        planned("corn-1.500", 1.5, false, "gone", {entryHole(1.6, "c"), entryHole(1.7, "d")}),
    };
    EXPECT_TRUE(board.editor.reconcileDrillGroups(1, plan));
    const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board.state, 1);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toolId, "d0.4");
    EXPECT_TRUE(entries[0].systemRecommended);
    EXPECT_TRUE(entries[0].deletionProtected);
    EXPECT_EQ(entries[1].toolId, "c1.0");
    EXPECT_TRUE(entries[1].systemRecommended);
    EXPECT_FALSE(entries[1].deletionProtected);
    EXPECT_EQ(entries[1].groupKeys, QStringList({"corn-1.000", "slot-1.200"}));
    const PcbDrillGroup *unassigned = board.group("drill-unassigned");
    ASSERT_NE(unassigned, nullptr);
    EXPECT_TRUE(unassigned->toolId.isEmpty());
    EXPECT_FALSE(unassigned->roundedSmallHoleGroup);
    EXPECT_EQ(unassigned->features.size(), 2);
    EXPECT_DOUBLE_EQ(unassigned->nominalToolDiameterMm, 1.6);
    EXPECT_EQ(board.group("corn-1.500"), nullptr);
    EXPECT_FALSE(pcbIsDrillToolsUserAdjusted(board.state, 1));

    // Nothing changed: no change reported, nothing invalidated.
    const int before = board.invalidations;
    EXPECT_FALSE(board.editor.reconcileDrillGroups(1, plan));
    EXPECT_EQ(board.invalidations, before);
    EXPECT_EQ(pcbDrillToolEntries(board.state, 1)[0].entryId, entries[0].entryId);

    // The same board read back from its file trusts none of its references yet: still the same.
    QList<PcbDrillGroup> reopened = plan;
    for (PcbDrillGroup &g : reopened)
        for (PcbDrillFeature &f : g.features)
            f.objectReference.referenceState = PcbReferenceState::Unresolved;
    EXPECT_FALSE(board.editor.reconcileDrillGroups(1, reopened));
    EXPECT_EQ(board.invalidations, before);
}

TEST(PcbDrillToolEntries, UserAdjustedModeAssignsEachHoleToTheBestEntry)
{
    EntryBoard board;
    const QList<PcbDrillGroup> plan{
        planned("corn-1.000", 1.0, false, "c1.0",
                {entryHole(1.2, "h12"), entryHole(0.9, "h09"), entryHole(0.5, "h05"),
                 entryHole(1.0, "h10"), entryHole(0.4, "h04")})};
    board.editor.reconcileDrillGroups(1, plan);
    board.useEntries({"c1.0", "c0.8", "d0.4", ""});
    board.editor.reconcileDrillGroups(1, plan);
    struct Case
    {
        const char *hole;
        const char *tool;
    };
    const Case cases[] = {
        {"h12", "c1.0"}, // the widest mill that fits
        {"h09", "c0.8"}, // the 1.0 mill does not fit
        {"h05", ""},     // small holes need a drill of their size: unassigned
        {"h10", "c1.0"}, // a mill of the hole's size
        {"h04", "d0.4"}, // the small drill
    };
    for (const Case &c : cases)
        EXPECT_EQ(board.toolOfHole(c.hole), c.tool) << c.hole;
    const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board.state, 1);
    ASSERT_EQ(entries.size(), 4);
    // By cutting diameter; the entry without a tool last, taking no holes.
    EXPECT_EQ(entries[0].toolId, "d0.4");
    EXPECT_EQ(entries[1].toolId, "c0.8");
    EXPECT_EQ(entries[2].toolId, "c1.0");
    EXPECT_TRUE(entries[3].toolId.isEmpty());
    EXPECT_TRUE(entries[3].groupKeys.isEmpty());
    EXPECT_EQ(entries[2].groupKeys, QStringList({"drill-entry-entry-c1.0"}));
    EXPECT_NE(board.group("drill-unassigned"), nullptr);
}

TEST(PcbDrillToolEntries, EqualToolsKeepTheirHoles)
{
    EntryBoard board;
    QList<PcbDrillGroup> plan{planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "old")})};
    board.editor.reconcileDrillGroups(1, plan);
    board.useEntries({"c1.0"});
    // The hole moves to a second entry of the same diameter...
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board.state, 1);
    PcbDrillToolEntry second;
    second.entryId = "second";
    second.toolId = "c1.0b";
    second.groupKeys = QStringList{"drill-entry-entry-c1.0"};
    entries[0].groupKeys.clear();
    entries << second;
    board.editor.storeDrillToolEntries(1, entries);
    // ...and stays there, while a new hole goes to the first.
    plan[0].features << entryHole(1.3, "new");
    board.editor.reconcileDrillGroups(1, plan);
    EXPECT_EQ(board.toolOfHole("old"), "c1.0b");
    EXPECT_EQ(board.toolOfHole("new"), "c1.0");
}

TEST(PcbDrillToolEntries, EditsKeepOneToolAndProtectedEntries)
{
    EntryBoard board;
    const QList<PcbDrillGroup> plan{
        planned("drill-rounded-0.400", 0.4, true, "d0.4", {entryHole(0.4, "a")}),
        planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "b")})};
    board.editor.reconcileDrillGroups(1, plan);
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board.state, 1);
    const QString drillEntry = entries[0].entryId;
    const QString cornEntry = entries[1].entryId;
    QString error;
    EXPECT_FALSE(board.editor.deleteDrillToolEntry(1, drillEntry, &error));
    EXPECT_EQ(error, "This system-recommended drill entry is protected from deletion, including "
                     "after a tool change.");
    // A new tool keeps the protection.
    EXPECT_TRUE(board.editor.replaceDrillEntryTool(1, drillEntry, "d1.0", &error));
    for (const PcbDrillToolEntry &e : pcbDrillToolEntries(board.state, 1))
        EXPECT_EQ(e.deletionProtected, e.entryId == drillEntry) << e.toolId.toStdString();
    EXPECT_FALSE(board.editor.replaceDrillEntryTool(1, cornEntry, "d1.0", &error));
    EXPECT_EQ(error, "This tool is already in the list.");
    EXPECT_FALSE(board.editor.replaceDrillEntryTool(1, cornEntry, "gone", &error));
    EXPECT_EQ(error, "Select a tool with a valid cutting diameter.");
    error.clear();
    EXPECT_FALSE(board.editor.replaceDrillEntryTool(1, "nobody", "c0.8", &error));
    EXPECT_TRUE(error.isEmpty());

    // Only one entry with a tool left while holes remain: it stays.
    EntryBoard single;
    single.editor.reconcileDrillGroups(
        1, {planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "b")})});
    const QString only = pcbDrillToolEntries(single.state, 1).first().entryId;
    EXPECT_FALSE(single.editor.deleteDrillToolEntry(1, only, &error));
    EXPECT_EQ(error, "Keep at least one tool while ordinary holes are present.");
    // With only the dowel-pin group left it may go; the pins are never touched.
    PcbDrillGroup pins = planned("registration-pins", 2.0, false, "d1.0", {entryHole(2.0, "p")});
    single.editor.reconcileDrillGroups(1, {pins});
    single.state.drillGroups = {pins};
    EXPECT_TRUE(single.editor.addDrillToolEntry(1));
    const QString first = pcbDrillToolEntries(single.state, 1).first().entryId;
    EXPECT_TRUE(single.editor.deleteDrillToolEntry(1, first, &error));
    EXPECT_TRUE(single.editor.resetDrillTools(1));
    ASSERT_EQ(single.state.drillGroups.size(), 1);
    EXPECT_EQ(single.state.drillGroups.first().groupKey, "registration-pins");
    EXPECT_FALSE(pcbIsDrillToolsUserAdjusted(single.state, 1));
}

TEST(PcbDrillToolEntries, ReadOnlyBoardIsLeftAlone)
{
    EntryBoard board;
    board.editor.reconcileDrillGroups(
        1, {planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "b")})});
    board.editor.addDrillToolEntry(1);
    const QString entry = pcbDrillToolEntries(board.state, 1).last().entryId;
    board.state.preservedNewerSchema = true;
    const QJsonObject before = board.state.toJson();
    const int invalidations = board.invalidations;
    const struct
    {
        const char *name;
        std::function<bool(PcbDrillEntryEditor &)> edit;
    } edits[] = {
        {"store", [](PcbDrillEntryEditor &e) { return e.storeDrillToolEntries(1, {}); }},
        {"add", [](PcbDrillEntryEditor &e) { return e.addDrillToolEntry(1); }},
        {"delete",
         [&entry](PcbDrillEntryEditor &e) { return e.deleteDrillToolEntry(1, entry, nullptr); }},
        {"replace",
         [&entry](PcbDrillEntryEditor &e) {
             return e.replaceDrillEntryTool(1, entry, "c0.8", nullptr);
         }},
        {"reset", [](PcbDrillEntryEditor &e) { return e.resetDrillTools(1); }},
        {"reconcile",
         [](PcbDrillEntryEditor &e) {
             return e.reconcileDrillGroups(
                 1, {planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.3, "c")})});
         }},
    };
    for (const auto &c : edits) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.edit(board.editor));
        EXPECT_EQ(board.state.toJson(), before);
        EXPECT_EQ(board.invalidations, invalidations);
    }
}

TEST(PcbDrillToolEntries, ChangedHolesInvalidateTheSidesOperations)
{
    EntryBoard board;
    QList<PcbDrillGroup> plan{planned("corn-1.000", 1.0, false, "c1.0", {entryHole(1.2, "b")})};
    board.editor.reconcileDrillGroups(1, plan);
    const int before = board.invalidations;
    plan[0].features << entryHole(1.3, "c");
    EXPECT_TRUE(board.editor.reconcileDrillGroups(1, plan));
    EXPECT_EQ(board.invalidations, before + 1);
}

struct EntryView
{
    QString toolId;
    bool recommended;
    bool protectedEntry;
    QStringList keys;
};

QList<EntryView> entryViews(const PcbProjectState &state)
{
    QList<EntryView> views;
    for (const PcbDrillToolEntry &e : pcbDrillToolEntries(state, 1))
        views << EntryView{e.toolId, e.systemRecommended, e.deletionProtected, e.groupKeys};
    return views;
}

// The tool of the group holding the hole of that size (and type), empty when unassigned.
QString toolOfHole(const PcbProjectState &state, double size, int type = 1)
{
    for (const PcbDrillGroup &g : state.drillGroups)
        for (const PcbDrillFeature &f : g.features)
            if (std::fabs(f.featureSizeMm - size) < 1e-9 && static_cast<int>(f.featureType) == type)
                return g.groupKey == "drill-unassigned" ? QStringLiteral("unassigned") : g.toolId;
    return QStringLiteral("none");
}

SyncBoard &drilledBoard(SyncBoard &b)
{
    b.state().boardMode = PcbBoardMode::SingleTop;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.addSource(
        "drl", PcbLayerType::Drill,
        {"drl--hole--0.30mm", "drl--hole--0.32mm", "drl--hole--0.80mm", "drl--slot--1.2mm"});
    b.sync();
    return b;
}

} // namespace

// Until the user changes the drill tools, each group's tool gets an entry serving its groups;
// the small drill the system chose cannot be deleted.
TEST(PcbDrillToolEntries, EachRecommendedToolServesItsGroups)
{
    SyncBoard b;
    drilledBoard(b);
    const QList<EntryView> entries = entryViews(b.state());
    ASSERT_EQ(entries.size(), 3);
    const struct
    {
        QString tool;
        bool recommended;
        bool protectedEntry;
        QStringList keys;
    } want[] = {{"d0.3", true, true, {"drill-rounded-0.300"}},
                {"c0.6", true, false, {"corn-0.600"}},
                // Chosen by the slot's width, not a corn of its size: not the recommended one.
                {"c1.0", false, false, {"slot-1.200"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].toolId, want[i].tool);
        EXPECT_EQ(entries[i].recommended, want[i].recommended);
        EXPECT_EQ(entries[i].protectedEntry, want[i].protectedEntry);
        EXPECT_EQ(entries[i].keys, want[i].keys);
    }
    EXPECT_FALSE(b.sync().changed) << "a second run changes nothing";
    QString reason;
    const QString small = pcbDrillToolEntries(b.state(), 1)[0].entryId;
    EXPECT_FALSE(b.entries().canDeleteDrillToolEntry(1, small, &reason));
    EXPECT_EQ(reason, "This system-recommended drill entry is protected from deletion, including "
                      "after a tool change.");
}

// The user's entries: each hole goes to the entry whose tool machines it best, the list is
// ordered by cutting diameter, refusals say why, and a hole no entry can machine waits.
TEST(PcbDrillToolEntries, TheUsersEntriesShareTheHolesByHowWellTheyFit)
{
    SyncBoard b;
    drilledBoard(b);
    const int before = b.invalidated.size();
    ASSERT_TRUE(b.entries().addDrillToolEntry(1));
    // The holes left their planned groups for the entries' ones: what drilled them is made
    // again, from the groups as they were.
    ASSERT_EQ(b.invalidated.size(), before + 1);
    EXPECT_EQ(b.invalidated.last().size(), 3);
    EXPECT_FALSE(b.sync().changed);
    EXPECT_EQ(b.invalidated.size(), before + 1) << "an unchanged board invalidates nothing";
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(b.state(), 1);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries.last().toolId.isEmpty()) << "a new entry without a tool comes last";
    const QString added = entries.last().entryId;
    const struct
    {
        const char *name;
        double size;
        int type;
        QString tool;
    } holes[] = {{"0.30 round: the 0.3 drill", 0.30, 1, "d0.3"},
                 {"0.32 round: rounded to the 0.3 drill", 0.32, 1, "d0.3"},
                 {"0.80 round: the 0.6 corn that fits", 0.80, 1, "c0.6"},
                 {"1.2 slot: the widest corn that fits", 1.2, 2, "c1.0"}};
    for (const auto &h : holes)
        EXPECT_EQ(toolOfHole(b.state(), h.size, h.type), h.tool) << h.name;
    for (const PcbDrillGroup &g : b.state().drillGroups)
        EXPECT_TRUE(g.groupKey.startsWith("drill-entry-")) << g.groupKey.toStdString();

    const struct
    {
        const char *name;
        QString tool;
        bool ok;
        QString reason;
    } choices[] = {
        {"no tool", "", false, "Select a tool with a valid cutting diameter."},
        {"unknown tool", "nope", false, "Select a tool with a valid cutting diameter."},
        {"a tool of another entry", "c0.6", false, "This tool is already in the list."},
        {"a free tool", "d2.0", true, ""},
        {"the same tool again", "d2.0", false, ""},
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_EQ(b.entries().replaceDrillEntryTool(1, added, c.tool, &reason), c.ok);
        EXPECT_EQ(reason, c.reason);
    }
    QStringList order;
    for (const PcbDrillToolEntry &e : pcbDrillToolEntries(b.state(), 1))
        order << e.toolId;
    EXPECT_EQ(order, QStringList({"d0.3", "c0.6", "c1.0", "d2.0"}));

    // Without the 0.6 corn the 0.8 hole has no tool; the slot stays with the 1.0 corn.
    const auto idOf = [&](const QString &tool) {
        for (const PcbDrillToolEntry &e : pcbDrillToolEntries(b.state(), 1))
            if (e.toolId == tool)
                return e.entryId;
        return QString();
    };
    QString reason;
    ASSERT_TRUE(b.entries().deleteDrillToolEntry(1, idOf("c0.6"), &reason));
    EXPECT_EQ(toolOfHole(b.state(), 0.80), "unassigned");
    EXPECT_EQ(toolOfHole(b.state(), 1.2, 2), "c1.0");
    // The last tool of ordinary holes stays.
    ASSERT_TRUE(b.entries().deleteDrillToolEntry(1, idOf("d2.0"), &reason));
    ASSERT_TRUE(b.entries().deleteDrillToolEntry(1, idOf("c1.0"), &reason));
    // d0.3 is protected; an entry without a tool next to it may go, it is not the last tool.
    ASSERT_TRUE(b.entries().addDrillToolEntry(1));
    const QString empty = pcbDrillToolEntries(b.state(), 1).last().entryId;
    EXPECT_TRUE(b.entries().canDeleteDrillToolEntry(1, empty, &reason));

    // Saved and reopened, the user's entries and their holes come back unchanged.
    const QJsonObject saved = b.state().toJson();
    b.state().fromJson(saved);
    EXPECT_FALSE(b.sync().changed);
    EXPECT_EQ(toolOfHole(b.state(), 0.30), "d0.3");

    // The reset takes the user's choices away: the recommended groups and entries return.
    b.entries().resetDrillTools(1);
    b.sync();
    EXPECT_EQ(toolOfHole(b.state(), 0.80), "c0.6");
    EXPECT_EQ(entryViews(b.state()).size(), 3);
}

TEST(PcbDrillToolEntries, TheOnlyToolOfOrdinaryHolesCannotGo)
{
    SyncBoard b;
    b.state().boardMode = PcbBoardMode::SingleTop;
    b.addSource("cu", PcbLayerType::Copper, {"cu--basic"});
    b.addSource("drl", PcbLayerType::Drill, {"drl--hole--0.80mm"});
    b.sync();
    const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(b.state(), 1);
    ASSERT_EQ(entries.size(), 1);
    QString reason;
    EXPECT_FALSE(b.entries().deleteDrillToolEntry(1, entries[0].entryId, &reason));
    EXPECT_EQ(reason, "Keep at least one tool while ordinary holes are present.");
    // A read-only document refuses every edit and stays as read.
    b.state().preservedNewerSchema = true;
    EXPECT_FALSE(b.entries().addDrillToolEntry(1));
    reason.clear();
    EXPECT_FALSE(b.entries().replaceDrillEntryTool(1, entries[0].entryId, "d2.0", &reason));
    EXPECT_EQ(pcbDrillToolEntries(b.state(), 1).first().toolId, entries[0].toolId);
}
