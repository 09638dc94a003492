/*
 * Gathers the triangles of many placed meshes into one indexed mesh with shared vertices, and
 * turns such a mesh into a display mesh, a reduced mesh or a text file. Welding works by hashing:
 * each corner is moved to world coordinates, rounded to a lattice key and looked up in a map from
 * key to vertex index. The other operations take the resulting vertex and triangle lists as they
 * are. All working data is local to a call.
 */
#include "GeometryHelper.h"
#include "SimplifyMesh.h"

#include "../FinitePoint.h"
#include "../GeometryError.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>

namespace {

// Lattice steps per millimetre of the weld key.
constexpr double kWeldScale = 100000.0;

std::int64_t latticeCoordinate(float value)
{
    const double v = static_cast<double>(value) * kWeldScale;
    if (std::isnan(v))
        return 0;
    // The largest double below 2^63; llround past it has no defined result.
    constexpr double kLimit = 9223372036854774784.0;
    // Infinities end in these two comparisons as well, so llround sees only values it can
    // represent.
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return std::llround(v);
}

// The hash only picks the bucket; the map still compares all three coordinates, so a collision
// costs time but cannot weld two different lattice points.
struct WeldKeyHash
{
    std::size_t operator()(const GeometryHelper::WeldKey &key) const
    {
        // splitmix64 finaliser over the three coordinates: lattice points of a surface are
        // close together, and the standard hash of an integer is the integer itself.
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (const std::int64_t k : key) {
            std::uint64_t z = h ^ static_cast<std::uint64_t>(k);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            h = z ^ (z >> 31);
        }
        return static_cast<std::size_t>(h);
    }
};

// "%g" without the locale: Qt sets the C locale from the environment, and a decimal comma
// would make the file unreadable elsewhere.
void appendGeneral(QByteArray &out, float value)
{
    // to_chars writes no terminating null, so the length comes from done.ptr. Six significant
    // digits turn 1234.5678 into 1234.57.
    char buffer[32];
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, static_cast<int>(done.ptr - buffer));
}

void appendUnsigned(QByteArray &out, std::uint64_t value)
{
    char buffer[24];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<int>(done.ptr - buffer));
}

} // namespace

