/*
 * Builds triangle lists for boxes, cylinders, cones, spheres and pyramids around the origin and
 * wraps them in meshes with a matcap material. The builders turn sizes into positions, normals,
 * texture coordinates and indices, with triangles wound counter-clockwise seen from outside for
 * positive sizes; one shared helper then makes the mesh and places it. Some of the create methods
 * leave attaching the mesh to the caller, while pyramids and groups are put into the scene at
 * once.
 */
#include "Scene.h"

#include "AxisNodeMesh.h"

#include "../primitives/MatcapMaterial.h"
#include "../primitives/MeshDataGeometry.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>

namespace {

// Triangle lists of the solid primitives, centred on the origin, axis z.
struct Triangles : MeshData
{
    // Adds four vertices of its own per call, so neighbouring quads share none and keep hard
    // edges. The corners must run around the outline, as the split is a-b-c and a-c-d.
    void quad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, const glm::vec3 &d,
              const glm::vec3 &n)
    {
        const auto base = static_cast<std::uint32_t>(positions.size());
        for (const glm::vec3 &p : {a, b, c, d}) {
            positions.push_back(p);
            normals.push_back(n);
        }
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

Triangles boxTriangles(float x, float y, float z)
{
    const glm::vec3 h(x * 0.5f, y * 0.5f, z * 0.5f);
    Triangles t;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = side;
            // Cyclic choice of the other two axes, so that u cross v points along +axis: axis 1
            // gives u = 2 and v = 0.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto corner = [&](float su, float sv) {
                glm::vec3 p(0.0f);
                p[axis] = side * h[axis];
                p[u] = su * h[u];
                p[v] = sv * h[v];
                return p;
            };
            // The negative side runs through its corners the other way round, which keeps its
            // front facing outwards.
            if (side > 0)
                t.quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n);
            else
                t.quad(corner(-1, -1), corner(-1, 1), corner(1, 1), corner(1, -1), n);
        }
    }
    return t;
}

// Side surface between radius r1 at z = -h/2 and r2 at z = h/2, cut into rings. At least 3
// segments and 1 ring are built, whatever is asked for.
Triangles revolvedTriangles(float r1, float r2, float h, int segments, int rings, bool capped)
{
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    Triangles t;
    // Tilt of the side normal along z: r1 = 2, r2 = 1 and h = 2 give 0.5, leaning towards the
    // narrow end. The lower bound on h avoids a division by zero.
    const float slope = (r1 - r2) / std::max(h, 1e-6f);
    for (int k = 0; k < rings; ++k) {
        const float t0 = static_cast<float>(k) / rings, t1 = static_cast<float>(k + 1) / rings;
        const float z0 = -h * 0.5f + h * t0, z1 = -h * 0.5f + h * t1;
        const float ra = r1 + (r2 - r1) * t0, rb = r1 + (r2 - r1) * t1;
        for (int i = 0; i < segments; ++i) {
            const float a0 = glm::two_pi<float>() * i / segments;
            const float a1 = glm::two_pi<float>() * (i + 1) / segments;
            const glm::vec3 d0(std::cos(a0), std::sin(a0), 0.0f),
                d1(std::cos(a1), std::sin(a1), 0.0f);
            // One normal per quad, taken at its middle angle, so the side is shaded in flat
            // facets.
            const glm::vec3 n =
                glm::normalize(glm::vec3((d0 + d1) * 0.5f) + glm::vec3(0, 0, slope));
            t.quad(d0 * ra + glm::vec3(0, 0, z0), d1 * ra + glm::vec3(0, 0, z0),
                   d1 * rb + glm::vec3(0, 0, z1), d0 * rb + glm::vec3(0, 0, z1), n);
        }
    }
    if (capped) {
        for (int end = 0; end < 2; ++end) {
            const float z = end ? h * 0.5f : -h * 0.5f;
            const float r = end ? r2 : r1;
            // A cone that ends in a point needs no cap there.
            if (r <= 0.0f)
                continue;
            const glm::vec3 n(0.0f, 0.0f, end ? 1.0f : -1.0f);
            const auto centre = static_cast<std::uint32_t>(t.positions.size());
            t.positions.emplace_back(0.0f, 0.0f, z);
            t.normals.push_back(n);
            t.uvs.emplace_back(0.5f, 0.5f);
            // The first rim point is repeated at the end, so the fan closes without wrapping its
            // indices and the rim has segments + 1 vertices.
            for (int i = 0; i <= segments; ++i) {
                const float a = glm::two_pi<float>() * i / segments;
                t.positions.emplace_back(std::cos(a) * r, std::sin(a) * r, z);
                t.normals.push_back(n);
                t.uvs.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            }
            for (int i = 0; i < segments; ++i) {
                const auto a = centre + 1 + static_cast<std::uint32_t>(i);
                // The bottom cap is wound the other way to face down.
                if (end)
                    t.indices.insert(t.indices.end(), {centre, a, a + 1});
                else
                    t.indices.insert(t.indices.end(), {centre, a + 1, a});
            }
        }
    }
    return t;
}

