/*
 * Builds small triangle meshes with numbered, selectable faces from plain coordinates. Vertex
 * positions, face ids, triangle indices and neighbour lists grow together as faces are added. The
 * hole and box helpers only append to the builder they are given, so several shapes can share one
 * model before build() turns the arrays into a mesh.
 */
#include "FaceModels.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <cmath>

namespace preview::test {

std::int32_t FaceModelBuilder::addFace(const std::vector<glm::vec3> &facePositions,
                                       const std::vector<std::uint32_t> &triangles)
{
    // The neighbour list of this face is added last, so its size + 1 is the new id. After one box,
    // the next face gets id 7 and base 24.
    const auto id = static_cast<std::int32_t>(adjacency.size() + 1);
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (const glm::vec3 &p : facePositions) {
        positions.push_back(p);
        faceIds.push_back(static_cast<float>(id));
    }
    for (std::uint32_t i : triangles)
        indices.push_back(base + i);
    adjacency.emplace_back();
    return id;
}

std::int32_t FaceModelBuilder::addQuad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                                       const glm::vec3 &d)
{
    return addFace({a, b, c, d}, {0, 1, 2, 0, 2, 3});
}

void FaceModelBuilder::connect(std::int32_t a, std::int32_t b)
{
    // Slot id - 1 holds a face's neighbours, so both faces must have been added before. A repeated
    // call stores the link twice.
    adjacency[static_cast<std::size_t>(a - 1)].push_back(b);
    adjacency[static_cast<std::size_t>(b - 1)].push_back(a);
}

std::unique_ptr<Mesh> FaceModelBuilder::build() const
{
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->face_id.setData(faceIds);
    geometry->indices.setData(indices);
    auto mesh = std::make_unique<Mesh>(geometry, nullptr, MeshKind::FaceSelectable);
    mesh->faceAdjacency = adjacency;
    mesh->updateMatrixWorld();
    return mesh;
}

HoleFaces addHole(FaceModelBuilder &model, const glm::vec2 &centre, float radius, float depth,
                  int segments, bool blind)
{
    auto rim = [&](int k, float z) {
        const double a = 2.0 * M_PI * k / segments;
        return glm::vec3(centre.x + radius * static_cast<float>(std::cos(a)),
                         centre.y + radius * static_cast<float>(std::sin(a)), z);
    };
    // The wall seen from inside the hole: quads wound towards the axis.
    auto half = [&](int first) {
        std::vector<glm::vec3> points;
        std::vector<std::uint32_t> triangles;
        // The end column is included: with 8 segments a half has 5 columns, 10 points and 4 quads.
        // The second half ends at k = 8, back where the first one starts. An odd count would leave
        // a gap, since segments / 2 rounds down.
        for (int k = first; k <= first + segments / 2; ++k) {
            points.push_back(rim(k, 0.0f));
            points.push_back(rim(k, -depth));
        }
        for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(segments / 2); ++q) {
            const std::uint32_t t0 = 2 * q, b0 = 2 * q + 1, t1 = 2 * q + 2, b1 = 2 * q + 3;
            triangles.insert(triangles.end(), {t0, t1, b1, t0, b1, b0});
        }
        return model.addFace(points, triangles);
    };
    HoleFaces hole;
    hole.firstHalf = half(0);
    hole.secondHalf = half(segments / 2);
    model.connect(hole.firstHalf, hole.secondHalf);
    if (blind) {
        std::vector<glm::vec3> points{glm::vec3(centre, -depth)};
        std::vector<std::uint32_t> triangles;
        for (int k = 0; k < segments; ++k) {
            points.push_back(rim(k, -depth));
            // Vertex 0 is the centre, so rim point k has index k + 1; with 8 segments the last
            // triangle, k = 7, wraps to index 1.
            const auto next = static_cast<std::uint32_t>((k + 1) % segments + 1);
            triangles.insert(triangles.end(), {0, static_cast<std::uint32_t>(k + 1), next});
        }
        hole.bottom = model.addFace(points, triangles);
        model.connect(hole.bottom, hole.firstHalf);
        model.connect(hole.bottom, hole.secondHalf);
    }
    return hole;
}

void addBox(FaceModelBuilder &model, const glm::vec3 &l, const glm::vec3 &h)
{
    const glm::vec3 p[8] = {{l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z},
                            {l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}};
    // The bottom runs through its corners backwards so that it faces down. Ids follow the order of
    // these calls, so they start at 1 only in an empty model.
    const std::int32_t bottom = model.addQuad(p[0], p[3], p[2], p[1]);
    const std::int32_t top = model.addQuad(p[4], p[5], p[6], p[7]);
    const std::int32_t front = model.addQuad(p[0], p[1], p[5], p[4]);
    const std::int32_t right = model.addQuad(p[1], p[2], p[6], p[5]);
    const std::int32_t back = model.addQuad(p[2], p[3], p[7], p[6]);
    const std::int32_t left = model.addQuad(p[3], p[0], p[4], p[7]);
    for (std::int32_t side : {front, right, back, left}) {
        model.connect(bottom, side);
        model.connect(top, side);
    }
    model.connect(front, right);
    model.connect(right, back);
    model.connect(back, left);
    model.connect(left, front);
}

} // namespace preview::test
