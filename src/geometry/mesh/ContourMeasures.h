#pragma once

// Small measures the GPU previews take of sliced contours: an algebraic circle fit and the
// local radius of a closed contour, the determinants of a 3x3 solve, point lists to clipper
// paths, a contour record at a height, and the orders they sort and deduplicate with.
// Plain values, any thread.

#include "MeshGather.h"

#include "../Clipper.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace geometry {

// Radius and centre of a fitted circle; all zero when the fit failed.
struct CircleFit
{
    float radius = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
};

// The least-squares circle x² + y² + Dx + Ey + F = 0 through the points, solved in double.
// Fails for fewer than three points, points on a line (determinant below 1e-18) or no real
// radius. Unlike the hyper fit of the arc fitter this one is exact for points on a circle and
// cheap, which is all the previews ask of it.
CircleFit fitCircle(const std::vector<glm::vec2> &points);

// The same least-squares circle: (centre x, centre y, squared radius), the squared radius not
// checked. Empty for fewer than three points or a determinant whose size is below
// minDeterminant (points on a line) or not a number.
std::optional<glm::dvec3> kasaCircle(const std::vector<glm::dvec2> &points, double minDeterminant);

// The radius of the circle fitted to the eleven points around index a of a closed contour of
// n points (a - 5 .. a + 5, wrapping). 0 when the fit fails, n is not above 0 or exceeds the
// contour.
float localRadius(const std::vector<glm::dvec2> &contour, std::int64_t n, std::int64_t a);

// Determinant of the 3x3 matrix given row by row.
double det3(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7,
            double m8);
// Determinant of m (row-major) with column k (0, 1 or 2) replaced by b; divided by det(m) it
// is the k-th unknown of m x = b. Throws GeometryError for another k.
double cramerDeterminant(const std::array<double, 9> &m, const std::array<double, 3> &b, int k);

// The points as one path, none dropped, merged or reordered (z left out).
Clip::PathD pathFromPoints(const std::vector<glm::dvec2> &points);
Clip::PathD pathFromFloatPoints(const std::vector<glm::vec2> &points);
Clip::PathD pathFromFloatPoints3(const std::vector<glm::vec3> &points);

struct HeightContour
{
    std::uint8_t counterClockwise = 0;
    std::uint8_t clockwise = 0;
    std::vector<glm::vec3> points;
};

// The path's points at height z (narrowed to float), with the two flags as given.
HeightContour contourAtHeight(float z, const Clip::PathD &path, bool clockwise,
                              bool counterClockwise);

struct AbsLess
{
    bool operator()(float a, float b) const { return std::abs(a) < std::abs(b); }
};

// Keys of paths by the absolute area of their paths, smaller first; every key compared must
// be in the map (std::out_of_range otherwise).
template <typename Key> struct MappedPathAreaLess
{
    const std::map<Key, Clip::PathD> &paths;
    bool operator()(const Key &a, const Key &b) const
    {
        return std::abs(Clip::Area(paths.at(a))) < std::abs(Clip::Area(paths.at(b)));
    }
};

struct PathAreaGreater
{
    bool operator()(const Clip::PathD &a, const Clip::PathD &b) const
    {
        return std::abs(Clip::Area(a)) > std::abs(Clip::Area(b));
    }
};

// By x, y deciding where x lie within 0.001.
struct PointXYLess
{
    bool operator()(const glm::dvec2 &a, const glm::dvec2 &b) const
    {
        return std::abs(a.x - b.x) < 0.001 ? a.y < b.y : a.x < b.x;
    }
};

// By lowest z, the highest deciding where the lowest lie within 0.001.
struct TriangleZRangeLess
{
    bool operator()(const TriangleRecord &a, const TriangleRecord &b) const
    {
        return std::abs(a.zMin - b.zMin) < 0.001f ? a.zMax < b.zMax : a.zMin < b.zMin;
    }
};

// Contour-tree nodes (anything with an area field), larger first.
struct ContourNodeAreaGreater
{
    template <typename Node> bool operator()(const Node &a, const Node &b) const
    {
        return a.area > b.area;
    }
};

// x, y, z of the first vertex, then of the second and the third.
using TriangleKey = std::array<float, 9>;

// Triangles by their first coordinate that differs by tolerance or more; triangles whose nine
// coordinates all lie within tolerance are one key (same vertex order only).
struct TolerantTriangleLess
{
    float tolerance = 0.001f;
    bool operator()(const TriangleKey &a, const TriangleKey &b) const
    {
        for (std::size_t k = 0; k < a.size(); ++k)
            if (std::abs(a[k] - b[k]) >= tolerance)
                return a[k] < b[k];
        return false;
    }
};

} // namespace geometry
