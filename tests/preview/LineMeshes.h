#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/vec3.hpp>

class Mesh;
class Scene;

namespace preview::test {

// A closed outline as a line mesh: one position pair per segment (kind 2 unless given), at
// height z in the mesh's own frame. The caller owns it.
std::unique_ptr<Mesh> makeLineMesh(const std::vector<glm::vec2> &outline, float z = 0.0f,
                                   int kind = 2);
// Line meshes of several outlines, owned, with their plain pointers in the same order.
struct LineMeshSet
{
    std::vector<std::unique_ptr<Mesh>> owned;
    std::vector<Mesh *> meshes;
};
LineMeshSet makeLineMeshes(const std::vector<std::vector<glm::vec2>> &outlines);
// makeLineMesh(outline, z) placed in the scene's layer, its world matrix refreshed; the scene
// holds it.
Mesh *addLineMesh(Scene &scene, const std::vector<glm::vec2> &outline, float z = 0.0f);
// How many of the named previews (a builder's MeshNameMap) the scene holds.
std::size_t previewsInScene(const Scene &scene,
                            const std::map<std::int32_t, std::vector<std::string>> &names);
// A request of the kind for a flat end mill of the radius, half its diameter apart, from 0 to
// 2 deep in steps of 1, retracting to 5, feeds 600 and plunges 300.
toolpath::PathGenParams flatEndRequest(std::int32_t kind, float toolRadius);
// A V-bit (tool type 2) of the included angle from depth 0 in steps of 1, retracting to 5
// below a safe height of 10, feeds 600, plunges 300 and rapids 3000.
toolpath::PathGenParams vbitRequest(float angle);
// A box tab 2 long and 1 high of part's outline, its marker the given mesh, at (10, -1) on a
// path running along x: below a 20 wide rectangle from the origin, on its outside contour
// for a tool of radius 1.
toolpath::SupportTabItem boxTabBelow(const Mesh &part, const Mesh &marker);
// Counter-clockwise rectangle corners.
std::vector<glm::vec2> rectOutline(float x0, float y0, float x1, float y1);

// What the builder told the hub, recorded by slots connected once per process (the hub keeps
// its slots for good).
struct HubLog
{
    std::vector<std::pair<std::string, int>> started;
    std::vector<int> steps;
    std::vector<bool> busy;
    int throwAtStep = -1;
    // Runs in the step slot, as the progress dialog's repaint does.
    std::function<void(int)> onStep;
};

// The process's log; the step slot throws ToolpathError at throwAtStep.
HubLog &hubLog();

// The moves a preview's segment pairs draw (each pair of the kind of the move that reaches its
// end, zero-length pairs around a cut that leaves the material): the first point, then the end
// of every pair of non-zero length. The first point's own kind is not drawn: it is taken as a
// cut when its pair has no length, else as its segment's kind.
struct PreviewMoves
{
    std::vector<glm::vec3> positions;
    std::vector<toolpath::MoveKind> kinds;
};
PreviewMoves movesOfPreview(const toolpath::Toolpath &segments);
// The meshes of the scene that a builder's name map names, in map order.
std::vector<Mesh *> namedMeshes(const Scene &scene,
                                const std::map<std::int32_t, std::vector<std::string>> &names);

} // namespace preview::test
