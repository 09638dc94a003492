// The tabs of contour operations in the scene. Automatic ones: where they go on each outer
// contour, their markers below the contours and their records in the operation's tab list. By
// hand: the contour dialogs arm the view for a tab click, the click puts a marker under the
// picked contour and a tab into the operation's list, and all tabs of the list take the new
// tab's shape and size.
#include "OperationTabs.h"

#include "AutoTabPositions.h"
#include "DesignAreaController.h"

#include "internal/Log.h"

#include <geometry/PointFrames.h>
#include <preview/ToolpathBuilder.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/PathType.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace {

// Places holding tabs on contours, either spread automatically or one per click, and keeps each
// tab as a pair: a marker mesh hung under its contour and a SupportTabInfo in the operation's
// list, linked by the marker's id. Automatic placing groups the contours by nesting, computes
// positions in the user origin's frame and converts them into each contour's own. For clicks,
// setTabPickMode arms the view and registers a handler that ends in placeTab, and exitTabAddMode
// disarms it. Both ways share attachTabMarker, while the view's placementMode and placementParams1
// carry the mode and the sizes between them.
glm::vec3 moved(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// Values for the view's placementMode. placeAutoTabs and exitTabAddMode write the 0 directly, so a
// new value for "off" has to be changed there as well.
constexpr int kTabPickOff = 0;
constexpr int kTabPickOn = 2;

// Only the marker uuids: the builder restyles by them and writes shape and sizes back.
std::vector<toolpath::SupportTabItem> markerItems(const std::vector<SupportTabInfo> &tabs)
{
    // Items stand at the same index as their tabs. takeShapes copies back by index, so the order
    // must not change in between.
    std::vector<toolpath::SupportTabItem> items(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        items[i].meshId = tabs[i].idmesh;
        items[i].shape = tabs[i].shape;
        items[i].length = tabs[i].length;
        items[i].width = tabs[i].width;
    }
    return items;
}

void takeShapes(const std::vector<toolpath::SupportTabItem> &items,
                std::vector<SupportTabInfo> &tabs)
{
    // Stops at the shorter list; tabs without a matching item keep their shape and sizes.
    for (std::size_t i = 0; i < tabs.size() && i < items.size(); ++i) {
        tabs[i].shape = items[i].shape;
        tabs[i].length = items[i].length;
        tabs[i].width = items[i].width;
    }
}

} // namespace

OperationTabs::OperationTabs(DesignAreaController &controller) : m_controller(controller) {}

