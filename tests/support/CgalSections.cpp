/*
 * Cuts a triangle mesh with planes and returns the cuts as polylines, using CGAL. The constructor
 * welds a flat list of corners into an indexed soup, orients it, builds a surface mesh and sets up
 * one slicer over it; operator() then queries that slicer.
 */
#include "support/CgalSections.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <iterator>
#include <map>

namespace fenrik::test {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

struct CgalSections::Mesh
{
    CgalMesh mesh;
    // Refers to mesh, so it is declared after it and destroyed before it.
    std::unique_ptr<CGAL::Polygon_mesh_slicer<CgalMesh, Kernel>> slicer;
};

CgalSections::CgalSections(const std::vector<std::array<float, 3>> &corners)
    : m_mesh(std::make_unique<Mesh>())
{
    // Index in points of each distinct corner, matched by exact float values: two triangles
    // sharing an edge bring six corners but four points.
    std::map<std::array<float, 3>, std::size_t> welded;
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<std::size_t, 3>> faces;
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::array<std::size_t, 3> f{};
        for (std::size_t c = 0; c < 3; ++c) {
            const std::array<float, 3> &p = corners[i + c];
            const auto inserted = welded.emplace(p, points.size());
            if (inserted.second)
                points.emplace_back(p[0], p[1], p[2]);
            f[c] = inserted.first->second;
        }
        faces.push_back(f);
    }
    // The mesh builder needs neighbouring faces wound consistently, so orientation comes first; it
    // may duplicate points where the surface is not manifold.
    CGAL::Polygon_mesh_processing::orient_polygon_soup(points, faces);
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, faces, m_mesh->mesh);
    m_mesh->slicer = std::make_unique<CGAL::Polygon_mesh_slicer<CgalMesh, Kernel>>(m_mesh->mesh);
}

CgalSections::~CgalSections() = default;

// The plane is a*x + b*y + c*z + d = 0, so a cut at z = 2 is (0, 0, 1, -2). A closed contour
// repeats its first point at the end.
std::vector<CgalSections::Polyline> CgalSections::operator()(double a, double b, double c,
                                                             double d) const
{
    std::vector<std::vector<Kernel::Point_3>> lines;
    (*m_mesh->slicer)(Kernel::Plane_3(a, b, c, d), std::back_inserter(lines));
    std::vector<Polyline> out;
    out.reserve(lines.size());
    for (const auto &line : lines) {
        Polyline &polyline = out.emplace_back();
        polyline.reserve(line.size());
        for (const Kernel::Point_3 &p : line)
            polyline.push_back({p.x(), p.y(), p.z()});
    }
    return out;
}

} // namespace fenrik::test
