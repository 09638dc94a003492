#pragma once

// An independent drop-cutter for the height-map tests. A tool (flat, ball or bull nose: a flat
// bottom of radius - cornerRadius rounded by a torus of cornerRadius) comes straight down over
// (x, y) onto a triangle list; the answer is the tip height at which it first touches, from the
// exact contact with every facet, edge and vertex in double precision. Written from the
// geometry alone, so the generator's drops can be checked against it. The drops are most of
// the height-map tests' time: DropCutterOracle.cpp is built optimised.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace droporacle {

struct Tool
{
    double radius = 1.0;
    double cornerRadius = 0.0; // 0 flat end, radius ball end, between a bull nose
};

inline Tool flatTool(double radius)
{
    return {radius, 0.0};
}
inline Tool ballTool(double radius)
{
    return {radius, radius};
}
inline Tool bullTool(double radius, double cornerRadius)
{
    return {radius, cornerRadius};
}

// Height of the cutting surface above the tip at distance r (<= radius) from the axis. Convex
// and non-decreasing in r, which makes the contact along an edge a concave maximum.
double profileHeight(const Tool &tool, double r);

struct Triangle
{
    glm::dvec3 a, b, c;
};

// The highest tip at which the tool over (x, y) touches the triangle, or nothing when the
// triangle lies outside its reach.
std::optional<double> dropOnTriangle(const Tool &tool, const Triangle &t, double x, double y);

// A part for the oracle: every triangle is asked, but only those whose XY box comes within the
// tool's reach, found through a coarse bin grid so that real meshes stay quick.
class DropCutter
{
public:
    // triangleVertices: three vertices (x, y, z each) per triangle.
    explicit DropCutter(const std::vector<float> &triangleVertices, double binSize = 2.0);

    // The tip height of the tool over (x, y), or nothing when no triangle lies in its reach.
    std::optional<double> drop(const Tool &tool, double x, double y) const;

    const std::vector<Triangle> &allTriangles() const { return triangles; }

private:
    int column(double x) const;
    int row(double y) const;

    double bin;
    std::vector<Triangle> triangles;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    int columns = 0;
    int rows = 0;
    std::vector<std::vector<std::uint32_t>> bins;
    mutable std::vector<std::uint32_t> stamp;
    mutable std::uint32_t generation = 0;
};

// A smooth relief over [-10, 10]^2 in 0.5 mm triangles (three vertices each): hills to 3.5 and
// hollows to 0.5, slopes up to 0.96.
std::vector<float> rollingRelief();

// The tool with its tip at p cuts into no triangle: nothing of the part lies more than
// tolerance inside it.
::testing::AssertionResult noGouge(const DropCutter &part, const Tool &tool, const glm::dvec3 &p,
                                   double tolerance);

// The tool with its tip at p rests on the part: it touches within tolerance and cuts into
// nothing. Over no part at all, p must lie at noPartZ.
::testing::AssertionResult restsOnPart(const DropCutter &part, const Tool &tool,
                                       const glm::dvec3 &p, double tolerance, double noPartZ);

} // namespace droporacle
