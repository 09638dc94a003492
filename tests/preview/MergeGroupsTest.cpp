/*
 * Checks how MergeGroups joins indices into groups, by running lists of merges and comparing the
 * resulting member lists, then by using indices out of range. Each case gets a fresh table, and
 * its merges are applied in the order listed.
 */
#include <preview/internal/MergeGroups.h>

#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace preview {
namespace {

struct MergeCase
{
    const char *name;
    std::size_t count;
    std::vector<std::pair<int, int>> merges;
    // One list per index: a group's smallest index holds all members in ascending order, and every
    // other index holds just itself. Merging 0 and 2 of 3 gives {0, 2}, {1}, {2}.
    std::vector<std::vector<std::int32_t>> lists;
};

TEST(MergeGroups, GroupsFollowMergesWhateverTheirOrder)
{
    const std::vector<MergeCase> cases = {
        {"no merges", 3, {}, {{0}, {1}, {2}}},
        {"one pair", 3, {{0, 2}}, {{0, 2}, {1}, {2}}},
        // The third merge finds both already in one group: a table that pointed the common
        // root at itself would never lead to a root again.
        {"three mutually joined", 3, {{0, 1}, {0, 2}, {1, 2}}, {{0, 1, 2}, {1}, {2}}},
        {"two groups joined later",
         5,
         {{0, 1}, {2, 3}, {1, 3}, {0, 3}},
         {{0, 1, 2, 3}, {1}, {2}, {3}, {4}}},
        {"joined through the larger index",
         4,
         {{2, 3}, {1, 3}, {0, 1}},
         {{0, 1, 2, 3}, {1}, {2}, {3}}},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        MergeGroups groups(c.count);
        for (const auto &m : c.merges)
            groups.merge(m.first, m.second);
        EXPECT_EQ(groups.memberLists(), c.lists);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(c.count); ++k)
            EXPECT_EQ(groups.isRoot(k), groups.root(k) == k);
    }
}

TEST(MergeGroups, IndicesOutsideTheTableThrow)
{
    MergeGroups groups(2);
    // With two entries the valid indices are 0 and 1, so 2 and -1 are the nearest misses on either
    // side.
    EXPECT_THROW(groups.merge(0, 2), ToolpathError);
    EXPECT_THROW(groups.root(-1), ToolpathError);
}

} // namespace
} // namespace preview
