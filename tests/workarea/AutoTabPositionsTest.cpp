// Where automatic tabs go on a contour: on the straight stretches of mostly straight outlines,
// the longest first and no more than fit, else evenly along the whole outline.
#include <workarea/AutoTabPositions.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/view/ModelLoader.h>

#include <QFileInfo>
#include <QString>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using workarea::autoTabPositions;
using workarea::ContourSegment;
using workarea::kTabsByDistance;
using workarea::kTabsByNumber;

constexpr float kWidth = 5.0f;

// Counter-clockwise from the origin, as four segments.
std::vector<ContourSegment> rectangle(float w, float h)
{
    const glm::vec3 a(0, 0, 0), b(w, 0, 0), c(w, h, 0), d(0, h, 0);
    return {{a, b}, {b, c}, {c, d}, {d, a}};
}

std::vector<ContourSegment> circle(float radius, int chords)
{
    std::vector<ContourSegment> out;
    for (int i = 0; i < chords; ++i) {
        const double a0 = 2.0 * M_PI * i / chords, a1 = 2.0 * M_PI * (i + 1) / chords;
        out.emplace_back(glm::vec3(radius * std::cos(a0), radius * std::sin(a0), 0),
                         glm::vec3(radius * std::cos(a1), radius * std::sin(a1), 0));
    }
    return out;
}

void expectPoints(const std::vector<glm::vec3> &got, const std::vector<glm::vec3> &want,
                  float tolerance = 1e-3f)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_LE(glm::distance(got[i], want[i]), tolerance)
            << "tab " << i << " at " << got[i].x << " " << got[i].y << " " << got[i].z;
}

// The number of tabs on each side of a rectangle, in path order.
std::vector<int> perSide(const std::vector<glm::vec3> &tabs, float w, float h)
{
    std::vector<int> sides(4, 0);
    for (const glm::vec3 &p : tabs) {
        if (std::abs(p.y) < 1e-3f)
            ++sides[0];
        else if (std::abs(p.x - w) < 1e-3f)
            ++sides[1];
        else if (std::abs(p.y - h) < 1e-3f)
            ++sides[2];
        else if (std::abs(p.x) < 1e-3f)
            ++sides[3];
    }
    return sides;
}

TEST(AutoTabPositions, ByNumberOnTheStraightSidesLongestFirst)
{
    const auto r = rectangle(100, 50);
    expectPoints(autoTabPositions(r, kTabsByNumber, 4, 0, kWidth),
                 {{50, 0, 0}, {100, 24.75f, 0}, {50.25f, 50, 0}, {0, 25.25f, 0}});
    expectPoints(autoTabPositions(r, kTabsByNumber, 2, 0, kWidth), {{50, 0, 0}, {50.25f, 50, 0}});
    const std::vector<glm::vec3> six = autoTabPositions(r, kTabsByNumber, 6, 0, kWidth);
    EXPECT_EQ(perSide(six, 100, 50), (std::vector<int>{2, 1, 2, 1}));
    expectPoints({six[3], six[4]}, {{75.125f, 50, 0}, {25.375f, 50, 0}});
    // A count below one places nothing.
    EXPECT_TRUE(autoTabPositions(r, kTabsByNumber, 0.5f, 0, kWidth).empty());
    EXPECT_TRUE(autoTabPositions(r, kTabsByNumber, -3, 0, kWidth).empty());
}

TEST(AutoTabPositions, ShortSidesHoldNoMoreTabsThanWidths)
{
    // Dealt 3, 2, 3, 2; the short sides hold one each, the two left over go to the longest.
    const std::vector<glm::vec3> tabs =
        autoTabPositions(rectangle(100, 8), kTabsByNumber, 10, 0, kWidth);
    ASSERT_EQ(tabs.size(), 10u);
    EXPECT_EQ(perSide(tabs, 100, 8), (std::vector<int>{3, 1, 5, 1}));
}

TEST(AutoTabPositions, ByDistanceOnEachStraightSide)
{
    const std::vector<glm::vec3> tabs =
        autoTabPositions(rectangle(100, 50), kTabsByDistance, 0, 30, kWidth);
    EXPECT_EQ(perSide(tabs, 100, 50), (std::vector<int>{3, 1, 3, 1}));
    expectPoints({tabs[0], tabs[1], tabs[2]}, {{17, 0, 0}, {50, 0, 0}, {83, 0, 0}});
    // A spacing below the width is the width.
    EXPECT_EQ(autoTabPositions(rectangle(100, 50), kTabsByDistance, 0, 1, kWidth).size(),
              std::size_t(19 + 9 + 19 + 9));
}

TEST(AutoTabPositions, CurvedOutlinesEvenlyAlongTheirLength)
{
    // 72 chords of 4.4 mm: no stretch a tab wide, so evenly at 1/6, 1/2 and 5/6 of the way.
    const std::vector<glm::vec3> tabs =
        autoTabPositions(circle(50, 72), kTabsByNumber, 3, 0, kWidth);
    ASSERT_EQ(tabs.size(), 3u);
    for (const glm::vec3 &p : tabs)
        EXPECT_NEAR(glm::length(p), 50.0f, 0.2f);
    auto angle = [](const glm::vec3 &p) {
        const double a = std::atan2(p.y, p.x);
        return a < 0 ? a + 2 * M_PI : a;
    };
    // Thinning ends the outline short of its start, so a third of the kept length apart, the
    // first half of that from the start.
    const double step = angle(tabs[1]) - angle(tabs[0]);
    EXPECT_NEAR(angle(tabs[2]) - angle(tabs[1]), step, 0.01);
    EXPECT_NEAR(angle(tabs[0]), step / 2, 0.01);
    EXPECT_NEAR(step, 2 * M_PI / 3, 0.05);
    // Another layout: every point kept half a width apart.
    const std::vector<glm::vec3> kept = autoTabPositions(circle(50, 72), 2, 0, 0, kWidth);
    EXPECT_GT(kept.size(), 100u);
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_GE(glm::distance(kept[i], kept[i - 1]), kWidth * 0.5f - 1e-4f);
    // ... but on mostly straight outlines such a layout places none.
    EXPECT_TRUE(autoTabPositions(rectangle(100, 50), 2, 4, 0, kWidth).empty());
}