// Appends to tabs and leaves existing entries alone. The negated comparison on count also turns
// away NaN. The contour list is a copy, so removing entries from it does not touch the caller's.
OperationTabs::TabPlacement OperationTabs::placeAutoTabs(int mode, std::vector<Mesh *> contours,
                                                         int shape, int layout, float distance,
                                                         float count, float width, float height,
                                                         std::vector<SupportTabInfo> &tabs)
{
    // A spacing needs no count: only placing by number does.
    if (mode != 1 || (layout != workarea::kTabsByDistance && !(count > 0.001f)))
        return kNoTabsAsked;
    // Automatic tabs end the clicks of the add-tab mode (its handlers stay) and give later
    // clicks these sizes.
    if (Application *app = m_controller.application()) {
        app->placementMode = 0;
        app->placementParams1[1] = width;
        app->placementParams1[2] = height;
    }
    // Checked after the view was updated: an invalid shape still ends the click mode and stores
    // the sizes, but places no tab.
    if (shape != 0 && shape != 1)
        return kTabShapeInvalid;
    // Null entries go first, so that an empty list afterwards means there was nothing to place on.
    contours.erase(std::remove(contours.begin(), contours.end(), nullptr), contours.end());
    const std::vector<std::vector<Mesh *>> regions = preview::groupContoursByNestingWorld(contours);
    if (regions.empty()) {
        qCInfo(lcWorkarea) << "no tabs placed:" << contours.size() << "contours cross";
        // Without regions there are two cases: no contours at all, or contours that could not be
        // nested because they cross.
        return contours.empty() ? kNoTabsFit : kContoursCross;
    }
    // Leads from the user origin's frame to the world; its inverse leads back. Positions and
    // distances below are in the user frame.
    const glm::mat4 node = m_controller.userOriginMatrix();
    const glm::mat4 toUser = glm::inverse(node);
    // The list may already hold tabs, so success is judged by growth and not by whether it is
    // empty.
    const std::size_t before = tabs.size();
    for (const std::vector<Mesh *> &region : regions) {
        if (region.empty())
            continue;
        // Only the leading contour of a region, its outer one, receives tabs; the contours nested
        // in it get none.
        Mesh *contour = region.front();
        if (!contour->geometry)
            continue;
        contour->updateBoundingBox();
        const glm::mat4 contourToUser = toUser * contour->worldMatrix;
        const std::vector<glm::vec3> &own = contour->geometry->position.values;
        std::vector<workarea::ContourSegment> segments;
        // Vertices come in pairs, each pair one segment: 8 vertices give 4 segments. An odd last
        // vertex has no partner and is dropped, so 5 vertices give 2.
        for (std::size_t i = 0; i + 1 < own.size(); i += 2)
            segments.emplace_back(moved(contourToUser, own[i]), moved(contourToUser, own[i + 1]));
        const std::vector<glm::vec3> points =
            workarea::autoTabPositions(segments, layout, count, distance, width);
        // The marker is hung under the mesh the scene holds for this id. Its matrix is used
        // separately from the contour's below, so the two need not be the same object.
        Mesh *parent = m_controller.scene()->findMeshRecursive(contour->id);
        if (!parent || own.empty())
            continue;
        // Read right to left: user frame to world, then world into the mesh's own coordinates.
        const glm::mat4 userToContour = glm::inverse(contour->worldMatrix) * node;
        const glm::mat4 userToParent = glm::inverse(parent->worldMatrix) * node;
        for (const glm::vec3 &q : points) {
            // The nearest segment is searched in the contour's own coordinates, where its vertices
            // are stored, and the result is brought back to the user frame below.
            const Utility::PathProjection nearest =
                Utility::closestPointOnPath(own, moved(userToContour, q));
            SupportTabInfo tab;
            tab.shape = shape;
            // The names shift here: the width argument becomes the tab's length and the height its
            // width, the same pairing as in placementParams1[1] and [2].
            tab.length = width;
            tab.width = height;
            // The position is stored in the parent mesh's coordinates, while the segment, the
            // nearest point and the direction are stored in the user frame. Code reading the
            // record must not mix them.
            const glm::vec3 at = moved(userToParent, q);
            tab.positionx = at.x;
            tab.positiony = at.y;
            tab.positionz = at.z;
            const glm::vec3 a = moved(contourToUser, nearest.segmentStart);
            const glm::vec3 b = moved(contourToUser, nearest.segmentEnd);
            const glm::vec3 p =
                moved(contourToUser, glm::vec3(nearest.point.x, nearest.point.y, nearest.z));
            // A segment of zero length has no direction, and normalizing it would give NaN, so the
            // zero vector is stored. The normal fields hold the direction along the segment, not
            // one across it.
            const glm::vec3 d = glm::length(b - a) > 0.0f ? glm::normalize(b - a) : glm::vec3(0);
            tab.lineseg_startx = a.x, tab.lineseg_starty = a.y, tab.lineseg_startz = a.z;
            tab.lineseg_endx = b.x, tab.lineseg_endy = b.y, tab.lineseg_endz = b.z;
            tab.intersect_pointx = p.x, tab.intersect_pointy = p.y, tab.intersect_pointz = p.z;
            tab.normalx = d.x, tab.normaly = d.y, tab.normalz = d.z;
            tab.mesh_uuid = contour->id;

            Mesh *marker = attachTabMarker(parent, at, width * 0.5f);
            // This id is the only link from the record to its marker; hiding, restyling and
            // removal all go through it.
            tab.idmesh = marker->id;
            tabs.push_back(std::move(tab));
        }
    }
    return tabs.size() > before ? kTabsPlaced : kNoTabsFit;
}

namespace {

// A 2D contour's or a 3D milling run's contour record.
template <class Record>
void placeTabsOf(OperationTabs &owner, DesignAreaController &controller, Record *record)
{
    // Acts only when tabs are switched on and the list is still empty, so a repeated call does not
    // add a second set. A null record is accepted and ignored.
    if (!record || record->getTabs().getSupportTabs() != 1 || !record->getSupportTabList().empty())
        return;
    const std::vector<Mesh *> contours = controller.uniqueMeshesByUuid(record->getSelectedMeshes());
    if (contours.empty())
        return;
    const PathTabs settings = record->getTabs();
    std::vector<SupportTabInfo> tabs;
    // The answer is not used: when nothing could be placed, tabs stays empty and an empty list is
    // stored, which lets a later call try again.
    owner.placeAutoTabs(1, contours, settings.getTabsShape(), settings.getTabsLayout(),
                        static_cast<float>(settings.getTabsDistance()),
                        static_cast<float>(settings.tabsAutoNums),
                        static_cast<float>(settings.getTabsWidth()),
                        static_cast<float>(settings.getTabsHeight()), tabs);
    record->setSupportTabList(tabs);
    if (!tabs.empty())
        owner.setTabMarkersVisible(tabs, false);
}

} // namespace

void OperationTabs::placeRecordTabs(Contour2DPath *record)
{
    placeTabsOf(*this, m_controller, record);
}

void OperationTabs::placeRecordTabs(Contour3DPath *record)
{
    placeTabsOf(*this, m_controller, record);
}

void OperationTabs::setTabMarkersVisible(const std::vector<SupportTabInfo> &tabs, bool visible)
{
    // Tabs whose marker is no longer in the scene are skipped.
    for (const SupportTabInfo &tab : tabs)
        if (Mesh *marker = m_controller.scene()->findMeshRecursive(tab.idmesh))
            marker->setVisible(visible);
}

