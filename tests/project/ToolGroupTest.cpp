#include <project/Tool.h>
#include <project/ToolGroup.h>
#include <project/internal/ToolLibrary.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using fenrik::test::jsonEqual;

namespace {

Tool libraryTool(const char *name, int number)
{
    Tool tool;
    tool.setToolName(QString::fromUtf8(name));
    tool.setToolNumber(number);
    return tool;
}

ToolGroup group(const char *name, const char *id, const char *parentId, const QList<Tool> &tools)
{
    ToolGroup result;
    result.setName(QString::fromUtf8(name));
    result.setId(QString::fromUtf8(id));
    result.setParentId(QString::fromUtf8(parentId));
    result.setTools(tools);
    return result;
}

void expectSameGroup(const ToolGroup &expected, const ToolGroup &actual)
{
    EXPECT_EQ(actual.getName(), expected.getName());
    EXPECT_EQ(actual.getId(), expected.getId());
    EXPECT_EQ(actual.getParentId(), expected.getParentId());
    ASSERT_EQ(actual.getTools().size(), expected.getTools().size());
    for (int i = 0; i < expected.getTools().size(); ++i)
        EXPECT_TRUE(jsonEqual(expected.getTools()[i].toJson(), actual.getTools()[i].toJson()));
}

// The id and parent id used to be left out, so a saved tree came back flat.
TEST(ToolGroup, RoundTripKeepsToolsAndTreePlace)
{
    const ToolGroup source =
        group("Flat mills", "{g-2}", "{g-1}", {libraryTool("Flat 3", 1), libraryTool("Flat 6", 2)});

    const QJsonObject written = source.toJson();
    EXPECT_EQ(written.value(QStringLiteral("name")).toString(), QStringLiteral("Flat mills"));
    EXPECT_EQ(written.value(QStringLiteral("tools")).toArray().size(), 2);
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("{g-2}"));
    EXPECT_EQ(written.value(QStringLiteral("parentId")).toString(), QStringLiteral("{g-1}"));

    ToolGroup read;
    read.fromJson(written);
    expectSameGroup(source, read);

    // Reading again replaces the tools rather than adding to them.
    read.fromJson(written);
    EXPECT_EQ(read.getTools().size(), 2);
}

// Objects written before the ids were stored hold only "name" and "tools".
TEST(ToolGroup, ObjectWithoutIdsKeepsTheGroupsIds)
{
    QJsonObject older;
    older.insert(QStringLiteral("name"), QStringLiteral("Old"));
    older.insert(QStringLiteral("tools"), QJsonArray{libraryTool("V 30", 4).toJson()});

    ToolGroup fresh;
    fresh.fromJson(older);
    EXPECT_EQ(fresh.getName(), QStringLiteral("Old"));
    EXPECT_EQ(fresh.getTools().size(), 1);
    EXPECT_TRUE(fresh.getId().isEmpty());
    EXPECT_TRUE(fresh.getParentId().isEmpty());

    ToolGroup placed = group("Placed", "{g-9}", "{g-3}", {libraryTool("A", 1)});
    placed.fromJson(older);
    EXPECT_EQ(placed.getId(), QStringLiteral("{g-9}"));
    EXPECT_EQ(placed.getParentId(), QStringLiteral("{g-3}"));
    EXPECT_EQ(placed.getTools().size(), 1);
    EXPECT_EQ(placed.getTools().first().getToolName(), QStringLiteral("V 30"));
}

TEST(ToolGroup, CopiesAreIndependent)
{
    const ToolGroup original = group("G", "{g}", "", {libraryTool("A", 1)});

    ToolGroup copy(original);
    QList<Tool> tools = copy.getTools();
    tools.append(libraryTool("B", 2));
    tools[0].setToolNumber(9);
    copy.setTools(tools);
    copy.setName(QStringLiteral("Changed"));

    ToolGroup assigned;
    assigned = original;
    assigned.setId(QStringLiteral("{other}"));

    ASSERT_EQ(original.getTools().size(), 1);
    EXPECT_EQ(original.getTools().first().getToolNumber(), 1);
    EXPECT_EQ(original.getName(), QStringLiteral("G"));
    EXPECT_EQ(original.getId(), QStringLiteral("{g}"));
    EXPECT_EQ(copy.getTools().size(), 2);
}

TEST(ToolLibrary, CopiesAreIndependent)
{
    ToolLibrary original;
    original.setGroups({group("G", "{g}", "", {libraryTool("A", 1)})});
    original.setFirstSetting(3);
    original.setSecondSetting(4);

    ToolLibrary copy(original);
    EXPECT_EQ(copy.getFirstSetting(), 3);
    EXPECT_EQ(copy.getSecondSetting(), 4);
    QList<ToolGroup> groups = copy.getGroups();
    groups[0].setName(QStringLiteral("Renamed"));
    groups.append(group("H", "{h}", "{g}", {}));
    copy.setGroups(groups);
    copy.setFirstSetting(8);

    ASSERT_EQ(original.getGroups().size(), 1);
    EXPECT_EQ(original.getGroups().first().getName(), QStringLiteral("G"));
    EXPECT_EQ(original.getFirstSetting(), 3);
    EXPECT_EQ(copy.getGroups().size(), 2);
}

TEST(ToolGroupList, RoundTripUnderToolList)
{
    const QList<ToolGroup> groups = {
        group("Top", "{g-1}", "", {libraryTool("Flat 3", 1)}),
        group("Sub", "{g-2}", "{g-1}", {libraryTool("Ball 2", 2), libraryTool("V 60", 3)}),
    };

    const QJsonObject written = groupsToJson(groups);
    EXPECT_EQ(written.keys(), QStringList({QStringLiteral("tool_list")}));

    QList<ToolGroup> read = {group("Stale", "{s}", "", {})};
    groupsFromJson(read, written);
    ASSERT_EQ(read.size(), 2);
    expectSameGroup(groups[0], read[0]);
    expectSameGroup(groups[1], read[1]);
}

TEST(ToolGroupList, MissingToolListGivesNoGroups)
{
    QList<ToolGroup> read = {group("Stale", "{s}", "", {libraryTool("A", 1)})};
    groupsFromJson(read, QJsonObject());
    EXPECT_TRUE(read.isEmpty());
}

} // namespace
