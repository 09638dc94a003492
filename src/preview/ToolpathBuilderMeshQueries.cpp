// The builder's walks over a mesh tree in the work frame: the contours of line meshes and of
// selected faces, the outline of the faces seen along a direction, and the triangles projected
// onto XY. Every walk reads a mesh's indices only after checking them against its positions.

#include "ToolpathBuilder.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <QLoggingCategory>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcMeshQueries, "fenrik.preview.builder")


bool isLineMeshWithPoints(const Mesh &mesh)
{
    return mesh.kind == MeshKind::Shape && mesh.geometry &&
           !mesh.geometry->position.values.empty();
}

// Visits the mesh, then its children depth first unless visit returns false.
void visitMeshTree(Mesh *mesh, const std::function<bool(Mesh *)> &visit)
{
    if (!mesh || !visit(mesh))
        return;
    for (Mesh *child : mesh->children)
        visitMeshTree(child, visit);
}

bool isTriangleMesh(const Mesh &mesh)
{
    return (mesh.kind == MeshKind::Ordinary || mesh.kind == MeshKind::FaceSelectable) &&
           mesh.geometry;
}

// The mesh and its descendants, parent before children; skip(mesh) leaves out a mesh together
// with its descendants.
void visitTriangleMeshes(Mesh *mesh, const std::function<void(Mesh &)> &visit,
                         const std::function<bool(const Mesh &)> &skip = {})
{
    if (!mesh || (skip && skip(*mesh)))
        return;
    if (isTriangleMesh(*mesh))
        visit(*mesh);
    for (Mesh *child : mesh->children)
        visitTriangleMeshes(child, visit, skip);
}

// The face selection of a face mesh: a triangle counts when all three corners carry faces of
// the selected list, or, without a list, the picked face. Meshes without per-vertex face ids
// or without a selection take every triangle.
class FaceSelectionTest
{
public:
    explicit FaceSelectionTest(const Mesh &mesh) : m_faceIds(mesh.geometry->face_id.values)
    {
        m_active = mesh.kind == MeshKind::FaceSelectable &&
                   m_faceIds.size() == mesh.geometry->position.values.size() &&
                   !m_faceIds.empty() && (mesh.pickedFace != -1 || !mesh.selectedFaces.empty());
        m_picked = mesh.pickedFace;
        m_selected = mesh.selectedFaces;
        // Sorted once: every corner of every triangle asks.
        std::sort(m_selected.begin(), m_selected.end());
    }

    bool passes(const std::array<std::uint32_t, 3> &corners) const
    {
        if (!m_active)
            return true;
        return std::all_of(corners.begin(), corners.end(), [this](std::uint32_t v) {
            const int id = static_cast<int>(m_faceIds[v]);
            return m_selected.empty()
                       ? id == m_picked
                       : std::binary_search(m_selected.begin(), m_selected.end(), id);
        });
    }

private:
    const std::vector<float> &m_faceIds;
    bool m_active = false;
    int m_picked = -1;
    std::vector<int> m_selected;
};

// The mesh's positions, in the work frame when asked.
std::vector<glm::vec3> meshVertices(const Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame)
{
    std::vector<glm::vec3> out = mesh.geometry->position.values;
    if (toWorkFrame) {
        const glm::mat4 toWork = frame * mesh.worldMatrix;
        for (glm::vec3 &v : out)
            v = glm::vec3(toWork * glm::vec4(v, 1.0f));
    }
    return out;
}

// Calls f with the corners of every triangle whose indices name existing vertices.
template <typename F> void forEachTriangle(const Mesh &mesh, std::size_t vertexCount, F &&f)
{
    const std::vector<std::uint32_t> &indices = mesh.geometry->indices.values;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::array<std::uint32_t, 3> corners{indices[t], indices[t + 1], indices[t + 2]};
        if (corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount)
            f(corners);
    }
}

