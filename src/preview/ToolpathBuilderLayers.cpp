// The rules every strategy routine of the builder shares: depth levels, pass pattern and side
// offset by path kind, tab supports, direction code, rest radius and the machining order of
// groups and meshes.

#include "MeshOrdering.h"
#include "ToolpathBuilder.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>
#include <toolpath/path/TabSupports.h>

#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace toolpath {

namespace {

constexpr std::int32_t kLayersVBitTool = 2;
constexpr std::int32_t kLayersEngravingTool = 3;

// The tab lookups of the tab supports, answered from the builder's scene in its work frame.
class LayersTabScene : public TabScene
{
public:
    LayersTabScene(const Scene &scene, const glm::mat4 &workFrame)
        : m_scene(scene), m_workFrame(workFrame)
    {
    }

    std::optional<std::string> parentOf(const std::string &meshId) const override
    {
        const Mesh *mesh = m_scene.findMeshRecursive(meshId);
        if (!mesh)
            return std::nullopt;
        return mesh->parent ? mesh->parent->id : std::string();
    }

    std::optional<glm::dmat4> workTransform(const std::string &meshId) const override
    {
        const Mesh *mesh = m_scene.findMeshRecursive(meshId);
        if (!mesh)
            return std::nullopt;
        return glm::dmat4(m_workFrame * mesh->worldMatrix);
    }

private:
    const Scene &m_scene;
    glm::mat4 m_workFrame;
};

bool layersMeshHasPositions(const Mesh *mesh)
{
    return mesh && mesh->geometry && !mesh->geometry->position.values.empty();
}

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
    std::size_t first = 0;
    double best = glm::length(entries[0] - reference);
    for (std::size_t i = 1; i < items.size(); ++i) {
        const double d = glm::length(entries[i] - reference);
        if (d < best) {
            best = d;
            first = i;
        }
    }
    std::swap(items[0], items[first]);
    std::swap(entries[0], entries[first]);
    std::swap(exits[0], exits[first]);
    const std::vector<std::size_t> order = nearestEntryChain(entries, exits);
    std::vector<Item> chained;
    chained.reserve(items.size());
    for (std::size_t i : order)
        chained.push_back(std::move(items[i]));
    items = std::move(chained);
}

} // namespace

double ToolpathBuilder::DepthLevels::levelZ(std::int32_t i) const
{
    // The deepest ordinary level lands on the end depth exactly, whatever the rounding of
    // the steps before it.
    if (!finalLevel && i >= count)
        return -endDepth;
    return -(startDepth + double(i) * step);
}

bool ToolpathBuilder::depthLevels(const PathGenParams &params, DepthLevels &levels)
{
    const double start = params.startDepth;
    const double end = params.endDepth;
    const double stepDown = params.stepDown;
    const double finish = params.finishStepDown;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(stepDown) ||
        !(stepDown > 0.0) || start > end)
        return false;
    if (params.enableLastLayer && !(std::isfinite(finish) && finish >= 0.0))
        return false;
    const double depth = end - start;
    // The depths come from single-precision fields: a depth of a whole number of steps must
    // not gain a sliver of a level from their rounding.
    const double ratio = depth / stepDown;
    const double count = std::ceil(ratio - 1e-6 * std::max(1.0, ratio));
    if (!(count <= double(kMaxDepthLevels)))
        return false;
    DepthLevels out;
    out.count = static_cast<std::int32_t>(count);
    out.startDepth = start;
    out.endDepth = end;
    out.finalLevel = params.enableLastLayer;
    if (out.finalLevel && finish >= depth) {
        out.count = 1;
        out.step = depth;
    } else if (out.count > 0) {
        out.step = (out.finalLevel ? depth - finish : depth) / count;
    }
    levels = out;
    return true;
}

