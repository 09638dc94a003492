// The ring repair's shortcuts (no sort of the vertices when none repeats, and the like) give
// the very rings, in the same order, with the same parents, as the full search.

#include <geometry/internal/RingRepair.h>

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kScale = 16384.0;

Path engineSquare(double x, double y, double size)
{
    const auto at = [](double v) { return static_cast<cInt>(std::llround(v * kScale)); };
    return {
        {at(x), at(y)}, {at(x + size), at(y)}, {at(x + size), at(y + size)}, {at(x), at(y + size)}};
}

// A grid of side x side squares on a pitch of 1, as the large union benchmark runs it.
Paths engineGrid(double offset, double size, int side)
{
    Paths out;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            out.push_back(engineSquare(i + offset, j + offset, size));
    return out;
}

// Star-shaped rings scattered from a fixed seed.
Paths engineStars(int count, int points)
{
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    Paths out;
    for (int r = 0; r < count; ++r) {
        const double cx = next() * 60.0, cy = next() * 60.0, radius = 2.0 + next() * 6.0;
        Path ring;
        for (int i = 0; i < points; ++i) {
            const double a = 2.0 * M_PI * i / points;
            const double rr = radius * (i % 2 == 0 ? 1.0 : 0.6);
            ring.push_back({static_cast<cInt>(std::llround((cx + rr * std::cos(a)) * kScale)),
                            static_cast<cInt>(std::llround((cy + rr * std::sin(a)) * kScale))});
        }
        out.push_back(std::move(ring));
    }
    return out;
}

// Triangles around one shared point: many copies of one vertex in one cell of the search.
Paths engineFan(int count)
{
    Paths out;
    for (int i = 0; i < count; ++i) {
        const double a0 = 2.0 * M_PI * i / count, a1 = 2.0 * M_PI * (i + 0.5) / count;
        out.push_back({{0, 0},
                       {static_cast<cInt>(std::llround(std::cos(a0) * 5.0 * kScale)),
                        static_cast<cInt>(std::llround(std::sin(a0) * 5.0 * kScale))},
                       {static_cast<cInt>(std::llround(std::cos(a1) * 5.0 * kScale)),
                        static_cast<cInt>(std::llround(std::sin(a1) * 5.0 * kScale))}});
    }
    return out;
}

// A triangle whose lower edge runs on a slope of 3/8 across 800,000 units, and a field of
// small squares beside it.
Paths slantWithSquares()
{
    Paths out = {{{0, 0}, {800000, 300000}, {0, 300000}}};
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const cInt x = 1000000 + i * 3000, y = j * 3000;
            out.push_back({{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x, y + 1000}});
        }
    return out;
}

