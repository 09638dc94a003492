#pragma once

// Board layers drawn as the Debian-packaged viewer gerbv draws them, to hold our layer
// drawing against: both filled into the same window at the same resolution and counted
// pixel by pixel.

#include <QImage>
#include <QString>

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace fenrik::test {

// Millimetres.
struct RasterWindow
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void add(const glm::vec2 &p)
    {
        minX = std::min(minX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxX = std::max(maxX, double(p.x));
        maxY = std::max(maxY, double(p.y));
    }
    bool empty() const { return !(minX <= maxX && minY <= maxY); }
    RasterWindow grown(double by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
};

// Segment ends in pairs: the rings of one drawn set, filled even-odd.
using SegmentSet = std::vector<glm::vec2>;

// 1 where a pixel centre lies inside any set (even-odd within a set, united across sets), else
// 0; row 0 at the window's top, like an image.
std::vector<unsigned char> fillSets(const std::vector<SegmentSet> &sets, const RasterWindow &window,
                                    double pixel, int width, int height);

// gerbv's picture of the file over the window, white on black; none when gerbv is missing or
// fails (why in *error).
std::optional<QImage> gerbvPicture(const QString &file, const RasterWindow &window, int dpi,
                                   QString *error);

struct RasterDifference
{
    long long differing = 0;
    long long theirs = 0;
    long long ours = 0;
    long long pixels = 0;
    double fraction() const { return pixels > 0 ? double(differing) / double(pixels) : 1.0; }
};

// Our sets against gerbv's picture of the same window, shifted by (dx, dy) mm (0 for the
// comparison itself; a shift shows the comparison sees a misplaced drawing).
RasterDifference compareWithPicture(const QImage &image, const std::vector<SegmentSet> &sets,
                                    const RasterWindow &window, double dx = 0.0, double dy = 0.0);

} // namespace fenrik::test
