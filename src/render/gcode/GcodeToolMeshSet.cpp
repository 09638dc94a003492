/*
 * Keeps the tool meshes and their placements in two maps under the same tool number and draws the
 * numbers found in both. Building empties both maps, so tools have to be placed again afterwards.
 * A placement may name a tool without a mesh; it is simply not drawn.
 */
#include "internal/GcodeToolMeshSet.h"

#include "internal/GcodeToolMesh.h"

#include "../internal/Log.h"

#include <gcode/reader/CNC.h>

#include <exception>

namespace {

constexpr std::int32_t kRadialSegments = 48;

} // namespace

GcodeToolMeshSet::GcodeToolMeshSet() = default;
GcodeToolMeshSet::~GcodeToolMeshSet() = default;

void GcodeToolMeshSet::build(const gcode::CNC &program)
{
    clear();
    for (const gcode::CncTool &tool : program.tools) {
        if (tool.number <= 0)
            continue;
        // Both lists are needed, since buildFromProfile() reads the last height whenever there are
        // radii.
        if (tool.outlineRadii.empty() || tool.outlineHeights.empty()) {
            qCWarning(lcRender) << "Tool" << tool.number << "has no profile data, skipping";
            continue;
        }
        auto mesh = std::make_unique<GcodeToolMesh>();
        // A file's tool record that cannot be revolved costs that tool's mesh only.
        try {
            mesh->buildFromProfile(tool, kRadialSegments);
        } catch (const std::exception &e) {
            qCWarning(lcRender) << "Failed to create tool mesh for tool #" << tool.number << ":"
                                << e.what();
            continue;
        }
        // Building can also end without an exception and without a mesh, when GL is not ready or
        // no triangle has an area.
        if (!mesh->hasMesh()) {
            qCWarning(lcRender) << "Failed to create tool mesh for tool #" << tool.number;
            continue;
        }
        mesh->color = GcodeToolMesh::toolColor(tool.number);
        // Stored only once complete. Of two records with the same number, the later replaces the
        // earlier.
        meshes[tool.number] = std::move(mesh);
        qCDebug(lcRender) << "Created tool mesh for tool #" << tool.number;
    }
    qCDebug(lcRender) << "Created" << meshes.size() << "tool meshes from parsed CNC";
}

void GcodeToolMeshSet::clear()
{
    meshes.clear();
    placements.clear();
}

void GcodeToolMeshSet::place(std::int32_t toolNumber, const glm::vec3 &position, float aDegrees)
{
    placements[toolNumber] = {position, aDegrees};
}

void GcodeToolMeshSet::draw(const glm::mat4 &view, const glm::mat4 &projection)
{
    if (!visible)
        return;
    for (const auto &entry : meshes) {
        const auto placed = placements.find(entry.first);
        if (placed != placements.end())
            entry.second->draw(view, projection, placed->second.first, placed->second.second);
    }
}
