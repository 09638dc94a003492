// Plane slicing of triangle soups: closed cuts must be valid regions (checked by Boost.Geometry)
// whose area equals a reference taken triangle by triangle, without any chaining or nesting;
// borders of open meshes must stay open chains.

#include "GeometryTestSupport.h"

#include <geometry/mesh/PlaneSlicing.h>
#include <import/mesh/StlReader.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Soup = std::vector<glm::vec3>;

void addQuad(Soup &soup, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d)
{
    soup.insert(soup.end(), {a, b, c, a, c, d});
}

// Axis-aligned box, outward normals (counter-clockwise seen from outside).
void addBox(Soup &soup, glm::vec3 lo, glm::vec3 hi)
{
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    addQuad(soup, p[0], p[3], p[2], p[1]);
    addQuad(soup, p[4], p[5], p[6], p[7]);
    addQuad(soup, p[0], p[1], p[5], p[4]);
    addQuad(soup, p[1], p[2], p[6], p[5]);
    addQuad(soup, p[2], p[3], p[7], p[6]);
    addQuad(soup, p[3], p[0], p[4], p[7]);
}

// Surface of revolution around z from a closed profile (r, z) given counter-clockwise in the
// (r, z) half plane, so normals point outward. skip leaves out one column of quads (a slit).
void addRevolution(Soup &soup, const std::vector<glm::vec2> &profile, int around,
                   glm::vec3 centre = glm::vec3(0.0f), int skip = -1)
{
    auto at = [&](std::size_t k, int j) {
        const double a = 2.0 * M_PI * (j % around) / around;
        const glm::vec2 rz = profile[k % profile.size()];
        return centre + glm::vec3(static_cast<float>(rz.x * std::cos(a)),
                                  static_cast<float>(rz.x * std::sin(a)), rz.y);
    };
    for (int j = 0; j < around; ++j) {
        if (j == skip)
            continue;
        for (std::size_t k = 0; k < profile.size(); ++k) {
            const glm::vec3 a = at(k, j), b = at(k, j + 1), c = at(k + 1, j + 1), d = at(k + 1, j);
            if (profile[k].x == 0.0f)
                soup.insert(soup.end(), {a, c, d});
            else if (profile[(k + 1) % profile.size()].x == 0.0f)
                soup.insert(soup.end(), {a, b, c});
            else
                addQuad(soup, a, b, c, d);
        }
    }
}

std::vector<glm::vec2> circleProfile(float cr, float r, int steps)
{
    std::vector<glm::vec2> profile;
    for (int i = 0; i < steps; ++i) {
        const double a = -M_PI / 2 + 2.0 * M_PI * i / steps;
        profile.emplace_back(cr + r * static_cast<float>(std::cos(a)),
                             r * static_cast<float>(std::sin(a)));
    }
    return profile;
}

// A sphere's profile: from the south pole up the right half circle to the north pole.
std::vector<glm::vec2> sphereProfile(float r, int steps)
{
    std::vector<glm::vec2> profile;
    for (int i = 0; i <= steps; ++i) {
        const double a = -M_PI / 2 + M_PI * i / steps;
        profile.emplace_back(i == 0 || i == steps ? 0.0f : r * static_cast<float>(std::cos(a)),
                             r * static_cast<float>(std::sin(a)));
    }
    return profile;
}

// Net area of the cut at h, triangle by triangle: each crossing triangle gives one segment,
// turned by the triangle's outward normal so that material lies on its left.
double referenceArea(const Soup &soup, float h)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < soup.size(); i += 3) {
        const glm::dvec3 c[3] = {soup[i], soup[i + 1], soup[i + 2]};
        std::vector<glm::dvec2> ends;
        for (int k = 0; k < 3; ++k) {
            const glm::dvec3 &a = c[k], &b = c[(k + 1) % 3];
            if ((a.z < h) != (b.z < h) && a.z != b.z) {
                const double t = (h - a.z) / (b.z - a.z);
                ends.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            }
        }
        if (ends.size() != 2)
            continue;
        const glm::dvec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
        const glm::dvec2 along(-n.y, n.x);
        glm::dvec2 p = ends[0], q = ends[1];
        if (glm::dot(q - p, along) < 0.0)
            std::swap(p, q);
        area += 0.5 * (p.x * q.y - q.x * p.y);
    }
    return area;
}

