// The in-program dexel simulator's four-axis stock against the turned tool itself, point by
// point along every column's centre line.
#include <simulation/dexel/CompressedVolume.h>
#include <simulation/dexel/DexelProgram.h>
#include <simulation/dexel/DexelSimulator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DexelNS;

// A four-axis program whose tip dives towards the bar's axis and back while the tool turns
// 15 degrees a move, through every quadrant: each point of each column's centre line more than
// a quarter cell inside the tool at some placement the simulator made is cut away, and each
// more than that outside every placement is kept. The tool is the round body itself, along
// (0, -sin a, cos a) from the tip (the mirrored stamps of the other quadrants must agree).
class DexelSimulatorTurnedTool : public testing::TestWithParam<const char *>
{
};

TEST_P(DexelSimulatorTurnedTool, EveryColumnIsCutWhereTheTurnedToolWasAndNowhereElse)
{
    const bool ball = std::string(GetParam()) == "ball";
    std::string text = std::string(";@FNK|TOOL|number=1|type=") +
                       (ball ? "Ball Nose" : "Flat End") +
                       "|diameter=2|flutelength=3\nT1 M3 S1000\nG0 X0 Y0 Z6 A0\n";
    for (int i = 0; i <= 24; ++i)
        text += "G1 X" + std::to_string(0.3 * i) + " Y0 Z" + (i % 2 ? "1.2" : "5") + " A" +
                std::to_string(15 * i) + " F500\n";
    DexelSimulator sim;
    sim.load(text, true);
    const CompressedVolume &v = *sim.volume();
    // The stock's columns from the scene box's left end: the moves' places are the volume's.
    sim.gridSize = {float(v.width) * kDexelCell, 0, 0};
    sim.runAll();
    const double r = 10.0, length = 30.0;
    const int depth = int(std::ceil(v.topZ));
    const std::size_t w = std::size_t(v.width), h = std::size_t(v.height);
    // The least distance (cells) from the tool's surface, negative inside, at each cell
    // centre of each column.
    std::vector<float> nearest(w * h * std::size_t(depth), 1e9f);
    std::size_t angles = 0;
    double lastAngle = -1;
    for (const SimMove &m : sim.moves()) {
        const double a = m.a * M_PI / 180.0;
        const double u[3] = {0.0, -std::sin(a), std::cos(a)};
        angles += m.a != lastAngle ? 1 : 0;
        lastAngle = m.a;
        // The body's box, a cell more each way.
        const auto span = [&](double at, double along, int count) {
            const double lo = std::min(at, at + length * along) - r - 1.0;
            const double hi = std::max(at, at + length * along) + r + 1.0;
            return std::pair<int, int>{std::max(0, int(std::floor(lo))),
                                       std::min(count, int(std::ceil(hi)))};
        };
        const auto [i0, i1] = span(m.x, 0.0, int(w));
        const auto [j0, j1] = span(m.y, u[1], int(h));
        const auto [k0, k1] = span(m.z, u[2], depth);
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i)
                for (int k = k0; k < k1; ++k) {
                    const double q[3] = {i + 0.5 - m.x, j + 0.5 - m.y, k + 0.5 - m.z};
                    const double t = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
                    const double radial =
                        std::sqrt(std::max(0.0, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - t * t));
                    // The capped cylinder from `from` to the body's end.
                    const auto cylinder = [&](double from) {
                        const double dr = radial - r;
                        const double dt = std::abs(t - (from + length) / 2) - (length - from) / 2;
                        return std::min(std::max(dr, dt), 0.0) +
                               std::hypot(std::max(dr, 0.0), std::max(dt, 0.0));
                    };
                    double d = cylinder(0.0);
                    if (ball)
                        d = std::min(std::hypot(radial, t - r) - r, cylinder(r));
                    float &n = nearest[(std::size_t(j) * w + std::size_t(i)) * std::size_t(depth) +
                                       std::size_t(k)];
                    n = std::min(n, float(d));
                }
    }
    ASSERT_GT(angles, 100u);
    constexpr float kTolerance = 0.25f;
    long cutInside = 0, keptOutside = 0, keptInside = 0, cutOutside = 0;
    std::string first;
    for (std::size_t j = 0; j < h; ++j)
        for (std::size_t i = 0; i < w; ++i) {
            const DexelColumn &c = *v.column(int(i), int(j));
            for (int k = 0; k < depth; ++k) {
                const float z = float(k) + 0.5f;
                if (z > v.topZ)
                    continue;
                bool kept = false;
                for (int s = 0; s < c.count; ++s)
                    kept = kept || (z >= c.intervals[std::size_t(s)][0] &&
                                    z <= c.intervals[std::size_t(s)][1]);
                const float d = nearest[(j * w + i) * std::size_t(depth) + std::size_t(k)];
                if (d < -kTolerance) {
                    (kept ? keptInside : cutInside) += 1;
                } else if (d > kTolerance) {
                    (kept ? keptOutside : cutOutside) += 1;
                } else {
                    continue;
                }
                if (first.empty() && ((d < 0) == kept))
                    first = "(" + std::to_string(i) + ", " + std::to_string(j) + ", " +
                            std::to_string(k) + ") " + std::to_string(d) + " cells from the tool";
            }
        }
    ASSERT_GT(cutInside, 20000);
    ASSERT_GT(keptOutside, 20000);
    EXPECT_EQ(keptInside, 0) << first;
    EXPECT_EQ(cutOutside, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Tools, DexelSimulatorTurnedTool, testing::Values("flat", "ball"),
                         [](const testing::TestParamInfo<const char *> &param) {
                             return std::string(param.param);
                         });

} // namespace
