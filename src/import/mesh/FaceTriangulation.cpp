/*
 * Splits one polygon face into triangles and appends their vertex numbers to the caller's list,
 * keeping the polygon's winding. Triangles, convex quads and faces without a usable projected area
 * take short routes. Other faces are projected onto a coordinate plane and triangulated with their
 * edges as constraints, after which markNesting tells the inside from the outside. The corner
 * index stored in each vertex leads from the flat result back to the caller's numbers.
 */
#include "mesh/internal/FaceTriangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <utility>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// A vertex knows its corner; points made where constraints cross know none.
constexpr std::size_t kNoCorner = static_cast<std::size_t>(-1);
struct CornerInfo
{
    std::size_t corner = kNoCorner;
};
// A face knows how many polygon edges lie between it and the outside.
struct FaceInfo
{
    // -1 marks a face the flood fill has not reached, so markNesting needs a triangulation it has
    // not run on before.
    int nesting = -1;
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<CornerInfo, Kernel>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using Point = Kernel::Point_2;

// Nesting levels by flood fill from the infinite face: crossing a
// constrained edge goes one level deeper. Odd levels lie inside.
void markNesting(Cdt &cdt)
{
    // Faces waiting behind a constrained edge, lowest level first. One face can be queued from
    // several sides; the first visit sets its level and later ones are skipped.
    std::deque<std::pair<Cdt::Face_handle, int>> pending{{cdt.infinite_face(), 0}};
    while (!pending.empty()) {
        auto [start, level] = pending.front();
        pending.pop_front();
        if (start->info().nesting != -1)
            continue;
        std::deque<Cdt::Face_handle> region{start};
        start->info().nesting = level;
        while (!region.empty()) {
            const Cdt::Face_handle f = region.front();
            region.pop_front();
            for (int i = 0; i < 3; ++i) {
                const Cdt::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(Cdt::Edge(f, i))) {
                    pending.emplace_back(n, level + 1);
                } else {
                    n->info().nesting = level;
                    region.push_back(n);
                }
            }
        }
    }
}

// Gives n - 2 triangles around corner 0: five corners give 0 1 2, 0 2 3 and 0 3 4. Writing k + 1 <
// n keeps the unsigned arithmetic from wrapping when n is 0.
void fan(std::size_t n, const std::uint32_t *numbers, std::vector<std::uint32_t> &out)
{
    for (std::size_t k = 1; k + 1 < n; ++k)
        out.insert(out.end(), {numbers[0], numbers[k], numbers[k + 1]});
}

} // namespace

// numbers must hold one entry per corner, in the same order. Entries already in out stay; fewer
// than three corners add nothing.
void triangulateFace(const std::vector<glm::vec3> &corners, const std::uint32_t *numbers,
                     std::vector<std::uint32_t> &out)
{
    const std::size_t n = corners.size();
    if (n < 3)
        return;
    if (n == 3) {
        out.insert(out.end(), {numbers[0], numbers[1], numbers[2]});
        return;
    }
    // Newell's normal: the polygon's plane, whatever its shape.
    glm::dvec3 normal(0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec3 a(corners[i]), b(corners[(i + 1) % n]);
        normal += glm::dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                             (a.x - b.x) * (a.y + b.y));
    }
    // Drop the axis the plane faces most; the projection keeps the shape.
    const glm::dvec3 m(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
    // A unit square in the xy plane sums to a normal of length 2 along z, so z is dropped and u, v
    // become x, y.
    const int drop = m.x >= m.y && m.x >= m.z ? 0 : m.y >= m.z ? 1 : 2;
    const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
    std::vector<Point> points;
    points.reserve(n);
    double area = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(corners[i][u], corners[i][v]);
    for (std::size_t i = 0; i < n; ++i) {
        const Point &a = points[i], &b = points[(i + 1) % n];
        // Sums to twice the signed area; the sign tells which way the polygon turns in this
        // projection.
        area += a.x() * b.y() - b.x() * a.y();
    }
    // A bow-tie whose halves cancel also has area zero and is fanned here.
    if (!std::isfinite(area) || area == 0.0) {
        fan(n, numbers, out);
        return;
    }
    if (n == 4) {
        bool convex = true;
        for (std::size_t i = 0; i < 4 && convex; ++i) {
            const Point &a = points[i], &b = points[(i + 1) % 4], &c = points[(i + 2) % 4];
            // Each corner must turn the way the whole polygon does. For (0,0), (4,0), (1,1), (0,4)
            // the area sum is 8 but the turn at (1,1) is -8, so the quad is not convex. A straight
            // corner gives 0 and fails too.
            const double turn =
                (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
            convex = turn * area > 0.0;
        }
        if (convex) {
            fan(n, numbers, out);
            return;
        }
    }
    // The triangulation's faces turn counter-clockwise in the projection:
    // a clockwise polygon gets them reversed.
    const bool reverse = area < 0.0;
    // Remembered so that a failure midway can take back the triangles already appended.
    const std::size_t before = out.size();
    try {
        std::vector<std::pair<Point, CornerInfo>> withInfo;
        withInfo.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            withInfo.emplace_back(points[i], CornerInfo{i});
        Cdt cdt;
        cdt.insert(withInfo.begin(), withInfo.end());
        std::vector<Cdt::Vertex_handle> handles(n);
        // Must run before the constraints go in: a crossing vertex carries kNoCorner, which would
        // index far outside handles.
        for (auto vit = cdt.finite_vertices_begin(); vit != cdt.finite_vertices_end(); ++vit)
            handles[vit->info().corner] = vit;
        // Corners at one place share the vertex already there.
        for (std::size_t i = 0; i < n; ++i) {
            if (handles[i] == Cdt::Vertex_handle())
                handles[i] = cdt.insert(points[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Cdt::Vertex_handle a = handles[i], b = handles[(i + 1) % n];
            // Neighbouring corners at one place have no edge between them to constrain.
            if (a != b)
                cdt.insert_constraint(a, b);
        }
        markNesting(cdt);
        for (auto fit = cdt.finite_faces_begin(); fit != cdt.finite_faces_end(); ++fit) {
            // Even levels are outside or in a region enclosed an even number of times, such as a
            // notch of a concave outline at level 0.
            if (fit->info().nesting % 2 == 0)
                continue;
            const std::size_t c0 = fit->vertex(0)->info().corner,
                              c1 = fit->vertex(1)->info().corner,
                              c2 = fit->vertex(2)->info().corner;
            // A crossing point has no vertex number that could be written to out.
            if (c0 == kNoCorner || c1 == kNoCorner || c2 == kNoCorner)
                continue;
            // Swapping the last two corners turns the triangle round. Since area was measured in
            // the same projection, this also holds where dropping an axis mirrors the polygon.
            if (reverse)
                out.insert(out.end(), {numbers[c0], numbers[c2], numbers[c1]});
            else
                out.insert(out.end(), {numbers[c0], numbers[c1], numbers[c2]});
        }
    } catch (const std::exception &) {
        // A polygon the triangulation cannot take is drawn as a fan.
        out.resize(before);
        fan(n, numbers, out);
    }
}
