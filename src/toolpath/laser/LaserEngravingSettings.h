#pragma once

#include <cstdint>

namespace toolpath {

// A laser image operation's settings, filled by the job builder from the operation record.
struct ImageEngravingSettings
{
    float speed = 0.0f;      // mm/min
    float laserPower = 0.0f; // percent
    bool forward = true;     // dark pixels burn on white; clear: the picture is inverted first
    bool branches = false;   // the picture is dithered to black and white
    bool bidirectional = false;
    float lineInterval = 0.1f; // mm, the pixel pitch in both axes
    std::int32_t dpi = 0;
    std::int32_t scanAngle = 0; // degrees
    float zOffset = 0.0f;
    std::int32_t passes = 1;
};

// A laser vector operation's settings.
struct VectorEngravingSettings
{
    std::int32_t laserMode = 0; // 0 line, 1 fill, 2 offset fill
    float speed = 0.0f;         // mm/min
    float laserPower = 0.0f;    // percent
    float indentDistance = 0.0f;
    std::int32_t bidirectional = 0;
    float lineInterval = 0.1f;
    std::int32_t linesPerInch = 0;
    std::int32_t scanAngle = 0;
    float zOffset = 0.0f;
    std::int32_t passes = 1;
};

} // namespace toolpath
