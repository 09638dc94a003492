#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace rampentry {

using namespace fbvh;

std::vector<glm::vec4> straightPass(int points, float spacing)
{
    std::vector<glm::vec4> pass;
    for (int i = 0; i < points; ++i)
        pass.emplace_back(spacing * float(i), 0.0f, 0.0f, 0.0f);
    return pass;
}

TEST(RampEntry, DescendsAlongThePassAndComesBackAtFloorDepth)
{
    const FBVH generator;
    std::vector<glm::vec4> out;
    // One step plus one of ramp height at slope 0.5 needs 4 mm: well within a 10 mm stretch.
    generator.buildRampEntry(out, straightPass(5, 5.0f), 10.0f, 0.3f, true,
                             float(std::asin(0.5)), 1.0f, 1.0f, 0.0f);
    const std::vector<glm::vec4> expected = {{0, 0, 2, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out[i][c], expected[i][c], 1e-5) << i << "," << c;

    std::vector<glm::vec4> none;
    generator.buildRampEntry(none, straightPass(1, 1.0f), 10.0f, 0.3f, true, 0.5f, 1, 1, 0);
    EXPECT_TRUE(none.empty());
}

TEST(RampEntry, LegsOverAShortStretchEndAtTheFirstPoint)
{
    const FBVH generator;
    for (const auto &[drop, legs] : {std::pair(3.0f, 2), std::pair(2.0f, 1), std::pair(4.0f, 3)}) {
        SCOPED_TRACE(legs);
        // Slope 1 (90 degrees): the descent needs the drop in length; the stretch is 1 mm of a
        // long pass, so (drop - 1) / 1 legs go back and forth over it.
        std::vector<glm::vec4> out;
        generator.buildRampEntry(out, straightPass(20, 0.5f), 1.0f, float(M_PI / 2), false, 0.0f,
                                 0.0f, drop, 0.0f);
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(out.front().z, drop, 1e-5);
        EXPECT_NEAR(out.back().x, 0.0f, 1e-5);
        EXPECT_NEAR(out.back().z, 0.0f, 1e-5);
        for (const glm::vec4 &p : out) {
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_LE(p.x, 1.0f + 1e-5f); // never past the stretch
        }
    }
}

TEST(RampEntry, NeverGoesBelowThePassOrTheFloorAndEndsAtTheFirstPoint)
{
    const FBVH generator;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        // A pass along x over a bumpy surface, entered with every kind of stretch and slope.
        const int count = 2 + int(unit(random) * 30);
        std::vector<glm::vec4> pass;
        float x = 0.0f;
        for (int i = 0; i < count; ++i) {
            pass.emplace_back(x, 0.0f, -2.0f + 2.0f * unit(random), i + 1 == count ? 1.0f : 0.0f);
            x += 0.05f + unit(random) * 2.0f;
        }
        const float floor = -3.0f + 2.5f * unit(random);
        const float stretch = 0.2f + 20.0f * unit(random);
        const float angle = 0.05f + 1.4f * unit(random);
        const bool fromHeight = unit(random) < 0.5f;
        std::vector<glm::vec4> out;
        generator.buildRampEntry(out, pass, stretch, angle, fromHeight, angle, 1.5f, 1.0f, floor);
        ASSERT_GE(out.size(), 2u);
        const float lowest = std::max(floor, pass[0].z);
        const auto surfaceAt = [&pass](float px) {
            for (std::size_t i = 1; i < pass.size(); ++i) {
                if (px <= pass[i].x + 1e-4f) {
                    const float f = (px - pass[i - 1].x) / (pass[i].x - pass[i - 1].x);
                    return pass[i - 1].z + (pass[i].z - pass[i - 1].z) * std::clamp(f, 0.0f, 1.0f);
                }
            }
            return pass.back().z;
        };
        for (const glm::vec4 &p : out) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
            ASSERT_GE(p.z, surfaceAt(p.x) - 1e-3f) << "below the pass at x " << p.x;
        }
        // It ends where the pass begins, never below the pass's own height or the floor.
        EXPECT_NEAR(out.back().x, pass[0].x, 1e-4);
        EXPECT_GE(out.back().z, lowest - 1e-4);
    }
}

TEST(RampEntry, APassAboveTheFloorIsEnteredAtItsFirstPoint)
{
    const FBVH generator;
    std::vector<glm::vec4> pass = straightPass(10, 1.0f);
    for (glm::vec4 &p : pass)
        p.z = 2.0f;
    std::vector<glm::vec4> out;
    generator.buildRampEntry(out, pass, 5.0f, 0.5f, false, 0.5f, 1.0f, 1.0f, -4.0f);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out.front().z, 3.0f, 1e-5); // one step above the pass
    EXPECT_NEAR(out.back().z, 2.0f, 1e-5);  // on it: no plunge left for the pass
}

TEST(RampEntry, DegenerateSettingsStayFinite)
{
    const FBVH generator;
    std::vector<glm::vec4> still(5, glm::vec4(1, 1, 0, 0)); // no length at all
    for (const auto &[stretch, angle] : {std::pair(10.0f, 0.0f), std::pair(0.0f, 0.5f),
                                         std::pair(10.0f, 0.5f)}) {
        for (const std::vector<glm::vec4> &pass : {straightPass(4, 1.0f), still}) {
            std::vector<glm::vec4> out;
            generator.buildRampEntry(out, pass, stretch, angle, false, angle, 1, 1, 0);
            EXPECT_LT(out.size(), 1000u);
            for (const glm::vec4 &p : out)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << stretch << " " << angle;
        }
    }
}

} // namespace rampentry
