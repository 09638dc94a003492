/*
 * Turns the text of a DXF file into closed outlines in one pass over its pairs of lines, a group
 * code and then its value. A polyline is gathered vertex by vertex and stored when the next entity
 * begins. Loose lines are collected and joined by their end points only after the whole file is
 * read, so their outlines follow the polylines in the result. A folder search beside it yields
 * paths that the reader can take.
 */
#include "DxfOutlines.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace toolpathbench {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
constexpr std::size_t kMaxVertices = 1000000;

// Strips the carriage return that getline leaves on CRLF files as well as blanks; without it the
// comparisons with names such as ENTITIES would fail.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

struct Line
{
    double x0, y0, x1, y1;
};

using Key = std::pair<long long, long long>;

// Rounds to a grid of 1e-5 so that ends differing by rounding noise compare equal: 1.000001 and
// 1.000004 both give 100000. Two ends on either side of a rounding step stay different, however
// close they are.
Key keyOf(double x, double y)
{
    return {std::llround(x * 1e5), std::llround(y * 1e5)};
}

// Greedy chaining of line entities end to start (either direction); closed chains only.
void chainLines(std::vector<Line> &lines, std::size_t minVertices, std::vector<cavc::Path3d> &out)
{
    // A line is entered under both of its ends, so the walk finds it whichever way it was drawn.
    std::multimap<Key, std::size_t> byEnd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        byEnd.emplace(keyOf(lines[i].x0, lines[i].y0), i);
        byEnd.emplace(keyOf(lines[i].x1, lines[i].y1), i);
    }
    // A line is taken at most once, which also bounds the walk, as each further step uses one up.
    std::vector<bool> used(lines.size(), false);
    for (std::size_t s = 0; s < lines.size(); ++s) {
        if (used[s])
            continue;
        used[s] = true;
        cavc::Path3d chain;
        chain.addVertex(lines[s].x0, lines[s].y0, 0.0);
        double x = lines[s].x1, y = lines[s].y1;
        const Key start = keyOf(lines[s].x0, lines[s].y0);
        bool closed = false;
        while (chain.size() < kMaxVertices) {
            // Tested before the vertex is added, so the start is not stored twice: the four sides
            // of a square give four vertices.
            if (keyOf(x, y) == start) {
                closed = true;
                break;
            }
            chain.addVertex(x, y, 0.0);
            auto range = byEnd.equal_range(keyOf(x, y));
            std::size_t next = lines.size();
            for (auto it = range.first; it != range.second; ++it)
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            if (next == lines.size())
                break;
            used[next] = true;
            const Line &l = lines[next];
            // The line was found by one of its ends, and the walk goes on from the other.
            if (keyOf(l.x0, l.y0) == keyOf(x, y)) {
                x = l.x1;
                y = l.y1;
            } else {
                x = l.x0;
                y = l.y0;
            }
        }
        if (closed && chain.size() >= minVertices) {
            chain.closed = true;
            out.push_back(std::move(chain));
        }
    }
}

} // namespace

std::vector<cavc::Path3d> readDxfOutlines(const std::string &path, std::size_t minVertices)
{
    std::vector<cavc::Path3d> out;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A file whose size cannot be read, such as a missing one, ends here with an empty result.
    if (ec || size > kMaxFileBytes)
        return out;
    std::ifstream in(path);
    std::string codeText, value;
    bool inEntities = false;
    std::string entity;
    cavc::Path3d poly;
    Line line{0, 0, 0, 0};
    std::vector<Line> lines;
    double pendingX = 0.0;
    // An entity's end shows only when the next one begins, so this runs at each code 0 and once
    // more after the loop. The reset keeps values of one entity out of the next.
    auto finishEntity = [&] {
        if (!inEntities)
            entity.clear();
        if (entity == "LWPOLYLINE" && poly.closed && poly.size() >= minVertices)
            out.push_back(std::move(poly));
        else if (entity == "LINE")
            lines.push_back(line);
        poly = cavc::Path3d();
        line = Line{0, 0, 0, 0};
    };
    while (std::getline(in, codeText) && std::getline(in, value)) {
        const int code = std::atoi(trimmed(codeText).c_str());
        value = trimmed(value);
        if (code == 0) {
            // Must run before entity and inEntities change: the last entity ahead of ENDSEC is
            // stored while the section still counts as open.
            finishEntity();
            entity = value;
            if (value == "ENDSEC")
                inEntities = false;
            continue;
        }
        if (code == 2 && entity == "SECTION") {
            inEntities = value == "ENTITIES";
            continue;
        }
        if (!inEntities)
            continue;
        const double v = std::atof(value.c_str());
        // The x of a vertex (10) is held back until its y (20) adds the point; a bulge (42) then
        // goes to the vertex added last. Of the flags (70) only the lowest bit counts: 129 is
        // closed, 128 is not.
        if (entity == "LWPOLYLINE") {
            if (code == 70)
                poly.closed = (std::atoi(value.c_str()) & 1) != 0;
            else if (code == 10)
                pendingX = v;
            else if (code == 20 && poly.size() < kMaxVertices)
                poly.addVertex(pendingX, v, 0.0);
            else if (code == 42 && !poly.empty())
                poly.lastVertex().bulge = v;
        } else if (entity == "LINE") {
            if (code == 10)
                line.x0 = v;
            else if (code == 20)
                line.y0 = v;
            else if (code == 11)
                line.x1 = v;
            else if (code == 21)
                line.y1 = v;
        }
    }
    finishEntity();
    chainLines(lines, minVertices, out);
    return out;
}

std::vector<std::string> findDxfFiles(const std::string &folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return files;
    // An error while stepping ends the walk without throwing, and the files found up to then are
    // returned.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".dxf")
            files.push_back(it->path().string());
    }
    return files;
}

} // namespace toolpathbench