double ToolpathBuilder::effectiveToolRadius(const PathGenParams &params, double depth)
{
    const double radius = params.toolRadius;
    const double d = std::abs(depth);
    if (params.toolType == kLayersVBitTool)
        return std::min(radius, d * std::tan(glm::radians(params.toolAngle / 2.0)));
    if (params.toolType == kLayersEngravingTool)
        return std::min(radius, d * std::tan(glm::radians(double(params.toolHalfAngle))) +
                                    params.tipRadius);
    return radius;
}

ToolpathBuilder::PassPattern ToolpathBuilder::passPatternForRequest(const PathGenParams &params)
{
    const double w = effectiveToolRadius(params, double(params.endDepth) - params.startDepth);
    const double offset = params.offset;
    const double stepRadius =
        params.toolType == kLayersEngravingTool ? params.tipRadius : params.toolRadius;
    // Kept in single precision like the request's other lengths.
    const double stepover = static_cast<float>(2.0 * stepRadius * params.stepOver / 100.0);
    switch (params.pathKind) {
    case OnPathInside:
        return {kContourPass, params.isChamfer ? -offset : -offset - w, 0.0};
    case OnPathOutside:
        return {kContourPass, params.isChamfer ? offset : offset + w, 0.0};
    case TwoWay:
        return {kZigZagFillPass, -offset - w, stepover};
    case Offset:
        // The allowance reaches the rings as their first-run pre-offset instead.
        return {kOffsetClearingPass, -w, stepover};
    case OneWay:
        // Lines a stepover apart inside the tool's reach, as the zig-zag has: without them a
        // one-way pocket cut nothing.
        return {kOneWayFillPass, -offset - w, stepover};
    case OnLine:
        return {kContourPass, 0.0, 0.0};
    default:
        return {kOneWayFillPass, 0.0, 0.0};
    }
}

std::int32_t ToolpathBuilder::addTabSupports(const PathGenParams &params,
                                             const std::vector<Mesh *> &meshes, double sideOffset)
{
    // A chamfer follows the edge itself: a tab would leave a bump in it.
    if (params.isChamfer || !scene || params.supportTabList.empty())
        return 0;
    if (!pathHelper)
        pathHelper = makePathHelper();
    std::vector<std::string> ids;
    ids.reserve(meshes.size());
    for (const Mesh *mesh : meshes)
        if (mesh)
            ids.push_back(mesh->id);
    const LayersTabScene tabScene(*scene, workFrame());
    return createTabSupports(*pathHelper, params, tabScene, ids, static_cast<float>(sideOffset));
}

std::int32_t ToolpathBuilder::progressTotal(std::int32_t levels, std::size_t items)
{
    const double total = double(levels) * double(items);
    return static_cast<std::int32_t>(
        std::min(total, double(std::numeric_limits<std::int32_t>::max())));
}

bool ToolpathBuilder::isClosedLineMesh(const Mesh *mesh)
{
    return mesh && mesh->geometry && mesh->isClosedPolyline();
}

std::int32_t ToolpathBuilder::directionCode(std::int32_t pattern, std::int32_t clearDirection)
{
    if (pattern != kZigZagFillPass && pattern != kOffsetClearingPass)
        return 4;
    switch (clearDirection) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
    case 3:
        return clearDirection;
    default:
        return 4;
    }
}

float ToolpathBuilder::restRadius(const PathGenParams &layer)
{
    if (layer.toolType != kLayersEngravingTool)
        return layer.toolRadius;
    const double span = std::abs(double(layer.endDepth) - layer.startDepth);
    const double reach = span * std::tan(glm::radians(layer.toolAngle / 2.0)) + layer.tipRadius;
    return static_cast<float>(std::min(double(layer.toolRadius), reach));
}