TriangleMesh GeometryHelper::collectSelectedTriangles(const std::vector<SliceMesh> &meshes)
{
    TriangleMesh out;
    std::size_t corners = 0;
    for (const SliceMesh &entry : meshes)
        if (entry.mesh)
            corners += entry.mesh->indices.size() >= 3 ? entry.mesh->indices.size()
                                                       : entry.mesh->positions.size();
    std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash> welded;
    welded.reserve(corners);

    const auto weld = [&](const glm::vec3 &p) {
        // The vertex count is offered as the new index before the vertex is stored: with two
        // vertices present, a new key gets 2 and the push_back below fills slot 2. For a known key
        // emplace changes nothing and the earlier index is returned.
        const auto [at, added] =
            welded.emplace(quantizePoint(p), static_cast<std::uint32_t>(out.vertices.size()));
        if (added) {
            if (out.vertices.size() >= std::numeric_limits<std::uint32_t>::max())
                throw GeometryError("collectSelectedTriangles: more vertices than 32-bit "
                                    "indices can number");
            out.vertices.push_back(p);
        }
        return at->second;
    };

    for (const SliceMesh &entry : meshes) {
        const MeshData *mesh = entry.mesh;
        if (!mesh || mesh->isLines() || mesh->positions.size() < 3)
            continue;
        const std::size_t count = mesh->positions.size();
        // Without a usable index list the positions are read as consecutive triples: triangle 1
        // takes positions 3, 4 and 5. One or two entries left over at the end are ignored.
        const bool indexed = mesh->indices.size() >= 3;
        const std::size_t triangles = (indexed ? mesh->indices.size() : count) / 3;
        for (std::size_t t = 0; t < triangles; ++t) {
            std::size_t corner[3];
            for (std::size_t k = 0; k < 3; ++k)
                corner[k] = indexed ? mesh->indices[3 * t + k] : 3 * t + k;
            if (corner[0] >= count || corner[1] >= count || corner[2] >= count)
                continue;
            glm::vec3 world[3];
            for (std::size_t k = 0; k < 3; ++k)
                world[k] = glm::vec3(entry.world * glm::vec4(mesh->positions[corner[k]], 1.0f));
            // This must come before welding, because quantizePoint maps a NaN coordinate to 0 and
            // would merge a broken corner with a real vertex there. Skipping here also adds none
            // of the three corners.
            if (!geometry::isFinitePoint(world[0]) || !geometry::isFinitePoint(world[1]) ||
                !geometry::isFinitePoint(world[2]))
                continue;
            // The braces fix the evaluation order, so vertices are numbered in corner order. A
            // triangle that collapses is left out, but its corners stay in the vertex list, which
            // may therefore hold vertices no triangle uses.
            const TriangleMesh::Triangle tri{weld(world[0]), weld(world[1]), weld(world[2])};
            if (tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
                out.triangles.push_back(tri);
        }
    }
    return out;
}

bool GeometryHelper::isValidTriangle(const TriangleMesh &mesh,
                                     const TriangleMesh::Triangle &triangle)
{
    return isValidMeshTriangle(mesh.vertices, triangle[0], triangle[1], triangle[2]);
}

TriangleMesh GeometryHelper::simplify(const TriangleMesh &mesh,
                                      const std::vector<TriangleMesh::Triangle> &triangles,
                                      float ratio)
{
    std::vector<std::uint32_t> flat;
    flat.reserve(triangles.size() * 3);
    for (const TriangleMesh::Triangle &t : triangles)
        flat.insert(flat.end(), t.begin(), t.end());
    SimplifiedMesh simplified = simplifyMesh(mesh.vertices, flat, ratio);
    TriangleMesh result;
    if (simplified.triangles.empty())
        return result;
    result.vertices = std::move(simplified.vertices);
    result.triangles.reserve(simplified.triangleCount());
    // Adding 2 to k rather than subtracting from the unsigned size avoids wrapping on short lists.
    for (std::size_t k = 0; k + 2 < simplified.triangles.size(); k += 3)
        result.triangles.push_back(
            {simplified.triangles[k], simplified.triangles[k + 1], simplified.triangles[k + 2]});
    return result;
}

GeometryHelper::WeldKey GeometryHelper::quantizePoint(const glm::vec3 &point)
{
    return {latticeCoordinate(point.x), latticeCoordinate(point.y), latticeCoordinate(point.z)};
}

MeshData GeometryHelper::toMesh(const TriangleMesh &mesh)
{
    MeshData out;
    if (mesh.vertices.empty() || mesh.triangles.empty())
        return out;
    const std::size_t n = mesh.vertices.size();
    out.primitive = MeshPrimitive::Triangles;
    // All vertices are copied in order, used or not, so the triangle indices carry over unchanged.
    out.positions = mesh.vertices;
    out.normals.assign(n, glm::vec3(0.0f));
    out.uvs.assign(n, glm::vec2(0.0f));
    out.indices.reserve(mesh.triangles.size() * 3);
    for (const TriangleMesh::Triangle &t : mesh.triangles) {
        // A triangle naming a vertex the mesh lacks cannot be drawn.
        if (t[0] >= n || t[1] >= n || t[2] >= n)
            continue;
        out.indices.insert(out.indices.end(), {t[0], t[1], t[2]});
        const glm::vec3 &a = mesh.vertices[t[0]];
        // Unnormalised, so larger triangles weigh more.
        const glm::vec3 face = glm::cross(mesh.vertices[t[1]] - a, mesh.vertices[t[2]] - a);
        // The cross product is twice the triangle's area long, so triangles of area 2 and 0.5 pull
        // a shared vertex normal with weights 4 and 1.
        for (const std::uint32_t i : t)
            out.normals[i] += face;
    }
    for (glm::vec3 &normal : out.normals) {
        const float length = glm::length(normal);
        // A sum that overflowed to infinity or became NaN fails this test and takes the fallback
        // direction.
        normal = length > 0.0f && std::isfinite(length) ? normal / length
                                                       : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return out;
}

bool GeometryHelper::writeTriangleMesh(const TriangleMesh &mesh, const std::string &path,
                                       std::string *error)
{
    // At most 3 numbers of 13 characters and 5 more per vertex, 3 of 10 and 5 per triangle:
    // the text must fit one byte array.
    const double longest = 44.0 * static_cast<double>(mesh.vertices.size()) +
                           35.0 * static_cast<double>(mesh.triangles.size()) + 64.0;
    // The estimate is made in double, where the products cannot wrap, and must pass before the
    // casts to int below. A mesh without triangles reaches the limit at about 24.4 million
    // vertices.
    if (longest > static_cast<double>(std::numeric_limits<int>::max() / 2)) {
        if (error)
            *error = "the mesh is too large for a text dump";
        return false;
    }
    QByteArray text("# Triangle mesh generated by GeometryHelper\n");
    text.reserve(static_cast<int>(longest));
    for (const glm::vec3 &v : mesh.vertices) {
        text.append("v ");
        appendGeneral(text, v.x);
        text.append(' ');
        appendGeneral(text, v.y);
        text.append(' ');
        appendGeneral(text, v.z);
        text.append('\n');
    }
    for (const TriangleMesh::Triangle &t : mesh.triangles) {
        text.append("f ");
        // Widened before adding 1, so index 4294967295 prints as 4294967296 instead of wrapping to
        // 0.
        appendUnsigned(text, std::uint64_t{t[0]} + 1);
        text.append(' ');
        appendUnsigned(text, std::uint64_t{t[1]} + 1);
        text.append(' ');
        appendUnsigned(text, std::uint64_t{t[2]} + 1);
        text.append('\n');
    }
    QString why;
    if (writeFileWhole(QFile::decodeName(path.c_str()), text, &why,
                       kOwnerOnly))
        return true;
    if (error)
        *error = why.toStdString();
    return false;
}
