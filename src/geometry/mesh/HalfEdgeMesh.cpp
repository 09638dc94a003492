/*
 * Builds linked triangle edges over welded vertices, then derives a normal and a measure of how
 * much the surrounding face normals vary at a vertex. Each new face links its own three half-edges
 * and is entered in the outgoing list of its corners; the vertex functions find the faces through
 * those lists. The mesh owns vertices and faces through unique pointers, while all links between
 * them are raw and valid only as long as the mesh keeps both.
 */
#include "HalfEdgeMesh.h"

#include "../GeometryError.h"
#include "NearPointGrid.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace geometry {

// The links store the addresses of this face and of its half-edges, so they hold only while the
// face stays in place. Edge 2 runs from c back to a, with edge 0 next and edge 1 previous.
HalfEdgeFace::HalfEdgeFace(HalfEdgeVertex *a, HalfEdgeVertex *b, HalfEdgeVertex *c)
{
    HalfEdgeVertex *corners[3] = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
        HalfEdge &e = halfEdges[i];
        e.origin = corners[i];
        e.destination = corners[(i + 1) % 3];
        e.next = &halfEdges[(i + 1) % 3];
        e.previous = &halfEdges[(i + 2) % 3];
        e.face = this;
        edges[i] = &e;
    }
    const glm::vec3 n = glm::cross(b->position - a->position, c->position - b->position);
    normal = n / glm::length(n);
    // Signed area of the triangle's projection on the XY plane, taken from n before normalising:
    // (0,0,0), (2,0,0), (0,2,0) gives n.z = 4 and area 2, the reverse order -2.
    projectedArea = n.z * 0.5f;
}

bool TolerantVec3Less::operator()(const glm::vec3 &a, const glm::vec3 &b) const
{
    if (std::abs(a.x - b.x) >= 0.001f)
        return a.x < b.x;
    if (std::abs(a.y - b.y) >= 0.001f)
        return a.y < b.y;
    return a.z < b.z;
}

void appendHalfEdgeFaces(HalfEdgeMesh &mesh, const std::vector<glm::vec3> &positions,
                         const std::vector<std::uint32_t> &indices, const glm::mat4 &transform)
{
    // Checked whole first, so a bad list leaves no half-built faces behind.
    if (indices.size() % 3 != 0)
        throw GeometryError("half-edge faces: index list of " + std::to_string(indices.size()) +
                            " entries ends in an incomplete triangle");
    for (std::uint32_t i : indices)
        if (i >= positions.size())
            throw GeometryError("half-edge faces: index " + std::to_string(i) + " beyond " +
                                std::to_string(positions.size()) + " positions");

    NearPointGrid welded(0.001, true);
    const std::size_t first = mesh.vertices.size();
    std::vector<HalfEdgeVertex *> vertexOf(positions.size(), nullptr);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 p(transform * glm::vec4(positions[i], 1.0f));
        // The grid is new in each call, so points weld only among themselves, never to vertices
        // from earlier calls. With 8 vertices present, grid id 0 becomes 8, equals the count and
        // creates a vertex; the next point with id 0 finds it.
        const std::size_t id = first + welded.idOf(p);
        if (id == mesh.vertices.size()) {
            mesh.vertices.push_back(std::make_unique<HalfEdgeVertex>());
            mesh.vertices.back()->position = p;
        }
        vertexOf[i] = mesh.vertices[id].get();
    }

    for (std::size_t t = 0; t < indices.size(); t += 3) {
        HalfEdgeVertex *a = vertexOf[indices[t]];
        HalfEdgeVertex *b = vertexOf[indices[t + 1]];
        HalfEdgeVertex *c = vertexOf[indices[t + 2]];
        mesh.faces.push_back(std::make_unique<HalfEdgeFace>(a, b, c));
        const HalfEdgeFace &face = *mesh.faces.back();
        a->outgoing.push_back(face.edges[0]);
        b->outgoing.push_back(face.edges[1]);
        c->outgoing.push_back(face.edges[2]);
    }
}

namespace {

std::vector<const HalfEdgeFace *> facesAround(const HalfEdgeVertex &v)
{
    std::vector<const HalfEdgeFace *> faces;
    for (const HalfEdge *e : v.outgoing)
        if (e && e->face)
            faces.push_back(e->face);
    return faces;
}

} // namespace

glm::dvec3 vertexNormal(const HalfEdgeVertex &v)
{
    std::vector<const HalfEdgeFace *> faces = facesAround(v);
    // A face with two corners on this vertex is listed twice; sorting by address brings the copies
    // together so that it counts once.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    glm::dvec3 sum(0.0);
    for (const HalfEdgeFace *f : faces)
        sum += glm::dvec3(f->normal) * std::abs(static_cast<double>(f->projectedArea));
    const double length = glm::length(sum);
    return length > 0.0 ? sum / length : glm::dvec3(0.0);
}

float vertexNormalSpreadInverse(const HalfEdgeVertex &v)
{
    std::set<const HalfEdgeVertex *> neighbours;
    for (const HalfEdge *e : v.outgoing)
        if (e)
            neighbours.insert(e->origin == &v ? e->destination : e->origin);
    if (neighbours.size() < 3)
        return 0.0f;
    const glm::dvec3 n = vertexNormal(v);
    const double nLength = glm::length(n);
    if (!(nLength >= 1e-9))
        return 0.0f;
    const glm::dvec3 nHat = n / nLength;

    const glm::dvec3 helper =
        std::abs(nHat.x) > 0.9 ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(1.0, 0.0, 0.0);
    glm::dvec3 t1 = glm::cross(helper, nHat);
    if (glm::length(t1) < 1e-6)
        t1 = glm::cross(nHat, glm::dvec3(0.0, 0.0, 1.0));
    t1 = glm::normalize(t1);
    const glm::dvec3 t2 = glm::normalize(glm::cross(nHat, t1));

    double w = 0.0, spp = 0.0, spq = 0.0, sqq = 0.0;
    for (const HalfEdgeFace *f : facesAround(v)) {
        // The weight keeps its sign here, unlike in vertexNormal. Dividing by w later cancels a
        // sign shared by all faces; mixed signs can bring w near 0, which is refused.
        const double weight = static_cast<double>(f->projectedArea);
        const glm::dvec3 d = glm::dvec3(f->normal) / glm::length(glm::dvec3(f->normal)) - nHat;
        const double p = glm::dot(d, t1);
        const double q = glm::dot(d, t2);
        w += weight;
        spp += p * p * weight;
        spq += p * q * weight;
        sqq += q * q * weight;
    }
    if (!(std::abs(w) >= 1e-12))
        return 0.0f;
    const double a = spp / w, b = spq / w, c = sqq / w;
    const double h = a + c;
    // Eigenvalues of the symmetric matrix (a b; b c) from its trace and determinant. With a =
    // 0.04, b = 0, c = 0.01: h = 0.05, s = 0.03, l1 = 0.04, l2 = 0.01, and the result is min(25,
    // 100) = 25.
    const double s = std::sqrt(std::max(h * h - 4.0 * (a * c - b * b), 1e-12));
    const double l1 = (h + s) / 2.0, l2 = (h - s) / 2.0;
    // Around a flat vertex a, b and c are 0, the floor makes s 1e-6 and l2 negative, so the result
    // is 0, as for the other undefined cases.
    if (!(l1 > 0.0 && l2 > 0.0))
        return 0.0f;
    auto inverse = [](double l) { return std::abs(l) < 1e-8 ? 1e9 : 1.0 / std::abs(l); };
    return static_cast<float>(std::min(inverse(l1), inverse(l2)));
}

} // namespace geometry