// The boundary edges of the facing triangles: vertices numbered by exact position, each edge
// counted in its direction and cancelled by its opposite.
struct FacingEdges
{
    std::map<std::array<double, 3>, std::int32_t> vertexNumbers;
    std::vector<glm::dvec3> vertices;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> edges;
};

std::int32_t vertexIndexOf(FacingEdges &table, const glm::vec3 &v)
{
    const std::array<double, 3> key{v.x, v.y, v.z};
    const auto found = table.vertexNumbers.find(key);
    if (found != table.vertexNumbers.end())
        return found->second;
    const auto number = static_cast<std::int32_t>(table.vertices.size());
    table.vertexNumbers.emplace(key, number);
    table.vertices.emplace_back(v.x, v.y, v.z);
    return number;
}

void addBoundaryEdge(FacingEdges &table, std::int32_t from, std::int32_t to)
{
    if (from == to)
        return;
    const auto opposite = table.edges.find({to, from});
    if (opposite != table.edges.end()) {
        if (--opposite->second == 0)
            table.edges.erase(opposite);
        return;
    }
    ++table.edges[{from, to}];
}

void collectFacingEdges(Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame,
                        const glm::dvec3 &direction, Box3 &bounds, FacingEdges &table)
{
    const std::vector<glm::vec3> vertices = meshVertices(mesh, frame, toWorkFrame);
    const FaceSelectionTest selection(mesh);
    forEachTriangle(mesh, vertices.size(), [&](const std::array<std::uint32_t, 3> &c) {
        if (!selection.passes(c))
            return;
        const glm::vec3 &a = vertices[c[0]];
        const glm::vec3 &b = vertices[c[1]];
        const glm::vec3 &d = vertices[c[2]];
        const glm::vec3 ab = b - a;
        const glm::vec3 ad = d - a;
        // No area seen from above: a wall never bounds the outline.
        if (std::fabs(ab.x * ad.y - ab.y * ad.x) < 1e-6f)
            return;
        if (glm::dot(glm::dvec3(glm::cross(ab, ad)), direction) < 1e-6)
            return;
        bounds.expandByPoint(a);
        bounds.expandByPoint(b);
        bounds.expandByPoint(d);
        const std::int32_t i0 = vertexIndexOf(table, a);
        const std::int32_t i1 = vertexIndexOf(table, b);
        const std::int32_t i2 = vertexIndexOf(table, d);
        addBoundaryEdge(table, i0, i1);
        addBoundaryEdge(table, i1, i2);
        addBoundaryEdge(table, i2, i0);
    });
}

// Closed loops of vertex numbers through the boundary edges. A component where every vertex
// has one edge in and one out is walked along its edges; elsewhere (loops touching at a
// vertex) each loop is found by a breadth-first search back to an edge's start. Edges that
// close no loop are dropped.
class BoundaryLoopWalker
{
public:
    explicit BoundaryLoopWalker(const FacingEdges &table) : m_n(table.vertices.size())
    {
        m_incident.resize(m_n);
        m_outgoing.resize(m_n);
        m_incoming.assign(m_n, 0);
        for (const auto &entry : table.edges) {
            for (std::int32_t k = 0; k < entry.second; ++k) {
                const std::size_t e = m_edges.size();
                m_edges.push_back({entry.first.first, entry.first.second, false});
                m_incident[idx(entry.first.first)].push_back(e);
                m_incident[idx(entry.first.second)].push_back(e);
                m_outgoing[idx(entry.first.first)].push_back(e);
                ++m_incoming[idx(entry.first.second)];
            }
        }
        markSimpleComponents();
        m_found.assign(m_n, 0);
        m_reachedBy.assign(m_n, 0);
    }

    std::vector<std::vector<std::int32_t>> loops()
    {
        std::vector<std::vector<std::int32_t>> out;
        for (std::size_t u = 0; u < m_edges.size(); ++u) {
            if (m_edges[u].used)
                continue;
            std::vector<std::int32_t> loop =
                m_simple[idx(m_edges[u].from)] ? walkSimple(u) : searchLoop(u);
            if (loop.size() >= 3)
                out.push_back(std::move(loop));
        }
        return out;
    }

private:
    struct Edge
    {
        std::int32_t from;
        std::int32_t to;
        bool used;
    };

