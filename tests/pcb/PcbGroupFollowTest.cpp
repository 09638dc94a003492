// The Bottom side's group roots following their members, against matrices composed by hand:
// a common move of every member moves the root by it, anything less leaves the root.

#include <pcb/PcbGroupFollow.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

namespace {

glm::mat4 at(float x, float y, float turn = 0.0f)
{
    return glm::rotate(glm::translate(glm::mat4(1.0f), {x, y, 0.0f}), turn, {0.0f, 0.0f, 1.0f});
}

// A root at (10, 5) turned a little, with two members placed below it.
struct Group
{
    glm::mat4 root = at(10, 5, 0.3f);
    glm::mat4 a = root * at(2, 1);
    glm::mat4 b = root * at(-4, 3, 1.0f);
    PcbGroupFollowRecord record;
    Group()
    {
        record.rootName = "root";
        record.members = {{"a", *pcbGroupMemberOffset(root, a)},
                          {"b", *pcbGroupMemberOffset(root, b)}};
    }
};

TEST(PcbGroupFollow, AllMembersMovedTogetherTakeTheirRootAlong)
{
    const Group g;
    // Unmoved: the root stays where it is.
    const auto still = pcbFollowedRootWorld(g.record, {g.a, g.b});
    ASSERT_TRUE(still);
    EXPECT_TRUE(pcbMatricesNearlyEqual(*still, g.root));

    const struct
    {
        const char *what;
        glm::mat4 moveA, moveB;
        bool follows;
    } cases[] = {
        {"both shifted", at(7, -3), at(7, -3), true},
        {"both turned about the origin", at(0, 0, 0.5f), at(0, 0, 0.5f), true},
        {"apart by a hundredth", at(7, -3), at(7.01f, -3), false},
        {"one left behind", at(7, -3), glm::mat4(1.0f), false},
    };
    for (const auto &c : cases) {
        const auto root = pcbFollowedRootWorld(g.record, {c.moveA * g.a, c.moveB * g.b});
        ASSERT_EQ(bool(root), c.follows) << c.what;
        if (root) // the root moved by the members' transform, worked out by hand
            EXPECT_TRUE(pcbMatricesNearlyEqual(*root, c.moveA * g.root)) << c.what;
    }
    // A member not selected, or not below the root, leaves the root where it was.
    EXPECT_FALSE(pcbFollowedRootWorld(g.record, {at(7, -3) * g.a, std::nullopt}));
    EXPECT_FALSE(pcbFollowedRootWorld(g.record, {g.a}));
    EXPECT_FALSE(pcbFollowedRootWorld(PcbGroupFollowRecord{}, {}));
}

TEST(PcbGroupFollow, SingularOrBrokenMatricesMakeNoRecordAndNoFollow)
{
    const glm::mat4 flat = glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, 0.0f});
    glm::mat4 broken(1.0f);
    broken[3][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(pcbIsInvertibleMatrix(at(3, 4, 2.0f)));
    EXPECT_FALSE(pcbIsInvertibleMatrix(flat));
    EXPECT_FALSE(pcbIsInvertibleMatrix(broken));
    EXPECT_FALSE(pcbGroupMemberOffset(flat, glm::mat4(1.0f)));
    EXPECT_FALSE(pcbGroupMemberOffset(glm::mat4(1.0f), flat));
    EXPECT_FALSE(pcbMatricesNearlyEqual(broken, broken)) << "a broken matrix equals nothing";
    const Group g;
    EXPECT_FALSE(pcbFollowedRootWorld(g.record, {flat * g.a, flat * g.b}));
}

} // namespace
