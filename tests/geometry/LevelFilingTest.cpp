// A whole level's filing on the shared workers: the grid its rings' boxes are found near each
// other by, against every pair of boxes, and Stop heard while the holders are searched.

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/internal/LevelFiling.h>
#include <geometry/internal/RingLevels.h>
#include <platform/Job.h>

#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace I = Utility::Internal;
using Utility::PathRelation;

Clip::PathD box(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

I::RingBox boxOf(double x, double y, double w, double h)
{
    return I::ringBox(box(x, y, w, h));
}

struct GridCase
{
    std::string name;
    std::vector<I::RingBox> boxes;
    // Set when the boxes lie apart from each other: an answer then holds few boxes beyond those
    // that meet, however far some boxes lie from the others.
    bool few = false;
};

// Boxes 6 wide on a 10 apart lattice, n by n, from (x, y).
void addLattice(std::vector<I::RingBox> &boxes, int n, double x, double y)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            boxes.push_back(boxOf(x + i * 10, y + j * 10, 6, 6));
}

std::vector<GridCase> gridCases()
{
    std::vector<GridCase> cases;
    {
        // Each inside the one before: the large ones span the grid, the small ones one cell.
        GridCase c{"nested", {}};
        for (int k = 0; k < 40; ++k)
            c.boxes.push_back(boxOf(k * 0.5, k * 0.5, 100 - k, 100 - k));
        cases.push_back(std::move(c));
    }
    {
        // Tiles meeting along their edges and at their corners, the edges on the cells' lines.
        GridCase c{"touching", {}};
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j)
                c.boxes.push_back(boxOf(i, j, 1, 1));
        // Lines and points lying on the tiles' edges and corners.
        for (int k = 0; k < 24; ++k) {
            c.boxes.push_back(boxOf(k, 0, 0, 24));
            c.boxes.push_back(boxOf(0, k, 24, 0));
            c.boxes.push_back(boxOf(k, k, 0, 0));
        }
        cases.push_back(std::move(c));
    }
    {
        // Far from the origin, as a board's rings in micrometres: cells a few ulps wide apart.
        GridCase c{"far", {}};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                c.boxes.push_back(boxOf(1e7 + i * 0.125, -3e6 + j * 0.125, 0.125, 0.125));
        cases.push_back(std::move(c));
    }
    {
        // Many rings of many sizes, thin strips among them.
        GridCase c{"many", {}};
        std::uint64_t seed = 0x9e3779b97f4a7c15ull;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return double(seed >> 11) / double(1ull << 53);
        };
        for (int k = 0; k < 3000; ++k) {
            const double x = next() * 500, y = next() * 300;
            const double w = next() < 0.05 ? next() * 400 : next() * 6;
            const double h = next() < 0.05 ? next() * 250 : next() * 6;
            c.boxes.push_back(boxOf(x, y, w, h));
        }
        cases.push_back(std::move(c));
    }
    {
        // A ring with a point that is not finite among ordinary ones.
        GridCase c{"unbounded", {}};
        for (int k = 0; k < 50; ++k)
            c.boxes.push_back(boxOf(k * 3, 0, 4, 4));
        Clip::PathD ring = box(20, 1, 2, 2);
        ring[2].x = std::numeric_limits<double>::infinity();
        c.boxes.insert(c.boxes.begin() + 10, I::ringBox(ring));
        ring[2].x = std::numeric_limits<double>::quiet_NaN();
        c.boxes.insert(c.boxes.begin() + 30, I::ringBox(ring));
        cases.push_back(std::move(c));
    }
    {
        // Rings without points among rings far from the origin.
        GridCase c{"empty rings", {}, true};
        addLattice(c.boxes, 20, 1e6, 1e6);
        for (std::size_t k = 0; k < c.boxes.size(); k += 3)
            c.boxes.insert(c.boxes.begin() + static_cast<std::ptrdiff_t>(k), I::kNoRingBox);
        c.boxes.insert(c.boxes.begin(), I::kNoRingBox);
        cases.push_back(std::move(c));
    }
    {
        // One ring a kilometre beside the others.
        GridCase c{"one far", {}, true};
        addLattice(c.boxes, 20, 0, 0);
        c.boxes.insert(c.boxes.begin() + 150, boxOf(1e6, 1e6, 6, 6));
        cases.push_back(std::move(c));
    }
    {
        // Boxes as wide as the numbers go, and one at their end, beside ordinary ones.
        GridCase c{"huge", {}, true};
        const double most = std::numeric_limits<double>::max();
        addLattice(c.boxes, 20, -100, -100);
        c.boxes.insert(c.boxes.begin() + 7, I::RingBox{-most, -most, most, most, true});
        c.boxes.insert(c.boxes.begin() + 90, I::RingBox{most, most, most, most, true});
        c.boxes.insert(c.boxes.begin() + 200, I::RingBox{-most, 0, most, 1, true});
        cases.push_back(std::move(c));
    }
    {
        // Every ring in one point.
        GridCase c{"one point", {}};
        for (int k = 0; k < 200; ++k)
            c.boxes.push_back(boxOf(3, 3, 0, 0));
        cases.push_back(std::move(c));
    }
    {
        // Nothing but rings without points.
        GridCase c{"all empty", {}, true};
        c.boxes.assign(100, I::kNoRingBox);
        cases.push_back(std::move(c));
    }
    return cases;
}

