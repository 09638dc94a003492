// Regions of the multi-tool pocket preview: the working outlines grouped into an outer
// outline with the holes directly inside it, tinted per region, and put in machining order.

#include "MeshNesting.h"
#include "MultiToolPocketPreviewBuilder.h"
#include "ToolpathBuilder.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <stdexcept>

namespace preview {

namespace {

constexpr float kHoleShade = 0.85f;

// The first position of the region's first mesh, untransformed.
glm::vec3 regionKey(const std::vector<Mesh *> &region)
{
    const Mesh *first = region.empty() ? nullptr : region.front();
    if (!first || !first->geometry || first->geometry->position.values.empty())
        throw std::out_of_range("pocket region order: a region without a first position");
    return first->geometry->position.values.front();
}

template <typename Key>
void sortRegionsBy(std::vector<std::vector<Mesh *>> &regions, const std::vector<Key> &keys,
                   bool descending)
{
    std::vector<std::size_t> order(regions.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? keys[a] > keys[b] : keys[a] < keys[b];
    });
    std::vector<std::vector<Mesh *>> sorted;
    sorted.reserve(regions.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(regions[i]));
    regions = std::move(sorted);
}

void tint(Mesh &mesh, const glm::vec3 &colour)
{
    const auto w = static_cast<float>(mesh.colorBlend);
    for (Material *material : {mesh.material, mesh.savedMaterial}) {
        if (!material)
            continue;
        const glm::vec3 mixed = material->color * (1.0f - w) + colour * w;
        material->setColor(mixed);
        material->setBaseColor(mixed);
    }
}

} // namespace

toolpath::OutlineRelation MultiToolPocketPreviewBuilder::classifyContainment(Mesh *a, Mesh *b)
{
    return relateClosedMeshes(a, b, true);
}

std::vector<std::int32_t>
MultiToolPocketPreviewBuilder::findContainers(const std::vector<Mesh *> &meshes)
{
    try {
        return findNestingParents(meshes, true);
    } catch (const toolpath::OutlinesCrossError &) {
        return {};
    }
}

std::vector<std::vector<Mesh *>>
MultiToolPocketPreviewBuilder::groupRegions(const std::vector<Mesh *> &meshes)
{
    std::vector<std::vector<Mesh *>> regions = groupContoursByNestingWorld(meshes);
    std::uniform_int_distribution<int> draw(0, 32767);
    for (const std::vector<Mesh *> &region : regions) {
        const float r = float(draw(tintEngine)) / 32767.0f;
        const float g = float(draw(tintEngine)) / 32767.0f;
        const float b = float(draw(tintEngine)) / 32767.0f;
        const glm::vec3 colour(b, g, r);
        for (std::size_t k = 0; k < region.size(); ++k)
            if (region[k])
                tint(*region[k], k == 0 ? colour : colour * kHoleShade);
    }
    return regions;
}

void MultiToolPocketPreviewBuilder::orderRegionsPrimary(std::vector<std::vector<Mesh *>> &regions,
                                                        const LayerPassSettings &s)
{
    if (regions.size() < 2 || !scene)
        return;
    const glm::mat4 toAxis = toAxisFrame();
    std::vector<glm::vec3> keys;
    std::vector<glm::vec2> framed;
    for (const std::vector<Mesh *> &region : regions) {
        keys.push_back(regionKey(region));
        framed.emplace_back(toAxis * region.front()->worldMatrix * glm::vec4(keys.back(), 1.0f));
    }
    if (s.regionOrder == 0) {
        std::vector<float> distance;
        for (const glm::vec2 &p : framed)
            distance.push_back(glm::distance(p, glm::vec2(s.startX, s.startY)));
        sortRegionsBy(regions, distance, false);
        // Then each region by the nearest to the one before it.
        for (std::size_t i = 0; i + 2 < regions.size(); ++i) {
            const glm::vec3 from = regionKey(regions[i]);
            std::vector<std::vector<Mesh *>> rest(regions.begin() + std::ptrdiff_t(i) + 1,
                                                  regions.end());
            std::vector<float> d;
            for (const std::vector<Mesh *> &region : rest)
                d.push_back(glm::distance(regionKey(region), from));
            sortRegionsBy(rest, d, false);
            std::move(rest.begin(), rest.end(), regions.begin() + std::ptrdiff_t(i) + 1);
        }
    } else if (s.regionOrder == 2 || s.regionOrder == 3) {
        const Box3 box = scene->selectionBoundingBox();
        const glm::vec3 centre = box.isEmpty() ? glm::vec3(0.0f) : box.center();
        const glm::vec2 reference(toAxis * glm::vec4(centre, 1.0f));
        std::vector<float> distance;
        for (const glm::vec2 &p : framed)
            distance.push_back(glm::distance(p, reference));
        sortRegionsBy(regions, distance, s.regionOrder == 3);
    }
}

void MultiToolPocketPreviewBuilder::orderRegionsFurther(std::vector<std::vector<Mesh *>> &regions,
                                                        const LayerPassSettings &s)
{
    if (regions.size() < 2 || !scene)
        return;
    glm::vec3 reference(s.startX, s.startY, s.startZ);
    if (s.regionOrder == 2 || s.regionOrder == 3) {
        const Box3 box = scene->selectionBoundingBox();
        const glm::vec3 centre = box.isEmpty() ? glm::vec3(0.0f) : box.center();
        reference = glm::vec3(toAxisFrame() * glm::vec4(centre, 1.0f));
    } else if (s.regionOrder != 0) {
        return;
    }
    std::vector<float> distance;
    for (const std::vector<Mesh *> &region : regions)
        distance.push_back(glm::distance(regionKey(region), reference));
    sortRegionsBy(regions, distance, s.regionOrder == 3);
}

} // namespace preview
