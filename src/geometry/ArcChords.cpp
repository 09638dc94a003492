/*
 * Finds the largest angle whose chord sags by no more than the tolerance, and divides the sweep by
 * it.
 */
#include "ArcChords.h"

#include <algorithm>
#include <cmath>

long long arcChordCount(double radius, double sweep, double tolerance, long long maxChords)
{
    if (!std::isfinite(radius) || !std::isfinite(sweep) || !std::isfinite(tolerance) ||
        !(radius > 0.0) || !(tolerance > 0.0) || maxChords < 1)
        return 0;
    // A chord subtending angle a sags radius * (1 - cos(a / 2)) from its arc.
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tolerance / radius));
    // Radius 10 and tolerance 0.001 give a step of about 0.0283, so a full circle needs 223
    // chords.
    const double chords = std::ceil(std::fabs(sweep) / step);
    // Negated so that an infinite or NaN quotient, from a step that rounds to 0, also ends here
    // before the cast.
    if (!(chords < static_cast<double>(maxChords)))
        return maxChords;
    return std::max(1LL, static_cast<long long>(chords));
}