void ToolpathBuilder::orderSupportGroups(std::vector<std::vector<Mesh *>> &groups,
                                         const PathGenParams &params)
{
    if (!scene || groups.size() < 2)
        return;
    const glm::mat4 frame = workFrame();
    if (params.pathOrder == 0) {
        std::vector<glm::dvec2> starts;
        starts.reserve(groups.size());
        for (const std::vector<Mesh *> &group : groups) {
            if (group.empty() || !layersMeshHasPositions(group.front()))
                throw std::out_of_range("group order: a group without a first position");
            starts.push_back(layersMeshPoint(*group.front(), frame, false));
        }
        layersChainFrom(groups, glm::dvec2(params.startX, params.startY), starts, starts);
    } else if (params.pathOrder == 2 || params.pathOrder == 3) {
        std::sort(groups.begin(), groups.end(),
                  MeshGroupDistanceOrder(*scene, layersSelectionCentre(*scene, frame),
                                         params.pathOrder == 3));
    }
}

void ToolpathBuilder::joinNearOutsideGroups(std::vector<std::vector<Mesh *>> &groups,
                                            const PathGenParams &params)
{
    if (params.pathKind != OnPathOutside || groups.size() < 2)
        return;
    // Rings a hair apart still join: the tool would pass between them touching both.
    const double reach = std::max(0.0, passPatternForRequest(params).sideOffset) + 0.01;
    const glm::mat4 frame = workFrame();
    std::vector<Box3> boxes;
    boxes.reserve(groups.size());
    for (const std::vector<Mesh *> &group : groups) {
        Box3 box;
        for (Mesh *mesh : group)
            if (mesh)
                box.unionWith(transformedBox(mesh->worldBoundingBox(), frame));
        boxes.push_back(box);
    }
    std::vector<std::size_t> root(groups.size());
    for (std::size_t i = 0; i < root.size(); ++i)
        root[i] = i;
    auto find = [&root](std::size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].isEmpty())
            continue;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[j].isEmpty())
                continue;
            const bool apart = boxes[i].min.x - reach > boxes[j].max.x + reach ||
                               boxes[j].min.x - reach > boxes[i].max.x + reach ||
                               boxes[i].min.y - reach > boxes[j].max.y + reach ||
                               boxes[j].min.y - reach > boxes[i].max.y + reach;
            if (!apart)
                root[find(j)] = find(i);
        }
    }
    std::vector<std::vector<Mesh *>> joined;
    std::vector<std::size_t> slot(groups.size(), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::size_t r = find(i);
        if (slot[r] == groups.size()) {
            slot[r] = joined.size();
            joined.emplace_back();
        }
        std::vector<Mesh *> &into = joined[slot[r]];
        into.insert(into.end(), groups[i].begin(), groups[i].end());
    }
    groups = std::move(joined);
}

void ToolpathBuilder::orderMeshes(std::vector<Mesh *> &meshes, const PathGenParams &params,
                                  bool chainFromEnd)
{
    if (!scene)
        return;
    // Meshes without positions give no passes; they wait at the end.
    const auto usable = std::stable_partition(
        meshes.begin(), meshes.end(), [](const Mesh *m) { return layersMeshHasPositions(m); });
    std::vector<Mesh *> ordered(meshes.begin(), usable);
    if (ordered.size() >= 2) {
        const glm::mat4 frame = workFrame();
        if (params.pathOrder == 0) {
            std::vector<glm::dvec2> entries;
            std::vector<glm::dvec2> exits;
            for (const Mesh *mesh : ordered) {
                entries.push_back(layersMeshPoint(*mesh, frame, false));
                exits.push_back(layersMeshPoint(*mesh, frame, chainFromEnd));
            }
            layersChainFrom(ordered, glm::dvec2(params.startX, params.startY), entries, exits);
        } else if (params.pathOrder == 2 || params.pathOrder == 3) {
            std::sort(ordered.begin(), ordered.end(),
                      MeshDistanceOrder(*scene, layersSelectionCentre(*scene, frame),
                                        params.pathOrder == 3));
        }
    }
    std::copy(ordered.begin(), ordered.end(), meshes.begin());
}

} // namespace toolpath
