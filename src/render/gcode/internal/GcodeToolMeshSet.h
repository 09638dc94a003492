#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class GcodeToolMesh;

namespace gcode {
struct CNC;
}

// The tool meshes of a loaded program, one per tool number, and where each stands; only a
// placed tool is drawn. GUI thread, with the hosting view's GL context current.
class GcodeToolMeshSet
{
public:
    GcodeToolMeshSet();
    ~GcodeToolMeshSet();
    GcodeToolMeshSet(const GcodeToolMeshSet &) = delete;
    GcodeToolMeshSet &operator=(const GcodeToolMeshSet &) = delete;

    // Replaces all meshes with one per tool of positive number with an outline (48 segments).
    // A tool whose outline cannot be revolved is logged and left out; the rest are built.
    void build(const gcode::CNC &program);
    void clear();
    void clearPlacements() { placements.clear(); }
    // Inserts or overwrites the placement of the tool; A in degrees.
    void place(std::int32_t toolNumber, const glm::vec3 &position, float aDegrees);
    void draw(const glm::mat4 &view, const glm::mat4 &projection);

    const std::map<std::int32_t, std::unique_ptr<GcodeToolMesh>> &toolMeshes() const
    {
        return meshes;
    }
    const std::map<std::int32_t, std::pair<glm::vec3, float>> &toolPlacements() const
    {
        return placements;
    }
    bool visible = true;

private:
    std::map<std::int32_t, std::unique_ptr<GcodeToolMesh>> meshes;
    std::map<std::int32_t, std::pair<glm::vec3, float>> placements;
};
