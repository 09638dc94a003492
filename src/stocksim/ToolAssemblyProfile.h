#pragma once

#include <vector>

namespace stocksim {

// One point of a holder outline in the tool's frame: mm from the tip along the tool axis
// towards the spindle, and the radius there.
struct ProfilePoint
{
    float axial = 0;
    float radius = 0;
};

// The holder outlines of one tool, keyed by tool number where they are passed around. An
// empty or invalid outline means the tool has no such part.
struct ToolAssemblyProfile
{
    std::vector<ProfilePoint> stopCollar;
    std::vector<ProfilePoint> spindle;
};

} // namespace stocksim
