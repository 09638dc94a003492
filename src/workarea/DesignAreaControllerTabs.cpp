// Automatic tabs of contour operations in the scene: where they go on each outer contour,
// their markers below the contours and their records in the operation's tab list.
#include "AutoTabPositions.h"
#include "DesignAreaController.h"

#include "internal/Log.h"

#include <geometry/PointFrames.h>
#include <preview/ToolpathBuilder.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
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

glm::vec3 moved(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

} // namespace

// Places tabs on the first contour of each nesting region and appends them to `tabs`, keeping what
// the list already holds. Three frames are in play: the contour's own, the user origin's, in which
// positions are computed, and that of the scene mesh the marker hangs on. Here `width` is the
// tab's length along the contour and `height` its width, as the assignments to the record show.
DesignAreaController::TabPlacement
DesignAreaController::placeAutoTabs(int mode, std::vector<Mesh *> contours, int shape, int layout,
                                    float distance, float count, float width, float height,
                                    std::vector<SupportTabInfo> &tabs)
{
    // A spacing needs no count: only placing by number does.
    if (mode != 1 || (layout != workarea::kTabsByDistance && !(count > 0.001f)))
        return kNoTabsAsked;
    // Automatic tabs end the clicks of the add-tab mode (its handlers stay) and give later
    // clicks these sizes.
    if (Application *app = application()) {
        app->placementMode = 0;
        app->placementParams1[1] = width;
        app->placementParams1[2] = height;
    }
    // Checked only after the application has been updated, so a call refused for its shape has
    // still ended the clicking mode and set the sizes.
    if (shape != 0 && shape != 1)
        return kTabShapeInvalid;
    // Null entries go first, so that the grouping sees only real meshes and the empty test below
    // can tell having no contours from contours that cross.
    contours.erase(std::remove(contours.begin(), contours.end(), nullptr), contours.end());
    const std::vector<std::vector<Mesh *>> regions = preview::groupContoursByNestingWorld(contours);
    if (regions.empty()) {
        qCInfo(lcWorkarea) << "no tabs placed:" << contours.size() << "contours cross";
        return contours.empty() ? kNoTabsFit : kContoursCross;
    }
    const glm::mat4 node = userOriginMatrix();
    const glm::mat4 toUser = glm::inverse(node);
    const std::size_t before = tabs.size();
    for (const std::vector<Mesh *> &region : regions) {
        if (region.empty())
            continue;
        // Only the region's first contour gets tabs; the others nested in it are passed over.
        Mesh *contour = region.front();
        if (!contour->geometry)
            continue;
        contour->updateBoundingBox();
        const glm::mat4 contourToUser = toUser * contour->worldMatrix;
        const std::vector<glm::vec3> &own = contour->geometry->position.values;
        std::vector<workarea::ContourSegment> segments;
        // The positions are read as pairs, each pair one segment: points 0 and 1, then 2 and 3. A
        // last point without a partner is ignored.
        for (std::size_t i = 0; i + 1 < own.size(); i += 2)
            segments.emplace_back(moved(contourToUser, own[i]), moved(contourToUser, own[i + 1]));
        // Positions are worked out in the user's frame, so distance and tab width are measured
        // there and not in the contour's possibly scaled coordinates.
        const std::vector<glm::vec3> points =
            workarea::autoTabPositions(segments, layout, count, distance, width);
        // The marker is hung on the mesh the scene itself finds under this id, and the position is
        // converted with that mesh's matrix, so the two need not be the same object.
        Mesh *parent = m_scene->findMeshRecursive(contour->id);
        if (!parent || own.empty())
            continue;
        const glm::mat4 userToContour = glm::inverse(contour->worldMatrix) * node;
        const glm::mat4 userToParent = glm::inverse(parent->worldMatrix) * node;
        for (const glm::vec3 &q : points) {
            // The nearest point is looked for in the contour's own coordinates, where its vertices
            // are stored, so the position is carried there first and the result brought back to
            // the user's frame below.
            const Utility::PathProjection nearest =
                Utility::closestPointOnPath(own, moved(userToContour, q));
            SupportTabInfo tab;
            tab.shape = shape;
            tab.length = width;
            tab.width = height;
            // The position is in the parent's coordinates, as the marker needs it, while the
            // segment, nearest point and direction below are in the user's frame.
            const glm::vec3 at = moved(userToParent, q);
            tab.positionx = at.x;
            tab.positiony = at.y;
            tab.positionz = at.z;
            const glm::vec3 a = moved(contourToUser, nearest.segmentStart);
            const glm::vec3 b = moved(contourToUser, nearest.segmentEnd);
            const glm::vec3 p =
                moved(contourToUser, glm::vec3(nearest.point.x, nearest.point.y, nearest.z));
            // Normalizing a zero-length segment would divide by zero and put NaN into the record,
            // so such a segment gets a zero direction.
            const glm::vec3 d = glm::length(b - a) > 0.0f ? glm::normalize(b - a) : glm::vec3(0);
            tab.lineseg_startx = a.x, tab.lineseg_starty = a.y, tab.lineseg_startz = a.z;
            tab.lineseg_endx = b.x, tab.lineseg_endy = b.y, tab.lineseg_endz = b.z;
            tab.intersect_pointx = p.x, tab.intersect_pointy = p.y, tab.intersect_pointz = p.z;
            tab.normalx = d.x, tab.normaly = d.y, tab.normalz = d.z;
            tab.mesh_uuid = contour->id;

            // The marker takes half the tab's length as its half size: a `width` of 6 gives 3. Its
            // id can be recorded only once it exists, so this comes before the tab is moved into
            // the list.
            Mesh *marker = attachTabMarker(parent, at, width * 0.5f);
            tab.idmesh = marker->id;
            tabs.push_back(std::move(tab));
        }
    }
    // Success is judged by the growth of the list, since tabs from before the call may still be in
    // it.
    return tabs.size() > before ? kTabsPlaced : kNoTabsFit;
}