using GeometryTest::closedPaths;

std::vector<std::vector<SlicePolygon>> slice(const Soup &soup, const std::vector<float> &planes,
                                             float spacing = 0.0f)
{
    std::vector<std::vector<SlicePolygon>> polygons(planes.size());
    sliceTrianglesAtPlanes(soup, planes, spacing, polygons);
    return polygons;
}

std::vector<float> evenPlanes(float first, float spacing, int count)
{
    std::vector<float> planes;
    for (int i = 0; i < count; ++i)
        planes.push_back(first + spacing * static_cast<float>(i));
    return planes;
}

// Every plane's cut is closed, forms a valid region and has the reference area.
void expectValidRegions(const Soup &soup, const std::vector<float> &planes, float spacing)
{
    const auto polygons = slice(soup, planes, spacing);
    for (std::size_t i = 0; i < planes.size(); ++i) {
        SCOPED_TRACE("plane " + std::to_string(planes[i]));
        for (const SlicePolygon &p : polygons[i]) {
            ASSERT_TRUE(p.isClosed());
            EXPECT_EQ(p.clockwise, !p.outer);
        }
        const Clip::PathsD paths = closedPaths(polygons[i]);
        EXPECT_EQ(GeometryTest::invalidReason(paths), "");
        const double expected = referenceArea(soup, planes[i]);
        const double area = GeometryTest::nestedArea(paths);
        EXPECT_NEAR(area, expected, 1e-3 * std::max(std::abs(expected), 1e-9));
    }
}

