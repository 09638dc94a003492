// The builder's updates of support-tab records and their marker meshes.

#include "ToolpathBuilder.h"

#include <render/primitives/Mesh.h>
#include <render/primitives/TriangleGeometry.h>
#include <render/scene/Scene.h>

#include <cmath>

namespace preview {

void ToolpathBuilder::setTabShape(std::int32_t shape, float length, float height,
                                  std::vector<toolpath::SupportTabItem> &tabs)
{
    applyTabSettings(shape != 0 ? 1 : 0, length, height, tabs);
}

void ToolpathBuilder::applyTabTemplate(toolpath::SupportTabItem tabTemplate,
                                       std::vector<toolpath::SupportTabItem> &tabs)
{
    applyTabSettings(tabTemplate.shape, tabTemplate.length, tabTemplate.width, tabs);
}

void ToolpathBuilder::applyTabSettings(std::int32_t shape, float length, float height,
                                       std::vector<toolpath::SupportTabItem> &tabs)
{
    // The settings come from the user's fields: a marker of a size that is not a number
    // would draw nothing useful and the tab record would carry it into the supports.
    if (!scene || !std::isfinite(length) || length < 0.0f || !std::isfinite(height) ||
        height < 0.0f)
        return;
    for (toolpath::SupportTabItem &tab : tabs) {
        Mesh *marker = scene->findMeshRecursive(tab.meshId);
        if (!marker)
            continue;
        marker->setGeometry(new TriangleGeometry(0.0f, 0.0f, length / 2.0f));
        tab.shape = shape;
        tab.length = length;
        tab.width = height;
    }
}

} // namespace preview