    static std::size_t idx(std::int32_t v) { return static_cast<std::size_t>(v); }

    void markSimpleComponents()
    {
        m_simple.assign(m_n, 0);
        std::vector<char> marked(m_n, 0);
        std::vector<std::size_t> component;
        std::deque<std::size_t> queue;
        for (std::size_t start = 0; start < m_n; ++start) {
            if (marked[start] || m_incident[start].empty())
                continue;
            component.clear();
            marked[start] = 1;
            queue.push_back(start);
            bool simple = true;
            while (!queue.empty()) {
                const std::size_t v = queue.front();
                queue.pop_front();
                component.push_back(v);
                simple = simple && m_incoming[v] == 1 && m_outgoing[v].size() == 1;
                for (std::size_t e : m_incident[v]) {
                    const std::size_t other =
                        idx(m_edges[e].from) == v ? idx(m_edges[e].to) : idx(m_edges[e].from);
                    if (!marked[other]) {
                        marked[other] = 1;
                        queue.push_back(other);
                    }
                }
            }
            for (std::size_t v : component)
                m_simple[v] = simple ? 1 : 0;
        }
    }

    std::vector<std::int32_t> walkSimple(std::size_t u)
    {
        const std::int32_t start = m_edges[u].from;
        std::vector<std::int32_t> loop;
        std::int32_t v = start;
        // Every vertex has one edge out, so the walk comes back to its start.
        do {
            const std::size_t e = m_outgoing[idx(v)].front();
            m_edges[e].used = true;
            loop.push_back(v);
            v = m_edges[e].to;
        } while (v != start && loop.size() <= m_edges.size());
        return loop;
    }

    std::vector<std::int32_t> searchLoop(std::size_t u)
    {
        const std::int32_t v = m_edges[u].from;
        const std::int32_t w = m_edges[u].to;
        std::vector<std::size_t> touched{idx(w)};
        m_found[idx(w)] = 1;
        std::deque<std::size_t> queue{idx(w)};
        bool reached = false;
        while (!queue.empty() && !reached) {
            const std::size_t a = queue.front();
            queue.pop_front();
            for (std::size_t e : m_incident[a]) {
                if (e == u || m_edges[e].used)
                    continue;
                const std::size_t b =
                    idx(m_edges[e].from) == a ? idx(m_edges[e].to) : idx(m_edges[e].from);
                if (m_found[b])
                    continue;
                m_found[b] = 1;
                m_reachedBy[b] = e;
                touched.push_back(b);
                if (b == idx(v)) {
                    reached = true;
                    break;
                }
                queue.push_back(b);
            }
        }
        std::vector<std::int32_t> loop;
        std::vector<std::size_t> pathEdges;
        if (reached) {
            // Back from v to w along the edges that reached each vertex.
            std::vector<std::int32_t> inner;
            for (std::size_t b = idx(v); b != idx(w);) {
                const std::size_t e = m_reachedBy[b];
                pathEdges.push_back(e);
                b = idx(m_edges[e].from) == b ? idx(m_edges[e].to) : idx(m_edges[e].from);
                if (b != idx(w))
                    inner.push_back(static_cast<std::int32_t>(b));
            }
            loop.push_back(v);
            loop.push_back(w);
            loop.insert(loop.end(), inner.rbegin(), inner.rend());
        }
        // Only the vertices this search reached are cleared: the search stays local.
        for (std::size_t b : touched)
            m_found[b] = 0;
        if (loop.size() < 3)
            return {};
        m_edges[u].used = true;
        for (std::size_t e : pathEdges)
            m_edges[e].used = true;
        return loop;
    }

