#pragma once

// A board program's cuts painted over gerbv's raster of its copper, the way the board tests
// judge an isolation: which copper a disc reaches and which pieces the cuts leave joined.

#include "RasterGrid.h"

#include "../gcode/GcodeInterpreter.h"

#include <support/GerbvRaster.h>

#include <QImage>
#include <QString>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace controllertest {

// The program's lines from each tool change ("T<n> M6") on, by tool number; those before the
// first under 0.
inline std::vector<std::pair<int, std::string>> toolRuns(const std::string &text)
{
    std::vector<std::pair<int, std::string>> out{{0, std::string()}};
    for (const std::string &line : gcodetest::splitLines(text)) {
        if (line.size() > 1 && line[0] == 'T' && line.find("M6") != std::string::npos)
            out.emplace_back(std::atoi(line.c_str() + 1), std::string());
        out.back().second += line + "\n";
    }
    return out;
}

// The cutting moves of a program below the board's top (z under -0.01), in the board's own
// coordinates (x turned back for a program written from the Bottom); with tool above 0, those
// of that tool alone.
inline std::vector<gcodetest::Move> cutsBelowTop(const std::string &text, double turned,
                                                 int tool = 0)
{
    std::vector<gcodetest::Move> moves;
    if (tool > 0) {
        for (const auto &run : toolRuns(text))
            if (run.first == tool) {
                const std::vector<gcodetest::Move> more = gcodetest::interpret(run.second).moves;
                moves.insert(moves.end(), more.begin(), more.end());
            }
    } else {
        moves = gcodetest::interpret(text).moves;
    }
    std::vector<gcodetest::Move> out;
    for (gcodetest::Move m : moves) {
        if (!m.cuts() || std::max(m.from.z, m.to.z) > -0.01)
            continue;
        if (turned != 0.0) {
            m.from.x = turned - m.from.x;
            m.to.x = turned - m.to.x;
            m.centre.x = turned - m.centre.x;
            m.motion = m.motion == gcodetest::Motion::ArcCw    ? gcodetest::Motion::ArcCcw
                       : m.motion == gcodetest::Motion::ArcCcw ? gcodetest::Motion::ArcCw
                                                               : m.motion;
        }
        out.push_back(m);
    }
    return out;
}

// Points along the moves no further apart than step.
inline std::vector<glm::dvec2> samples(const std::vector<gcodetest::Move> &moves, double step)
{
    std::vector<glm::dvec2> out;
    for (const gcodetest::Move &m : moves) {
        const int n = std::max(1, int(std::ceil(m.length() / step)));
        for (int k = 0; k <= n; ++k) {
            const glm::dvec3 p = m.at(double(k) / n);
            out.emplace_back(p.x, p.y);
        }
    }
    return out;
}

// Those of samples() strictly inside the window grown by margin. A move whose bounds stay out of
// it is not sampled at all: a whole board's program holds tens of millions of points.
inline std::vector<glm::dvec2> samplesNear(const std::vector<gcodetest::Move> &moves, double step,
                                           const fenrik::test::RasterWindow &window, double margin)
{
    const double minX = window.minX - margin, maxX = window.maxX + margin;
    const double minY = window.minY - margin, maxY = window.maxY + margin;
    std::vector<gcodetest::Move> near;
    for (const gcodetest::Move &m : moves) {
        glm::dvec2 low(std::min(m.from.x, m.to.x), std::min(m.from.y, m.to.y));
        glm::dvec2 high(std::max(m.from.x, m.to.x), std::max(m.from.y, m.to.y));
        if (m.motion == gcodetest::Motion::ArcCw || m.motion == gcodetest::Motion::ArcCcw) {
            // The arc's radius runs from its start's to its end's.
            const double r = std::max(m.arcStartRadius(), m.arcEndRadius());
            low = glm::dvec2(m.centre.x - r, m.centre.y - r);
            high = glm::dvec2(m.centre.x + r, m.centre.y + r);
        }
        if (high.x > minX && low.x < maxX && high.y > minY && low.y < maxY)
            near.push_back(m);
    }
    std::vector<glm::dvec2> out;
    for (const glm::dvec2 &p : samples(near, step))
        if (p.x > minX && p.x < maxX && p.y > minY && p.y < maxY)
            out.push_back(p);
    return out;
}

// gerbv's raster of a board's copper, and the tool's discs along the cuts painted over it.
struct SweptRaster
{
    fenrik::test::RasterWindow window;
    double pixel = 0.0;
    raster::Grid copper;
    raster::Grid swept;