TEST(PlaneSlicing, ClosedCutsAreValidRegionsWithTheReferenceArea)
{
    struct Case
    {
        const char *what;
        Soup soup;
        float first, spacing;
        int count;
    };
    Soup torus, nested, near, sphere, boxes;
    addRevolution(torus, circleProfile(10.0f, 3.0f, 24), 48);
    // A ring with a ball in its hole: outer, hole, island at mid height.
    addRevolution(nested, circleProfile(10.0f, 3.0f, 24), 48);
    addRevolution(nested, sphereProfile(4.0f, 24), 48);
    // Two boxes 0.003 apart: their cuts stay two loops.
    addBox(near, {0, 0, 0}, {5, 5, 5});
    addBox(near, {5.003f, 0, 0}, {10, 5, 5});
    addRevolution(sphere, sphereProfile(7.0f, 40), 64, {1.5f, -2.0f, 3.0f});
    addBox(boxes, {0, 0, 0}, {4, 4, 4});
    addBox(boxes, {1, 1, 1}, {3, 3, 3}); // a box whose outward faces point in: a cavity
    for (std::size_t i = boxes.size() - 36; i < boxes.size(); i += 3)
        std::swap(boxes[i + 1], boxes[i + 2]);
    const Case cases[] = {
        {"torus", torus, -2.9f, 0.25f, 24},
        {"ring around a ball", nested, -3.9f, 0.3f, 27},
        {"boxes 0.003 apart", near, 0.1f, 0.5f, 10},
        {"sphere", sphere, -3.9f, 0.1f, 137},
        {"box with a cavity", boxes, 0.5f, 0.5f, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectValidRegions(c.soup, evenPlanes(c.first, c.spacing, c.count), c.spacing);
        expectValidRegions(c.soup, evenPlanes(c.first, c.spacing, c.count), 0.0f);
    }
}

TEST(PlaneSlicing, KeepsContoursApartThatRoundToTheSameGrid)
{
    Soup soup;
    addBox(soup, {0, 0, 0}, {5, 5, 5});
    addBox(soup, {5.003f, 0, 0}, {10, 5, 5});
    const auto polygons = slice(soup, {2.5f});
    ASSERT_EQ(polygons[0].size(), 2u);
    for (const SlicePolygon &p : polygons[0]) {
        EXPECT_TRUE(p.isClosed());
        EXPECT_TRUE(p.outer);
        EXPECT_FALSE(p.clockwise);
    }
}

// An unwelded seam (the corners of one face moved 0.002 mm) leaves a crack that is bridged;
// a gap wider than the crack width stays an open chain.
TEST(PlaneSlicing, BridgesCracksButNotGaps)
{
    for (const float shift : {0.002f, 0.05f}) {
        SCOPED_TRACE(shift);
        Soup soup;
        addBox(soup, {0, 0, 0}, {5, 5, 5});
        // The last face (x = 0) moves away from its neighbours.
        for (std::size_t i = soup.size() - 6; i < soup.size(); ++i)
            soup[i].x -= shift;
        const auto polygons = slice(soup, {2.5f});
        const bool crack = shift < 1.0f / 128.0f;
        // Bridged: one closed square. Not: the moved face's cut and the rest, both open.
        ASSERT_EQ(polygons[0].size(), crack ? 1u : 2u);
        for (const SlicePolygon &cut : polygons[0])
            EXPECT_EQ(cut.isClosed(), crack);
        if (crack) {
            EXPECT_EQ(GeometryTest::invalidReason(closedPaths(polygons[0])), "");
            EXPECT_NEAR(GeometryTest::nestedArea(closedPaths(polygons[0])), 25.0, 0.02);
        }
    }
}

TEST(PlaneSlicing, NestsMidHeightCutOfRingAndBall)
{
    Soup soup;
    addRevolution(soup, circleProfile(10.0f, 3.0f, 24), 48);
    addRevolution(soup, sphereProfile(4.0f, 24), 48);
    const auto polygons = slice(soup, {0.01f});
    ASSERT_EQ(polygons[0].size(), 3u);
    int outers = 0;
    for (const SlicePolygon &p : polygons[0])
        outers += p.outer ? 1 : 0;
    EXPECT_EQ(outers, 2); // the ring's outside and the ball; the ring's inside is a hole
}

// Open surfaces give open chains ending at the border, never a closed loop.
TEST(PlaneSlicing, OpenMeshesGiveOpenChains)
{
    Soup sheet;
    addQuad(sheet, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10});
    const auto sheetCut = slice(sheet, {3.0f});
    ASSERT_EQ(sheetCut[0].size(), 1u);
    const SlicePolygon &line = sheetCut[0][0];
    EXPECT_FALSE(line.isClosed());
    ASSERT_EQ(line.points.size(), 3u); // through the quad's diagonal
    const float xs[] = {line.points.front().x, line.points.back().x};
    EXPECT_FLOAT_EQ(std::min(xs[0], xs[1]), 0.0f);
    EXPECT_FLOAT_EQ(std::max(xs[0], xs[1]), 10.0f);

    // A torus with one column of quads cut away: every cut through it is one open chain.
    Soup slit;
    addRevolution(slit, circleProfile(10.0f, 3.0f, 24), 48, glm::vec3(0.0f), 0);
    const auto cuts = slice(slit, evenPlanes(-2.9f, 0.5f, 12));
    for (const auto &plane : cuts) {
        for (const SlicePolygon &p : plane) {
            EXPECT_FALSE(p.isClosed());
            EXPECT_NE(p.points.front(), p.points.back());
        }
    }
    // The plane through the ring's middle meets the tube twice: two chains, both open.
    EXPECT_EQ(slice(slit, {0.01f})[0].size(), 2u);
}

// Octahedron with corners at centre +- r along each axis, outward normals.
void addOctahedron(Soup &soup, glm::vec3 centre, float r)
{
    const glm::vec3 x(r, 0, 0), y(0, r, 0), z(0, 0, r);
    const glm::vec3 ring[4] = {centre + x, centre + y, centre - x, centre - y};
    for (int k = 0; k < 4; ++k) {
        const glm::vec3 a = ring[k], b = ring[(k + 1) % 4];
        soup.insert(soup.end(), {a, b, centre + z, b, a, centre - z});
    }
}

