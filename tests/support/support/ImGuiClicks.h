#pragma once

#include <QPoint>

#include <functional>
#include <initializer_list>

class QWidget;

// Mouse clicks on Dear ImGui windows drawn inside a view, placed from ImGui's own layout.
namespace fenrik::test {

// The diagnostics workbench's menus, in their order in its bar.
inline constexpr std::initializer_list<const char *> kWorkbenchMenus = {
    "File",    "Debug",   "Geometry", "Scene",           "Camera",          "Axis",      "Image",
    "LeftMouse", "Contour", "Clipper", "VoxelSimulation", "GCODEController", "Toolpath4D"};

// The centre of `menu`'s label in a menu bar at the top of the view that holds `menus` in
// order; null when it is not among them.
QPoint imguiMenuCentre(const char *menu, std::initializer_list<const char *> menus = kWorkbenchMenus);
// The centre of the row-th item of the open menu; null without one.
QPoint imguiMenuItemCentre(int row);
// Puts the cursor over `at` of the view and draws two frames, so ImGui sees it there.
void imguiHover(QWidget &view, QPoint at, const std::function<void()> &frame);
// Puts the cursor over `at` of the view, then presses and releases the left button there;
// `frame` draws one frame of the view, run enough times for ImGui to see each step. A menu
// opens in the release's frame; the view picks a click on the scene, and ImGui lets the mouse
// go after a menu item, in the frame after it.
void imguiClick(QWidget &view, QPoint at, const std::function<void()> &frame,
                int framesAfterRelease = 2);

} // namespace fenrik::test
