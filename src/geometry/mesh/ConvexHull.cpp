// Convex hulls through the reentrant qhull library. Kept out of unity batches: qhull's headers
// define macros (True, False, qh ...) that must not reach other sources.

#include "GeometryHelper.h"

#include "../FinitePoint.h"
#include "../GeometryError.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

extern "C" {
#include <libqhull_r/libqhull_r.h>
}

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Everything qhull holds for one run, released whatever happens: its tables, and the memory
// stream that collects its messages.
class QhullRun
{
public:
    // The stream comes first because qh_zero is given it. qh_zero also clears the raw m_qh, so the
    // destructor has a defined state to release even if no hull was computed.
    QhullRun()
    {
        m_errors = open_memstream(&m_text, &m_size);
        qh_zero(&m_qh, m_errors);
    }
    // qh_freeqhull with !qh_ALL releases the long blocks, and qh_memfreeshort then drops the short
    // ones with the allocator itself. The text buffer is freed after fclose, since the stream may
    // still write to it until closed.
    ~QhullRun()
    {
        qh_freeqhull(&m_qh, !qh_ALL);
        int curLong = 0;
        int totLong = 0;
        qh_memfreeshort(&m_qh, &curLong, &totLong);
        if (m_errors)
            std::fclose(m_errors);
        std::free(m_text);
    }
    // A copy would release the same qhull memory, stream and buffer a second time.
    QhullRun(const QhullRun &) = delete;
    QhullRun &operator=(const QhullRun &) = delete;

    qhT *qh() { return &m_qh; }
    FILE *errors() { return m_errors; }
    std::string message()
    {
        if (!m_errors)
            return "no message";
        // A memory stream updates m_text and m_size only on a flush or close, so reading them
        // without this could miss the latest output.
        std::fflush(m_errors);
        std::string text = m_text ? std::string(m_text, m_size) : std::string();
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text.empty() ? std::string("no message") : text;
    }

private:
    qhT m_qh;
    FILE *m_errors = nullptr;
    char *m_text = nullptr;
    std::size_t m_size = 0;
};

// qhull sets hold untyped pointers: T must be the type the set was filled with, and i must be
// below its size.
template <typename T>
T *setElement(setT *set, int i)
{
    return static_cast<T *>(set->e[i].p);
}

} // namespace

TriangleMesh GeometryHelper::convexHull(const std::vector<glm::vec3> &points)
{
    if (points.size() < 4)
        return {};
    // qhull counts in int and there are three coordinates per point, hence the division by 3.
    if (points.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3))
        throw std::invalid_argument("convexHull: " + std::to_string(points.size()) +
                                    " points are more than the hull library takes");
    // Declared before run and so destroyed after it: qhull keeps pointers into this array, and
    // qh_pointid turns them back into indexes. It must not be resized once qhull has it.
    std::vector<coordT> coordinates;
    coordinates.reserve(points.size() * 3);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 &p = points[i];
        if (!geometry::isFinitePoint(p))
            throw std::invalid_argument("convexHull: point " + std::to_string(i) +
                                        " is not finite");
        coordinates.insert(coordinates.end(), {static_cast<coordT>(p.x),
                                               static_cast<coordT>(p.y),
                                               static_cast<coordT>(p.z)});
    }

    QhullRun run;
    qhT *qh = run.qh();
    // Qt makes qhull split facets with more than three corners into triangles, such as the square
    // sides of a cube.
    char options[] = "qhull Qt";
    const int status = qh_new_qhull(qh, 3, static_cast<int>(points.size()), coordinates.data(),
                                    False, options, nullptr, run.errors());
    // Points that all lie in one plane end here, as qhull cannot build its first simplex from
    // them. The message is copied out while run is alive.
    if (status != 0)
        throw GeometryError("convexHull: " + run.message());

    TriangleMesh hull;
    // Input point -> hull vertex, for the points qhull keeps as vertices.
    std::unordered_map<int, std::uint32_t> vertexOf;
    // qhull ends its vertex and facet lists with a sentinel whose next is null, so both loops stop
    // in front of it.
    for (vertexT *vertex = qh->vertex_list; vertex && vertex->next; vertex = vertex->next) {
        const int id = qh_pointid(qh, vertex->point);
        if (id < 0 || static_cast<std::size_t>(id) >= points.size())
            continue;
        // The new index is the vertex count before the push. Copying the input point, not qhull's
        // coordinates, keeps the exact float values.
        if (vertexOf.emplace(id, static_cast<std::uint32_t>(hull.vertices.size())).second)
            hull.vertices.push_back(points[static_cast<std::size_t>(id)]);
    }
    std::vector<std::uint32_t> corners;
    for (facetT *facet = qh->facet_list; facet && facet->next; facet = facet->next) {
        if (!facet->good || !facet->vertices)
            continue;
        corners.clear();
        const int count = qh_setsize(qh, facet->vertices);
        for (int i = 0; i < count; ++i) {
            const int id = qh_pointid(qh, setElement<vertexT>(facet->vertices, i)->point);
            const auto found = vertexOf.find(id);
            if (found != vertexOf.end())
                corners.push_back(found->second);
        }
        // qhull's vertex sets are sorted by id, not by turn: each triangle is turned to face
        // along the facet's outward normal so that the hull's normals do not cancel.
        const glm::dvec3 outward(facet->normal[0], facet->normal[1], facet->normal[2]);
        // A fan around the first corner: three corners give one triangle, four give two, and fewer
        // than three give none.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            TriangleMesh::Triangle t{corners[0], corners[k], corners[k + 1]};
            const glm::dvec3 a(hull.vertices[t[0]]);
            const glm::dvec3 b(hull.vertices[t[1]]);
            const glm::dvec3 c(hull.vertices[t[2]]);
            // Swapping two corners reverses the turn. For a (0,0,0), b (0,1,0), c (1,0,0) the
            // cross product is (0,0,-1); against an outward normal of (0,0,1) the dot product is
            // -1, so b and c change places.
            if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0)
                std::swap(t[1], t[2]);
            hull.triangles.push_back(t);
        }
    }
    return hull;
}

// Reduces the hull's vertices to a box, lowest corner first. Fewer than four points give six zeros
// even though they have an extent, and whatever convexHull throws passes through.
std::array<float, 6> GeometryHelper::convexHullBounds(const std::vector<glm::vec3> &points)
{
    const TriangleMesh hull = convexHull(points);
    if (hull.vertices.empty())
        return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lo = hull.vertices.front();
    glm::vec3 hi = lo;
    for (const glm::vec3 &p : hull.vertices) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
}
