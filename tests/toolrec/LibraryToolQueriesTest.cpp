// Library queries over the group lists: a tool's official group and the members of it that
// fit the project's chucks and stock material.

#include "ToolrecFakes.h"

#include <toolrec/LibraryToolQueries.h>

#include <gtest/gtest.h>

using namespace toolrec_test;

namespace {

Tool member(const QString &id, const QString &group, double shank, bool hasMaterial)
{
    Tool t = makeTool(id, 1, 3, shank, 1);
    t.setGroupId(group);
    if (hasMaterial) {
        ToolMaterialProperty p;
        p.materialId = QStringLiteral("mat-al");
        t.setMaterialParams({p});
    }
    return t;
}

} // namespace

TEST(LibraryToolQueries, GroupMembersThatFitTheProject)
{
    InstalledFakes fakes;
    ToolGroup g;
    g.setId("g1");
    // 3.17500001: a stored inch size still fits the 3.175 chuck.
    g.setTools({member("a", "g1", 6, true), member("b", "g1", 3.17500001, true),
                member("c", "g1", 4, true), member("d", "g1", 6, false)});
    ToolGroup mine;
    mine.setId("g2");
    mine.setTools({member("x", "g2", 6, true)});
    fakes.library.official = {g};
    fakes.library.custom = {mine};
    fakes.library.tools = g.getTools() + mine.getTools();

    QList<Tool> tools;
    int index = -1;
    ASSERT_TRUE(compatibleGroupTools("c", tools, index));
    EXPECT_EQ(index, 2);
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools[0].getId(), "a");
    EXPECT_EQ(tools[1].getId(), "b");

    QList<Tool> group;
    index = -1;
    EXPECT_TRUE(findOfficialGroupOfTool("b", group, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(group.size(), 4);
    index = -1;
    EXPECT_FALSE(findOfficialGroupOfTool("x", group, index)); // custom groups are not official
    EXPECT_EQ(allToolGroups().size(), 2);
    EXPECT_EQ(libraryToolsOfType(1).size(), 5);
    EXPECT_EQ(libraryToolsOfType(0).size(), 0);
}

TEST(LibraryToolQueries, RoundToTenth)
{
    EXPECT_EQ(roundToTenth(0.0001), 0);
    EXPECT_EQ(roundToTenth(0.00009), 0);
    EXPECT_DOUBLE_EQ(roundToTenth(0.14), 0.1);
    EXPECT_DOUBLE_EQ(roundToTenth(0.15), 0.2);
    EXPECT_DOUBLE_EQ(roundToTenth(0.25), 0.3);
}
