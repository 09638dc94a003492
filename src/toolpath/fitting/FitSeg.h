#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

// One piece of a 2D path fitted for G-code: a straight run (FitSegLine) or a circular arc
// (FitSegArc). Lists of them hold owning pointers in path order.
struct FitSeg
{
    explicit FitSeg(std::int32_t k = 0) : kind(k) {}
    virtual ~FitSeg() = default;

    std::int32_t kind; // 0 the base, 1 FitSegLine, 2 FitSegArc
};

struct FitSegLine : FitSeg
{
    FitSegLine() : FitSeg(1) {}

    std::vector<glm::dvec2> points; // written point by point, in path order
};

struct FitSegArc : FitSeg
{
    FitSegArc() : FitSeg(2) {}

    glm::dvec2 center{0.0};
    bool clockwise = false; // seen from +Z
    glm::dvec2 start{0.0};
    glm::dvec2 end{0.0};
};

} // namespace toolpath
