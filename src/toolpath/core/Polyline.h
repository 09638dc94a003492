#pragma once

// The 2D polyline of the toolpath code: vertices (x, y, bulge) where the bulge of vertex i
// describes segment i (to vertex i + 1, or to vertex 0 from the last vertex of a closed
// polyline). |bulge| below 1e-5 is a straight line, otherwise an arc of signed sweep θ with
// bulge = tan(θ/4), positive counter-clockwise. Double for offsetting, float for the measures
// and the intersection search of preview and writer code.

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace cavc {

template <typename Real> using Vector2 = glm::vec<2, Real, glm::defaultp>;

// Positions equal and bulges zero below this, in both precisions.
template <typename Real> constexpr Real kPositionEps = Real(1e-5);
// Parameters, determinants and collapsed lengths.
template <typename Real> constexpr Real kRealThreshold = Real(1e-8);
// Clearance of an offset from its input and joining of offset pieces.
template <typename Real> constexpr Real kOffsetEps = Real(1e-4);
template <typename Real> constexpr Real kPi = Real(3.14159265358979323846);
template <typename Real> constexpr Real kTwoPi = Real(6.283185307179586);

template <typename Real> struct PolylineVertex
{
    Real x = Real(0);
    Real y = Real(0);
    Real bulge = Real(0);

    PolylineVertex() = default;
    PolylineVertex(Real px, Real py, Real b) : x(px), y(py), bulge(b) {}
    PolylineVertex(const Vector2<Real> &p, Real b) : x(p.x), y(p.y), bulge(b) {}

    Vector2<Real> pos() const { return {x, y}; }
    bool bulgeIsZero() const { return (bulge < 0 ? -bulge : bulge) < kPositionEps<Real>; }
    bool bulgeIsPos() const { return bulge > Real(0); }
    bool bulgeIsNeg() const { return bulge < Real(0); }
};

template <typename Real> class Polyline
{
public:
    using Vertex = PolylineVertex<Real>;

    bool closed = false;
    std::vector<Vertex> vertices;

    std::size_t size() const { return vertices.size(); }
    bool empty() const { return vertices.empty(); }
    Vertex &operator[](std::size_t i) { return vertices[i]; }
    const Vertex &operator[](std::size_t i) const { return vertices[i]; }
    Vertex &lastVertex() { return vertices.back(); }
    const Vertex &lastVertex() const { return vertices.back(); }
    // Segments: n for a closed polyline, n - 1 for an open one (0 below two vertices).
    std::size_t segmentCount() const
    {
        if (vertices.size() < 2)
            return 0;
        return closed ? vertices.size() : vertices.size() - 1;
    }

    // Plain append, no merging.
    void addVertex(Real x, Real y, Real bulge) { vertices.emplace_back(x, y, bulge); }
    void addVertex(const Vertex &v) { vertices.push_back(v); }

    // 0 when open or below two vertices; positive counter-clockwise.
    Real signedArea() const;
    // Sum of the segment lengths, the closing one included when closed.
    Real length() const;
    // Counter-clockwise turns of the closed polyline about point; 0 when open.
    int windingNumber(const Vector2<Real> &point) const;
    // Runs backwards over the same lines and arcs.
    void reverse();
};

using Path3d = Polyline<double>;
using Path3f = Polyline<float>;

// Replaces only the last vertex's bulge when v lies within eps of it in x and y.
template <typename Real>
void appendVertexMerging(Polyline<Real> &pline, const PolylineVertex<Real> &v, Real eps)
{
    if (!pline.vertices.empty()) {
        const PolylineVertex<Real> &last = pline.vertices.back();
        const Real dx = last.x - v.x;
        const Real dy = last.y - v.y;
        if ((dx < 0 ? -dx : dx) < eps && (dy < 0 ? -dy : dy) < eps) {
            pline.vertices.back().bulge = v.bulge;
            return;
        }
    }
    pline.vertices.push_back(v);
}

template <typename Real> std::size_t nextIndexWrapped(std::size_t i, const Polyline<Real> &pline)
{
    return i + 1 >= pline.size() ? 0 : i + 1;
}

template <typename Real> std::size_t prevIndexWrapped(std::size_t i, const Polyline<Real> &pline)
{
    return i == 0 ? pline.size() - 1 : i - 1;
}

// visitor(startIndex, endIndex) per segment, returning false to stop. A closed polyline is
// walked from its closing segment (n - 1, 0) on.
template <typename Real, typename Visitor>
void forEachSegment(const Polyline<Real> &pline, Visitor &&visitor)
{
    const std::size_t n = pline.size();
    if (n < 2)
        return;
    std::size_t i = pline.closed ? n - 1 : 0;
    std::size_t j = pline.closed ? 0 : 1;
    while (j < n) {
        if (!visitor(i, j))
            return;
        i = j;
        ++j;
    }
}

} // namespace cavc