    std::size_t m_n;
    std::vector<Edge> m_edges;
    std::vector<std::vector<std::size_t>> m_incident;
    std::vector<std::vector<std::size_t>> m_outgoing;
    std::vector<std::int32_t> m_incoming;
    std::vector<char> m_simple;
    std::vector<char> m_found;
    std::vector<std::size_t> m_reachedBy;
};

void collectTrianglesXY(Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame, bool useSelection,
                        Box3 &bounds, std::vector<glm::dvec2> &out)
{
    const std::vector<glm::vec3> vertices = meshVertices(mesh, frame, toWorkFrame);
    const FaceSelectionTest selection(mesh);
    forEachTriangle(mesh, vertices.size(), [&](const std::array<std::uint32_t, 3> &c) {
        if (useSelection && !selection.passes(c))
            return;
        for (std::uint32_t v : c) {
            bounds.expandByPoint(vertices[v]);
            out.emplace_back(vertices[v].x, vertices[v].y);
        }
    });
}

void collectVisibleTrianglesXY(Mesh &mesh, const glm::mat4 &frame, Box3 &bounds,
                               std::vector<glm::dvec2> &out)
{
    collectTrianglesXY(mesh, frame, true, false, bounds, out);
}

bool hiddenWithAncestors(const Mesh *mesh)
{
    for (; mesh; mesh = mesh->parent)
        if (!mesh->isVisible())
            return true;
    return false;
}

} // namespace

std::vector<glm::dvec2> lineMeshPoints(const Mesh &mesh, const glm::mat4 *toWork, Box3 &bounds)
{
    std::vector<glm::dvec2> points;
    if (!mesh.geometry)
        return points;
    points.reserve(mesh.geometry->position.values.size());
    for (const glm::vec3 &v : mesh.geometry->position.values) {
        const glm::vec3 p = toWork ? glm::vec3(*toWork * glm::vec4(v, 1.0f)) : v;
        bounds.expandByPoint(p);
        points.emplace_back(p.x, p.y);
    }
    return points;
}

void ToolpathBuilder::resetContours(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    contourBounds = Box3();
    const glm::mat4 frame = workFrame();
    for (Mesh *root : meshes)
        visitMeshTree(root, [&](Mesh *mesh) {
            if (isLineMeshWithPoints(*mesh)) {
                const glm::mat4 toWork = frame * mesh->worldMatrix;
                lstContours.emplace_back(lineMeshPoints(*mesh, &toWork, contourBounds));
            }
            return true;
        });
}

void ToolpathBuilder::resetContoursFromFaces(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    contourBounds = Box3();
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> points;
    auto visit = [&](Mesh *mesh) {
        if (mesh->kind != MeshKind::FaceSelectable || !mesh->geometry ||
            mesh->geometry->position.values.empty())
            return true;
        points.clear();
        const std::vector<glm::vec3> vertices = meshVertices(*mesh, frame, true);
        const FaceSelectionTest selection(*mesh);
        forEachTriangle(*mesh, vertices.size(), [&](const std::array<std::uint32_t, 3> &c) {
            if (!selection.passes(c))
                return;
            for (std::uint32_t v : c) {
                contourBounds.expandByPoint(vertices[v]);
                points.emplace_back(vertices[v].x, vertices[v].y);
            }
        });
        lstContours.emplace_back(points);
        return true;
    };
    for (Mesh *root : meshes)
        visitMeshTree(root, visit);
}

FlaggedContour ToolpathBuilder::contourFromMesh(Mesh *root, bool transform)
{
    FlaggedContour result;
    const glm::mat4 frame = workFrame();
    visitMeshTree(root, [&](Mesh *mesh) {
        if (!isLineMeshWithPoints(*mesh))
            return true;
        const glm::mat4 toWork = frame * mesh->worldMatrix;
        result =
            FlaggedContour(lineMeshPoints(*mesh, transform ? &toWork : nullptr, contourBounds));
        return false;
    });
    return result;
}

