/*
 * Runs cam::forEachPassLevel over a table of depth levels and records, in its callback, what the
 * pass request holds at each visit. The recorded list is compared with the expected one, which
 * checks the number of visits, their order and their values together.
 */
#include <cam/PassRules.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

struct LevelSeen
{
    bool firstPass;
    double passZ;
    float layerStep;
};

// Lets EXPECT_EQ compare whole lists. Depths may differ by rounding; the steps 1 and 0.25 are
// exact in a float, so they must match exactly.
bool operator==(const LevelSeen &a, const LevelSeen &b)
{
    return a.firstPass == b.firstPass && std::abs(a.passZ - b.passZ) < 1e-9 &&
           a.layerStep == b.layerStep;
}

void PrintTo(const LevelSeen &l, std::ostream *os)
{
    *os << (l.firstPass ? "first " : "") << l.passZ << " step " << l.layerStep;
}

TEST(PassLevels, EveryLevelIsVisitedWithItsDepthSet)
{
    struct Case
    {
        std::int32_t count;
        bool finalLevel;
        std::vector<LevelSeen> seen;
    };
    // Start 1, end 4, step 1; the final level's finishing step is 0.25.
    const Case cases[] = {
        {3, false, {{true, -2.0, 1.0f}, {false, -3.0, 1.0f}, {false, -4.0, 1.0f}}},
        {2, true, {{true, -2.0, 1.0f}, {false, -3.0, 1.0f}, {false, -4.0, 0.25f}}},
        {0, true, {{false, -4.0, 0.25f}}},
        {0, false, {}},
    };
    toolpath::PathGenParams params;
    params.finishStepDown = 0.25f;
    for (const Case &c : cases) {
        cam::DepthLevels levels;
        levels.count = c.count;
        levels.step = 1.0;
        levels.finalLevel = c.finalLevel;
        levels.startDepth = 1.0;
        levels.endDepth = 4.0;
        toolpath::PassRequest request;
        request.layerStep = 1.0f;
        // A request left over from another run: the visit sets what each level reads.
        request.firstPass = true;
        std::vector<LevelSeen> seen;
        cam::forEachPassLevel(levels, params, request, [&] {
            // Copied at once, as the same request serves every level. With count 2, start 1 and
            // step 1 it reads -2, then -3, and the final level reads -4.
            seen.push_back({request.firstPass, request.passZ, request.layerStep});
        });
        EXPECT_EQ(seen, c.seen) << c.count << " " << c.finalLevel;
    }
}

} // namespace
