#pragma once

// The rotary roughing route's view of one grid cell and of a ramp about to be spliced in.

#include "../FBVH.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace fbvh {

// Most layers a step-down may ask for; more would only pile up points on the axis.
constexpr int kMaxRotaryLayers = 100000;

// Cell (column, row) of the rotary grid: columns wrap around the axis, rows are clamped.
// reference is the sample on the cylinder in the working frame, inward the unit direction
// towards the rotary axis, radius the sample's distance from that axis.
struct FBVH::RotaryCellFrame
{
    int column = 0;
    int row = 0;
    glm::vec3 reference{0.0f};
    glm::vec3 inward{0.0f};
    double radius = 0.0;
    float angle = 0.0f; // degrees
};

struct FBVH::RotaryRamp
{
    std::vector<glm::vec4> points;
    std::vector<glm::vec3> cellPoints;
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> flags;
};

} // namespace fbvh