    glm::dvec2 centreOf(int x, int y) const
    {
        return {window.minX + (x + 0.5) * pixel, window.maxY - (y + 0.5) * pixel};
    }
    std::size_t indexOf(const glm::dvec2 &p) const
    {
        const int x = std::clamp(int((p.x - window.minX) / pixel), 0, copper.width - 1);
        const int y = std::clamp(int((window.maxY - p.y) / pixel), 0, copper.height - 1);
        return std::size_t(y) * std::size_t(copper.width) + std::size_t(x);
    }
    // Copper pixels a pixel inside gerbv's edge of it (all eight neighbours copper) under a disc.
    int copperCut() const
    {
        int count = 0;
        for (int y = 1; y + 1 < copper.height; ++y)
            for (int x = 1; x + 1 < copper.width; ++x) {
                bool core = swept.at(x, y) != 0;
                for (int dy = -1; dy <= 1 && core; ++dy)
                    for (int dx = -1; dx <= 1 && core; ++dx)
                        core = copper.at(x + dx, y + dy) != 0;
                count += core ? 1 : 0;
            }
        return count;
    }
    // The pieces the copper and what the tool left of the board make: numbered per pixel.
    std::vector<int> pieces() const
    {
        raster::Grid left{copper.width, copper.height, copper.cells};
        for (std::size_t i = 0; i < left.cells.size(); ++i)
            left.cells[i] = copper.cells[i] || !swept.cells[i];
        int count = 0;
        return raster::components(left, count);
    }
};

// gerbv's raster of the copper over the window, nothing swept yet.
inline std::optional<SweptRaster> gerbvCopper(const QString &gerber,
                                              const fenrik::test::RasterWindow &window, int dpi,
                                              QString *error)
{
    const std::optional<QImage> picture = fenrik::test::gerbvPicture(gerber, window, dpi, error);
    if (!picture)
        return std::nullopt;
    const QImage gray = picture->convertToFormat(QImage::Format_Grayscale8);
    SweptRaster out;
    out.window = window;
    out.pixel = (window.maxX - window.minX) / gray.width();
    const std::size_t cells = std::size_t(gray.width()) * std::size_t(gray.height());
    out.copper = {gray.width(), gray.height(), std::vector<char>(cells, 0)};
    out.swept = {gray.width(), gray.height(), std::vector<char>(cells, 0)};
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            out.copper.at(x, y) = line[x] > 127;
    }
    return out;
}

// Marks every pixel whose centre lies within radius of a cut as swept.
inline void sweepDiscs(SweptRaster &raster, const std::vector<glm::dvec2> &cuts, double radius)
{
    const fenrik::test::RasterWindow &window = raster.window;
    const double pixel = raster.pixel;
    const int width = raster.copper.width, height = raster.copper.height;
    const int reach = int(std::ceil(radius / pixel)) + 1;
    for (const glm::dvec2 &c : cuts) {
        const int cx = int((c.x - window.minX) / pixel);
        const int cy = int((window.maxY - c.y) / pixel);
        const int left = std::max(0, cx - reach), right = std::min(width - 1, cx + reach);
        if (left > right)
            continue;
        for (int y = std::max(0, cy - reach); y <= std::min(height - 1, cy + reach); ++y) {
            const auto inside = [&](int x) {
                return glm::length(raster.centreOf(x, y) - c) <= radius;
            };
            // A row meets the disc in one run of pixels: found from the nearest column outwards,
            // each end tested as every pixel was.
            int from = std::clamp(int(std::lround((c.x - window.minX) / pixel - 0.5)), left, right);
            if (!inside(from)) {
                // Rounding may have picked the neighbour of the nearest.
                if (from > left && inside(from - 1))
                    --from;
                else if (from < right && inside(from + 1))
                    ++from;
                else
                    continue;
            }
            int to = from;
            while (from > left && inside(from - 1))
                --from;
            while (to < right && inside(to + 1))
                ++to;
            std::fill_n(raster.swept.cells.begin() + std::ptrdiff_t(y) * width + from,
                        to - from + 1, char(1));
        }
    }
}

inline std::optional<SweptRaster> sweepOverGerbv(const QString &gerber,
                                                 const fenrik::test::RasterWindow &window,
                                                 const std::vector<glm::dvec2> &cuts, double radius,
                                                 int dpi, QString *error)
{
    std::optional<SweptRaster> out = gerbvCopper(gerber, window, dpi, error);
    if (out)
        sweepDiscs(*out, cuts, radius);
    return out;
}

// The pairs of gerbv's copper pieces that what the tools leave still joins, each with a pixel
// of the second piece; nets is told how many pieces gerbv draws.
inline std::map<std::pair<int, int>, glm::dvec2> joinedPieces(const SweptRaster &raster, int &nets)
{
    const std::vector<int> net = raster::components(raster.copper, nets);
    const std::vector<int> left = raster.pieces();
    std::map<int, std::set<int>> netsOf;
    std::map<std::pair<int, int>, glm::dvec2> shorted;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (net[i] != 0 && left[i] != 0)
            netsOf[left[i]].insert(net[i]);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (net[i] == 0 || left[i] == 0)
            continue;
        const int other = *netsOf[left[i]].begin();
        if (other != net[i])
            shorted.emplace(std::make_pair(other, net[i]),
                            raster.centreOf(int(i % std::size_t(raster.copper.width)),
                                            int(i / std::size_t(raster.copper.width))));
    }
    return shorted;
}

} // namespace controllertest
