#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;

namespace preview::test {

// Builds a face model (kind 1024) face by face: every face has vertices of its own with its
// id, triangles counter-clockwise seen from outside, and faces that share an edge are
// neighbours.
class FaceModelBuilder
{
public:
    // Returns the new face's id (1, 2, ...).
    std::int32_t addFace(const std::vector<glm::vec3> &positions,
                         const std::vector<std::uint32_t> &triangles);
    // A quad a-b-c-d as one face.
    std::int32_t addQuad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                         const glm::vec3 &d);
    void connect(std::int32_t a, std::int32_t b);
    // The caller owns the mesh; its world matrix is refreshed.
    std::unique_ptr<Mesh> build() const;

private:
    std::vector<glm::vec3> positions;
    std::vector<float> faceIds;
    std::vector<std::uint32_t> indices;
    std::vector<std::vector<std::int32_t>> adjacency;
};

struct HoleFaces
{
    std::int32_t firstHalf = 0;  // wall, one half of the cylinder
    std::int32_t secondHalf = 0; // wall, the other half
    std::int32_t bottom = 0;     // 0 for a through hole
};

// A vertical hole of the radius about centre from z = 0 down to -depth: its wall as two
// half-cylinder faces of segments / 2 quads each (segments even) and, when blind, a bottom
// disk; the three faces are neighbours.
HoleFaces addHole(FaceModelBuilder &model, const glm::vec2 &centre, float radius, float depth,
                  int segments, bool blind);

// The six faces of the box between the corners (ids 1 bottom, 2 top, 3 front at min y, 4 right,
// 5 back, 6 left), neighbours as on a box.
void addBox(FaceModelBuilder &model, const glm::vec3 &low, const glm::vec3 &high);

} // namespace preview::test