// Prism over a counter-clockwise convex ring from z0 to z1, outward normals.
void addPrism(Soup &soup, const std::vector<glm::vec2> &ring, float z0, float z1)
{
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 a = ring[k], b = ring[(k + 1) % n];
        addQuad(soup, {a, z0}, {b, z0}, {b, z1}, {a, z1});
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        soup.insert(soup.end(), {{ring[0], z0}, {ring[k + 1], z0}, {ring[k], z0}});
        soup.insert(soup.end(), {{ring[0], z1}, {ring[k], z1}, {ring[k + 1], z1}});
    }
}

// The soup with its triangles in reverse order and in a fixed shuffle: chaining must not
// depend on the order the cuts come in.
std::vector<Soup> triangleOrders(const Soup &soup)
{
    const std::size_t count = soup.size() / 3;
    std::vector<std::size_t> reversed(count), shuffled(count);
    for (std::size_t t = 0; t < count; ++t) {
        reversed[t] = count - 1 - t;
        shuffled[t] = (t * 7 + 3) % count;
    }
    std::vector<Soup> orders{soup};
    for (const auto &order : {reversed, shuffled}) {
        if (std::set<std::size_t>(order.begin(), order.end()).size() != count)
            continue; // 7 shares a factor with the count
        Soup o;
        for (std::size_t t : order)
            o.insert(o.end(), soup.begin() + static_cast<long>(3 * t),
                     soup.begin() + static_cast<long>(3 * t + 3));
        orders.push_back(o);
    }
    return orders;
}

