// Tabs placed by hand: the contour dialogs arm the view for a tab click, the click puts a
// marker under the picked contour and a tab into the operation's list, and all tabs of the
// list take the new tab's shape and size.
#include "DesignAreaController.h"

#include <preview/ToolpathBuilder.h>
#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace {

// Values written to the application's placementMode. They differ from the mode argument of
// setTabPickMode, where 1 switches picking off and 2 switches it on.
constexpr int kTabPickOff = 0;
constexpr int kTabPickOn = 2;

// Only the marker uuids: the builder restyles by them and writes shape and sizes back.
std::vector<toolpath::SupportTabItem> markerItems(const std::vector<SupportTabInfo> &tabs)
{
    // Item i stands for tab i, which takeShapes relies on when it copies back. Shape and sizes go
    // along so that an item the builder leaves alone returns with its old values.
    std::vector<toolpath::SupportTabItem> items(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        items[i].meshId = tabs[i].idmesh;
        items[i].shape = tabs[i].shape;
        items[i].length = tabs[i].length;
        items[i].width = tabs[i].width;
    }
    return items;
}

// Only shape, length and width are taken over; positions, segments and marker uuids stay as they
// were. The double bound keeps the loop inside the shorter list.
void takeShapes(const std::vector<toolpath::SupportTabItem> &items,
                std::vector<SupportTabInfo> &tabs)
{
    for (std::size_t i = 0; i < tabs.size() && i < items.size(); ++i) {
        tabs[i].shape = items[i].shape;
        tabs[i].length = items[i].length;
        tabs[i].width = items[i].width;
    }
}

} // namespace

// Expects `at` in the path's own coordinates and a path that is not null and has a current world
// matrix, because the marker's scale is derived from that matrix. The marker becomes a child of
// the path and so moves with it.
Mesh *DesignAreaController::attachTabMarker(Mesh *path, const glm::vec3 &at, float halfSize)
{
    Mesh *marker = makeMarkerMesh(at, halfSize);
    // The marker keeps its size in the scene whatever the path's scale.
    const glm::mat4 unscale = glm::inverse(path->worldMatrix);
    // The column lengths of the inverse give the counter-scale: under a path scaled evenly by 2
    // the factors are 0.5, so a marker of half size 5 becomes 2.5 locally and shows as 5 again.
    const glm::vec3 factors(glm::length(glm::vec3(unscale[0])), glm::length(glm::vec3(unscale[1])),
                            glm::length(glm::vec3(unscale[2])));
    const glm::mat4 pivot = glm::translate(glm::mat4(1.0f), marker->getPivot());
    // Scaling between the two pivot translations keeps the pivot in place. Scaled by 0.5 about the
    // origin instead, a pivot at x = 100 would slide to 50.
    marker->setMatrix(pivot * glm::scale(glm::mat4(1.0f), factors) * glm::inverse(pivot) *
                          marker->localMatrix,
                      false);
    path->add(marker);
    marker->updateMatrixWorld();
    return marker;
}

Mesh *DesignAreaController::findPickedPath(const std::string &uuid) const
{
    return uuid.empty() ? nullptr : m_scene->findMeshRecursive(uuid);
}

// Turns one click into a marker and a tab record, then restyles the earlier tabs to match. A click
// whose path is not in the scene changes nothing, neither the scene nor the list.
void DesignAreaController::placeTab(int shape, const glm::vec3 &point, const PathPointInfo &segment,
                                    float length, float width, std::vector<SupportTabInfo> &tabs)
{
    Mesh *path = findPickedPath(segment.uuid);
    if (!path)
        return;
    refreshWorldMatrices(path);
    AxisNodeMesh *node = m_scene->currentAxisNode();
    const glm::mat4 fromNode = node ? node->worldMatrix : glm::mat4(1.0f);
    // The point is read as lying in the axis node's frame, goes to world coordinates and from
    // there into the path's, where the marker is attached. Both world matrices must be current,
    // hence the refresh before this.
    const glm::vec3 at(glm::inverse(path->worldMatrix) * fromNode * glm::vec4(point, 1.0f));
    Mesh *marker = attachTabMarker(path, at, length / 2.0f);

    SupportTabInfo tab;
    tab.shape = shape;
    tab.type = 0;
    tab.distancenum = 0.0;
    tab.length = length;
    tab.width = width;
    tab.positionx = at.x;
    tab.positiony = at.y;
    tab.positionz = at.z;
    tab.idmesh = marker->id;
    tab.mesh_uuid = path->id;
    // The segment, nearest point and direction are stored just as the pick delivered them, whereas
    // the position above has been converted to the path's coordinates.
    tab.lineseg_startx = segment.segmentStart.x;
    tab.lineseg_starty = segment.segmentStart.y;
    tab.lineseg_startz = segment.segmentStart.z;
    tab.lineseg_endx = segment.segmentEnd.x;
    tab.lineseg_endy = segment.segmentEnd.y;
    tab.lineseg_endz = segment.segmentEnd.z;
    tab.intersect_pointx = segment.closest.x;
    tab.intersect_pointy = segment.closest.y;
    tab.intersect_pointz = segment.closest.z;
    tab.normalx = segment.direction.x;
    tab.normaly = segment.direction.y;
    tab.normalz = segment.direction.z;

    // Every tab of the operation shares the new tab's shape and size.
    std::vector<toolpath::SupportTabItem> items = markerItems(tabs);
    // The new tab is still outside the list here and serves only as the template; it is appended
    // after the others have taken its shape and sizes.
    pathBuilder()->applyTabTemplate(markerItems({tab}).front(), items);
    takeShapes(items, tabs);
    tabs.push_back(std::move(tab));
}

// Restyles the tabs already in the list and their markers; the sizes for later clicks are set by
// setTabPickMode.
void DesignAreaController::updateTabShape(std::int32_t shape, float length, float width,
                                          std::vector<SupportTabInfo> &tabs)
{
    std::vector<toolpath::SupportTabItem> items = markerItems(tabs);
    pathBuilder()->setTabShape(shape, length, width, items);
    takeShapes(items, tabs);
}

void DesignAreaController::setTabPickMode(std::int32_t mode, std::int32_t shape, float length,
                                          float width, std::vector<SupportTabInfo> &tabs)
{
    Application *app = application();
    if (!app || (mode != 1 && mode != 2))
        return;
    // The sizes are stored before the mode is looked at, so switching picking off updates them
    // too.
    app->placementParams1[1] = length;
    app->placementParams1[2] = width;
    if (mode == 1) {
        app->placementMode = kTabPickOff;
        return;
    }
    app->placementMode = kTabPickOn;
    // Picking is already on at this point; another shape only means that no handler is added for
    // the click.
    if (shape != 0 && shape != 1)
        return;
    // The handler keeps the address of the caller's list and `this`, so both must outlive its stay
    // in pathPointCallbacks, which exitTabAddMode empties. The shape is fixed now, while length
    // and width arrive with each click.
    std::vector<SupportTabInfo> *list = &tabs;
    app->pathPointCallbacks.push_back(
        [this, shape, list](const glm::vec3 &point, const PathPointInfo &segment, float &a,
                            float &b) { placeTab(shape, point, segment, a, b, *list); });
}
