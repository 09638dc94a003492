// The rules every strategy routine of the builder shares: depth levels, pass pattern and side
// offset by path kind, tab supports, direction code, rest radius and the machining order of
// groups and meshes.

#include "CamShapes.h"
#include "internal/MeshOrdering.h"
#include "ToolpathBuilder.h"

#include <cam/ShapeGroups.h>
#include <cam/TabMeshes.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>

#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace preview {

namespace {


// Must hold before layersMeshPoint is called, which reads the geometry and its first or last
// position unchecked.
bool layersMeshHasPositions(const Mesh *mesh)
{
    return mesh && mesh->geometry && !mesh->geometry->position.values.empty();
}

// Takes the mesh's first or last position from its own coordinates to the world and then to the
// work frame; the matrices do not commute, so the order matters. Height is dropped, as the
// ordering compares XY distances only.
glm::dvec2 layersMeshPoint(const Mesh &mesh, const glm::mat4 &workFrame, bool last)
{
    const auto &positions = mesh.geometry->position.values;
    const glm::vec4 p(last ? positions.back() : positions.front(), 1.0f);
    const glm::vec4 work = workFrame * (mesh.worldMatrix * p);
    return {work.x, work.y};
}

// The centre of the selected meshes' world box (the world origin for no selection) in the work
// frame.
glm::vec2 layersSelectionCentre(Scene &scene, const glm::mat4 &workFrame)
{
    // With nothing selected the result is still mapped through the frame: a frame that only shifts
    // x by -50 gives (-50, 0), not (0, 0).
    const Box3 box = scene.selectionBoundingBox();
    const glm::vec3 centre = box.isEmpty() ? glm::vec3(0.0f) : box.center();
    const glm::vec4 work = workFrame * glm::vec4(centre, 1.0f);
    return {work.x, work.y};
}

// Moves the item nearest the reference to the front, then chains the rest from it.
template <typename Item>
void layersChainFrom(std::vector<Item> &items, const glm::dvec2 &reference,
                     std::vector<glm::dvec2> entries, std::vector<glm::dvec2> exits)
{
    if (items.size() < 2)
        return;
    // Entries and exits must hold one point per item, in the items' order, because the order
    // computed from them is applied to the items by index.
    cam::applyOrder(items, cam::chainOrderFrom(reference, std::move(entries), std::move(exits)));
}

} // namespace

// Returns 0 without touching the helper for a chamfer, without a scene or with an empty tab list;
// otherwise passes on the count from the cam routine.
std::int32_t ToolpathBuilder::addTabSupports(const toolpath::PathGenParams &params,
                                             const std::vector<Mesh *> &meshes, double sideOffset)
{
    if (params.isChamfer || !scene || params.supportTabList.empty())
        return 0;
    // The helper is made on first need and kept for later calls.
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    std::vector<std::string> ids;
    ids.reserve(meshes.size());
    // Null meshes are left out, so the ids can be fewer than the meshes and their indices need not
    // match.
    for (const Mesh *mesh : meshes)
        if (mesh)
            ids.push_back(mesh->id);
    return cam::addTabSupports(*pathHelper, params, preview::tabMeshesOf(params, *scene),
                               workFrame(), ids, sideOffset);
}

bool ToolpathBuilder::isClosedLineMesh(const Mesh *mesh)
{
    return mesh && mesh->geometry && mesh->isClosedPolyline();
}