TEST(AutoTabPositions, OpenAndTinyContours)
{
    const std::vector<ContourSegment> line = {{{0, 0, 0}, {100, 0, 0}}};
    expectPoints(autoTabPositions(line, kTabsByNumber, 2, 0, kWidth), {{25, 0, 0}, {75, 0, 0}});
    // One piece: nothing to spread over.
    EXPECT_TRUE(autoTabPositions({{{0, 0, 0}, {0.9f, 0, 0}}}, kTabsByNumber, 2, 0, kWidth).empty());
    // Two pieces shorter than a tab: evenly over the points.
    expectPoints(autoTabPositions({{{0, 0, 0}, {1.1f, 0, 0}}}, kTabsByNumber, 2, 0, kWidth),
                 {{0.275f, 0, 0}, {0.825f, 0, 0}});
    EXPECT_TRUE(autoTabPositions({}, kTabsByNumber, 2, 0, kWidth).empty());
    EXPECT_TRUE(autoTabPositions({{{1, 1, 0}, {1, 1, 0}}}, kTabsByNumber, 2, 0, kWidth).empty());
}

// The closed outlines of an installed drawing, each as its line pieces in path order.
std::vector<std::vector<ContourSegment>> drawingOutlines(const char *path)
{
    std::vector<std::vector<ContourSegment>> outlines;
    if (!QFileInfo::exists(QString::fromUtf8(path)))
        return outlines;
    ModelLoader loader;
    for (Mesh *root : loader.load(QString::fromUtf8(path).toStdWString(), 0, false)) {
        std::unique_ptr<Mesh> owned(root);
        root->updateMatrixWorld();
        root->traverse([&](Mesh *mesh) {
            if (mesh->kind != MeshKind::Shape || !mesh->geometry)
                return;
            const std::vector<glm::vec3> &p = mesh->geometry->position.values;
            std::vector<ContourSegment> pieces;
            for (std::size_t i = 0; i + 1 < p.size(); i += 2)
                pieces.emplace_back(p[i], p[i + 1]);
            if (pieces.size() >= 3 &&
                glm::distance(pieces.front().first, pieces.back().second) < 1e-3f)
                outlines.push_back(std::move(pieces));
        });
    }
    return outlines;
}

double distanceToPieces(const glm::vec3 &p, const std::vector<ContourSegment> &pieces)
{
    double best = 1e30;
    for (const auto &[a, b] : pieces) {
        const glm::dvec3 da(a), ab(glm::dvec3(b) - da), pd(p);
        const double l2 = glm::dot(ab, ab);
        const double t = l2 > 0 ? std::clamp(glm::dot(pd - da, ab) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, glm::length(pd - (da + t * ab)));
    }
    return best;
}

TEST(AutoTabPositions, RealOutlinesGetTheTabsAskedForOnTheirStraightStretches)
{
    const char *const drawings[] = {"/usr/share/librecad/library/misc/t-part.dxf",
                                    "/usr/share/librecad/library/block/block10.dxf",
                                    "/usr/share/librecad/library/block/block21.dxf",
                                    "/usr/share/librecad/library/sheets/A4V.dxf"};
    std::size_t straightOutlines = 0, outlines = 0;
    for (const char *drawing : drawings)
        for (const std::vector<ContourSegment> &pieces : drawingOutlines(drawing)) {
            SCOPED_TRACE(drawing);
            double total = 0.0, straight = 0.0;
            for (const auto &[a, b] : pieces) {
                const double l = glm::distance(a, b);
                total += l;
                // Pieces well over a tab wide: straight stretches whatever their neighbours.
                if (l >= 2.0 * kWidth)
                    straight += l;
            }
            if (total < 20.0 * kWidth)
                continue;
            ++outlines;
            const std::vector<glm::vec3> tabs =
                autoTabPositions(pieces, kTabsByNumber, 4, 0, kWidth);
            EXPECT_EQ(tabs.size(), 4u);
            for (const glm::vec3 &p : tabs)
                EXPECT_LE(distanceToPieces(p, pieces), 1e-3);
            // About one tab every 30 mm of straight stretch.
            const std::vector<glm::vec3> spaced =
                autoTabPositions(pieces, kTabsByDistance, 0, 30, kWidth);
            EXPECT_GE(spaced.size(), 1u);
            EXPECT_LE(double(spaced.size()), total / 30.0 + double(pieces.size()));
            if (straight < 0.8 * total)
                continue;
            ++straightOutlines;
            // On a straight stretch: half a tab away from every corner.
            for (const glm::vec3 &p : tabs)
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    const ContourSegment &in = pieces[i];
                    const ContourSegment &out = pieces[(i + 1) % pieces.size()];
                    const glm::vec3 d0 = glm::normalize(in.second - in.first);
                    const glm::vec3 d1 = glm::normalize(out.second - out.first);
                    if (glm::dot(d0, d1) < std::cos(0.0873f)) {
                        EXPECT_GE(glm::distance(p, in.second), kWidth * 0.5f - 1e-3f)
                            << "tab at " << p.x << " " << p.y;
                    }
                }
        }
    if (outlines == 0)
        GTEST_SKIP() << "no drawings installed";
    EXPECT_GT(straightOutlines, 0u);
}

} // namespace
