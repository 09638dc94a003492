#pragma once

// Face-numbered solids built from planar faces, as the STEP reader gives
// them: every face has vertices of its own (neighbouring faces meet at equal
// coordinates, not shared indices) and every vertex carries its face number.

#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/PlaneSlicing.h>
#include <geometry/mesh/step/StepFaceSplit.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <vector>

struct StepSolidFixture
{
    MeshData mesh;
    int nextFace = 1;

    // Triangles (three corners each) of one face, turned so that each faces
    // along outward. Answers the face number.
    int face(const std::vector<glm::vec3> &corners, const glm::vec3 &outward)
    {
        const int id = nextFace++;
        const std::size_t first = mesh.positions.size();
        for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
            glm::vec3 a = corners[k], b = corners[k + 1], c = corners[k + 2];
            if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f)
                std::swap(b, c);
            for (const glm::vec3 &p : {a, b, c}) {
                // Corners within the face are shared, as a face's mesh shares them.
                std::size_t at = first;
                while (at < mesh.positions.size() && mesh.positions[at] != p)
                    ++at;
                if (at == mesh.positions.size()) {
                    mesh.positions.push_back(p);
                    mesh.faceIds.push_back(static_cast<float>(id));
                }
                mesh.indices.push_back(static_cast<std::uint32_t>(at));
            }
        }
        return id;
    }

    // A convex planar polygon as one face.
    int polygon(const std::vector<glm::vec3> &ring, const glm::vec3 &outward)
    {
        std::vector<glm::vec3> corners;
        for (std::size_t k = 1; k + 1 < ring.size(); ++k)
            corners.insert(corners.end(), {ring[0], ring[k], ring[k + 1]});
        return face(corners, outward);
    }

    // The axis-aligned rectangle of a face: fixed axis at value, the other two
    // over [lo, hi].
    int rect(int axis, float value, const glm::vec2 &lo, const glm::vec2 &hi,
             const glm::vec3 &outward)
    {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        std::vector<glm::vec3> ring(4, glm::vec3(0.0f));
        const std::array<glm::vec2, 4> uv{{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}};
        for (int k = 0; k < 4; ++k) {
            ring[k][axis] = value;
            ring[k][u] = uv[k].x;
            ring[k][v] = uv[k].y;
        }
        return polygon(ring, outward);
    }

    // A box's six faces, facing out (or into the box for a void).
    void box(const glm::vec3 &lo, const glm::vec3 &hi, bool inward = false)
    {
        const float s = inward ? -1.0f : 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 n(0.0f);
            n[axis] = -s;
            rect(axis, lo[axis], {lo[u], lo[v]}, {hi[u], hi[v]}, n);
            n[axis] = s;
            rect(axis, hi[axis], {lo[u], lo[v]}, {hi[u], hi[v]}, n);
        }
    }
};

// A 10 x 10 x 5 block on z = 0 with a closed 4 x 4 pocket down to z = 2. Its
// top is a square ring whose mean point lies over the pocket.
inline MeshData pocketBlock()
{
    StepSolidFixture f;
    f.rect(2, 0.0f, {0, 0}, {10, 10}, {0, 0, -1});
    f.rect(0, 0.0f, {0, 0}, {10, 5}, {-1, 0, 0});
    f.rect(0, 10.0f, {0, 0}, {10, 5}, {1, 0, 0});
    f.rect(1, 0.0f, {0, 0}, {5, 10}, {0, -1, 0});
    f.rect(1, 10.0f, {0, 0}, {5, 10}, {0, 1, 0});
    const glm::vec3 o[4] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
    const glm::vec3 i[4] = {{3, 3, 5}, {7, 3, 5}, {7, 7, 5}, {3, 7, 5}};
    std::vector<glm::vec3> ring;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        ring.insert(ring.end(), {o[k], o[n], i[n], o[k], i[n], i[k]});
    }
    f.face(ring, {0, 0, 1});
    f.rect(0, 3.0f, {3, 2}, {7, 5}, {1, 0, 0});
    f.rect(0, 7.0f, {3, 2}, {7, 5}, {-1, 0, 0});
    f.rect(1, 3.0f, {2, 3}, {5, 7}, {0, 1, 0});
    f.rect(1, 7.0f, {2, 3}, {5, 7}, {0, -1, 0});
    f.rect(2, 2.0f, {3, 3}, {7, 7}, {0, 0, 1});
    return f.mesh;
}

