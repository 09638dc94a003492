#pragma once

// Value types of the clipping adapter: points, paths, the result tree and the option enums.
// Doubles are millimetres; integer paths are scaled by the operation that made them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Clip {

struct Point64
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Point64 &a, const Point64 &b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point64 &a, const Point64 &b) { return !(a == b); }
};

struct PointD
{
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PointD &a, const PointD &b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const PointD &a, const PointD &b) { return !(a == b); }
};

using Path64 = std::vector<Point64>;
using Paths64 = std::vector<Path64>;
using PathD = std::vector<PointD>;
using PathsD = std::vector<PathD>;

enum class ClipType { Intersection, Union, Difference, Xor };
enum class FillRule { EvenOdd, NonZero, Positive, Negative };
enum class JoinType { Square, Round, Miter };
// Polygon offsets closed paths; the others treat every path as open: Joined offsets both sides
// of a closed line, Butt, Square and Round cap the ends of an open one.
enum class EndType { Polygon, Joined, Butt, Square, Round };
enum class PointInPolygonResult { IsOn, IsInside, IsOutside };

// One node of a clipping result tree: the root has no polygon, its children are outer
// boundaries, theirs holes, and so on. Children are owned by their parent.
template <typename PathT>
class PolyPath
{
public:
    PolyPath() = default;
    PolyPath(const PolyPath &) = delete;
    PolyPath &operator=(const PolyPath &) = delete;

    const PathT &Polygon() const { return polygon_; }
    const PolyPath *Parent() const { return parent_; }
    std::size_t Count() const { return children_.size(); }
    const PolyPath *Child(std::size_t index) const { return children_.at(index).get(); }
    // Level 0 is the root, 1 an outer boundary, 2 a hole in it, 3 an island in that hole.
    unsigned Level() const;
    bool IsHole() const;

    PolyPath *AddChild(PathT polygon);
    void Clear() { children_.clear(); }

    auto begin() const { return children_.cbegin(); }
    auto end() const { return children_.cend(); }

private:
    const PolyPath *parent_ = nullptr;
    PathT polygon_;
    std::vector<std::unique_ptr<PolyPath>> children_;
};

extern template class PolyPath<PathD>;
extern template class PolyPath<Path64>;

using PolyPathD = PolyPath<PathD>;
using PolyPath64 = PolyPath<Path64>;
using PolyTreeD = PolyPathD;
using PolyTree64 = PolyPath64;

} // namespace Clip
