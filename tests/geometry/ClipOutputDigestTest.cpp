// The adapter's output, bit for bit, on inputs where its ring repair has work to do: rings
// touching at a vertex, holes touching themselves or their outer ring, collinear overlaps,
// pieces sharing an edge, vertices a rounding away from another ring's edge. Each result is
// reduced to a digest of every coordinate, ring length and nesting, recorded when the repair
// was known to be right; a change to the repair that moves a single unit or reorders a ring
// shows here. The results are also checked valid by Boost.Geometry.

#include "GeometryTestSupport.h"

#include <geometry/Clipper.h>
#include <geometry/internal/RingRepair.h>

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace GeometryTest;
using Clip::ClipType;
using Clip::FillRule;
using Clip::PathD;
using Clip::PathsD;

namespace {

// A track from a to b of the given half width with round ends, as the offset of its centre
// line gives it.
PathsD track(Clip::PointD a, Clip::PointD b, double halfWidth)
{
    return Clip::InflatePaths({{a, b}}, halfWidth, Clip::JoinType::Round, Clip::EndType::Round, 2.0,
                              4);
}

PathsD grid(double offset, double size, int side)
{
    PathsD out;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            out.push_back(square(i + offset, j + offset, size));
    return out;
}

// A fixed scatter (no distribution objects, whose output the library may choose).
class Scatter
{
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next(std::uint32_t below)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    std::uint32_t state_;
};

// Triangles with corners on a half-unit grid: at precision 0 crossings round onto vertices
// and next to edges all over the result, and snapping folds slivers over.
PathsD coarseTriangles(int count, std::uint32_t seed)
{
    Scatter scatter(seed);
    PathsD out;
    for (int k = 0; k < count; ++k) {
        PathD t;
        for (int n = 0; n < 3; ++n)
            t.push_back({scatter.next(81) / 2.0, scatter.next(81) / 2.0});
        if (signedArea(t) == 0.0)
            continue;
        if (signedArea(t) < 0.0)
            std::swap(t[1], t[2]);
        out.push_back(std::move(t));
    }
    return out;
}

// A region of pads and tracks cut into vertical slabs along x = 0, 2, 4, ...: the pieces
// share their edges along the cuts, with vertices of either side at other places on them.
PathsD slabPieces(const PathsD &region, double width, int count)
{
    PathsD out;
    for (int k = 0; k < count; ++k) {
        const PathsD piece = Clip::Intersection(region, {rect(k * width - 10, -10, width, 40)},
                                                FillRule::NonZero, 4);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

PathsD padsAndTracks()
{
    PathsD out;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            out.push_back(circle(i * 2.0, j * 3.0, 0.7, 48));
    for (int j = 0; j < 4; ++j) {
        const PathsD t = track({0, j * 3.0}, {10, j * 3.0 + 1.0}, 0.2);
        out.insert(out.end(), t.begin(), t.end());
    }
    // Pads that just touch one another's outline at a vertex.
    out.push_back(square(20, 0, 1));
    out.push_back(square(21, 1, 1));
    out.push_back(square(21, -1, 1));
    return out;
}

PathsD boolean(ClipType type, const PathsD &subjects, const PathsD &clips, FillRule rule,
               int precision = 4)
{
    Clip::ClipperD clipper(precision);
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    PathsD out;
    EXPECT_TRUE(clipper.Execute(type, rule, out));
    return out;
}

Clip::Paths64 toInteger(const PathsD &paths, double scale)
{
    Clip::Paths64 out;
    for (const PathD &path : paths) {
        Clip::Path64 p;
        for (const Clip::PointD &q : path)
            p.push_back({std::llround(q.x * scale), std::llround(q.y * scale)});
        out.push_back(std::move(p));
    }
    return out;
}

PathsD toDouble(const Clip::Paths64 &paths)
{
    PathsD out;
    for (const Clip::Path64 &path : paths) {
        PathD p;
        for (const Clip::Point64 &q : path)
            p.push_back({double(q.x), double(q.y)});
        out.push_back(std::move(p));
    }
    return out;
}

struct DigestCase
{
    std::string name;
    // Adds the result to the digest and gives the rings to be checked for validity.
    std::function<PathsD(Digest &)> run;
    std::uint64_t digest;
};

std::vector<DigestCase> digestCases()
{
    const PathD bowTie{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}};
    const PathD notch{{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {3, 4}, {0, 4}};
    const auto paths = [](PathsD out) {
        return [out](Digest &d) {
            d.add(out);
            return out;
        };
    };
    return {
        {"corner touch",
         paths(Clip::Union({square(0, 0, 1), square(1, 1, 1)}, FillRule::NonZero, 4)),
         0xc16bd582e3e38247},
        {"ring through itself", paths(Clip::Union({bowTie}, FillRule::NonZero, 4)),
         0x504accca2c5282c7},
        {"notch to the centre", paths(Clip::Union({notch}, FillRule::NonZero, 4)),
         0x9cb75d1c4735c52a},
        // A diamond hole whose corners touch the outer ring's edges.
        {"hole touching its outer",
         paths(Clip::Difference({square(0, 0, 2)}, {{{1, 0}, {2, 1}, {1, 2}, {0, 1}}},
                                FillRule::NonZero, 4)),
         0x131b50639809ca41},
        // Two triangular holes sharing a corner: one hole through a point twice.
        {"hole touching itself",
         paths(Clip::Difference({square(0, 0, 4)},
                                {{{1, 1}, {2, 2}, {1, 3}}, {{2, 2}, {3, 1}, {3, 3}}},
                                FillRule::NonZero, 4)),
         0x4b6e2c2c0e811b3e},
        // Rectangles whose edges overlap along part of a line, and one inside another's edge.
        {"collinear overlap",
         paths(Clip::Union({rect(0, 0, 2, 1), rect(1, 1, 2, 1)}, {rect(2.5, 0, 1, 1)},
                           FillRule::NonZero, 4)),
         0x26be50e2eec46cb8},
        {"xor spikes",
         paths(boolean(ClipType::Xor, {rect(0, 0, 2, 2), rect(2, 0, 2, 2)}, {rect(1, 0, 2, 2)},
                       FillRule::EvenOdd)),
         0xb58a94318b997707},
        {"xor through its own vertex",
         paths(boolean(ClipType::Xor, {{{1.1, 0}, {0, 0.2}, {0, 0}}},
                       {{{0, 0.2}, {0, -0.1}, {0.2, 0}, {1.1, -0.4}}}, FillRule::NonZero)),
         0x21b809e4d0f0becd},
        {"difference pieces sharing an edge",
         paths(boolean(
             ClipType::Difference, {{{40, 21}, {18, 3}, {14, 38}, {34, 1}, {0, 35}}},
             {{{23, 35}, {21, 36}, {16, 31}, {13, 22}, {26, 9}, {18, 22}, {38, 27}, {28, 24}}},
             FillRule::NonZero)),
         0xd8cc148daf599d9c},
        {"slabs sharing their cut edges",
         paths(Clip::Union(slabPieces(padsAndTracks(), 2.0, 12), FillRule::NonZero, 4)),
         0x53e0c7a8c512692c},
        {"pads and tracks", paths(Clip::Union(padsAndTracks(), FillRule::NonZero, 4)),
         0xc50a56a172503034},
        {"coarse triangles 200", paths(Clip::Union(coarseTriangles(200, 87), FillRule::NonZero, 0)),
         0x3a7839ab4aa7b5e1},
        {"coarse triangles 400 a",
         paths(
             Clip::Union(coarseTriangles(200, 83), coarseTriangles(200, 84), FillRule::NonZero, 0)),
         0x00680df9509d63cf},
        {"coarse triangles 400 b",
         paths(Clip::Union(coarseTriangles(400, 86), FillRule::NonZero, 0)), 0xda3fa211344a1c70},
        // Holes in every cell; large enough for the two searches to run side by side.
        {"grid with holes",
         paths(Clip::Union(grid(0.0, 0.8, 80), grid(0.5, 0.8, 80), FillRule::NonZero, 4)),
         0x2b978941526d167a},
        {"grid merged",
         paths(Clip::Union(grid(0.0, 1.0, 30), grid(0.5, 1.0, 30), FillRule::NonZero, 4)),
         0x8fd2db9aadcc8d48},
        {"nesting tree",
         [](Digest &d) {
             Clip::ClipperD clipper(4);
             clipper.AddSubject(
                 {square(0, 0, 10), square(2, 2, 2), square(6, 6, 2), square(0, 10, 1)});
             clipper.AddClip({square(1, 1, 8)});
             clipper.AddSubject({square(3, 3, 4)});
             Clip::PolyTreeD tree;
             EXPECT_TRUE(clipper.Execute(ClipType::Xor, FillRule::EvenOdd, tree));
             d.add(tree);
             PathsD rings;
             std::vector<const Clip::PolyTreeD *> open{&tree};
             while (!open.empty()) {
                 const Clip::PolyTreeD *node = open.back();
                 open.pop_back();
                 for (const auto &child : *node) {
                     rings.push_back(child->Polygon());
                     open.push_back(child.get());
                 }
             }
             return rings;
         },
         0x01e8ad2ad550fb41},
        {"grid tree",
         [](Digest &d) {
             Clip::ClipperD clipper(4);
             clipper.AddSubject(grid(0.0, 0.8, 12));
             clipper.AddClip(grid(0.5, 0.8, 12));
             Clip::PolyTreeD tree;
             EXPECT_TRUE(clipper.Execute(ClipType::Union, FillRule::NonZero, tree));
             d.add(tree);
             return PathsD{};
         },
         0x0c487790b4f0de16},
        {"integer union",
         [](Digest &d) {
             const Clip::Paths64 out =
                 Clip::Union(toInteger(padsAndTracks(), 1000.0), FillRule::NonZero);
             d.add(out);
             return toDouble(out);
         },
         0x1caa83dce7e5776b},
        // Offsets that meet at a vertex, and one of a notch whose sides meet.
        {"offsets touching",
         paths(Clip::InflatePaths({square(0, 0, 1), square(3, 0, 1)}, 1.0, Clip::JoinType::Miter,
                                  Clip::EndType::Polygon, 2.0, 4)),
         0xd11a0dce0ec03500},
        {"offset of a notch",
         paths(Clip::InflatePaths({notch}, -0.25, Clip::JoinType::Round, Clip::EndType::Polygon,
                                  2.0, 4)),
         0x4c65fb076adfb6c8},
        {"offset of pads and tracks",
         paths(Clip::InflatePaths(padsAndTracks(), 0.15, Clip::JoinType::Round,
                                  Clip::EndType::Polygon, 2.0, 4)),
         0x147b0cbe56403a26},
        {"simplified union",
         paths(Clip::SimplifyPaths(Clip::Union(padsAndTracks(), FillRule::NonZero, 4), 0.01, true)),
         0xcc1cfc589d9a4a75},
    };
}

TEST(ClipOutputDigest, TrickyInputsGiveTheRecordedRings)
{
    for (const DigestCase &c : digestCases()) {
        SCOPED_TRACE(c.name);
        Digest digest;
        const PathsD rings = c.run(digest);
        EXPECT_EQ(invalidReason(rings), "");
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llx",
                      static_cast<unsigned long long>(digest.value()));
        EXPECT_EQ(digest.value(), c.digest) << "digest " << hex;
    }
}

// The repair on its own, on rings no engine would hand over in this form.
TEST(ClipOutputDigest, RepairOfRawRingsGivesTheRecordedRings)
{
    using ClipperLib::Path;
    using ClipperLib::Paths;
    struct Raw
    {
        std::string name;
        Paths rings;
        std::uint64_t digest;
        std::uint64_t withParents;
    };
    // A square whose lower edge runs just past a triangle's tip, beside a crowd of small
    // triangles: the tip is the last point of its cell that the edge passes over.
    Paths crowd = {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
                   {{999, 0}, {990, -30}, {999, -30}}};
    for (int k = 0; k < 12; ++k) {
        const ClipperLib::cInt x = 960 + 3 * k;
        crowd.push_back({{x, -20}, {x + 2, -20}, {x + 1, -18}});
    }
    const std::vector<Raw> raws = {
        // Two squares given apart though they share an edge, run in opposite directions.
        {"shared edge",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
         0x1e2d38272852e928,
         0x04039330b99480a0},
        // A square with a spike out along a line and back.
        {"spike",
         {{{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}}},
         0xf6a6c8ca037a9bee,
         0xbd15e5fc2325e626},
        // A corner of one square on the middle of another's edge.
        {"vertex on an edge",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 4}, {16, 4}, {16, 6}}},
         0x4c7fe1005f7d44a3,
         0x1b1ecfc88aa45753},
        // A vertex a unit beside the edge it lay on before rounding.
        {"vertex beside an edge",
         {{{0, 0}, {1000, 1}, {1000, 500}, {0, 500}}, {{500, -300}, {700, 0}, {500, 0}}},
         0x8ad9b4403e00501c,
         0x84a5904dca31b014},
        // An outer ring, its hole touching it at a vertex, an island in the hole.
        {"nesting with a touch",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
          {{0, 50}, {50, 90}, {90, 50}, {50, 10}},
          {{40, 40}, {60, 40}, {60, 60}, {40, 60}}},
         0xc21d94f6f73a249b,
         0x150248f067ff37d2},
        {"tip at the end of a crowded cell", crowd, 0x01cf434ff3591107, 0xd9ca179e3278667f},
        // Repeated points and a ring too small to bound anything.
        {"repeats",
         {{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}, {{5, 5}, {6, 6}}},
         0x94319c50ae3f38a0,
         0xfc3b9885d8fa7518},
    };
    for (const Raw &raw : raws) {
        SCOPED_TRACE(raw.name);
        for (const bool parents : {false, true}) {
            const Clip::Bridge::RepairedRings out = Clip::Bridge::repairRings(raw.rings, parents);
            Digest digest;
            Clip::Paths64 rings;
            for (const Path &ring : out.rings) {
                Clip::Path64 p;
                for (const ClipperLib::IntPoint &q : ring)
                    p.push_back({q.X, q.Y});
                rings.push_back(std::move(p));
            }
            digest.add(rings);
            for (const int parent : out.parents)
                digest.add(std::uint64_t(std::int64_t(parent)));
            EXPECT_EQ(invalidReason(toDouble(rings)), "");
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%016llx",
                          static_cast<unsigned long long>(digest.value()));
            EXPECT_EQ(digest.value(), parents ? raw.withParents : raw.digest) << "digest " << hex;
        }
    }
}

} // namespace