namespace {

// A 2D contour's or a 3D milling run's contour record.
template <class Record>
void placeTabsOf(DesignAreaController &controller, Record *record)
{
    // Automatic tabs are placed only when the record asks for them and has none yet, so running a
    // job again neither doubles its tabs nor overwrites those placed by hand.
    if (!record || record->getTabs().getSupportTabs() != 1 || !record->getSupportTabList().empty())
        return;
    const std::vector<Mesh *> contours =
        controller.uniqueMeshesByUuid(record->getSelectedMeshes());
    if (contours.empty())
        return;
    const PathTabs settings = record->getTabs();
    // The tabs are collected in a fresh list and stored whether or not one fitted. An empty result
    // leaves the record's list empty, so a later call tries again.
    std::vector<SupportTabInfo> tabs;
    controller.placeAutoTabs(1, contours, settings.getTabsShape(), settings.getTabsLayout(),
                             static_cast<float>(settings.getTabsDistance()),
                             static_cast<float>(settings.tabsAutoNums),
                             static_cast<float>(settings.getTabsWidth()),
                             static_cast<float>(settings.getTabsHeight()), tabs);
    record->setSupportTabList(tabs);
    // Placing creates the markers as part of the scene; here they are hidden at once and stay
    // available to setTabMarkersVisible through the uuids in the list.
    if (!tabs.empty())
        controller.setTabMarkersVisible(tabs, false);
}

} // namespace

void DesignAreaController::placeRecordTabs(Contour2DPath *record)
{
    placeTabsOf(*this, record);
}

void DesignAreaController::placeRecordTabs(Contour3DPath *record)
{
    placeTabsOf(*this, record);
}

void DesignAreaController::keepSelectedOfKind(int kind)
{
    std::vector<Mesh *> &selection = m_scene->selection;
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [kind](const Mesh *m) { return !m || m->kind != kind; }),
                    selection.end());
}

// Changes only the markers in the scene, not the tab records; a tab whose marker is no longer
// found is skipped.
void DesignAreaController::setTabMarkersVisible(const std::vector<SupportTabInfo> &tabs,
                                                bool visible)
{
    for (const SupportTabInfo &tab : tabs)
        if (Mesh *marker = m_scene->findMeshRecursive(tab.idmesh))
            marker->setVisible(visible);
}
