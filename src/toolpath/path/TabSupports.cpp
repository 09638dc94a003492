/*
 * Turns the tabs of a path request into support solids and appends them to the helper.
 * Request-wide numbers are checked once, then each tab is filtered by shape, parent mesh,
 * transform and its own numbers before its solid is sized. A tab that fails a filter is skipped
 * silently, so the returned count can be lower than the number of tabs.
 */
#include "TabSupports.h"

#include "CuboidSupport.h"
#include "internal/TriangleSupport.h"

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

bool finite(const glm::vec3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <typename Shape>
std::unique_ptr<PathSupport> makeTab(const glm::dvec3 &base, const glm::dvec3 &size,
                                     const glm::dvec3 &direction, float topZ, float bottomZ)
{
    auto shape = std::make_unique<Shape>(base, size, direction);
    // The heights are set before isUsable is asked, so the check sees a filled-in shape; null
    // tells the caller to skip the tab.
    shape->topZ = topZ;
    shape->bottomZ = bottomZ;
    if (!shape->isUsable())
        return nullptr;
    return shape;
}

} // namespace

int createTabSupports(PathHelper &helper, const PathGenParams &params, const TabScene &scene,
                      const std::vector<std::string> &requestMeshIds, float contourOffset)
{
    // These values enter every tab's geometry, so one bad number ends the call, while a bad tab
    // costs only itself.
    if (!std::isfinite(params.endDepth) || !std::isfinite(params.offset) ||
        !std::isfinite(contourOffset))
        return 0;
    int added = 0;
    for (const SupportTabItem &tab : params.supportTabList) {
        if (tab.shape != 0 && tab.shape != 1)
            continue;
        const std::optional<std::string> parent = scene.parentOf(tab.meshId);
        if (!parent || std::find(requestMeshIds.begin(), requestMeshIds.end(), *parent) ==
                           requestMeshIds.end())
            continue;
        const std::optional<glm::dmat4> transform = scene.workTransform(tab.meshUuid);
        if (!transform)
            continue;
        if (!std::isfinite(tab.length) || tab.length < 0.0f || !std::isfinite(tab.width) ||
            !(tab.width > 0.0f) || !std::isfinite(tab.positionZ) ||
            !std::isfinite(tab.position.x) || !std::isfinite(tab.position.y) || !finite(tab.normal))
            continue;
        const glm::dvec4 placed =
            *transform * glm::dvec4(tab.position.x, tab.position.y, tab.positionZ, 1.0);
        // The transformed z is not used. With endDepth 5 and width 2 the base is at -5.001 and the
        // height 2.001, so the top meets topZ at -3; the two 0.001 terms must stay equal.
        const glm::dvec3 base(placed.x, placed.y, -double(params.endDepth) - 0.001);

        // The tool's radius, whatever side of the outline the pass runs on: the offset moves
        // the pass away from the outline but does not widen the tool.
        const double offset = std::abs(double(contourOffset));
        // With contourOffset -3.5 and offset 0.5 the radius is 3, so a tab of length 10 becomes 16
        // long and 14 wide.
        const double radius = std::max(0.0, offset - double(params.offset));
        const double length = double(tab.length) + 2.0 * radius;
        const double width = offset < 0.001 ? 2.0 : 4.0 * offset;
        const double height = double(tab.width) + 0.001;
        const glm::dvec3 size(length, width, height);
        const glm::dvec3 direction(tab.normal);
        const float topZ = tab.width - params.endDepth;
        const float bottomZ = -params.endDepth;

        std::unique_ptr<PathSupport> support =
            tab.shape == 1 ? makeTab<CuboidSupport>(base, size, direction, topZ, bottomZ)
                           : makeTab<TriangleSupport>(base, size, direction, topZ, bottomZ);
        if (!support)
            continue;
        helper.supports.push_back(std::move(support));
        ++added;
    }
    return added;
}

} // namespace toolpath
