#pragma once

#include <project/operation/SupportTabInfo.h>

#include <functional>
#include <vector>

class Paths;

// How the contour dialogs place holding tabs by hand in the 3D view; the work area fills the
// hooks. Empty hooks place nothing.
struct TabPickHooks
{
    // Clicks on the record's contours add tabs of that shape (0 triangle, 1 rectangle) and
    // size (mm) to `tabs`, which the dialog keeps until stop() is called.
    static std::function<void(Paths &record, int shape, float length, float width,
                              std::vector<SupportTabInfo> &tabs)> &
    start();
    // Clicks place no more tabs.
    static std::function<void()> &stop();
    // The markers of `tabs` take the shape and size, and so do the tabs.
    static std::function<void(int shape, float length, float width,
                              std::vector<SupportTabInfo> &tabs)> &
    reshape();
    // Removes the markers of the record's tabs from the scene.
    static std::function<void(Paths &record)> &clearMarkers();
};
