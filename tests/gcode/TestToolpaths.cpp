/*
 * Builds small toolpaths by hand and checks programs against them. The builder stores each segment
 * as two vertices, start at an even index and end at the next odd one, and the follower relies on
 * that layout. It measures the program's moves against those segments, then the cutting vertices
 * against the feed moves, and returns the faults as text. The image functions work the same way on
 * pixels, giving the expected dark set and the burned set.
 */
#include "TestToolpaths.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace gcodetest {

namespace {

constexpr double kTestPi = 3.14159265358979323846;

// The distance to the segment, not to the endless line, because t is held to 0..1. For p (13, 4,
// 0) and a segment from (0, 0, 0) to (10, 0, 0), t is 1.3, becomes 1, and the distance is 5. A
// segment of no length takes t = 0, which avoids a division by zero.
double segmentDistance(glm::dvec3 p, glm::dvec3 a, glm::dvec3 b)
{
    const glm::dvec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    double t = len2 > 0.0 ? glm::dot(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return glm::length(p - (a + ab * t));
}

std::string describe(const Move &m)
{
    std::ostringstream s;
    s << "line " << m.line << " (" << m.from.x << ", " << m.from.y << ", " << m.from.z << ") -> ("
      << m.to.x << ", " << m.to.y << ", " << m.to.z << ")";
    return s.str();
}

} // namespace

// Appends both ends even though the start repeats the last end, because the path is read two
// vertices at a time. The markers and knife angles get two entries as well and so stay as long as
// the positions; the start's marker is 0.
PathBuilder &PathBuilder::segment(glm::vec3 to, toolpath::MoveKind kind, std::int32_t marker)
{
    m_path.append(m_at, kind);
    m_path.append(to, kind);
    m_path.retractBefore.push_back(0);
    m_path.retractBefore.push_back(marker);
    m_path.knifeAngles.push_back(0.0);
    m_path.knifeAngles.push_back(0.0);
    m_at = to;
    return *this;
}

PathBuilder &PathBuilder::cut(glm::vec3 to, std::int32_t marker)
{
    return segment(to, kCut, marker);
}

PathBuilder &PathBuilder::travel(glm::vec3 to, std::int32_t marker)
{
    return segment(to, kTravel, marker);
}

TestPath asPolyline(const TestPath &pairs)
{
    TestPath t;
    // In a built path the later even vertices repeat the end before them, so 3 segments of 6
    // vertices give 4 points. Retract markers and knife angles are not carried over.
    for (std::size_t k = 0; k + 1 < pairs.positions.size(); k += 2) {
        if (k == 0) {
            t.append(pairs.positions[0], pairs.kinds[0]);
        }
        t.append(pairs.positions[k + 1], pairs.kinds[k + 1]);
    }
    return t;
}

TestPath pocketWithLiftsAndTabs()
{
    PathBuilder b({0.0f, 0.0f, 2.0f});
    b.cut({0.0f, 0.0f, -1.0f});
    for (float z : {-1.0f, -2.0f}) {
        for (float inset : {0.0f, 2.5f, 5.0f}) {
            const float lo = inset, hi = 20.0f - inset;
            b.travel({lo, lo, 2.0f}).cut({lo, lo, z});
            b.cut({hi, lo, z}).cut({hi, hi, z}).cut({lo, hi, z});
            // Comparing floats exactly works because both values come straight from the loops'
            // literals. This ring's last side runs down x = 5 from y 15 to 5, with the tab between
            // 12 and 8.
            if (z == -2.0f && inset == 5.0f) {
                // Tab on the last side: rise to the tab top, hop, go down again.
                b.cut({lo, 12.0f, z}).travel({lo, 12.0f, -1.0f}).travel({lo, 8.0f, -1.0f});
                b.cut({lo, 8.0f, z});
            }
            b.cut({lo, lo, z}).travel({lo, lo, 2.0f});
        }
    }
    return b.build();
}

TestPath reliefWithSlopesAndWalls()
{
    // The slope meets the floor at x = 4 without a step, as -0.5 x 4 is -2. The wall rises 1.5 in
    // the rows at y 0 and 1.5, and 0.75 in the others.
    auto height = [](float x, float y) {
        if (x < 4.0f)
            return -0.5f * x;                  // slope down
        if (x < 8.0f)
            return -2.0f;                      // floor
        return y < 3.0f ? -0.5f : -1.25f;      // wall at x = 8
    };
    PathBuilder b({0.0f, 0.0f, 3.0f});
    for (int row = 0; row < 5; ++row) {
        const float y = 1.5f * static_cast<float>(row);
        b.travel({0.0f, y, 3.0f}).cut({0.0f, y, height(0.0f, y)});
        for (int k = 1; k <= 12; ++k) {
            const float x = static_cast<float>(k);
            if (k == 8) // the vertical wall: the same XY at two heights
                b.cut({x, y, height(7.0f, y)});
            b.cut({x, y, height(x, y)});
        }
        b.travel({12.0f, y, 3.0f});
    }
    return b.build();
}

TestPath threadHelix()
{
    const float r = 5.0f, pitch = 1.5f;
    PathBuilder b({35.0f, 30.0f, 2.0f});
    b.cut({35.0f, 30.0f, 0.0f});
    const int steps = 3 * 120; // 3 degrees a step
    for (int k = 1; k <= steps; ++k) {
        // Step 0 would be the point where the plunge ended, so the loop starts at 1. Step 120
        // closes the first turn at z -1.5 and step 360 ends at -4.5.
        const double angle = -2.0 * kTestPi * k / 120.0; // clockwise, descending
        b.cut({30.0f + r * static_cast<float>(std::cos(angle)),
               30.0f + r * static_cast<float>(std::sin(angle)),
               -pitch * static_cast<float>(k) / 120.0f});
    }
    b.travel({35.0f, 30.0f, 2.0f});
    return b.build();
}

TestPath arcsBothWays()
{
    PathBuilder b({0.0f, 0.0f, 2.0f});
    b.cut({0.0f, 0.0f, -1.0f});
    for (int k = 1; k <= 90; ++k) { // counter-clockwise about (10, 0)
        const double angle = kTestPi - kTestPi * k / 90.0;
        b.cut({10.0f + 10.0f * static_cast<float>(std::cos(angle)),
               -10.0f * static_cast<float>(std::sin(angle)), -1.0f});
    }
    // Runs from (20, 0) over (30, 10) to (40, 0). Both halves head along +Y at (20, 0), so the
    // sense of turning changes there but not the direction.
    for (int k = 1; k <= 90; ++k) { // clockwise about (30, 0)
        const double angle = kTestPi - kTestPi * k / 90.0;
        b.cut({30.0f + 10.0f * static_cast<float>(std::cos(angle)),
               10.0f * static_cast<float>(std::sin(angle)), -1.0f});
    }
    b.travel({40.0f, 0.0f, 2.0f});
    return b.build();
}

toolpath::PathGenParams millingParams()
{
    toolpath::PathGenParams p;
    p.toolNumber = 1;
    p.toolName = "Flat";
    p.safeZ = 15.0f;
    p.startZ = 5.0f;
    p.stepDown = 1.0f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 12000.0f;
    p.tabHeight = 1.0f;
    p.endDepth = 2.0f;
    return p;
}

// The path must be segment pairs, not a polyline, and the first vertex's kind stands for its
// segment. Faults already in the program come first in the result.
std::vector<std::string> followFaults(const Program &program, const TestPath &path,
                                      double tolerance)
{
    std::vector<std::string> faults = program.faults;
    struct Segment
    {
        glm::dvec3 a, b;
        bool cutting;
    };
    std::vector<Segment> source;
    // The highest end of a cutting segment, plunges included: 2 for the pocket, whose first plunge
    // starts there. Rapids above this height are not measured against the path.
    double topCut = -1e9;
    for (std::size_t k = 0; k + 1 < path.positions.size(); k += 2) {
        const bool cutting = toolpath::isCutting(path.kinds[k]);
        source.push_back({glm::dvec3(path.positions[k]), glm::dvec3(path.positions[k + 1]), cutting});
        if (cutting)
            topCut = std::max({topCut, double(path.positions[k].z), double(path.positions[k + 1].z)});
    }
    auto toPath = [&](glm::dvec3 p, bool cuttingOnly) {
        double best = 1e9;
        for (const Segment &s : source)
            if (!cuttingOnly || s.cutting)
                best = std::min(best, segmentDistance(p, s.a, s.b));
        return best;
    };
    // Steps between samples, with both ends sampled too: a move 2 long gets 20 steps and 21
    // points. The minimum of 8 keeps short arcs tested between their ends.
    auto samples = [](const Move &m) {
        return std::max(8, static_cast<int>(m.length() / 0.1));
    };

    std::vector<const Move *> feeds;
    for (const Move &m : program.moves) {
        const glm::dvec3 d = m.to - m.from;
        if (glm::length(d) < 1e-9 && m.a == 0.0)
            continue;
        if (m.motion == Motion::ArcCw || m.motion == Motion::ArcCcw) {
            if (std::fabs(m.arcStartRadius() - m.arcEndRadius()) > 1e-3)
                faults.push_back("arc radii differ at " + describe(m));
        }
        if (!m.cuts()) {
            if (std::hypot(d.x, d.y) < 1e-9)
                continue;
            const int n = samples(m);
            for (int i = 0; i <= n; ++i) {
                const glm::dvec3 p = m.at(double(i) / n);
                if (p.z < topCut + 1e-6 && toPath(p, false) > tolerance) {
                    faults.push_back("rapid through the material at " + describe(m));
                    break;
                }
            }
            continue;
        }
        feeds.push_back(&m);
        if (std::hypot(d.x, d.y) < 1e-9) {
            // A plunge may start in the air but never ends below the path.
            const glm::dvec3 low = m.from.z < m.to.z ? m.from : m.to;
            // The lowest path vertex within tolerance in XY; 1e9 left over means there is none. At
            // the pocket's corner (0, 0) vertices lie at 2, -1 and -2, so with tolerance 0.01 a
            // plunge to -2.005 passes and one to -2.02 is a fault.
            double floor = 1e9;
            for (const Segment &s : source)
                for (glm::dvec3 q : {s.a, s.b})
                    if (std::hypot(q.x - low.x, q.y - low.y) <= tolerance)
                        floor = std::min(floor, q.z);
            if (floor == 1e9 || low.z < floor - tolerance)
                faults.push_back("plunge off the path at " + describe(m));
            continue;
        }
        const int n = samples(m);
        for (int i = 0; i <= n; ++i) {
            if (toPath(m.at(double(i) / n), false) > tolerance) {
                faults.push_back("feed move off the path at " + describe(m));
                break;
            }
        }
    }
    // The reverse check, since moves that all lie on the path can still leave part of it out. It
    // stops at the first vertex not reached, so a program cut short does not list hundreds.
    for (const Segment &s : source) {
        if (!s.cutting)
            continue;
        for (glm::dvec3 v : {s.a, s.b}) {
            double best = 1e9;
            for (const Move *m : feeds) {
                best = std::min(best, m->distanceTo(v));
                if (best <= tolerance)
                    break;
            }
            if (best > tolerance) {
                std::ostringstream text;
                text << "cutting vertex (" << v.x << ", " << v.y << ", " << v.z << ") not reached";
                faults.push_back(text.str());
                return faults;
            }
        }
    }
    return faults;
}

std::vector<std::uint8_t> imagePixels(const std::vector<std::string> &rows)
{
    std::vector<std::uint8_t> data;
    for (const std::string &row : rows)
        for (char c : row) {
            // Only the third byte tells the shades apart. Another character would give white here
            // but count as dark in darkPixels, so rows must keep to the three known ones.
            const std::uint8_t v = c == '#' ? 0 : (c == '+' ? 254 : 255);
            data.insert(data.end(), {255, 255, v, 0}); // alpha is ignored
        }
    return data;
}

std::set<std::pair<int, int>> darkPixels(const std::vector<std::string> &rows)
{
    std::set<std::pair<int, int>> dark;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] != '.')
                dark.insert({static_cast<int>(c), static_cast<int>(r)});
    return dark;
}

