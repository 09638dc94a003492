#pragma once

// Telling the G-code preview's line colours apart in a grabbed frame.

#include <QColor>

#include <cmath>

namespace fenrik::test {

// The preview's clear colour.
inline const QColor kBackground(33, 36, 41);

// With multisampling a line's pixels mix its colour with the background in proportion to
// how much of them it covers, and the depth-edge shade darkens it to about half: a colour is
// told by what the pixel adds to the background, one channel well above it and the others
// not (beyond rounding), so that a half-covered red still counts and an orange, yellow or grey
// line, or an axis, never does.
inline bool addsOnly(const QColor &c, int (QColor::*channel)() const)
{
    const int added = (c.*channel)() - (kBackground.*channel)();
    if (added < 24)
        return false;
    for (int (QColor::*other)() const : {&QColor::red, &QColor::green, &QColor::blue}) {
        if (other != channel && (c.*other)() - (kBackground.*other)() > 2)
            return false;
    }
    return true;
}

inline bool isRed(const QColor &c)
{
    return addsOnly(c, &QColor::red);
}

inline bool isGreen(const QColor &c)
{
    return addsOnly(c, &QColor::green);
}

// kBackground * (1 - coverage) + colour * coverage.
inline QColor covered(const QColor &colour, double coverage)
{
    const auto mix = [coverage](int line, int back) {
        return int(std::lround(back + (line - back) * coverage));
    };
    return QColor(mix(colour.red(), kBackground.red()), mix(colour.green(), kBackground.green()),
                  mix(colour.blue(), kBackground.blue()));
}

} // namespace fenrik::test
