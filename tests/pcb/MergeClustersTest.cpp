// The clusters of the polarity merge: boxes grouped against a brute-force grouping of every
// pair, and the convex shortcut against hand-made rings. The layers merged by clusters are
// compared with one merge of the layer in TiledMergeTest.

#include "PcbTestSupport.h"

#include <pcb/internal/MergeClusters.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>

namespace mergeclusters {

using pcbmerge::MergeBox;

// Every pair tested; clusters as the connected parts of that graph.
std::vector<std::size_t> bruteLabels(const std::vector<MergeBox> &boxes, double margin)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> label(n);
    std::iota(label.begin(), label.end(), std::size_t(0));
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b) {
                const MergeBox &p = boxes[a];
                const MergeBox &q = boxes[b];
                const bool near = p.minX <= q.maxX + margin && q.minX <= p.maxX + margin &&
                                  p.minY <= q.maxY + margin && q.minY <= p.maxY + margin;
                if (near && label[b] < label[a]) {
                    label[a] = label[b];
                    changed = true;
                }
            }
    }
    return label;
}

// Same partition, whatever the numbers.
bool samePartition(const std::vector<std::size_t> &a, const std::vector<std::size_t> &b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
            if ((a[i] == a[j]) != (b[i] == b[j]))
                return false;
    return true;
}

} // namespace mergeclusters

using namespace mergeclusters;

TEST(MergeClusters, BoxesChainedByOverlapsShareACluster)
{
    const double m = 0.01;
    struct Case
    {
        const char *name;
        std::vector<MergeBox> boxes;
        std::vector<std::size_t> labels;
    };
    const Case cases[] = {
        {"edge to edge", {{0, 0, 1, 1}, {1, 0, 2, 1}}, {0, 0}},
        {"corner to corner", {{0, 0, 1, 1}, {1, 1, 2, 2}}, {0, 0}},
        {"a gap within the margin", {{0, 0, 1, 1}, {1.009, 0, 2, 1}}, {0, 0}},
        {"a gap beyond it", {{0, 0, 1, 1}, {1.011, 0, 2, 1}}, {0, 1}},
        {"apart in y only", {{0, 0, 1, 1}, {0, 1.5, 1, 2}}, {0, 1}},
        {"inside another", {{0, 0, 10, 10}, {4, 4, 5, 5}}, {0, 0}},
        // The first two meet only through the last, which lies between them in x.
        {"a chain", {{0, 0, 1, 1}, {5, 0, 6, 1}, {0.5, 0.5, 5.5, 0.6}}, {0, 0, 0}},
        {"a lone box first", {{9, 9, 10, 10}, {0, 0, 1, 1}, {1, 1, 2, 2}}, {0, 1, 1}},
        {"not a number", {{0, 0, 1, 1}, {std::nan(""), 0, 1, 1}}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pcbmerge::clusterLabels(c.boxes, m), c.labels);
    }

    // Random boxes of mixed sizes, long thin ones among them, against every pair; the wider
    // margin makes many pairs meet only through it, across the strips of the sweep.
    std::mt19937 random(85);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    std::uniform_real_distribution<double> size(0.0, 3.0);
    const auto expectBrute = [](const std::vector<MergeBox> &boxes, double margin) {
        const std::vector<std::size_t> labels = pcbmerge::clusterLabels(boxes, margin);
        ASSERT_TRUE(samePartition(labels, bruteLabels(boxes, margin)));
        // Numbered in the order of each cluster's first box.
        std::size_t next = 0;
        for (std::size_t label : labels) {
            ASSERT_LE(label, next);
            next = std::max(next, label + 1);
        }
    };
    for (const double margin : {m, 0.5})
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("margin " + std::to_string(margin) + " round " + std::to_string(round));
            std::vector<MergeBox> boxes;
            for (int k = 0; k < 300; ++k) {
                const double x = at(random), y = at(random);
                const double w = k % 17 == 0 ? 40.0 : size(random);
                const double h = k % 23 == 0 ? 40.0 : size(random);
                boxes.push_back({x, y, x + w, y + h});
            }
            expectBrute(boxes, margin);
        }
    // Columns of short boxes stacked with gaps just under or just over the margin: pairs
    // that meet only through the margin in y, wherever the sweep's strips end.
    std::uniform_real_distribution<double> offset(0.0, m);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("stacked round " + std::to_string(round));
        std::vector<MergeBox> boxes;
        for (int column = 0; column < 10; ++column) {
            double y = offset(random);
            for (int k = 0; k < 40; ++k) {
                boxes.push_back({column * 2.0, y, column * 2.0 + 1.0, y + m});
                y += m + (random() % 2 ? 0.6 : 1.4) * m;
            }
        }
        expectBrute(boxes, m);
    }
}

TEST(MergeClusters, ConvexShortcutTakesOnlySimpleConvexRings)
{
    const double scale = 16384.0;
    struct Case
    {
        const char *name;
        Clip::PathD ring;
        bool convex;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"closed with its first point", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
        {"a collinear point", {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        {"concave", {{0, 0}, {2, 0}, {1, 0.5}, {2, 2}, {0, 2}}, false},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        {"doubling back", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},
        {"a line", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"two points after rounding", {{0, 0}, {1e-6, 0}, {1, 0}}, false},
        {"too far out", {{0, 0}, {1e9, 0}, {1e9, 1}}, false},
        {"not a number", {{0, 0}, {1, 0}, {std::nan(""), 1}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clip::PathD out;
        EXPECT_EQ(pcbmerge::convexOnGrid(c.ring, scale, out), c.convex);
    }
    // A pentagram: every turn to the left, but twice around.
    Clip::PathD star;
    for (int k = 0; k < 5; ++k) {
        const double a = 2.0 * pcbtest::kPi * (2 * k) / 5.0;
        star.push_back({std::cos(a), std::sin(a)});
    }
    Clip::PathD out;
    EXPECT_FALSE(pcbmerge::convexOnGrid(star, scale, out));
    // Taken rings lie on the grid, without repeats.
    ASSERT_TRUE(
        pcbmerge::convexOnGrid({{0.1, 0.1}, {1.3, 0.1}, {1.3, 0.1}, {0.7, 2.2}}, scale, out));
    ASSERT_EQ(out.size(), 3u);
    for (const Clip::PointD &p : out) {
        EXPECT_EQ(p.x * scale, std::round(p.x * scale));
        EXPECT_EQ(p.y * scale, std::round(p.y * scale));
    }
}
