/*
 * Provides three independent helpers: reading a preview colour from hex text, cutting a given
 * length off both ends of an open path, and ordering contours by distance to a point. They share
 * no state. Unreadable colours fall back to white, whereas an empty contour throws.
 */
#include "ToolpathUtils.h"

#include "../ToolpathError.h"

#include <gcode/text/GcodeNumbers.h>

#include <glm/geometric.hpp>

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace toolpath {

using gcode::hexDigit;

namespace {

// count hex digits from pos as one number; -1 when any is not a digit.
long hexValue(const std::string &s, std::size_t pos, std::size_t count)
{
    // The caller must make sure pos + count stays within s; a valid result is never negative, so
    // -1 is unambiguous.
    long v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int d = hexDigit(s[pos + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

const glm::dvec2 &endPoint(const FlaggedContour &c, bool fromLast)
{
    if (c.points.empty())
        throw ToolpathError("ContourNearerTo: empty contour");
    return fromLast ? c.points.back() : c.points.front();
}

} // namespace

ColorTriple colorFromName(const std::string &text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast matters because isspace is undefined for negative char values.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    std::string s = text.substr(first, last - first);
    if (s.empty() || s[0] != '#')
        s.insert(s.begin(), '#');
    const std::size_t digits = s.size() - 1;
    // Digits per channel and where red starts (8 digits carry alpha first).
    std::size_t width = 0;
    std::size_t start = 1;
    if (digits == 3 || digits == 6 || digits == 9 || digits == 12) {
        width = digits / 3;
    } else if (digits == 8) {
        width = 2;
        start = 3;
        // Alpha is checked but not returned, so a bad alpha digit still makes the whole colour
        // white.
        if (hexValue(s, 1, 2) < 0)
            return {};
    } else {
        return {};
    }
    // Scales by the channel's own width: "#f0c" has maximum 15 and gives 1, 0 and 0.8.
    const double maxValue = std::pow(16.0, double(width)) - 1.0;
    float channels[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const long v = hexValue(s, start + k * width, width);
        if (v < 0)
            return {};
        channels[k] = static_cast<float>(double(v) / maxValue);
    }
    return {channels[0], channels[1], channels[2]};
}

std::vector<glm::vec2> trimPathEnds(const std::vector<glm::vec2> &p, double d)
{
    const std::size_t n = p.size();
    if (n < 2)
        return p;
    std::vector<double> s(n - 1);
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        s[i] = double(glm::length(p[i + 1] - p[i]));
        total += s[i];
    }
    std::vector<glm::vec2> out;
    // Beyond this check more than 2d of path exists, which is what lets both walks below stop
    // within the segments.
    if (total <= 2.0 * d)
        return out;
    double c = d;
    std::size_t j = 0;
    while (s[j] < c) {
        c -= s[j];
        ++j;
    }
    double e = d;
    std::size_t k = n - 2;
    while (s[k] < e) {
        e -= s[k];
        // k is unsigned, so stepping below 0 would give a huge index; it returns to the last
        // segment instead.
        k = k == 0 ? n - 2 : k - 1;
    }
    auto lerp = [&](std::size_t i, double ratio) {
        const glm::vec2 diff = p[i + 1] - p[i];
        return glm::vec2(static_cast<float>(double(diff.x) * ratio + double(p[i].x)),
                         static_cast<float>(double(diff.y) * ratio + double(p[i].y)));
    };
    // When the cut falls exactly on a vertex nothing is interpolated, as the loop below adds that
    // vertex. For x = 0, 4, 10 on a line and d = 4, the result is 4 and 6.
    if (s[j] > c)
        out.push_back(lerp(j, c / s[j]));
    for (std::size_t i = j + 1; i <= k; ++i)
        out.push_back(p[i]);
    if (s[k] > e)
        out.push_back(lerp(k, 1.0 - e / s[k]));
    return out;
}

bool ContourNearerTo::operator()(const FlaggedContour &a, const FlaggedContour &b) const
{
    // The strict comparison makes equally distant contours equivalent, as the standard sorting
    // algorithms require.
    return glm::distance(endPoint(a, fromLast), reference) <
           glm::distance(endPoint(b, fromLast), reference);
}

} // namespace toolpath
