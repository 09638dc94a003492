// The pin toolpaths following editable pins: a deleted pin leaves the toolpaths that chose it,
// an undone deletion brings it back, a hand-made change is the user's new list, a toolpath that
// never chose a pin is never touched, and a cleared tracker starts from the lists as they are.

#include <pcb/PcbPinToolpathTracker.h>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

struct Board
{
    std::set<std::string> scene = {"pinL", "pinR", "pad"};
    std::vector<PcbPinToolpathTracker::Toolpath> paths = {{"holes", {"pinL", "pinR"}},
                                                          {"outline", {"pad"}}};
    PcbPinToolpathTracker tracker;

    // One pass with the pins as they now are, the updates written back as the program does.
    std::vector<PcbPinToolpathTracker::Update> pass(const std::set<std::string> &pins)
    {
        auto updates =
            tracker.sync(pins, paths, [this](const std::string &id) { return scene.count(id) > 0; });
        for (const auto &u : updates)
            for (auto &p : paths)
                if (p.id == u.id)
                    p.objects = u.objects;
        return updates;
    }
    const Strings &objects(const char *id) const
    {
        for (const auto &p : paths)
            if (p.id == id)
                return p.objects;
        static const Strings none;
        return none;
    }
};

TEST(PcbPinToolpathTracker, ADeletedPinLeavesItsToolpathsAndComesBackWithAnUndo)
{
    Board b;
    b.scene.erase("pinR");
    const auto updates = b.pass({"pinL", "pinR"});
    ASSERT_EQ(updates.size(), 1u) << "the outline never chose a pin";
    EXPECT_EQ(b.objects("holes"), Strings({"pinL"}));
    EXPECT_EQ(b.objects("outline"), Strings({"pad"}));
    b.scene.insert("pinR");
    b.pass({"pinL", "pinR"});
    EXPECT_EQ(b.objects("holes"), Strings({"pinL", "pinR"})) << "the user's list still holds it";
}

TEST(PcbPinToolpathTracker, AHandMadeChangeIsTheListFilteredNext)
{
    Board b;
    b.pass({"pinL", "pinR"});
    // The user chose the pad as well, then a pin went.
    b.paths[0].objects = {"pad", "pinR"};
    b.scene.erase("pinR");
    b.pass({"pinL", "pinR"});
    EXPECT_EQ(b.objects("holes"), Strings({"pad"})) << "not the old list";
    b.scene.insert("pinR");
    b.pass({"pinL", "pinR"});
    EXPECT_EQ(b.objects("holes"), Strings({"pad", "pinR"}));
}

TEST(PcbPinToolpathTracker, EveryFollowedToolpathIsUpdatedEvenUnchangedAndAClearStartsAfresh)
{
    Board b;
    const auto first = b.pass({"pinL", "pinR"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().objects, Strings({"pinL", "pinR"}));
    // Followed once, a toolpath stays followed even when its pins are gone from the list.
    b.scene.erase("pinL");
    b.scene.erase("pinR");
    b.pass({"pinL", "pinR"});
    EXPECT_TRUE(b.objects("holes").empty());
    EXPECT_EQ(b.pass({"pinL2"}).size(), 1u);

    b.tracker.clear();
    EXPECT_TRUE(b.tracker.isEmpty());
    b.scene.insert("pinL");
    b.scene.insert("pinR");
    // Its list is empty now and names no pin: after a clear it is no longer followed.
    EXPECT_TRUE(b.pass({"pinL", "pinR"}).empty());
    EXPECT_TRUE(b.objects("holes").empty());
}

} // namespace
