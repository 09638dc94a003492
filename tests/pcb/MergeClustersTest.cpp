// The clusters of the polarity merge: boxes grouped against a brute-force grouping of every
// pair, and the convex shortcut against hand-made rings. The layers merged by clusters are
// compared with one merge of the layer in TiledMergeTest.

#include "PcbTestSupport.h"

#include <pcb/internal/MergeClusters.h>

#include <geometry/mesh/ThreadPool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>

namespace mergeclusters {

using pcbmerge::MergeBox;

// Every pair tested; clusters as the connected parts of that graph, numbered in the order of
// their first box. A box with a coordinate that is not finite is alone.
std::vector<std::size_t> bruteLabels(const std::vector<MergeBox> &boxes, double margin)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    const auto rootOf = [&](std::size_t k) {
        while (parent[k] != k)
            k = parent[k];
        return k;
    };
    const auto finite = [](const MergeBox &b) {
        return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) &&
               std::isfinite(b.maxY);
    };
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            const MergeBox &p = boxes[a];
            const MergeBox &q = boxes[b];
            const bool near = p.minX <= q.maxX + margin && q.minX <= p.maxX + margin &&
                              p.minY <= q.maxY + margin && q.minY <= p.maxY + margin;
            if (near && finite(p) && finite(q)) {
                const std::size_t ra = rootOf(a), rb = rootOf(b);
                parent[std::max(ra, rb)] = std::min(ra, rb);
            }
        }
    std::vector<std::size_t> labels(n);
    std::vector<std::size_t> number(n, n);
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t r = rootOf(k);
        if (number[r] == n)
            number[r] = next++;
        labels[k] = number[r];
    }
    return labels;
}

// The labels with the work shared with the geometry area's workers; the check must only
// ever be told the progress it was given.
std::vector<std::size_t> labelsOf(const std::vector<MergeBox> &boxes, double margin)
{
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    std::atomic<int> wrongProgress{0};
    const std::vector<std::size_t> labels = pcbmerge::clusterLabels(
        boxes, margin, pool,
        [&](double at) {
            if (at != 0.25)
                ++wrongProgress;
        },
        0.25);
    EXPECT_EQ(wrongProgress.load(), 0);
    return labels;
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
        EXPECT_EQ(labelsOf(c.boxes, m), c.labels);
    }

    // Random boxes of mixed sizes, long thin ones among them, against every pair; the wider
    // margin makes many pairs meet only through it, across the strips of the sweep.
    std::mt19937 random(85);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    std::uniform_real_distribution<double> size(0.0, 3.0);
    const auto expectBrute = [](const std::vector<MergeBox> &boxes, double margin) {
        const std::vector<std::size_t> labels = labelsOf(boxes, margin);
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

// Layers of thousands of boxes: the strips are swept on the workers and joined in one
// union-find, and the labels must be those of every pair, numbered by first box.
TEST(MergeClusters, LargeLayersMatchEveryPair)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    std::mt19937 random(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Layer
    {
        std::string name;
        std::vector<MergeBox> boxes;
        double margin;
    };
    std::vector<Layer> layers;
    // Pads and traces of mixed sizes, with boxes that are not finite among them.
    for (const double margin : {0.01, 0.3}) {
        Layer layer{"mixed, margin " + std::to_string(margin), {}, margin};
        for (int k = 0; k < 5000; ++k) {
            const double x = 200.0 * unit(random), y = 200.0 * unit(random);
            const double w = k % 31 == 0 ? 60.0 * unit(random) : 2.0 * unit(random);
            const double h = k % 37 == 0 ? 60.0 * unit(random) : 2.0 * unit(random);
            layer.boxes.push_back({x, y, x + w, y + h});
        }
        for (int k = 0; k < 5000; k += 97)
            layer.boxes[k] = k % 2 ? MergeBox{nan, 0, 1, 1} : MergeBox{-inf, 0, inf, 1};
        layer.boxes.push_back({inf, inf, -inf, -inf}); // an empty path's box
        layers.push_back(std::move(layer));
    }
    // One strip: every box on the same line, with no margin; each meets the next only where
    // they touch, and some start where another does.
    {
        Layer layer{"one strip", {}, 0.0};
        double x = 0.0;
        for (int k = 0; k < 3000; ++k) {
            const double w = 0.25 * static_cast<double>(1 + random() % 4);
            layer.boxes.push_back({x, 5.0, x + w, 5.0});
            if (random() % 3 == 0)
                layer.boxes.push_back({x, 5.0, x + 0.125, 5.0});
            x += w + (random() % 4 == 0 ? 0.125 : 0.0);
        }
        layers.push_back(std::move(layer));
    }
    // Tall boxes through every strip over small ones, which they chain together.
    {
        Layer layer{"through every strip", {}, 0.05};
        for (int k = 0; k < 4000; ++k) {
            const double x = 100.0 * unit(random), y = 100.0 * unit(random);
            layer.boxes.push_back({x, y, x + 0.1, y + 0.1});
        }
        for (int k = 0; k < 40; ++k) {
            const double x = 100.0 * unit(random);
            layer.boxes.insert(layer.boxes.begin() + 100 * k, MergeBox{x, -1.0, x + 0.02, 101.0});
        }
        layers.push_back(std::move(layer));
    }
    // A grid whose gaps are the margin exactly (joined) or one step of a double more (apart),
    // on both axes.
    {
        const double margin = 0.3;
        Layer layer{"gaps of the margin exactly", {}, margin};
        const auto next = [&](double at) {
            const double joined = (at + 1.0) + margin;
            return random() % 3 ? joined : std::nextafter(joined, inf);
        };
        std::vector<double> xs{0.0}, ys{0.0};
        for (int k = 0; k < 70; ++k) {
            xs.push_back(next(xs.back()));
            ys.push_back(next(ys.back()));
        }
        for (const double y : ys)
            for (const double x : xs)
                layer.boxes.push_back({x, y, x + 1.0, y + 1.0});
        std::shuffle(layer.boxes.begin(), layer.boxes.end(), random);
        layers.push_back(std::move(layer));
    }
    // One cluster of every box: a chain in a random order, joined across all the strips at
    // once.
    {
        Layer layer{"one cluster", {}, 0.0};
        for (int k = 0; k < 6000; ++k) {
            const double at = static_cast<double>(k);
            layer.boxes.push_back({at, at, at + 1.0, at + 1.0});
        }
        std::shuffle(layer.boxes.begin(), layer.boxes.end(), random);
        layers.push_back(std::move(layer));
    }
    for (const Layer &layer : layers) {
        SCOPED_TRACE(layer.name);
        const std::vector<std::size_t> expected = bruteLabels(layer.boxes, layer.margin);
        // The layer is not trivially one cluster or all apart.
        const std::size_t clusters = *std::max_element(expected.begin(), expected.end()) + 1;
        if (layer.name != "one cluster")
            EXPECT_GT(clusters, 1u);
        EXPECT_LT(clusters, layer.boxes.size());
        for (int round = 0; round < 3; ++round)
            ASSERT_EQ(labelsOf(layer.boxes, layer.margin), expected) << "round " << round;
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
