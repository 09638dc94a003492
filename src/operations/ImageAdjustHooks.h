#pragma once

#include <functional>
#include <string>
#include <vector>

// How the laser image dialog adjusts its pictures in the 3D view; the work area fills the
// hooks. Empty hooks: no picture is selected and nothing is applied.
struct ImageAdjustHooks
{
    // Selects the objects with these ids in place of the selection; true when something is
    // selected and all of it are pictures.
    static std::function<bool(const std::vector<std::string> &ids)> &selectImages();
    // The first selected picture takes the brightness (grey levels), contrast (percent) and
    // gamma as one undoable step.
    static std::function<void(double brightness, double contrast, double gamma)> &apply();
};
