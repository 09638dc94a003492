// The relief job on an installed sample part: no tool of the operation reaches into the
// part, whatever tool went before it.
#include "ReliefScene.h"

#include <geometry/Box3.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace relieftest {
namespace {

using glm::dvec3;
using glm::vec3;
using toolpath::PathGenParams;

// Distance from p to the triangle abc (double precision, closest point by regions).
double pointTriangleDistance(const dvec3 &p, const dvec3 &a, const dvec3 &b, const dvec3 &c)
{
    // The dot products d1 to d6 place p along ab and ac as seen from a, b and c. They decide
    // whether a corner, an edge or the face is nearest. Take a (0,0,0), b (4,0,0) and c (0,4,0)
    // for the examples below.
    const dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return glm::length(ap);
    const dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return glm::length(bp);
    // Zero or less means that p lies on the outer side of edge ab. For p (2,-1,0), d1 is 8 and d3
    // is -8, so the nearest point is 8 / 16 = half way along, at distance 1.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    const dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return glm::length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    // The same for edge bc, whose parameter needs both differences: p (3,3,0) gives 16 / 32, the
    // point (2,2,0).
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    // Reached once corners and edges are ruled out, so the foot of p lies inside the triangle and
    // the three parts are its weights. For p (1,1,3) they are 128, 64 and 64, which gives the
    // point (1,1,0) and distance 3.
    const double denom = 1.0 / (va + vb + vc);
    const dvec3 q = a + ab * (vb * denom) + ac * (vc * denom);
    return glm::length(p - q);
}

TEST_F(ReliefTest, NoToolOfTheHeadReliefReachesIntoTheHead)
{
    // A tenth of its size, its top at the stock top: 21.6 x 36.2 mm, 8.3 mm high.
    const std::vector<vec3> soup = tenthSizeHead();
    if (soup.empty())
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    Mesh *head = addModel(soupModel(soup));

    // A ball of 1.5, then a ball of 0.5 and a bull nose of 2 with a 0.5 corner after it.
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    PathGenParams small = ballRequest(0.5f, 1.0f);
    small.finishing = true;
    small.stepOver = 80.0;
    PathGenParams bull = ballRequest(2.0f, 1.0f);
    bull.toolType = 4;
    bull.cornerRadius = 0.5f;
    bull.finishing = true;
    const cam::OperationResult made = relief({head}, q, {small, bull});
    ASSERT_EQ(made.code, 0);
    ASSERT_EQ(made.passes.size(), 3u);

    // Three corners in a row make a triangle, so triangle k starts at 3 * k here and has its
    // bounds at boxes[k]; the two lists must keep the same order.
    std::vector<dvec3> corners(soup.begin(), soup.end());
    std::vector<Box3> boxes;
    for (std::size_t k = 0; k + 2 < soup.size(); k += 3)
        boxes.push_back(Box3::fromPoints(glm::min(glm::min(soup[k], soup[k + 1]), soup[k + 2]),
                                         glm::max(glm::max(soup[k], soup[k + 1]), soup[k + 2])));
    // Indexed by the key of the passes, so the order has to be the main tool and then the
    // additional ones as they were passed.
    const PathGenParams *tools[] = {&q, &small, &bull};
    for (const auto &[key, paths] : made.passes) {
        const PathGenParams &t = *tools[key];
        SCOPED_TRACE("tool " + std::to_string(key));
        for (const auto &path : paths) {
            ASSERT_NE(path, nullptr);
            const std::vector<vec3> &points = path->positions;
            ASSERT_GT(points.size(), 100u);
            // About 150 points of each path are tested to limit the work: 1000 points give a
            // stride of 6 and 167 samples.
            const std::size_t stride = std::max<std::size_t>(1, points.size() / 150);
            double worst = std::numeric_limits<double>::max();
            // Spheres inside the tool: the ball itself, or for the bull nose its corner
            // radius at the axis and around the corner circle.
            const double rounding = t.toolType == 4 ? t.cornerRadius : t.toolRadius;
            // A path point is the tool's tip, so the sphere's centre sits one rounding radius
            // above it.
            std::vector<dvec3> offsets = {dvec3(0, 0, rounding)};
            if (t.toolType == 4)
                for (int a = 0; a < 12; ++a) {
                    const double angle = a * 3.14159265358979 / 6.0;
                    // For the bull nose of radius 2 with corner 0.5, twelve centres lie on a
                    // circle of radius 1.5, 30 degrees apart.
                    const double r = t.toolRadius - t.cornerRadius;
                    offsets.emplace_back(r * std::cos(angle), r * std::sin(angle), rounding);
                }
            for (std::size_t i = 0; i < points.size(); i += stride) {
                for (const dvec3 &offset : offsets) {
                    const dvec3 centre = dvec3(points[i]) + offset;
                    double nearest = std::numeric_limits<double>::max();
                    const vec3 c(centre);
                    // A triangle whose box is farther away than this on one axis is at least 0.5
                    // clear of the sphere, so skipping it cannot hide a collision.
                    const float reach = float(rounding) + 0.5f;
                    for (std::size_t k = 0; k < boxes.size(); ++k) {
                        const Box3 &b = boxes[k];
                        if (c.x + reach < b.min.x || c.x - reach > b.max.x ||
                            c.y + reach < b.min.y || c.y - reach > b.max.y ||
                            c.z + reach < b.min.z || c.z - reach > b.max.z)
                            continue;
                        nearest = std::min(nearest,
                                           pointTriangleDistance(centre, corners[3 * k],
                                                                 corners[3 * k + 1],
                                                                 corners[3 * k + 2]));
                    }
                    // The clearance of the sphere, negative where it reaches into the part: a ball
                    // of 1.5 with the surface at 1.47 gives -0.03 and fails. With no triangle
                    // near, the value stays huge and changes nothing.
                    worst = std::min(worst, nearest - rounding);
                }
            }
            EXPECT_GE(worst, -0.02) << "a tool centre closer to the part than its radius";
        }
    }
}

} // namespace
} // namespace relieftest