// Meshes where more than two triangles meet on an edge or solids touch at a corner: each
// closed cut is a simple loop, together a valid region of the expected area, and the cuts on
// no loop are open chains between the expected ends; nothing is lost or closed by guessing.
TEST(PlaneSlicing, NonManifoldMeshesGiveSimpleLoopsAndOpenChains)
{
    struct Case
    {
        const char *what;
        Soup soup;
        float h;
        std::size_t loops;
        double area;
        std::vector<std::pair<glm::vec2, glm::vec2>> openEnds;
    };
    Soup edgeShared, cornerShared, fin, finTwoSided, holeTouching;
    addBox(edgeShared, {0, 0, 0}, {1, 1, 1});
    addBox(edgeShared, {1, 1, 0}, {2, 2, 1});
    addOctahedron(cornerShared, {0, 0, 0}, 1.0f);
    addOctahedron(cornerShared, {2, 0, 0}, 1.0f);
    // A sheet standing on the box's vertical edge at (1, 1), one triangle thick on each side.
    addBox(fin, {0, 0, 0}, {1, 1, 1});
    addQuad(fin, {1, 1, 0}, {3, 3, 0}, {3, 3, 1}, {1, 1, 1});
    // The same sheet on both sides of the box, and a second box on the far end of the sheet.
    addBox(finTwoSided, {0, 0, 0}, {1, 1, 1});
    addQuad(finTwoSided, {1, 1, 0}, {2, 2, 0}, {2, 2, 1}, {1, 1, 1});
    addQuad(finTwoSided, {0, 0, 0}, {-1, -1, 0}, {-1, -1, 1}, {0, 0, 1});
    addBox(finTwoSided, {2, 2, 0}, {3, 3, 1});
    // A box with a triangular cavity whose vertical edge is the box's edge at (0, 0): the cut
    // is a square with a hole touching its outline at that corner.
    addBox(holeTouching, {0, 0, 0}, {4, 4, 1});
    Soup cavity;
    addPrism(cavity, {{0, 0}, {2, 1}, {1, 2}}, 0.0f, 1.0f);
    for (std::size_t i = 0; i < cavity.size(); i += 3)
        std::swap(cavity[i + 1], cavity[i + 2]);
    holeTouching.insert(holeTouching.end(), cavity.begin(), cavity.end());
    const Case cases[] = {
        {"two boxes on one edge", edgeShared, 0.5f, 2, 2.0, {}},
        {"two boxes on one edge, cut through its end", edgeShared, 1.0f, 2, 2.0, {}},
        {"two octahedra on one corner", cornerShared, 0.0f, 2, 4.0, {}},
        {"two octahedra above the corner", cornerShared, 0.25f, 2, 4.0 * 0.75 * 0.75, {}},
        {"box with a fin", fin, 0.5f, 1, 1.0, {{{1, 1}, {3, 3}}}},
        {"boxes joined by fins",
         finTwoSided,
         0.5f,
         2,
         2.0,
         {{{1, 1}, {2, 2}}, {{0, 0}, {-1, -1}}}},
        {"hole touching the outline", holeTouching, 0.5f, 2, 16.0 - 1.5, {}},
    };
    for (const Case &c : cases) {
        for (const Soup &soup : triangleOrders(c.soup)) {
            SCOPED_TRACE(c.what);
            const auto polygons = slice(soup, {c.h});
            std::size_t loops = 0;
            std::vector<std::pair<glm::vec2, glm::vec2>> openEnds;
            for (const SlicePolygon &p : polygons[0]) {
                if (!p.isClosed()) {
                    glm::vec2 a(p.points.front()), b(p.points.back());
                    if (b.x < a.x)
                        std::swap(a, b);
                    openEnds.emplace_back(a, b);
                    continue;
                }
                ++loops;
                EXPECT_EQ(p.clockwise, !p.outer);
                // Simple: no point twice but the closing one.
                std::vector<std::array<float, 2>> seen;
                for (std::size_t k = 0; k + 1 < p.points.size(); ++k)
                    seen.push_back({p.points[k].x, p.points[k].y});
                std::sort(seen.begin(), seen.end());
                EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end())
                    << "a loop passes a point twice";
            }
            EXPECT_EQ(loops, c.loops);
            const Clip::PathsD paths = closedPaths(polygons[0]);
            EXPECT_EQ(GeometryTest::invalidReason(paths), "");
            EXPECT_NEAR(GeometryTest::nestedArea(paths), c.area, 1e-5);
            std::vector<std::pair<glm::vec2, glm::vec2>> expected = c.openEnds;
            for (auto &e : expected) {
                if (e.second.x < e.first.x)
                    std::swap(e.first, e.second);
            }
            auto byX = [](const auto &a, const auto &b) { return a.first.x < b.first.x; };
            std::sort(openEnds.begin(), openEnds.end(), byX);
            std::sort(expected.begin(), expected.end(), byX);
            ASSERT_EQ(openEnds.size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(openEnds[k].first, expected[k].first);
                EXPECT_EQ(openEnds[k].second, expected[k].second);
            }
        }
    }
}

// Corners on the plane count as above it.
TEST(PlaneSlicing, CutsTrianglesWithCornersOnBothSides)
{
    const Soup tilted = {{0, 0, 0}, {10, 0, 10}, {0, 10, 5}};
    struct Case
    {
        const char *what;
        Soup soup;
        float h;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"lowest corner on the plane", tilted, 0.0f, 0},
        {"highest corner on the plane", tilted, 10.0f, 0},
        {"middle corner on the plane", tilted, 5.0f, 1},
        {"across", tilted, 2.0f, 1},
        {"flat triangle", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 1.0f, 0},
        {"below the model", tilted, -1.0f, 0},
        {"above the model", tilted, 11.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<SlicePolygon>> polygons(1);
        const auto cut = sliceTrianglesAtPlanes(c.soup, {c.h}, c.h, polygons);
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].size(), c.triangles);
        EXPECT_EQ(polygons[0].size(), c.triangles);
    }
    // Through the middle corner: from that corner to the opposite edge's midpoint.
    std::vector<std::vector<SlicePolygon>> polygons(1);
    sliceTrianglesAtPlanes(tilted, {5.0f}, 0.0f, polygons);
    ASSERT_EQ(polygons[0][0].points.size(), 2u);
    std::vector<glm::vec3> ends = polygons[0][0].points;
    std::sort(ends.begin(), ends.end(), [](auto a, auto b) { return a.x < b.x; });
    EXPECT_EQ(ends[0], glm::vec3(0, 10, 5));
    EXPECT_EQ(ends[1], glm::vec3(5, 0, 5));

    // A box cut at its top gives its outline, cut at its bottom nothing.
    Soup box;
    addBox(box, {0, 0, 0}, {4, 3, 2});
    const auto cuts = slice(box, {0.0f, 2.0f});
    EXPECT_TRUE(cuts[0].empty());
    ASSERT_EQ(cuts[1].size(), 1u);
    EXPECT_TRUE(cuts[1][0].isClosed());
    EXPECT_DOUBLE_EQ(GeometryTest::nestedArea(closedPaths(cuts[1])), 12.0);
}

