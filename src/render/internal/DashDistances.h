#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Camera;
class ShaderProgram;

namespace fenrik::render::internal {

// Per-vertex screen distance along the vertex list, in pixels, for the dashed
// materials: the buffer grows to fit and is deleted with its owner.
class DashDistances
{
public:
    DashDistances() = default;
    // A copy starts without a buffer; it makes its own at its first draw.
    DashDistances(const DashDistances &other) : distances(other.distances) {}
    DashDistances &operator=(const DashDistances &) = delete;
    ~DashDistances();

    // Cumulative pixel distances of the positions under the camera's
    // projection and view (the model matrix is not applied).
    static std::vector<float> compute(const std::vector<glm::vec3> &positions,
                                      const Camera &camera);
    // Creates a buffer of the given capacity now (no data).
    void reserve(unsigned int bytes);
    // Computes, uploads and binds the distances as the "distance" attribute.
    void bind(ShaderProgram &program, const std::vector<glm::vec3> &positions,
              const Camera *camera);

    unsigned int distanceBuffer = 0;
    unsigned int capacity = 0;
    std::vector<float> distances;

private:
    std::uint64_t ownerContext = 0;
};

} // namespace fenrik::render::internal
