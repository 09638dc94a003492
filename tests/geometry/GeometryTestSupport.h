#pragma once

// Shapes and independent checks for the geometry tests. Areas and validity come from
// Boost.Geometry, so a fault shared by the adapter and its engine still shows.

#include <geometry/ClipTypes.h>
#include <geometry/Polyline.h>
#include <geometry/mesh/SlicePolygon.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GeometryTest {

// Axis-aligned rectangle from (x, y) to (x + w, y + h), counter-clockwise unless cw is set.
Clip::PathD rect(double x, double y, double w, double h, bool cw = false);
Clip::PathD square(double x, double y, double side, bool cw = false);
// A circle about (cx, cy) of n vertices from angle 0, counter-clockwise unless cw is set.
Clip::PathD circle(double cx, double cy, double r, int n, bool cw = false);
// A comb of `teeth` unit-wide teeth rising 10 from a base 2 tall at (0, 0), one tooth every
// 2 along x: a long ring of many short edges, like a board's copper region, wider than tall.
Clip::PathD comb(int teeth);
Polyline rectPolyline(double x, double y, double w, double h, bool cw = false, bool close = true);
Clip::PathD toPath(const Polyline &polyline);
// The closed slice polygons by x and y, without their repeated last point; open ones are left
// out.
Clip::PathsD closedPaths(const std::vector<SlicePolygon> &polygons);
Polyline toPolyline(const Clip::PathD &path);
// Shoelace area with wrap-around: positive counter-clockwise.
double signedArea(const Clip::PathD &path);

// Area of the region of a path set by Boost.Geometry: rings nested by containment at every
// depth, the outers (which may overlap) less their holes, with the islands in those holes
// again, less their holes ... (NonZero for rings of one turn in a hole that do not cross it).
double regionArea(const Clip::PathsD &paths);
// Area of the paths read as one multi-polygon: counter-clockwise outers, each clockwise hole in
// the smallest outer holding it, so an outer inside a hole counts again (even-odd nesting).
double nestedArea(const Clip::PathsD &paths);
// Area of the union / difference / intersection of two such regions, by Boost.
double boostUnionArea(const Clip::PathsD &a, const Clip::PathsD &b);
double boostDifferenceArea(const Clip::PathsD &a, const Clip::PathsD &b);
double boostIntersectionArea(const Clip::PathsD &a, const Clip::PathsD &b);

// Area of a region offset by delta with round joins, by Boost.Geometry's buffer.
double boostOffsetArea(const Clip::PathsD &region, double delta);
// The same two of paths read as nestedArea reads them (islands in holes kept): the area either
// holds beyond the other, and the buffer's area.
double boostNestedApartArea(const Clip::PathsD &a, const Clip::PathsD &b);
double boostNestedOffsetArea(const Clip::PathsD &region, double delta);
// Area of a region's opening by radius: shrunk by it and grown back, by Boost.Geometry's
// buffer with circlePoints points to a circle.
double boostOpeningArea(const Clip::PathsD &region, double radius, int circlePoints);

// The ring directly around each ring by Boost.Geometry: the smallest ring of the other
// orientation whose filled area covers it, -1 for none (brute force over every pair).
std::vector<int> boostRingParents(const Clip::PathsD &rings);

// Empty when the paths form a valid multi-polygon (counter-clockwise outers, clockwise holes
// inside them, no self-intersection); otherwise Boost's reason.
std::string invalidReason(const Clip::PathsD &paths);

// Smallest distance from point to the polyline/ring edges.
double distanceToRing(const Clip::PointD &p, const Clip::PathD &ring);
// Smallest distance between the edges of two rings (0 when they cross).
double ringDistance(const Clip::PathD &a, const Clip::PathD &b);
bool ringsCross(const Clip::PathD &a, const Clip::PathD &b);
bool isSimpleRing(const Clip::PathD &ring);

// FNV-1a over 64-bit words: results pinned bit for bit.
class Digest
{
public:
    void add(std::uint64_t word)
    {
        for (int k = 0; k < 8; ++k) {
            value_ ^= (word >> (8 * k)) & 0xffu;
            value_ *= 0x100000001b3ull;
        }
    }
    void add(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(const Clip::PathsD &paths)
    {
        add(std::uint64_t(paths.size()));
        for (const Clip::PathD &path : paths) {
            add(std::uint64_t(path.size()));
            for (const Clip::PointD &p : path) {
                add(p.x);
                add(p.y);
            }
        }
    }
    void add(const Clip::Paths64 &paths)
    {
        add(std::uint64_t(paths.size()));
        for (const Clip::Path64 &path : paths) {
            add(std::uint64_t(path.size()));
            for (const Clip::Point64 &p : path) {
                add(std::uint64_t(p.x));
                add(std::uint64_t(p.y));
            }
        }
    }
    // Depth first, each node's ring then its children.
    void add(const Clip::PolyTreeD &node)
    {
        add(std::uint64_t(node.Count()));
        add(Clip::PathsD{node.Polygon()});
        for (const auto &child : node)
            add(*child);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

} // namespace GeometryTest
