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

inline std::optional<SweptRaster> sweepOverGerbv(const QString &gerber,
                                                 const fenrik::test::RasterWindow &window,
                                                 const std::vector<glm::dvec2> &cuts, double radius,
                                                 int dpi, QString *error)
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
    const int reach = int(std::ceil(radius / out.pixel)) + 1;
    for (const glm::dvec2 &c : cuts) {
        const int cx = int((c.x - window.minX) / out.pixel);
        const int cy = int((window.maxY - c.y) / out.pixel);
        for (int y = std::max(0, cy - reach); y <= std::min(gray.height() - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(gray.width() - 1, cx + reach); ++x)
                if (glm::length(out.centreOf(x, y) - c) <= radius)
                    out.swept.at(x, y) = 1;
    }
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
