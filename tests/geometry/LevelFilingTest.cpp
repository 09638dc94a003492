// A whole level's filing on the shared workers: Stop heard while the holders are searched.

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/internal/LevelFiling.h>
#include <geometry/internal/RingLevels.h>
#include <platform/Job.h>

#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace I = Utility::Internal;
using Utility::PathRelation;

Clip::PathD box(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// The last level's chains and a level of rings, one in each chain's last ring.
struct LargeLevel
{
    std::vector<Clip::PathsD> outers, holes;
    I::RingAttachBoxes outerBoxes, holeBoxes;
    glm::vec2 start{0.0f, 0.0f};
    Clip::PathsD rings;
};

LargeLevel largeLevel()
{
    LargeLevel level;
    Clip::PathsD first;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            first.push_back(box(i * 10, j * 10, 8, 8));
            level.rings.push_back(box(i * 10 + 1, j * 10 + 1, 6, 6));
        }
    const Utility::ClipperHelper helper;
    const I::RingLinkBoundary boundary(Clip::PathsD{});
    I::fileLevel(helper, {first, PathRelation::SecondInside, level.outers, level.outerBoxes},
                 {{}, PathRelation::FirstInside, level.holes, level.holeBoxes}, boundary,
                 level.start, false);
    return level;
}

// Files the level's rings asking Stop; true when it ended with JobCancelled.
bool fileAsking(LargeLevel &level)
{
    const Utility::ClipperHelper helper;
    const I::RingLinkBoundary boundary(Clip::PathsD{});
    try {
        I::fileLevel(helper,
                     {level.rings, PathRelation::SecondInside, level.outers, level.outerBoxes},
                     {{}, PathRelation::FirstInside, level.holes, level.holeBoxes}, boundary,
                     level.start, true);
    } catch (const JobCancelled &) {
        return true;
    }
    return false;
}

// Stop said at any ask of a large level's filing ends it with JobCancelled and asks no more,
// whichever thread took the piece that asked; said at the first ask, while the holders are
// still searched, no ring is filed yet. Work dropped ends it the same way, the job unasked.
TEST(LevelFiling, StopWhileTheHoldersAreSearchedEndsTheFiling)
{
    const LargeLevel before = largeLevel();
    ASSERT_EQ(before.outers.size(), before.rings.size());
    StopAtAsk whole(0);
    {
        LargeLevel level = before;
        const Utility::RingLevelJobScope scope(whole);
        ASSERT_FALSE(fileAsking(level));
        for (const Clip::PathsD &chain : level.outers)
            ASSERT_EQ(chain.size(), 2u);
    }
    ASSERT_GE(whole.asks, 2);
    for (int at = 1; at <= whole.asks; ++at) {
        SCOPED_TRACE("at " + std::to_string(at));
        LargeLevel level = before;
        StopAtAsk job(at);
        const Utility::RingLevelJobScope scope(job);
        EXPECT_TRUE(fileAsking(level));
        EXPECT_EQ(job.asks, at);
        if (at == 1)
            EXPECT_TRUE(level.outers == before.outers);
    }
    LargeLevel level = before;
    StopAtAsk job(0);
    const std::atomic<bool> dropped{true};
    const Utility::RingLevelJobScope scope(job);
    const Utility::RingLevelDropScope drop(dropped);
    EXPECT_TRUE(fileAsking(level));
    EXPECT_TRUE(level.outers == before.outers);
    EXPECT_EQ(job.asks, 0);
}

} // namespace