TEST(PlaneSlicing, PlaneOrderDoesNotLoseTriangles)
{
    Soup soup;
    addRevolution(soup, sphereProfile(5.0f, 16), 24);
    const std::vector<float> ascending = evenPlanes(-4.5f, 1.0f, 10);
    std::vector<float> descending(ascending.rbegin(), ascending.rend());
    const auto up = slice(soup, ascending);
    const auto down = slice(soup, descending);
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        SCOPED_TRACE(ascending[i]);
        const auto &a = up[i];
        const auto &b = down[ascending.size() - 1 - i];
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(GeometryTest::nestedArea(closedPaths(a)),
                    GeometryTest::nestedArea(closedPaths(b)), 1e-9);
        EXPECT_NEAR(GeometryTest::nestedArea(closedPaths(a)), referenceArea(soup, ascending[i]),
                    1e-3 * referenceArea(soup, ascending[i]));
    }
    // Planes that claim an even spacing they do not have still get every triangle.
    const std::vector<float> uneven = {-4.5f, -4.0f, 0.0f, 0.2f, 3.9f};
    const auto claimed = slice(soup, uneven, 0.5f);
    for (std::size_t i = 0; i < uneven.size(); ++i)
        EXPECT_NEAR(GeometryTest::nestedArea(closedPaths(claimed[i])),
                    referenceArea(soup, uneven[i]), 1e-3 * referenceArea(soup, uneven[i]));
}