// Path order 0 chains the groups from the start point, while 2 and 3 sort them by distance from
// the selection's centre, with the flag set for 3. Other values keep the given order.
void ToolpathBuilder::orderSupportGroups(std::vector<std::vector<Mesh *>> &groups,
                                         const toolpath::PathGenParams &params)
{
    if (!scene || groups.size() < 2)
        return;
    const glm::mat4 frame = workFrame();
    if (params.pathOrder == 0) {
        std::vector<glm::dvec2> starts;
        starts.reserve(groups.size());
        for (const std::vector<Mesh *> &group : groups) {
            // The chain needs a start point for each group, so an empty group or one whose first
            // mesh has no positions is an error. It is thrown before anything moves, leaving the
            // groups as they were.
            if (group.empty() || !layersMeshHasPositions(group.front()))
                throw std::out_of_range("group order: a group without a first position");
            starts.push_back(layersMeshPoint(*group.front(), frame, false));
        }
        // The starts serve as entries and exits alike: a group counts as ending where it began.
        layersChainFrom(groups, glm::dvec2(params.startX, params.startY), starts, starts);
    } else if (params.pathOrder == 2 || params.pathOrder == 3) {
        std::sort(groups.begin(), groups.end(),
                  MeshGroupDistanceOrder(*scene, layersSelectionCentre(*scene, frame),
                                         params.pathOrder == 3));
    }
}

void ToolpathBuilder::joinNearOutsideGroups(std::vector<std::vector<Mesh *>> &groups,
                                            const toolpath::PathGenParams &params)
{
    // Only outside paths join. The reach below is the side offset plus 0.01, so an offset of 3
    // gives 3.01, while a negative offset counts as 0 and leaves 0.01.
    if (params.pathKind != toolpath::OnPathOutside || groups.size() < 2)
        return;
    // Rings a hair apart still join: the tool would pass between them touching both.
    const double reach = std::max(0.0, passPatternForRequest(params).sideOffset) + 0.01;
    const glm::mat4 frame = workFrame();
    std::vector<Box3> boxes;
    boxes.reserve(groups.size());
    for (const std::vector<Mesh *> &group : groups) {
        // A box is added even for a group holding only null meshes, where it stays empty, so that
        // boxes and groups keep the same indices. The boxes are measured in the work frame.
        Box3 box;
        for (Mesh *mesh : group)
            if (mesh)
                box.unionWith(transformedBox(mesh->worldBoundingBox(), frame));
        boxes.push_back(box);
    }
    cam::joinNearGroups(groups, boxes, reach);
}

// Reorders the list in place without adding or dropping a mesh. Without a scene even the meshes
// lacking positions stay where they are.
void ToolpathBuilder::orderMeshes(std::vector<Mesh *> &meshes,
                                  const toolpath::PathGenParams &params, bool chainFromEnd)
{
    if (!scene)
        return;
    // Meshes without positions give no passes; they wait at the end.
    const auto usable = std::stable_partition(
        meshes.begin(), meshes.end(), [](const Mesh *m) { return layersMeshHasPositions(m); });
    // Only the usable front part is ordered: from A, an empty mesh and B, the partition makes A, B
    // and the empty mesh, and just A and B may then change places. This holds for path orders that
    // sort nothing too.
    std::vector<Mesh *> ordered(meshes.begin(), usable);
    if (ordered.size() >= 2) {
        const glm::mat4 frame = workFrame();
        if (params.pathOrder == 0) {
            std::vector<glm::dvec2> entries;
            std::vector<glm::dvec2> exits;
            for (const Mesh *mesh : ordered) {
                entries.push_back(layersMeshPoint(*mesh, frame, false));
                // With chainFromEnd the next mesh is sought from this one's last point: after a
                // line from x = 0 to x = 10 the distance counts from 10. Otherwise it counts from
                // 0, as suits a contour that returns to its start.
                exits.push_back(layersMeshPoint(*mesh, frame, chainFromEnd));
            }
            layersChainFrom(ordered, glm::dvec2(params.startX, params.startY), entries, exits);
        } else if (params.pathOrder == 2 || params.pathOrder == 3) {
            std::sort(ordered.begin(), ordered.end(),
                      MeshDistanceOrder(*scene, layersSelectionCentre(*scene, frame),
                                        params.pathOrder == 3));
        }
    }
    // The ordered part has as many entries as the usable front, so the copy stops just before the
    // meshes without positions.
    std::copy(ordered.begin(), ordered.end(), meshes.begin());
}

} // namespace preview