// The poles lie on the y axis: phi = 0 gives (0, radius, 0). Vertices are shared between
// neighbouring faces and carry radial normals, so the surface shades smoothly.
Triangles sphereTriangles(float radius, int segments, int rings)
{
    segments = std::max(3, segments);
    // With a single ring there would be vertices at the two poles alone and no surface between
    // them.
    rings = std::max(2, rings);
    Triangles t;
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        for (int k = 0; k <= rings; ++k) {
            const float theta = glm::two_pi<float>() * i / segments;
            const float phi = glm::pi<float>() * k / rings;
            const glm::vec3 n(std::cos(theta) * std::sin(phi), std::cos(phi),
                              std::sin(theta) * std::sin(phi));
            t.positions.push_back(n * radius);
            t.normals.push_back(n);
            t.uvs.emplace_back(static_cast<float>(i) / segments, static_cast<float>(k) / rings);
        }
    }
    const auto stride = static_cast<std::uint32_t>(rings + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(rings); ++k) {
            // Vertices are stored column by column: with 8 rings the stride is 9, so i = 1, k = 2
            // gives a = 11 and b = 20.
            const std::uint32_t a = i * stride + k, b = (i + 1) * stride + k;
            t.indices.insert(t.indices.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    }
    return t;
}

// A square pyramid: base (-0.5..0.5)^2 at z = -0.5, apex at z = 0.5.
Triangles pyramidTriangles(float a, float b, float c)
{
    const glm::vec3 s(a, b, c);
    const glm::vec3 p0 = glm::vec3(-0.5f, -0.5f, -0.5f) * s, p1 = glm::vec3(0.5f, -0.5f, -0.5f) * s,
                    p2 = glm::vec3(0.5f, 0.5f, -0.5f) * s, p3 = glm::vec3(-0.5f, 0.5f, -0.5f) * s,
                    apex = glm::vec3(0.0f, 0.0f, 0.5f) * s;
    Triangles t;
    // The base corners are passed in reverse so that the face looks down.
    t.quad(p0, p3, p2, p1, glm::vec3(0, 0, -1));
    const glm::vec3 base[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 &u = base[i], &v = base[(i + 1) % 4];
        // Computed from the scaled corners, so the normal stays perpendicular to the face when the
        // three sizes differ.
        const glm::vec3 n = glm::normalize(glm::cross(v - u, apex - u));
        const auto first = static_cast<std::uint32_t>(t.positions.size());
        for (const glm::vec3 &p : {u, v, apex}) {
            t.positions.push_back(p);
            t.normals.push_back(n);
        }
        t.uvs.insert(t.uvs.end(), {{0, 0}, {1, 0}, {0.5f, 1}});
        t.indices.insert(t.indices.end(), {first, first + 1, first + 2});
    }
    return t;
}

// Makes a new mesh with its own material and no parent; attaching it is left to the caller.
Mesh *primitiveMesh(const Triangles &t, const glm::vec3 &position, const std::string &name)
{
    auto *mesh = new Mesh(std::string(), nullptr, MeshKind::Ordinary);
    mesh->setGeometry(makeMeshDataGeometry(t));
    mesh->kind = MeshKind::Ordinary;
    mesh->material = new MatcapMaterial;
    mesh->name = name;
    mesh->typeName = name;
    mesh->setPosition(position);
    return mesh;
}

} // namespace

Mesh *Scene::createCubeMesh(const glm::vec3 &position, float x, float y, float z)
{
    return primitiveMesh(boxTriangles(x, y, z), position, "cubeMesh");
}

Mesh *Scene::createCylinderMesh(const glm::vec3 &position, float r1, float r2, float h,
                                float segments, float rings)
{
    // An exact comparison: the slightest difference between the radii selects the cone name. The
    // geometry is built the same way in both cases.
    const std::string name = r1 == r2 ? "cylinderMesh" : "TruncatedConeMesh";
    // Fractions of the counts are cut off, so 12.9 segments become 12.
    return primitiveMesh(
        revolvedTriangles(r1, r2, h, static_cast<int>(segments), static_cast<int>(rings), true),
        position, name);
}

Mesh *Scene::createSphereMesh(const glm::vec3 &position, float radius, int segments, int rings)
{
    // The suffix is the number of layers, not of spheres, so two spheres can get the same name.
    Mesh *mesh = primitiveMesh(sphereTriangles(radius, segments, rings), position,
                               "spheremesh" + std::to_string(layers.size()));
    // primitiveMesh has set the type name to the numbered name; it is emptied here.
    mesh->typeName.clear();
    return mesh;
}

Mesh *Scene::createPyramidMesh(const glm::vec3 &position, float a, float b, float c)
{
    Mesh *mesh = primitiveMesh(pyramidTriangles(a, b, c), position,
                               "pyramidmesh" + std::to_string(layers.size()));
    mesh->typeName.clear();
    // Unlike the cube, cylinder and sphere, the pyramid is attached before it is returned.
    attachToAxisNode(mesh);
    return mesh;
}

Mesh *Scene::createGroupMesh(const std::string &name, const std::vector<Mesh *> &meshes,
                             const glm::mat4 &matrix)
{
    // An empty name or list gives null and leaves the scene untouched.
    if (name.empty() || meshes.empty())
        return nullptr;
    auto *group = new Mesh(name, nullptr, MeshKind::Ordinary);
    for (Mesh *m : meshes)
        group->add(m);
    // The matrix is applied after the members have joined and their world matrices are refreshed,
    // but before the group gets a parent of its own.
    refreshWorldMatrices(group);
    group->applyMatrix(matrix, true, true);
    // The group goes under the current axis node, or directly into the scene when there is none.
    if (AxisNodeMesh *node = currentAxisNode())
        node->add(group);
    else
        add(group);
    return group;
}
