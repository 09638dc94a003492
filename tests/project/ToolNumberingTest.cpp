#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/operation/ToolNumbering.h>
#include <project/operation/VCarvePath.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace {

// A tool as the numbering sees it: empty id means the key is "name|type".
struct ToolSpec
{
    const char *id;
    const char *name;
    int type;
    int number;
};

Tool *makeTool(const ToolSpec &toolDef)
{
    Tool *tool = new Tool();
    tool->setId(QString::fromUtf8(toolDef.id));
    tool->setToolName(QString::fromUtf8(toolDef.name));
    tool->setToolType(toolDef.type);
    tool->setToolNumber(toolDef.number);
    return tool;
}

// Operation records owned by the test, handed to the numbering as one project.
class Project
{
public:
    Paths *add(const char *name, std::initializer_list<ToolSpec> tools)
    {
        auto record = std::make_unique<VCarvePath>();
        record->setPathName(QString::fromUtf8(name));
        for (const ToolSpec &toolDef : tools)
            record->addTool(makeTool(toolDef));
        records.push_back(std::move(record));
        paths.append(records.back().get());
        return records.back().get();
    }

    Tool *tool(Paths *path, int index) const { return path->getTools().at(index); }

    QList<Paths *> paths;

private:
    std::vector<std::unique_ptr<Paths>> records;
};