Paths engineUnion(const Paths &subjects, const Paths &clips)
{
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    Paths raw;
    EXPECT_TRUE(
        clipper.Execute(ClipperLib::ctUnion, raw, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    return raw;
}

struct Case
{
    std::string name;
    Paths subjects;
    Paths clips;
};

TEST(RingRepairSearch, ShortcutsGiveTheFullSearchsRings)
{
    const cInt u = static_cast<cInt>(kScale);
    const std::vector<Case> cases = {
        // Holes in every cell, and one merged ring, of the large union benchmark.
        {"grid of 0.8 squares", engineGrid(0.0, 0.8, 158), engineGrid(0.5, 0.8, 158)},
        {"grid of unit squares", engineGrid(0.0, 1.0, 158), engineGrid(0.5, 1.0, 158)},
        // Pieces that meet at a corner: a vertex shared by two rings.
        {"corners", {engineSquare(0, 0, 1), engineSquare(1, 1, 1)}, {engineSquare(2, 0, 1)}},
        // A square whose corner lies on another's edge: a split, no repeated vertex.
        {"corner on an edge", {engineSquare(0, 0, 2)}, {engineSquare(2, 0.5, 1)}},
        // A frame closed by a square at one corner only: the hole touches the outer ring.
        {"touching hole", {engineSquare(0, 0, 3)}, {engineSquare(1, 1, 1)}},
        {"fan", engineFan(12), {}},
        // A corner on a long slanted edge, among small squares that make the search's cells
        // much narrower than that edge.
        {"corner on a slant",
         slantWithSquares(),
         {{{400000, 150000}, {380000, 100000}, {420000, 100000}}}},
        // Two triangles joined at their tips, given as one ring through the tip twice.
        {"bow tie", {{{0, 0}, {2 * u, 0}, {u, u}, {2 * u, 2 * u}, {0, 2 * u}, {u, u}}}, {}},
        // A square with a notch cut in to its centre, whose sides meet there.
        {"notch",
         {{{0, 0},
           {4 * u, 0},
           {4 * u, 4 * u},
           {2 * u, 4 * u},
           {2 * u, 2 * u},
           {3 * u, 4 * u},
           {0, 4 * u}}},
         {}},
        {"stars", engineStars(300, 24), {}},
        {"apart", {engineSquare(0, 0, 1)}, {engineSquare(3, 3, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Paths raw = engineUnion(c.subjects, c.clips);
        for (const bool parents : {false, true}) {
            const Clip::Bridge::RepairedRings fast =
                Clip::Bridge::repairRings(raw, parents, Clip::Bridge::RepairSearch::Shortcuts);
            const Clip::Bridge::RepairedRings full =
                Clip::Bridge::repairRings(raw, parents, Clip::Bridge::RepairSearch::Full);
            EXPECT_FALSE(full.rings.empty());
            EXPECT_TRUE(fast.rings == full.rings);
            EXPECT_EQ(fast.parents, full.parents);
        }
    }
}

// A wall of bricks, each row shifted by half a brick, every brick with a vertex amid its right
// edge: the neighbours' corners and those vertices lie amid the bricks' lower, upper and left
// edges, so nearly every edge must be split, and a set this large is searched in pieces.
Paths brickWall(int rows, int perRow)
{
    const cInt u = static_cast<cInt>(kScale);
    Paths out;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < perRow; ++i) {
            const cInt x = (2 * i + j % 2) * u, y = j * u;
            out.push_back(
                {{x, y}, {x + 2 * u, y}, {x + 2 * u, y + u / 2}, {x + 2 * u, y + u}, {x, y + u}});
        }
    return out;
}

TEST(RingRepairSearch, BricksSplitInPiecesJoinIntoTheWallTheEngineUnites)
{
    const Paths bricks = brickWall(92, 90);
    ASSERT_GT(bricks.size() * 5, 2u * 16384u) << "the search must run in several pieces";
    // The engine's union of the bricks: the wall's one outline.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(bricks, ClipperLib::ptSubject, true);
    Paths wall;
    ASSERT_TRUE(
        clipper.Execute(ClipperLib::ctUnion, wall, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    ASSERT_EQ(wall.size(), 1u);
    Path engineCorners = wall[0];
    ClipperLib::CleanPolygon(engineCorners, 1.0);
    for (const auto search : {Clip::Bridge::RepairSearch::Shortcuts,
                              Clip::Bridge::RepairSearch::Full, Clip::Bridge::RepairSearch::Whole}) {
        SCOPED_TRACE(int(search));
        const Clip::Bridge::RepairedRings repaired =
            Clip::Bridge::repairRings(bricks, false, search);
        ASSERT_EQ(repaired.rings.size(), 1u);
        EXPECT_EQ(ClipperLib::Area(repaired.rings[0]), ClipperLib::Area(wall[0]));
        Path corners = repaired.rings[0];
        ClipperLib::CleanPolygon(corners, 1.0);
        EXPECT_EQ(corners.size(), engineCorners.size());
    }
}

// Squares apart on a grid, each touched amid every side by the corner of a diamond between
// it and its neighbour: the squares listed first, every one of their edges holds a vertex to
// split at, so wherever a seam between the search's pieces falls among them it falls on one.
Paths touchedSquares(int side)
{
    const cInt u = static_cast<cInt>(kScale);
    Paths squares, diamonds;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const cInt x = 4 * i * u, y = 4 * j * u;
            squares.push_back({{x, y}, {x + 2 * u, y}, {x + 2 * u, y + 2 * u}, {x, y + 2 * u}});
            // Right of it, and above; the first row and column are touched from outside too.
            diamonds.push_back({{x + 2 * u, y + u}, {x + 3 * u, y}, {x + 4 * u, y + u},
                                {x + 3 * u, y + 2 * u}});
            diamonds.push_back({{x + u, y + 2 * u}, {x + 2 * u, y + 3 * u}, {x + u, y + 4 * u},
                                {x, y + 3 * u}});
            if (i == 0)
                diamonds.push_back({{x, y + u}, {x - u, y + 2 * u}, {x - 2 * u, y + u},
                                    {x - u, y}});
            if (j == 0)
                diamonds.push_back({{x + u, y}, {x, y - u}, {x + u, y - 2 * u},
                                    {x + 2 * u, y - u}});
        }
    squares.insert(squares.end(), diamonds.begin(), diamonds.end());
    return squares;
}

// Searched in pieces side by side, a large set's segments give the very rings the search in
// one piece gives, where the pieces' seams fall amid rings, on split edges and at touches.
TEST(RingRepairSearch, PiecesGiveTheWholeSearchsRings)
{
    // Every square keeps its sides' touching corners as vertices of its own.
    const Paths touched = touchedSquares(91);
    ASSERT_GT(touched.size(), 2u * 16384u / 4u) << "the squares' edges must reach two seams";
    for (const auto search :
         {Clip::Bridge::RepairSearch::Shortcuts, Clip::Bridge::RepairSearch::Whole}) {
        const Clip::Bridge::RepairedRings repaired =
            Clip::Bridge::repairRings(touched, false, search);
        std::size_t eights = 0;
        for (const Path &ring : repaired.rings)
            eights += ring.size() == 8;
        EXPECT_EQ(eights, 91u * 91u);
    }
    // Squares apart, and past their last row one ring that runs through its own corner twice,
    // its two lobes meeting there: no edge is split, and only that corner repeats, in one of
    // the last of the search's many cells.
    Paths eight;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            eight.push_back(engineSquare(2.0 * i, 2.0 * j, 0.5));
    {
        const cInt u = static_cast<cInt>(kScale), y = 202 * u;
        eight.push_back({{0, y},
                         {u, y},
                         {u, y + u},
                         {2 * u, y + u},
                         {2 * u, y + 2 * u},
                         {u, y + 2 * u},
                         {u, y + u},
                         {0, y + u}});
    }
    const std::vector<Case> cases = {
        {"touched squares", touched, {}},
        {"bricks", brickWall(92, 90), {}},
        {"grid of unit squares", engineGrid(0.0, 1.0, 158), engineGrid(0.5, 1.0, 158)},
        {"stars", engineStars(2000, 24), {}},
        {"squares and a figure eight", eight, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bricks and squares are given as they are, touching and sharing edges.
        const Paths raw =
            c.clips.empty() && c.name != "stars" ? c.subjects : engineUnion(c.subjects, c.clips);
        for (const bool parents : {false, true}) {
            const Clip::Bridge::RepairedRings pieces =
                Clip::Bridge::repairRings(raw, parents, Clip::Bridge::RepairSearch::Shortcuts);
            const Clip::Bridge::RepairedRings whole =
                Clip::Bridge::repairRings(raw, parents, Clip::Bridge::RepairSearch::Whole);
            EXPECT_FALSE(whole.rings.empty());
            EXPECT_TRUE(pieces.rings == whole.rings);
            EXPECT_EQ(pieces.parents, whole.parents);
            for (const Path &ring : pieces.rings) {
                std::vector<IntPoint> points = ring;
                std::sort(points.begin(), points.end(), [](const IntPoint &p, const IntPoint &q) {
                    return p.X != q.X ? p.X < q.X : p.Y < q.Y;
                });
                ASSERT_TRUE(std::adjacent_find(points.begin(), points.end()) == points.end())
                    << "a ring visits a point twice";
            }
        }
    }
    // The eight's lobes come apart, and the squares stay as they were.
    const Clip::Bridge::RepairedRings repaired =
        Clip::Bridge::repairRings(eight, false, Clip::Bridge::RepairSearch::Shortcuts);
    EXPECT_EQ(repaired.rings.size(), eight.size() + 1);
}

// Bands of a wavy strip cut into columns as the level offsets cut them: each part runs up
// its right column line and down its left one, and neighbours put different vertices on the
// line they share (one an extra vertex amid it), so that the repair splits the line's edges,
// drops the halves laid in opposite directions and joins the parts.
Paths bandsInColumns(int columns, int bands, int samples)
{
    const cInt width = 24000, height = 20000;
    const auto wave = [](cInt x) { return ((x / 1000) * 7919 % 2003) - 1001; };
    Paths out;
    for (int j = 0; j < columns; ++j)
        for (int b = 0; b < bands; ++b) {
            const cInt x0 = j * width, x1 = x0 + width, y = b * height;
            Path ring;
            for (int k = 0; k <= samples; ++k) {
                const cInt x = x0 + width * k / samples;
                ring.push_back({x, y + wave(x)});
            }
            if (j % 2 == 0)
                ring.push_back({x1, y + height / 4});
            for (int k = samples; k >= 0; --k) {
                const cInt x = x0 + width * k / samples;
                ring.push_back({x, y + height / 2 + wave(x)});
            }
            if (j % 2 == 1)
                ring.push_back({x0, y + height / 3});
            out.push_back(std::move(ring));
        }
    return out;
}

// A rectangle cut at x = 2: the right part comes down the line through two vertices the left
// part lacks.
Paths cutAtAColumnLine()
{
    const cInt u = static_cast<cInt>(kScale);
    return {{{0, 0}, {2 * u, 0}, {2 * u, 2 * u}, {0, 2 * u}},
            {{2 * u, 0},
             {4 * u, 0},
             {4 * u, 2 * u},
             {2 * u, 2 * u},
             {2 * u, 3 * u / 2},
             {2 * u, u / 2}}};
}

double areaOf(const Paths &rings)
{
    double area = 0.0;
    for (const Path &ring : rings)
        area += ClipperLib::Area(ring);
    return area;
}

// Rings given to the repair as they are (the parts of an offset, not an engine's union), where
// they touch and overlap: each search gives the full search's rings, in the same order with
// the same vertices, and the area the engine's union of them has.
TEST(RingRepairSearch, EverySearchGivesTheFullSearchsRingsWhereRingsMeet)
{
    const cInt u = static_cast<cInt>(kScale);
    const std::vector<Case> cases = {
        // One ring through its own vertex, and through two of its vertices twice.
        {"bow tie", {{{0, 0}, {2 * u, 0}, {u, u}, {2 * u, 2 * u}, {0, 2 * u}, {u, u}}}, {}},
        {"beads",
         {{{0, 0},
           {u, -u},
           {2 * u, 0},
           {3 * u, -u},
           {4 * u, 0},
           {5 * u, -u},
           {6 * u, 0},
           {5 * u, u},
           {4 * u, 0},
           {3 * u, u},
           {2 * u, 0},
           {u, u}}},
         {}},
        {"shared corner", {engineSquare(0, 0, 1), engineSquare(1, 1, 1)}, {}},
        // Squares whose sides overlap along x = 2 in opposite directions, each with an end
        // amid the other's side.
        {"collinear overlap",
         {{{0, 0}, {2 * u, 0}, {2 * u, 2 * u}, {0, 2 * u}},
          {{2 * u, u}, {4 * u, u}, {4 * u, 3 * u}, {2 * u, 3 * u}}},
         {}},
        // Level edges overlapping along y = 0 and a third ring touching both at their corner.
        {"level overlap",
         {{{0, 0}, {0, -2 * u}, {3 * u, -2 * u}, {3 * u, 0}},
          {{u, 0}, {4 * u, 0}, {4 * u, 2 * u}, {u, 2 * u}},
          engineSquare(4, 2, 1)},
         {}},
        // Overlaps along a column line and along a level edge in one set: the set's flat and
        // steep edges both split, a steep one of the first ring before a flat one of another.
        {"overlaps both ways",
         {{{0, 0}, {2 * u, 0}, {2 * u, 2 * u}, {0, 2 * u}},
          {{2 * u, u}, {4 * u, u}, {4 * u, 3 * u}, {2 * u, 3 * u}},
          {{u, -2 * u}, {3 * u, -2 * u}, {3 * u, 0}, {u, 0}}},
         {}},
        {"along a column line", cutAtAColumnLine(), {}},
        {"bands in a few columns", bandsInColumns(3, 4, 6), {}},
        // Enough segments to be searched in pieces.
        {"bands in columns", bandsInColumns(40, 40, 8), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(c.subjects, ClipperLib::ptSubject, true);
        Paths united;
        ASSERT_TRUE(clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero,
                                    ClipperLib::pftNonZero));
        for (const bool parents : {false, true}) {
            const Clip::Bridge::RepairedRings full =
                Clip::Bridge::repairRings(c.subjects, parents, Clip::Bridge::RepairSearch::Full);
            ASSERT_FALSE(full.rings.empty());
            EXPECT_EQ(areaOf(full.rings), areaOf(united));
            for (const auto search :
                 {Clip::Bridge::RepairSearch::Shortcuts, Clip::Bridge::RepairSearch::Whole}) {
                SCOPED_TRACE(int(search));
                const Clip::Bridge::RepairedRings repaired =
                    Clip::Bridge::repairRings(c.subjects, parents, search);
                EXPECT_TRUE(repaired.rings == full.rings);
                EXPECT_EQ(repaired.parents, full.parents);
            }
        }
    }
    // The columns' parts join into one ring a band.
    const Clip::Bridge::RepairedRings joined =
        Clip::Bridge::repairRings(bandsInColumns(40, 40, 8), false);
    EXPECT_EQ(joined.rings.size(), 40u);
}

} // namespace

namespace {

// A large set's segments are laid out a piece of its rings at a time: points given twice in
// a row (amid a ring, and its last point again as its first) fall away as in the set given
// without them, wherever the pieces part, with short rings between that count for nothing.
TEST(RingRepairSearch, PointsGivenTwiceFallAwayAsInTheSetWithout)
{
    const std::vector<std::pair<std::string, Paths>> cases = {
        {"bands in columns", bandsInColumns(40, 40, 8)},
        {"touched squares", touchedSquares(91)},
    };
    for (const auto &[name, plain] : cases) {
        SCOPED_TRACE(name);
        Paths twice;
        std::size_t k = 0;
        for (const Path &ring : plain) {
            Path doubled;
            for (const ClipperLib::IntPoint &p : ring) {
                doubled.push_back(p);
                if (++k % 7 == 0)
                    doubled.push_back(p);
            }
            if (k % 5 == 0)
                doubled.push_back(doubled.front());
            twice.push_back(std::move(doubled));
            if (k % 11 == 0)
                twice.push_back({ring.front(), ring.front()});
        }
        for (const bool parents : {false, true}) {
            const Clip::Bridge::RepairedRings without = Clip::Bridge::repairRings(plain, parents);
            ASSERT_FALSE(without.rings.empty());
            const Clip::Bridge::RepairedRings with = Clip::Bridge::repairRings(twice, parents);
            EXPECT_TRUE(with.rings == without.rings);
            EXPECT_EQ(with.parents, without.parents);
        }
    }
}

} // namespace

namespace {

// Small sets where rings meet, each repaired on its own, below the size whose segments are
// written and split in pieces side by side: a large set of many copies of them, far apart,
// repairs into the same rings, cluster after cluster.
TEST(RingRepairSearch, LargeSetRepairsAsItsApartClustersOneByOne)
{
    const cInt u = static_cast<cInt>(kScale);
    const std::vector<Paths> clusters = {
        // One ring through its own vertex.
        {{{0, 0}, {2 * u, 0}, {u, u}, {2 * u, 2 * u}, {0, 2 * u}, {u, u}}},
        // Corners shared, sides overlapping both ways, a vertex amid another's side.
        {engineSquare(0, 0, 1), engineSquare(1, 1, 1), engineSquare(2, 0, 1)},
        {{{0, 0}, {2 * u, 0}, {2 * u, 2 * u}, {0, 2 * u}},
         {{2 * u, u}, {4 * u, u}, {4 * u, 3 * u}, {2 * u, 3 * u}},
         {{u, -2 * u}, {3 * u, -2 * u}, {3 * u, 0}, {u, 0}}},
        // Two parts of one rectangle meeting along a column line.
        cutAtAColumnLine(),
        // A hole touching its outer at a vertex, and a spike.
        {{{0, 0}, {4 * u, 0}, {4 * u, 4 * u}, {0, 4 * u}},
         {{0, 0}, {u, 3 * u}, {3 * u, 3 * u}, {3 * u, u}},
         {{5 * u, 0},
          {7 * u, 0},
          {7 * u, u},
          {8 * u, u},
          {7 * u, u},
          {7 * u, 2 * u},
          {5 * u, 2 * u}}},
    };
    const auto shifted = [](const Paths &rings, cInt dx, cInt dy) {
        Paths out = rings;
        for (Path &ring : out)
            for (IntPoint &p : ring) {
                p.X += dx;
                p.Y += dy;
            }
        return out;
    };
    Paths large;
    std::vector<Paths> apart;
    std::size_t points = 0;
    for (int k = 0; points < 3 * 20000; ++k) {
        // Clusters on a grid 16 units apart, the rows laid down in turn both ways.
        const int column = k % 64, row = k / 64;
        const cInt dx = (row % 2 == 0 ? column : 63 - column) * 16 * u, dy = row * 16 * u;
        apart.push_back(shifted(clusters[std::size_t(k) % clusters.size()], dx, dy));
        for (const Path &ring : apart.back()) {
            large.push_back(ring);
            points += ring.size();
        }
    }
    for (const auto search :
         {Clip::Bridge::RepairSearch::Shortcuts, Clip::Bridge::RepairSearch::Full,
          Clip::Bridge::RepairSearch::Whole}) {
        SCOPED_TRACE(int(search));
        Paths oneByOne;
        for (const Paths &cluster : apart)
            for (Path &ring : Clip::Bridge::repairRings(cluster, false, search).rings)
                oneByOne.push_back(std::move(ring));
        const Clip::Bridge::RepairedRings repaired =
            Clip::Bridge::repairRings(large, false, search);
        ASSERT_EQ(repaired.rings.size(), oneByOne.size());
        EXPECT_TRUE(repaired.rings == oneByOne);
    }
}

} // namespace
