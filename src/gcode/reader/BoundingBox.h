/*
 * Grows a box around points handed in one at a time, with `valid` telling whether any has arrived.
 */
#pragma once

#include <algorithm>
#include <array>
#include <limits>

// An axis-aligned box of single-precision points (mm) that knows whether it holds anything.
struct BoundingBox
{
    // Until the first point, min lies above max, so check `valid` before using either.
    std::array<float, 3> min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::max()};
    std::array<float, 3> max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max()};
    bool valid = false;

    void extend(float x, float y, float z)
    {
        // The first point becomes both corners, giving a box of zero size.
        if (!valid) {
            min = {x, y, z};
            max = {x, y, z};
            valid = true;
            return;
        }
        min = {std::min(min[0], x), std::min(min[1], y), std::min(min[2], z)};
        max = {std::max(max[0], x), std::max(max[1], y), std::max(max[2], z)};
    }
    void extend(const std::array<float, 3> &p) { extend(p[0], p[1], p[2]); }
};