TEST(ToolIdentity, KeyIsIdOrNameAndType)
{
    struct Case
    {
        ToolSpec toolDef;
        const char *key;
        bool takesPart;
    };
    const Case cases[] = {
        {{"{t-1}", "End Mill", 1, 1}, "{t-1}", true},
        {{"", "End Mill", 1, 1}, "End Mill|1", true},
        {{"", "End Mill", 7, 1}, "End Mill|7", true},
        {{"{t-2}", "", 1, 1}, "{t-2}", false},
        {{"", "", 2, 1}, "|2", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const std::unique_ptr<Tool> tool(makeTool(c.toolDef));
        EXPECT_EQ(toolIdentityKey(*tool), QString::fromUtf8(c.key));
        EXPECT_EQ(toolIdentityKeyOrEmpty(tool.get()), QString::fromUtf8(c.key));
        EXPECT_EQ(hasToolIdentity(tool.get()), c.takesPart);
    }
    EXPECT_EQ(toolIdentityKeyOrEmpty(nullptr), QString());
    EXPECT_FALSE(hasToolIdentity(nullptr));
}

TEST(ApplyToolNumber, RenumbersSharedToolEverywhereAndCountsRecords)
{
    Project project;
    Paths *pocket = project.add("[T3]2D Pocket", {{"{shared}", "Flat 3", 1, 3}});
    Paths *contour =
        project.add("[T3,1]2D Contour", {{"{shared}", "Flat 3", 1, 3}, {"{other}", "Ball", 0, 1}});
    Paths *already = project.add("[T5]Finish", {{"{shared}", "Flat 3", 1, 5}});
    Paths *unrelated = project.add("[T3]Drill", {{"{drill}", "Drill", 5, 3}});

    EXPECT_EQ(applyToolNumber(project.paths, QStringLiteral("{shared}"), 5), 2);

    EXPECT_EQ(project.tool(pocket, 0)->getToolNumber(), 5);
    EXPECT_EQ(project.tool(contour, 0)->getToolNumber(), 5);
    EXPECT_EQ(project.tool(contour, 1)->getToolNumber(), 1);
    EXPECT_EQ(project.tool(unrelated, 0)->getToolNumber(), 3);
    EXPECT_EQ(pocket->getPathName(), QStringLiteral("[T5]2D Pocket"));
    EXPECT_EQ(contour->getPathName(), QStringLiteral("[T5,1]2D Contour"));
    EXPECT_EQ(already->getPathName(), QStringLiteral("[T5]Finish"));
    EXPECT_EQ(unrelated->getPathName(), QStringLiteral("[T3]Drill"));

    EXPECT_EQ(applyToolNumber(project.paths, QString(), 9), 0);
}

TEST(HarmonizeToolNumbers, KnownToolTakesItsNumberFromFirstRecord)
{
    Project project;
    project.add("A", {{"", "Flat 3", 1, 4}});
    project.add("B", {{"", "Flat 3", 1, 6}});
    Paths *added = project.add("[T1]New", {{"", "Flat 3", 1, 1}});

    harmonizeToolNumbers(project.paths, added);

    EXPECT_EQ(project.tool(added, 0)->getToolNumber(), 4);
    EXPECT_EQ(added->getPathName(), QStringLiteral("[T4]New"));
}

TEST(HarmonizeToolNumbers, NewToolsTakeFreeNumbers)
{
    struct Case
    {
        const char *name;
        std::initializer_list<ToolSpec> newTools;
        std::vector<int> expected;
    };
    // Numbers 1, 2 and 4 are in use by the other records.
    const Case cases[] = {
        {"taken number moves to smallest free", {{"{n1}", "New A", 1, 2}}, {3}},
        {"second new tool skips the first",
         {{"{n1}", "New A", 1, 2}, {"{n2}", "New B", 1, 2}},
         {3, 5}},
        {"free number is kept", {{"{n1}", "New A", 1, 7}}, {7}},
        {"unassigned number gets one", {{"{n1}", "New A", 1, 0}}, {3}},
        {"same key twice shares", {{"{n1}", "New A", 1, 2}, {"{n1}", "New A", 1, 9}}, {3, 3}},
        {"unnamed tool is left alone", {{"{n1}", "", 1, 2}}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.add("A", {{"{a}", "A", 1, 1}, {"{b}", "B", 1, 2}});
        project.add("C", {{"{c}", "C", 1, 4}, {"{u}", "", 1, 3}});
        Paths *added = project.add("Added", c.newTools);

        harmonizeToolNumbers(project.paths, added);

        std::vector<int> numbers;
        for (const Tool *tool : added->getTools())
            numbers.push_back(tool->getToolNumber());
        EXPECT_EQ(numbers, c.expected);
    }
}

TEST(HarmonizeToolNumbers, UnchangedNumbersKeepTheName)
{
    Project project;
    project.add("A", {{"{a}", "A", 1, 1}});
    Paths *added = project.add("Custom name", {{"{b}", "B", 1, 2}});

    harmonizeToolNumbers(project.paths, added);
    harmonizeToolNumbers(project.paths, nullptr);

    EXPECT_EQ(added->getPathName(), QStringLiteral("Custom name"));
}

TEST(AssignToolNumber, ChoosesKnownThenReplacedThenSmallestFree)
{
    struct Case
    {
        const char *name;
        ToolSpec tool;
        ToolSpec replaced;
        int expectedNumber;
        int expectedConflict;
    };
    // Other records: {k} numbered 2, {m} numbered 3, {n} numbered 2 as well.
    const Case cases[] = {
        {"key known elsewhere", {"{m}", "M", 1, 9}, {"", "", 1, 0}, 3, 0},
        {"known number shared by another key", {"{k}", "K", 1, 9}, {"", "", 1, 0}, 2, 1},
        {"replaced tool's free number", {"{new}", "New", 1, 9}, {"{old}", "Old", 1, 6}, 6, 0},
        {"replaced tool's number in use", {"{new}", "New", 1, 9}, {"{old}", "Old", 1, 3}, 1, 0},
        {"unnamed replaced tool ignored", {"{new}", "New", 1, 9}, {"{old}", "", 1, 6}, 1, 0},
        {"no hint: smallest free", {"{new}", "New", 1, 9}, {"", "", 1, 0}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.add("A", {{"{k}", "K", 1, 2}, {"{m}", "M", 1, 3}});
        project.add("B", {{"{n}", "N", 1, 2}});
        const std::unique_ptr<Tool> tool(makeTool(c.tool));
        const std::unique_ptr<Tool> replaced(makeTool(c.replaced));

        EXPECT_EQ(assignToolNumber(project.paths, tool.get(), replaced.get(), nullptr, nullptr),
                  c.expectedConflict);
        EXPECT_EQ(tool->getToolNumber(), c.expectedNumber);
    }
}

TEST(AssignToolNumber, PendingToolsOverrideRecordsAndSkippedRecordIsIgnored)
{
    Project project;
    Paths *edited = project.add("Edited", {{"{e}", "E", 1, 3}});
    project.add("Other", {{"{k}", "K", 1, 1}, {"{m}", "M", 1, 2}});

    // The dialog is about to give {k} number 4, so 1 is free for a new tool;
    // without the pending list it would be taken.
    const std::unique_ptr<Tool> pendingK(makeTool({"{k}", "K", 1, 4}));
    const QList<Tool *> pending = {pendingK.get()};
    const std::unique_ptr<Tool> tool(makeTool({"{new}", "New", 1, 9}));
    EXPECT_EQ(assignToolNumber(project.paths, tool.get(), nullptr, edited, &pending), 0);
    EXPECT_EQ(tool->getToolNumber(), 1);

    // The edited record's own 3 does not count.
    EXPECT_EQ(assignToolNumber(project.paths, tool.get(), nullptr, edited, nullptr), 0);
    EXPECT_EQ(tool->getToolNumber(), 3);

    const std::unique_ptr<Tool> unnamed(makeTool({"{x}", "", 1, 8}));
    EXPECT_EQ(assignToolNumber(project.paths, unnamed.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(unnamed->getToolNumber(), 8);
}

TEST(ToolNumberLookups, FindElsewhereAndTakenByOther)
{
    Project project;
    project.add("First", {{"{k}", "K", 1, 0}, {"{m}", "M", 1, 3}});
    Paths *second = project.add("Second", {{"{k}", "K", 1, 5}, {"", "", 1, 7}});
    Tool *secondK = project.tool(second, 0);

    EXPECT_EQ(findToolNumberElsewhere(project.paths, QStringLiteral("{k}"), nullptr, nullptr), 5);
    EXPECT_EQ(findToolNumberElsewhere(project.paths, QStringLiteral("{k}"), nullptr, second), -1);
    EXPECT_EQ(findToolNumberElsewhere(project.paths, QStringLiteral("{k}"), secondK, nullptr), -1);
    EXPECT_EQ(findToolNumberElsewhere(project.paths, QStringLiteral("{m}"), nullptr, nullptr), 3);
    EXPECT_EQ(findToolNumberElsewhere(project.paths, QString(), nullptr, nullptr), -1);

    struct Case
    {
        const char *key;
        int number;
        const Tool *skip;
        bool taken;
    };
    const Case cases[] = {
        {"{k}", 3, nullptr, true},  // {m} has 3
        {"{m}", 3, nullptr, false}, // only {m} itself
        {"{k}", 5, nullptr, false}, // {k} itself
        {"{m}", 5, nullptr, true},  // {k} has 5
        {"{m}", 5, secondK, false}, // ... unless that tool is skipped
        {"{k}", 7, nullptr, false}, // the unnamed tool does not count
        {"{k}", 0, nullptr, false}, // unassigned
        {"", 3, nullptr, false},    // no key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.number));
        EXPECT_EQ(
            isToolNumberTakenByOther(project.paths, QString::fromUtf8(c.key), c.number, c.skip),
            c.taken);
    }
}

TEST(CheckToolNumberConflicts, ReportsRenumberedRecordsAndSharedNumbers)
{
    Project project;
    Paths *edited = project.add("Edited", {{"{k}", "K", 1, 3}});
    Paths *twoK = project.add("TwoK", {{"{k}", "K", 1, 3}, {"{k}", "K", 1, 3}});
    project.add("HasM", {{"{m}", "M", 1, 7}, {"", "", 1, 9}});
    Paths *alsoK = project.add("AlsoK", {{"{k}", "K", 1, 3}});

    struct Case
    {
        const char *name;
        ToolSpec planned;
        bool conflict;
        QList<Paths *> renumbered;
    };
    const Case cases[] = {
        {"same number", {"{k}", "K", 1, 3}, false, {}},
        {"new free number", {"{k}", "K", 1, 4}, false, {twoK, alsoK}},
        {"number of another tool", {"{k}", "K", 1, 7}, true, {twoK, alsoK}},
        {"number of an unnamed tool", {"{k}", "K", 1, 9}, false, {twoK, alsoK}},
        {"new tool on a used number", {"{q}", "Q", 1, 7}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Tool> planned(makeTool(c.planned));
        const ToolNumberConflictReport report =
            checkToolNumberConflicts(project.paths, {planned.get()}, edited);
        EXPECT_EQ(report.conflict, c.conflict);
        EXPECT_EQ(report.paths, c.renumbered);
    }
}

// Only the label the program writes at the front is replaced; a bracket the
// user typed later in the name used to swallow everything before it.
TEST(RefreshToolNumberLabel, ReplacesOnlyTheLeadingLabel)
{
    struct Case
    {
        const char *before;
        std::vector<int> numbers;
        const char *after;
    };
    const Case cases[] = {
        {"[T1]2D Pocket", {7}, "[T7]2D Pocket"},
        {"Roughing", {2}, "[T2]Roughing"},
        {"[T3]Slot", {}, "Slot"},
        {"Roughing", {}, "Roughing"},
        {"[T1,2]Contour", {3, 12}, "[T3,12]Contour"},
        {"Pocket [draft]", {1}, "[T1]Pocket [draft]"},
        {"[T1]Pocket [draft]", {4}, "[T4]Pocket [draft]"},
        {"Slot [T2]", {5}, "[T5]Slot [T2]"},
        {"[Top] Face", {5}, "[T5][Top] Face"},
        {"", {1}, "[T1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        VCarvePath record;
        record.setPathName(QString::fromUtf8(c.before));
        for (int number : c.numbers)
            record.addTool(makeTool({"", "T", 1, number}));

        refreshToolNumberLabel(&record);
        EXPECT_EQ(record.getPathName(), QString::fromUtf8(c.after));
    }
    refreshToolNumberLabel(nullptr);
}

TEST(AllProjectPaths, WalksDesignItemsInKeyOrderSkippingNulls)
{
    ProjectData project;
    auto &items = project.designItems;

    auto later = std::make_unique<DesignItem>();
    auto earlier = std::make_unique<DesignItem>();
    Paths *a = new VCarvePath();
    Paths *b = new VCarvePath();
    Paths *c = new VCarvePath();
    later->setPathList({c});
    earlier->setPathList({a, nullptr, b});
    items[7] = std::move(later);
    items[2] = std::move(earlier);
    items[4] = nullptr;

    const QList<Paths *> all = allProjectPaths(project);

    EXPECT_EQ(all, QList<Paths *>({a, b, c}));
}

} // namespace
