#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Contour2DPath;
class Contour3DPath;
class DesignAreaController;
class Mesh;
class Paths;
struct PathPointInfo;
struct SupportTabInfo;

// The holding tabs of contour operations in the work area's scene: placed automatically along
// the outer contours or by the view's clicks, each with a marker mesh below its contour and a
// record in the operation's tab list. GUI thread.
class OperationTabs
{
public:
    // The controller outlives the tabs; its scene, view and builder are read at each call.
    explicit OperationTabs(DesignAreaController &controller);

    // What placeAutoTabs did: it places nothing for the other answers.
    enum TabPlacement : std::int32_t
    {
        kTabsPlaced = 0,
        kNoTabsAsked = -1,   // mode not 1, or no count to place by number
        kContoursCross = -2, // two contours cross: no region is known
        kTabShapeInvalid = -3,
        kNoTabsFit = -4, // no contour gave a tab point
    };
    // Appends to tabs the automatic tabs of the outer contours among contours (holes get none;
    // the regions as the builder groups them), with a marker (kind 64) below each contour at
    // each tab, the size of the marker not following the contour's scale. Tab points come from
    // workarea::autoTabPositions in the current coordinate node's frame; a tab's position is in
    // its contour's frame, its segment, nearest point and direction in the node's. Unless it
    // answers kNoTabsAsked, the view's clicks place no more tabs and take width and height as
    // their sizes.
    TabPlacement placeAutoTabs(int mode, std::vector<Mesh *> contours, int shape, int layout,
                               float distance, float count, float width, float height,
                               std::vector<SupportTabInfo> &tabs);
    // The record's automatic tabs from its tab settings, when it has them on and no tabs yet;
    // their markers are left hidden.
    void placeRecordTabs(Contour2DPath *record);
    void placeRecordTabs(Contour3DPath *record);
    // Shows or hides the markers of the tabs; missing markers are skipped.
    void setTabMarkersVisible(const std::vector<SupportTabInfo> &tabs, bool visible);
    // Takes the tab markers of a 2D or 3D contour record (or a tangential cut's) out of the
    // scene; the record keeps its tabs. Nothing for other records.
    void removeTabMeshes(const Paths &record);

    // A marker of that half size at the point of the path's own frame, under the path, its
    // size not following the path's scale (the path's world matrix current).
    Mesh *attachTabMarker(Mesh *path, const glm::vec3 &at, float halfSize);
    // The picked path by its uuid (a name may be shared, so it finds nothing).
    Mesh *findPickedPath(const std::string &uuid) const;
    // A tab of that shape at the point (current coordinate node frame) on the picked segment:
    // its marker under the path, every earlier tab restyled to its shape and size, then the
    // tab appended. Nothing when the path is not found.
    void placeTab(int shape, const glm::vec3 &point, const PathPointInfo &segment, float length,
                  float width, std::vector<SupportTabInfo> &tabs);
    // Every tab with its marker takes the shape (non-zero stored as 1) and size.
    void updateTabShape(std::int32_t shape, float length, float width,
                        std::vector<SupportTabInfo> &tabs);
    // Mode 1: clicks place no tab, the sizes kept. Mode 2: the view's path clicks place tabs
    // of shape 0 or 1 into tabs (which must outlive the handler); other shapes arm nothing.
    void setTabPickMode(std::int32_t mode, std::int32_t shape, float length, float width,
                        std::vector<SupportTabInfo> &tabs);
    // Clicks place no more tabs, and the tab click handlers go.
    void exitTabAddMode();

private:
    DesignAreaController &m_controller;
};