std::set<std::pair<int, int>> burnedPixels(const Program &program, glm::vec3 corner, float pitch,
                                           int width, int height, bool &offLine)
{
    std::set<std::pair<int, int>> cells;
    offLine = false;
    for (const auto &m : program.moves) {
        if (!m.burns())
            continue;
        const bool alongX = std::fabs(m.to.y - m.from.y) < 1e-9;
        const bool alongY = std::fabs(m.to.x - m.from.x) < 1e-9;
        if (!alongX && !alongY) {
            offLine = true;
            continue;
        }
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const double x0 = corner.x + c * pitch, y0 = corner.y - r * pitch;
                // A move along X burns the row whose top edge it runs on, and only pixels covered
                // over their whole width count. With corner (0, 10) and pitch 0.5, a burn at y 9.5
                // from x 1 to 2 fills (2, 1) and (3, 1).
                if (alongX && std::fabs(m.from.y - y0) < 1e-6) {
                    const double lo = std::min(m.from.x, m.to.x), hi = std::max(m.from.x, m.to.x);
                    if (lo <= x0 + 1e-6 && x0 + pitch <= hi + 1e-6)
                        cells.insert({c, r});
                } else if (alongY && std::fabs(m.from.x - x0) < 1e-6) {
                    const double lo = std::min(m.from.y, m.to.y), hi = std::max(m.from.y, m.to.y);
                    if (lo <= y0 - pitch + 1e-6 && y0 <= hi + 1e-6)
                        cells.insert({c, r});
                }
            }
    }
    return cells;
}

} // namespace gcodetest
