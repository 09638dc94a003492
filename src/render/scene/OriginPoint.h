#pragma once

#include <cstdint>

// The work origin on the stock, as the project and its design items store it
// (the int codes of emOriginPoint and originPoint). The named values are the
// ones the origin dialog offers; the work area knows further codes (5-10 the
// bottom face, 12-14 the other four-axis faces), which the type holds too.
enum class OriginPoint : std::int32_t {
    TopFrontLeft = 0,
    TopFrontRight = 1,
    TopCenter = 2,
    TopBackLeft = 3,
    TopBackRight = 4,
    LeftCenter = 11,
};
