#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

class ShaderProgram;
struct MeshData;

namespace gcode {
struct CncTool;
}

// One tool of a G-code program as a half-transparent, flat-shaded solid of revolution of its
// outline, drawn at a placement with an A turn about +X. GUI thread, with the hosting view's
// GL context current for building, drawing and release.
class GcodeToolMesh
{
public:
    GcodeToolMesh();
    ~GcodeToolMesh();
    GcodeToolMesh(const GcodeToolMesh &) = delete;
    GcodeToolMesh &operator=(const GcodeToolMesh &) = delete;

    // Revolves the tool's outline about +Z, closed at full radius by a 20 mm stub above it,
    // and uploads it. Throws GeometryError when the outline cannot be revolved.
    void buildFromProfile(const gcode::CncTool &tool, std::int32_t radialSegments);
    // Flat-shaded, one vertex per triangle corner; triangles of no area are left out (a
    // pointed tip gives some, and their normal is undefined).
    void upload(const MeshData &mesh);
    void release();
    // Model = translation to `position`, then A degrees about +X when A is not 0.
    void draw(const glm::mat4 &view, const glm::mat4 &projection, const glm::vec3 &position,
              float aDegrees);

    bool hasMesh() const { return vao != 0 && vertexCount > 0; }
    std::int32_t vertexCount = 0;
    std::int32_t toolNumber = 0;
    glm::vec3 color{0.8f, 0.8f, 0.8f};

    // The model matrix of a placement.
    static glm::mat4 placement(const glm::vec3 &position, float aDegrees);
    // Hue n * 137.5 degrees, so neighbouring tool numbers differ well.
    static glm::vec3 toolColor(std::int32_t toolNumber);

private:
    std::unique_ptr<ShaderProgram> shaderProgram;
    std::uint64_t context = 0;
    std::uint32_t vao = 0;
    std::uint32_t vbo = 0;
};