// An L-shaped bar along y: a 10 x 10 block on z = 0 with a ledge from x = 10
// to 14 between z = 8 and 10.
inline MeshData ledgeBlock()
{
    StepSolidFixture f;
    f.rect(2, 0.0f, {0, 0}, {10, 10}, {0, 0, -1});
    f.rect(2, 10.0f, {0, 0}, {14, 10}, {0, 0, 1});
    f.rect(2, 8.0f, {10, 0}, {14, 10}, {0, 0, -1});
    f.rect(0, 0.0f, {0, 0}, {10, 10}, {-1, 0, 0});
    f.rect(0, 10.0f, {0, 0}, {10, 8}, {1, 0, 0});
    f.rect(0, 14.0f, {0, 8}, {10, 10}, {1, 0, 0});
    for (const float y : {0.0f, 10.0f}) {
        const glm::vec3 n(0, y > 0 ? 1 : -1, 0);
        const glm::vec3 a(0, y, 0), b(10, y, 0), c(10, y, 10), d(0, y, 10), e(10, y, 8),
            g(14, y, 8), h(14, y, 10);
        f.face({a, b, c, a, c, d, e, g, h, e, h, c}, n);
    }
    return f.mesh;
}

// The face records of face-numbered meshes, placed by worlds (identity for
// the ones past its end).
inline std::vector<StepFaceRecord> split(const std::vector<MeshData> &meshes,
                                         const std::vector<glm::mat4> &worlds = {})
{
    std::vector<SliceMesh> list;
    for (std::size_t k = 0; k < meshes.size(); ++k)
        list.push_back(
            {&meshes[k], k < worlds.size() ? worlds[k] : glm::mat4(1.0f), StepSolidKind});
    std::vector<StepFaceRecord> out;
    splitStepMeshesIntoFaces(list, out);
    return out;
}

// The triangles of a mesh as a soup, three points each.
inline std::vector<glm::vec3> triangleSoup(const MeshData &mesh)
{
    std::vector<glm::vec3> out;
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3)
        for (std::size_t c = 0; c < 3; ++c)
            out.push_back(mesh.positions[mesh.indices[k + c]]);
    return out;
}

// Whether p lies inside the closed cut chains by the even-odd rule, or
// within tol of any chain.
inline bool cutsCover(const glm::vec2 &p, const std::vector<SlicePolygon> &chains, double tol)
{
    bool inside = false;
    for (const SlicePolygon &chain : chains) {
        const auto &q = chain.points;
        for (std::size_t k = 0; k + 1 < q.size(); ++k) {
            const glm::vec2 a(q[k]), b(q[k + 1]), ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            if (glm::length(p - (a + t * ab)) <= tol)
                return true;
            if (chain.isClosed() && ((a.y > p.y) != (b.y > p.y)) &&
                p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// The points of part's cut at height z (corners and points along its
// edges) that shell's cut there does not cover (within tol).
inline std::size_t uncoveredCutPoints(const MeshData &part, const MeshData &shell, float z,
                                      double tol)
{
    std::vector<std::vector<SlicePolygon>> partCuts(1), shellCuts(1);
    sliceTrianglesAtPlanes(triangleSoup(part), {z}, 0.0f, partCuts);
    sliceTrianglesAtPlanes(triangleSoup(shell), {z}, 0.0f, shellCuts);
    std::size_t outside = 0;
    // Points along the cut's edges too: a gap in the shell's cut may lie
    // between two corners of the part's.
    for (const SlicePolygon &cut : partCuts[0])
        for (std::size_t k = 0; k < cut.points.size(); ++k) {
            const glm::vec2 a(cut.points[k]);
            const glm::vec2 b(cut.points[k + 1 < cut.points.size() ? k + 1 : k]);
            for (int s = 0; s < 8; ++s)
                if (!cutsCover(a + (b - a) * (static_cast<float>(s) / 8.0f), shellCuts[0], tol))
                    ++outside;
        }
    return outside;
}