TEST(PlaneSlicing, RefusesInputItCannotSlice)
{
    const Soup triangle = {{0, 0, 0}, {1, 0, 2}, {0, 1, 1}};
    const float nan = std::nanf("");
    struct Case
    {
        const char *what;
        Soup soup;
        std::vector<float> planes;
        std::size_t polygonLists;
    };
    const Case cases[] = {
        {"no planes", triangle, {}, 0},
        {"no triangles", {}, {1.0f}, 1},
        {"points not in threes", {{0, 0, 0}, {1, 0, 2}}, {1.0f}, 1},
        {"a plane that is no number", triangle, {1.0f, nan}, 2},
        {"polygon lists of another size", triangle, {1.0f}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<SlicePolygon>> polygons(c.polygonLists);
        const auto cut = sliceTrianglesAtPlanes(c.soup, c.planes, 0.0f, polygons);
        EXPECT_EQ(cut.size(), c.planes.size());
        for (const auto &plane : cut)
            EXPECT_TRUE(plane.empty());
        for (const auto &plane : polygons)
            EXPECT_TRUE(plane.empty());
    }
    // A triangle with a corner that is no number is left out; the others are cut.
    Soup mixed = triangle;
    mixed.insert(mixed.end(), {{0, 0, 0}, {nan, 0, 2}, {0, 1, 1}});
    std::vector<std::vector<SlicePolygon>> polygons(1);
    EXPECT_EQ(sliceTrianglesAtPlanes(mixed, {1.5f}, 0.0f, polygons)[0].size(), 1u);
}

SlicePolygon ring(std::vector<glm::vec2> corners)
{
    SlicePolygon p;
    for (glm::vec2 c : corners)
        p.points.emplace_back(c.x, c.y, 0.0f);
    p.points.push_back(p.points.front());
    return p;
}

SlicePolygon square(float x, float y, float side, bool cw = false)
{
    std::vector<glm::vec2> c = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (cw)
        std::reverse(c.begin(), c.end());
    return ring(c);
}

TEST(SlicePolygonNesting, EvenOddNestingAndOrientation)
{
    struct Case
    {
        const char *what;
        std::vector<SlicePolygon> polygons;
        std::vector<bool> outer;
    };
    const Case cases[] = {
        {"one clockwise square", {square(0, 0, 1, true)}, {true}},
        {"square in a square", {square(0, 0, 10, true), square(2, 2, 2)}, {true, false}},
        {"three nested",
         {square(2, 2, 6), square(0, 0, 10), square(4, 4, 2, true)},
         {false, true, true}},
        {"side by side", {square(0, 0, 1), square(2, 0, 1, true)}, {true, true}},
        // The test ray from (0, 0) runs through the diamond's left and right corners.
        {"ray through the corners of a diamond beside",
         {square(0, 0, 1), ring({{3, 0}, {4, -1}, {5, 0}, {4, 1}})},
         {true, true}},
        // ... and through the corner of a diamond around it.
        {"ray through the corner of a diamond around",
         {square(0, 0, 1), ring({{-10, 0}, {0, -10}, {10, 0}, {0, 10}})},
         {false, true}},
        {"ray along a horizontal edge",
         {square(0, 0, 1), ring({{-5, -5}, {3, -5}, {3, 0}, {6, 0}, {6, 5}, {-5, 5}})},
         {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SlicePolygon> polygons = c.polygons;
        classifyPlanePolygons(polygons);
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(polygons[i].outer, c.outer[i]);
            EXPECT_EQ(polygons[i].clockwise, !c.outer[i]);
            const double area = GeometryTest::nestedArea(closedPaths({polygons[i]}));
            EXPECT_EQ(area > 0.0, c.outer[i]) << "turned the wrong way";
        }
        EXPECT_EQ(GeometryTest::invalidReason(closedPaths(polygons)), "");
    }
}

// Whether every edge of the soup is shared by exactly two triangles, corners compared exactly.
bool isClosedManifold(const Soup &soup)
{
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> uses;
    for (std::size_t i = 0; i + 2 < soup.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = soup[i + k], b = soup[i + (k + 1) % 3];
            std::array<float, 3> p{a.x, a.y, a.z}, q{b.x, b.y, b.z};
            if (q < p)
                std::swap(p, q);
            ++uses[{p, q}];
        }
    }
    return std::all_of(uses.begin(), uses.end(), [](const auto &u) { return u.second == 2; });
}

// Installed sample parts that are closed two-manifolds: every cut is closed, valid and has the
// reference area. Parts with borders or edges of more than two faces are left out.
TEST(PlaneSlicing, SlicesInstalledSampleParts)
{
    const char *names[] = {"/usr/share/opencascade/data/stl/bearing.stl",
                           "/usr/share/opencascade/data/stl/head.stl",
                           "/usr/share/opencascade/data/stl/propeller.stl",
                           "/usr/share/opencascade/data/stl/shape.stl",
                           "/usr/share/opencascade/data/stl/motor.stl",
                           "/usr/share/opencascade/data/stl/video_part.stl"};
    int sliced = 0;
    for (const char *name : names) {
        QFile file(QString::fromUtf8(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        SCOPED_TRACE(name);
        const QByteArray bytes = file.readAll();
        MeshData mesh;
        ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), mesh),
                  StlReadFailure::None);
        Soup soup;
        soup.reserve(mesh.indices.size());
        float zMin = INFINITY, zMax = -INFINITY;
        for (std::uint32_t index : mesh.indices) {
            soup.push_back(mesh.positions[index]);
            zMin = std::min(zMin, soup.back().z);
            zMax = std::max(zMax, soup.back().z);
        }
        if (!isClosedManifold(soup))
            continue;
        const float spacing = (zMax - zMin) / 40.0f;
        expectValidRegions(soup, evenPlanes(zMin + spacing * 0.5037f, spacing, 40), spacing);
        ++sliced;
    }
    if (sliced == 0)
        GTEST_SKIP() << "no closed OpenCASCADE STL samples installed";
}

} // namespace