// A ring without points has the box that meets nothing, not one at the origin.
TEST(LevelBoxGrid, RingWithoutPointsHasTheBoxThatMeetsNothing)
{
    const I::RingBox none = I::ringBox(Clip::PathD{});
    EXPECT_TRUE(I::emptyBox(none));
    EXPECT_TRUE(I::boxesApart(none, boxOf(-1, -1, 2, 2)));
    EXPECT_TRUE(I::boxesApart(boxOf(-1, -1, 2, 2), none));
    std::vector<I::RingBox> boxes{boxOf(-1, -1, 2, 2), none};
    std::vector<std::uint32_t> out;
    I::LevelBoxGrid(boxes, boxes.size()).meeting(none, boxes.size(), out);
    EXPECT_TRUE(out.empty());
}

// The grid's answer for every box asked as the level asks (the boxes before it) and for boxes
// beside, around and on the whole set: the boxes meeting it, as every pair tried gives them.
TEST(LevelBoxGrid, FindsEveryBoxThatMeetsAsEveryPairDoes)
{
    for (const GridCase &c : gridCases()) {
        const std::size_t n = c.boxes.size();
        const I::LevelBoxGrid grid(c.boxes, n);
        std::vector<std::pair<I::RingBox, std::size_t>> asked;
        for (std::size_t i = 0; i < n; ++i)
            if (c.boxes[i].finite)
                asked.emplace_back(c.boxes[i], i);
        const auto firstFiled = std::find_if(c.boxes.begin(), c.boxes.end(),
                                             [](const I::RingBox &b) { return b.minX <= b.maxX; });
        const I::RingBox &first = firstFiled != c.boxes.end() ? *firstFiled : c.boxes.front();
        for (const I::RingBox &b :
             {boxOf(first.minX - 1e6, first.minY - 1e6, 1, 1),
              boxOf(first.minX - 1e6, first.minY - 1e6, 3e6, 3e6),
              boxOf(first.maxX, first.maxY, 0, 0), boxOf(first.minX - 5, first.minY, 5, 0)})
            asked.emplace_back(b, n);
        // The most boxes an answer held that do not meet the box asked.
        std::size_t extra = 0;
        for (const auto &[b, below] : asked) {
            std::vector<std::uint32_t> got{7};
            grid.meeting(b, below, got);
            ASSERT_EQ(got.front(), 7u) << c.name << ": an answer replaced what out held";
            got.erase(got.begin());
            std::vector<std::uint32_t> meets, brute;
            for (std::size_t k = 0; k < got.size(); ++k) {
                ASSERT_LT(got[k], below) << c.name;
                if (k > 0)
                    ASSERT_LT(got[k - 1], got[k]) << c.name << ": out of order or twice";
                if (!I::boxesApart(c.boxes[got[k]], b))
                    meets.push_back(got[k]);
            }
            for (std::size_t k = 0; k < below; ++k)
                if (!I::boxesApart(c.boxes[k], b))
                    brute.push_back(static_cast<std::uint32_t>(k));
            ASSERT_EQ(meets, brute)
                << c.name << " box " << b.minX << ", " << b.minY << " below " << below;
            extra = std::max(extra, got.size() - meets.size());
        }
        // A search that compares a ring with every other is not one through the grid.
        if (c.few)
            EXPECT_LE(extra, 16u) << c.name;
    }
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
