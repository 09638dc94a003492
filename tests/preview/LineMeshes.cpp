/*
 * Builds the line meshes, tool requests and tabs that the preview tests feed in, and reads back
 * what came out: meshes found in a scene by id, moves rebuilt from segment pairs, and hub signals.
 * Meshes are either owned by the caller or handed to a scene. The hub log is the one piece of
 * shared state; it lives for the whole process, so entries and hooks left by one test are still
 * there for the next.
 */
#include "LineMeshes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>

#include <QString>

namespace preview::test {

std::unique_ptr<Mesh> makeLineMesh(const std::vector<glm::vec2> &outline, float z, int kind)
{
    std::vector<glm::vec3> positions;
    // The modulo closes the outline: 4 corners give 8 positions, the last pair running from corner
    // 3 to corner 0. A single point gives two equal positions and an empty outline none. If the
    // first point is repeated at the end, the closing pair has zero length.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        positions.emplace_back(outline[i], z);
        positions.emplace_back(outline[(i + 1) % outline.size()], z);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    return std::make_unique<Mesh>(geometry, nullptr, kind);
}

LineMeshSet makeLineMeshes(const std::vector<std::vector<glm::vec2>> &outlines)
{
    LineMeshSet set;
    for (const auto &outline : outlines) {
        set.owned.push_back(makeLineMesh(outline));
        // The pointer is to the mesh itself, not to the vector's slot, so it stays valid when
        // owned grows or the set is moved.
        set.meshes.push_back(set.owned.back().get());
    }
    return set;
}

Mesh *addLineMesh(Scene &scene, const std::vector<glm::vec2> &outline, float z)
{
    Mesh *mesh = makeLineMesh(outline, z).release();
    scene.add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

// Counts names, not distinct meshes: an id listed twice is counted twice.
std::size_t previewsInScene(const Scene &scene,
                            const std::map<std::int32_t, std::vector<std::string>> &names)
{
    std::size_t found = 0;
    for (const auto &entry : names)
        for (const std::string &id : entry.second)
            if (scene.findMeshRecursive(id))
                ++found;
    return found;
}

toolpath::PathGenParams flatEndRequest(std::int32_t kind, float toolRadius)
{
    toolpath::PathGenParams params;
    params.pathKind = kind;
    params.toolType = 1;
    params.toolRadius = toolRadius;
    params.stepOver = 50;
    params.startDepth = 0;
    params.endDepth = 2;
    params.stepDown = 1;
    params.startZ = 5;
    params.feedRate = 600;
    params.plungeFeedRate = 300;
    return params;
}

toolpath::PathGenParams vbitRequest(float angle)
{
    toolpath::PathGenParams params;
    params.toolType = 2;
    params.toolAngle = angle;
    params.tipRadius = 0.0f;
    params.startDepth = 0.0f;
    params.stepDown = 1.0f;
    params.feedRate = 600.0f;
    params.plungeFeedRate = 300.0f;
    params.maxFeedRate = 3000.0;
    params.safeZ = 10.0f;
    params.startZ = 5.0f;
    return params;
}

toolpath::SupportTabItem boxTabBelow(const Mesh &part, const Mesh &marker)
{
    toolpath::SupportTabItem tab;
    tab.shape = 1;
    tab.length = 2;
    tab.width = 1; // its height
    tab.position = {10, -1};
    // The two ids are easily swapped: meshId is the marker's and meshUuid is that of the part
    // carrying the tab.
    tab.meshId = marker.id;
    tab.meshUuid = part.id;
    tab.normal = {1, 0, 0};
    return tab;
}

std::vector<glm::vec2> rectOutline(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

HubLog &hubLog()
{
    static HubLog log;
    // A static initialiser runs once, so repeated calls do not connect the slots again and record
    // each signal twice. The slots fetch the log through hubLog() when they fire, by which time
    // this initialisation is over.
    static const bool connected = [] {
        Sigs *hub = Sigs::instance();
        hub->progressStarted.connect([](QString text, std::int32_t total) {
            hubLog().started.emplace_back(text.toStdString(), total);
        });
        hub->progressStep.connect([](std::int32_t step) {
            // The step is recorded before the throw, so the log includes the failing step; onStep
            // does not run for it.
            hubLog().steps.push_back(step);
            if (step == hubLog().throwAtStep)
                throw ToolpathError("slot failed");
            if (hubLog().onStep)
                hubLog().onStep(step);
        });
        hub->progressVisible.connect([](bool on) { hubLog().busy.push_back(on); });
        return true;
    }();
    (void)connected;
    return log;
}

PreviewMoves movesOfPreview(const toolpath::Toolpath &segments)
{
    PreviewMoves moves;
    // Pairs are taken as joined end to end, so only the first contributes its start. For A-A, A-B
    // the result is A as a cut, then B with the kind stored at index 3. An odd last position is
    // ignored.
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
        const glm::vec3 &a = segments.positions[i];
        const glm::vec3 &b = segments.positions[i + 1];
        if (i == 0) {
            moves.positions.push_back(a);
            moves.kinds.push_back(a == b ? toolpath::MoveKind::Cut : segments.kinds[i]);
        }
        if (a != b) {
            moves.positions.push_back(b);
            moves.kinds.push_back(segments.kinds[i + 1]);
        }
    }
    return moves;
}

std::vector<Mesh *> namedMeshes(const Scene &scene,
                                const std::map<std::int32_t, std::vector<std::string>> &names)
{
    std::vector<Mesh *> found;
    for (const auto &entry : names)
        for (const std::string &id : entry.second)
            if (Mesh *mesh = scene.findMeshRecursive(id))
                found.push_back(mesh);
    return found;
}

} // namespace preview::test