void OperationTabs::removeTabMeshes(const Paths &record)
{
    std::vector<SupportTabInfo> tabs;
    // The type is tested before each cast, since the tab list belongs to the concrete records and
    // not to Paths. Other types leave the list empty and nothing is removed.
    if (record.getType() == PathType::kContour2D)
        tabs = static_cast<const Contour2DPath &>(record).getSupportTabList();
    else if (record.getType() == PathType::kContour3D)
        tabs = static_cast<const Contour3DPath &>(record).getSupportTabList();
    else if (record.getType() == PathType::kTangentialCut)
        tabs = static_cast<const TangentialCutPath &>(record).getSupportTabList();
    std::vector<std::string> markers;
    for (const SupportTabInfo &tab : tabs)
        markers.push_back(tab.idmesh);
    // Only the meshes go. The record is const here, so its list still names them until the caller
    // replaces it.
    m_controller.removeMeshesByUuid(markers);
}

// Makes a marker at a point given in path's own coordinates, hangs it under path and returns it.
Mesh *OperationTabs::attachTabMarker(Mesh *path, const glm::vec3 &at, float halfSize)
{
    Mesh *marker = makeMarkerMesh(at, halfSize);
    // The marker keeps its size in the scene whatever the path's scale.
    const glm::mat4 unscale = glm::inverse(path->worldMatrix);
    // The column lengths of the inverse matrix are the counter-scale. Under a path scaled by 2
    // they are 0.5, and 0.5 times the inherited 2 shows the marker at its true size.
    const glm::vec3 factors(glm::length(glm::vec3(unscale[0])), glm::length(glm::vec3(unscale[1])),
                            glm::length(glm::vec3(unscale[2])));
    // Scaling happens about the marker's pivot. About the origin, a marker at x = 10 with factor
    // 0.5 would slide to x = 5.
    const glm::mat4 pivot = glm::translate(glm::mat4(1.0f), marker->getPivot());
    marker->setMatrix(pivot * glm::scale(glm::mat4(1.0f), factors) * glm::inverse(pivot) *
                          marker->localMatrix,
                      false);
    path->add(marker);
    // Has to follow add(): the world matrix depends on the parent, which the marker has only from
    // then on.
    marker->updateMatrixWorld();
    return marker;
}

Mesh *OperationTabs::findPickedPath(const std::string &uuid) const
{
    // Null for an empty uuid as well as for a path that has left the scene since it was picked.
    return uuid.empty() ? nullptr : m_controller.scene()->findMeshRecursive(uuid);
}

void OperationTabs::placeTab(int shape, const glm::vec3 &point, const PathPointInfo &segment,
                             float length, float width, std::vector<SupportTabInfo> &tabs)
{
    Mesh *path = findPickedPath(segment.uuid);
    if (!path)
        return;
    // The inverse of the path's world matrix is used just below, so a stale one would put the tab
    // in the wrong place.
    refreshWorldMatrices(path);
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    // The clicked point is in the axis node's frame; without a node it is taken as a world point.
    const glm::mat4 fromNode = node ? node->worldMatrix : glm::mat4(1.0f);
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
    // Segment, nearest point and direction are stored just as the pick reports them; only the
    // position was converted to the path's coordinates.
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
    // Only the older tabs are restyled, since the new one already has these values. It joins the
    // list last because it is moved from there.
    m_controller.pathBuilder()->applyTabTemplate(markerItems({tab}).front(), items);
    takeShapes(items, tabs);
    tabs.push_back(std::move(tab));
}

void OperationTabs::updateTabShape(std::int32_t shape, float length, float width,
                                   std::vector<SupportTabInfo> &tabs)
{
    std::vector<toolpath::SupportTabItem> items = markerItems(tabs);
    // The builder works on the items, and the sizes that end up in the records are the ones it
    // leaves there.
    m_controller.pathBuilder()->setTabShape(shape, length, width, items);
    takeShapes(items, tabs);
}

// Mode 1 switches picking off and mode 2 switches it on; other values change nothing. Both store
// the sizes, but mode 1 leaves registered handlers in place.
void OperationTabs::setTabPickMode(std::int32_t mode, std::int32_t shape, float length, float width,
                                   std::vector<SupportTabInfo> &tabs)
{
    Application *app = m_controller.application();
    if (!app || (mode != 1 && mode != 2))
        return;
    app->placementParams1[1] = length;
    app->placementParams1[2] = width;
    if (mode == 1) {
        app->placementMode = kTabPickOff;
        return;
    }
    app->placementMode = kTabPickOn;
    if (shape != 0 && shape != 1)
        return;
    // The handler keeps the address of the caller's list, not a copy. The list and this object
    // must therefore stay alive and in place until exitTabAddMode drops the handler.
    std::vector<SupportTabInfo> *list = &tabs;
    // The shape is fixed when the mode is armed, whereas length and width are handed in by the
    // view with each click.
    app->pathPointCallbacks.push_back(
        [this, shape, list](const glm::vec3 &point, const PathPointInfo &segment, float &a,
                            float &b) { placeTab(shape, point, segment, a, b, *list); });
}

void OperationTabs::exitTabAddMode()
{
    Application *app = m_controller.application();
    if (!app)
        return;
    app->placementMode = 0;
    // Empties the whole list of handlers, not just those added by setTabPickMode, and with them
    // the stored list addresses.
    app->pathPointCallbacks.clear();
}
