#pragma once

// CGAL's mesh slicer over a triangle soup, for the slicing tests of several programs: its
// templates compile once, optimised, in one object. The corners are welded by exact position,
// the soup oriented and made a surface mesh, as each test did by hand.

#include <array>
#include <memory>
#include <vector>

namespace fenrik::test {

class CgalSections
{
public:
    using Point = std::array<double, 3>;
    using Polyline = std::vector<Point>;

    // Three corners per triangle.
    explicit CgalSections(const std::vector<std::array<float, 3>> &corners);
    ~CgalSections();
    CgalSections(const CgalSections &) = delete;
    CgalSections &operator=(const CgalSections &) = delete;

    // CGAL's polylines where the plane a x + b y + c z + d = 0 cuts the mesh; closed ones end
    // on their first point.
    std::vector<Polyline> operator()(double a, double b, double c, double d) const;

private:
    struct Mesh;
    std::unique_ptr<Mesh> m_mesh;
};

} // namespace fenrik::test