std::vector<std::vector<glm::dvec3>>
ToolpathBuilder::projectedContourLoops(Mesh *mesh, Box3 &bounds, const glm::vec3 &direction,
                                       bool toWorkFrame) const
{
    const glm::dvec3 d(direction);
    const double length = glm::length(d);
    if (!std::isfinite(length) || !(length > 0.0))
        return {};
    const glm::mat4 frame = workFrame();
    FacingEdges table;
    visitTriangleMeshes(mesh, [&](Mesh &m) {
        collectFacingEdges(m, frame, toWorkFrame, d / length, bounds, table);
    });
    std::vector<std::vector<glm::dvec3>> loops;
    BoundaryLoopWalker walker(table);
    for (const std::vector<std::int32_t> &loop : walker.loops()) {
        std::vector<glm::dvec3> points;
        points.reserve(loop.size());
        for (std::int32_t v : loop) {
            const glm::dvec3 &p = table.vertices[static_cast<std::size_t>(v)];
            points.emplace_back(p.x, p.y, 0.0);
        }
        loops.push_back(std::move(points));
    }
    return loops;
}

std::vector<glm::dvec2> ToolpathBuilder::meshTrianglesXY(Mesh *mesh, Box3 &bounds,
                                                         bool toWorkFrame) const
{
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> out;
    visitTriangleMeshes(
        mesh, [&](Mesh &m) { collectTrianglesXY(m, frame, toWorkFrame, true, bounds, out); });
    return out;
}

std::vector<glm::dvec2> ToolpathBuilder::visibleMeshTrianglesXY(Mesh *mesh, Box3 &bounds) const
{
    if (!mesh || hiddenWithAncestors(mesh))
        return {};
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> out;
    visitTriangleMeshes(
        mesh, [&](Mesh &m) { collectVisibleTrianglesXY(m, frame, bounds, out); },
        [](const Mesh &m) { return !m.isVisible(); });
    return out;
}

std::vector<glm::dvec2> ToolpathBuilder::meshIndexPointsXY(Mesh *mesh, bool toWorkFrame) const
{
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> out;
    visitTriangleMeshes(mesh, [&](Mesh &m) {
        const std::vector<glm::vec3> vertices = meshVertices(m, frame, toWorkFrame);
        for (std::uint32_t i : m.geometry->indices.values)
            if (i < vertices.size())
                out.emplace_back(vertices[i].x, vertices[i].y);
    });
    return out;
}

std::int32_t ToolpathBuilder::generateGroupsWithDefaults(std::int32_t pattern, double angle,
                                                         double step, double offset)
{
    if (!scene || lstInputMeshes.empty())
        return kGenerationDone;
    if (!std::isfinite(angle) || !std::isfinite(step) || !std::isfinite(offset) ||
        (pattern != kContourPass && !(step > 0.0)))
        return kInvalidRequest;
    const std::vector<std::vector<Mesh *>> groups = groupContoursByNesting(lstInputMeshes, true);
    if (!pathHelper)
        pathHelper = makePathHelper();
    SupportPathProcessor::clear(*pathHelper);
    scene->removeMeshesByUuid(lstNames);
    lstNames.clear();

    PassRequest request;
    request.mode = pattern;
    request.fillAngle = angle;
    request.fillStep = step;
    request.contourOffset = offset;
    request.keepDirection = true;
    request.orderCode = 4;
    request.passZ = 0.0;
    try {
        for (const std::vector<Mesh *> &group : groups) {
            lstContours.clear();
            for (Mesh *mesh : group) {
                FlaggedContour contour = contourFromMesh(mesh, true);
                if (!contour.points.empty())
                    lstContours.push_back(std::move(contour));
            }
            if (lstContours.empty())
                continue;
            // Each group's preview shows that group's moves only.
            pathHelper->moves.clear();
            pathHelper->generateSupportedPaths(lstContours, request);
            storePassPreview(PathGenParams());
        }
    } catch (const std::exception &e) {
        qCWarning(lcMeshQueries) << "group generation failed:" << e.what();
        return kGenerationFailed;
    }
    return kGenerationDone;
}

} // namespace toolpath
