// A board's outlines are nested on the shared workers: the groups are those the shapes are
// drawn as, and the same with every worker busy elsewhere, when the waiter does it all.

#include <cam/LineShape.h>
#include <cam/ShapeGroups.h>

#include <support/HeldWorkers.h>

#include <toolpath/core/OutlineNesting.h>
#include <toolpath/path/OffsetRingWorkers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<glm::dvec2> square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A board edge round rooms of pads, each pad with a hole and an island in the hole and a pad
// beside it sharing its edge: drawn from the innermost out, with the groups of shapes it is
// drawn as.
struct Board
{
    std::vector<cam::LineShape> shapes;
    std::vector<std::vector<std::size_t>> groups;
};

Board board()
{
    Board b;
    std::vector<std::vector<glm::dvec2>> rings;
    std::vector<std::vector<std::size_t>> groups;
    const auto add = [&](std::vector<glm::dvec2> ring) {
        rings.push_back(std::move(ring));
        return rings.size() - 1;
    };
    // The edge and its rooms are one group; each pad with its hole another, its island alone.
    std::vector<std::size_t> edge{add(square(0, 0, 202, 122))};
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 6; ++j) {
            const double x = 2.0 + 20.0 * i, y = 2.0 + 20.0 * j;
            edge.push_back(add(square(x, y, x + 18, y + 18)));
            for (int p = 0; p < 4; ++p)
                for (int q = 0; q < 4; ++q) {
                    // A pad and, sharing its edge, a plain one beside it.
                    const double px = x + 1 + 4.0 * p, py = y + 1 + 4.0 * q;
                    const std::size_t pad = add(square(px, py, px + 2, py + 3));
                    const std::size_t side = add(square(px + 2, py, px + 3, py + 3));
                    groups.push_back({side});
                    const std::size_t hole = add(square(px + 0.5, py + 0.5, px + 1.5, py + 2.5));
                    groups.push_back({pad, hole});
                    groups.push_back({add(square(px + 0.8, py + 0.8, px + 1.2, py + 2.2))});
                }
        }
    groups.insert(groups.begin(), edge);
    // Drawn from the last ring to the first, so the outer ones come after what they hold.
    const std::size_t n = rings.size();
    for (std::size_t k = 0; k < n; ++k) {
        b.shapes.push_back(cam::regionShape(rings[n - 1 - k], glm::mat4(1.0f)));
        b.shapes.back().id = "ring" + std::to_string(n - 1 - k);
    }
    for (std::vector<std::size_t> &group : groups) {
        for (std::size_t &i : group)
            i = n - 1 - i;
        b.groups.push_back(group);
    }
    return b;
}

// The groups as sets: each group's shapes in ascending order, the groups by their first.
std::vector<std::vector<std::size_t>> sorted(std::vector<std::vector<std::size_t>> groups)
{
    for (std::vector<std::size_t> &group : groups)
        std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

} // namespace

TEST(ShapeNestingThreads, ABoardsGroupsAreThoseItIsDrawnAsOnAnyThreads)
{
    const Board b = board();
    std::vector<toolpath::NestingOutline> outlines;
    for (const cam::LineShape &shape : b.shapes)
        outlines.push_back(shape.nestingOutline(glm::mat4(1.0f)));
    const cam::IndexGroups shared = cam::groupOutlinesByNesting(outlines);
    EXPECT_EQ(sorted(shared), sorted(b.groups));
    const fenrik::test::HeldWorkers held;
    EXPECT_EQ(cam::groupOutlinesByNesting(outlines), shared);
}

// A board's pads as the regions they bound side by side, each with its hole: told the same on the
// shared workers and with every worker busy elsewhere, when the waiter does it all.
TEST(ShapeNestingThreads, ABoardsRegionsSideBySideAreThoseItIsDrawnAsOnAnyThreads)
{
    // Rows of pads, a hole in most, drawn each hole before its pad.
    std::vector<FlaggedContour> contours;
    std::vector<std::vector<std::size_t>> regions;
    const auto add = [&](std::vector<glm::dvec2> ring) {
        contours.emplace_back(ring);
        return contours.size() - 1;
    };
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 10; ++j) {
            const double x = 4.0 * i, y = 5.0 * j;
            if ((i + j) % 4 == 0) {
                regions.push_back({add(square(x, y, x + 2, y + 3))});
                continue;
            }
            const std::size_t hole = add(square(x + 0.5, y + 0.5, x + 1.5, y + 2.5));
            regions.push_back({add(square(x, y, x + 2, y + 3)), hole});
        }
    const std::vector<std::vector<std::size_t>> found = toolpath::regionsSideBySide(contours);
    EXPECT_EQ(sorted(found), sorted(regions));
    const fenrik::test::HeldWorkers held;
    EXPECT_EQ(toolpath::regionsSideBySide(contours), found);
}
