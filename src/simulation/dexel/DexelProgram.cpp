#include "DexelProgram.h"

#include <gcode/header/GcodeHeader.h>
#include <gcode/reader/GcodeMotionParser.h>

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace DexelNS {
namespace {

constexpr const char kTooLarge[] = "G-code program is too large for the dexel simulator";
constexpr float kCellsPerMm = 10.0f;
constexpr double kLift = 10.0;
// What a round tool placed at two points a step d apart leaves between them, d^2 / (8 r):
// a tenth of a cell.
constexpr float kScallop = 0.01f;

void checkSize(std::size_t count)
{
    if (count > kMaxSimMoves)
        throw std::length_error(kTooLarge);
}

// The stock box in the rotary program's own frame, which the four-axis export writes beside
// the header: the header's STOCK line knows the sizes only, not where the rotary axis lies.
constexpr std::string_view kFrameStockLine = ";@FNK|TRIDEXEL_STOCK|";
// Numbers of the frame lines past this are no stock or frame the columns could hold.
constexpr double kMaxFrameStock = 1e5;

// The rotary program's frame in the scene: m<column><row> of a column-major matrix.
constexpr std::string_view kFrameLine = ";@FNK|TRIDEXEL_TRANSFORM|";

bool readNumber(const std::string *text, double &value)
{
    if (!text)
        return false;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() && std::isfinite(value) &&
           std::abs(value) <= kMaxFrameStock;
}

std::optional<std::array<float, 16>> frameOf(std::string_view line)
{
    if (line.rfind(kFrameLine, 0) != 0)
        return std::nullopt;
    GcodeHeaderRecord record;
    if (!parseGcodeHeaderRecord(line, record))
        return std::nullopt;
    std::array<float, 16> m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const std::string key = {'m', char('0' + i), char('0' + j)};
            double v = 0;
            if (!readNumber(record.field(key), v))
                return std::nullopt;
            m[std::size_t(4 * i + j)] = float(v);
        }
    return m;
}

// The header's stock line: a round bar's diameter, when it names one.
constexpr std::string_view kStockLine = ";@FNK|STOCK|";

std::optional<double> barDiameterOf(std::string_view line)
{
    if (line.rfind(kStockLine, 0) != 0)
        return std::nullopt;
    GcodeHeaderRecord record;
    if (!parseGcodeHeaderRecord(line, record))
        return std::nullopt;
    const std::string *id = record.field("id");
    double diameter = 0;
    if (!id || *id != "cylinder" || !readNumber(record.field("diameter"), diameter) ||
        !(diameter > 0))
        return std::nullopt;
    return diameter;
}

std::optional<Box3> frameStockOf(std::string_view line)
{
    if (line.rfind(kFrameStockLine, 0) != 0)
        return std::nullopt;
    GcodeHeaderRecord record;
    if (!parseGcodeHeaderRecord(line, record))
        return std::nullopt;
    double v[6] = {};
    const char *keys[6] = {"minx", "miny", "minz", "maxx", "maxy", "maxz"};
    for (int i = 0; i < 6; ++i)
        if (!readNumber(record.field(keys[i]), v[i]))
            return std::nullopt;
    if (!(v[3] > v[0] && v[4] > v[1] && v[5] > v[2]))
        return std::nullopt;
    return Box3::fromPoints(glm::vec3(float(v[0]), float(v[1]), float(v[2])),
                            glm::vec3(float(v[3]), float(v[4]), float(v[5])));
}

std::array<double, 3> positionOf(const GcodePathPoint &p)
{
    return {p.x, p.y, p.z};
}

// A turns the stock about X by the right-hand rule, so the part sees the tool turned the other
// way: the moves and the tool's pose are kept in the part's frame.
double partTurn(double programA)
{
    return -programA;
}

} // namespace

SimMove::SimMove(double x_, double y_, double z_, double a_, float cut_, std::int32_t line_,
                 std::int32_t tool_, std::int32_t toolpath_)
    : x(x_), y(y_), z(z_), a(a_), cut(cut_), line(line_), tool(tool_), toolpath(toolpath_)
{
}

std::array<float, 3> rotateAboutX(double x, double y, double z, double angleDegrees)
{
    const float t = float(angleDegrees * 3.1415926 / 180.0);
    const float c = std::cos(t);
    const float s = std::sin(t);
    return {float(x), float(c * float(y) - s * float(z)), float(s * float(y) + c * float(z))};
}

std::array<double, 3> mixPoints(const std::array<double, 3> &a, const std::array<double, 3> &b,
                                float t)
{
    return {t * a[0] + (1 - t) * b[0], t * a[1] + (1 - t) * b[1], t * a[2] + (1 - t) * b[2]};
}

SimProgram loadProgramText(const std::string &text, Box3 &box)
{
    QElapsedTimer clock;
    clock.start();
    GcodeMotionParser reader;
    reader.reset();
    std::int32_t number = 0;
    std::string_view rest(text);
    std::optional<Box3> frameStock;
    std::optional<std::array<float, 16>> frame;
    std::optional<double> barDiameter;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!frameStock)
            frameStock = frameStockOf(line);
        if (!frame)
            frame = frameOf(line);
        if (!barDiameter)
            barDiameter = barDiameterOf(line);
        reader.interpretLine(line, ++number);
        checkSize(reader.points.size());
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }

    SimProgram program;
    program.fourAxis = reader.rotaryAxisSeen;
    program.hasFrame = frame.has_value();
    if (frame)
        program.frame = *frame;
    if (program.fourAxis && barDiameter)
        program.barRadius = float(0.5 * *barDiameter);
    for (const auto &[n, shape] : reader.toolShapes)
        program.tools[n] =
            SimToolSpec{shape.kind, shape.radius, shape.topRadius, shape.height, shape.halfAngle};

    float sampling = 0.2f;
    if (!program.tools.empty()) {
        float c = 10000.0f;
        for (const auto &[n, spec] : program.tools)
            c = std::min(c, spec.radius);
        if (c > 0.5f)
            c *= 0.55f;
        else if (!program.fourAxis)
            c += 0.05f;
        sampling = std::max(0.2f, c);
    }
    const double splitStep = sampling != 0.2f ? 1.0 : 0.5;

    // Chain pass: rapids break the chain after the last point kept.
    std::vector<SimMove> chain;
    std::set<std::size_t> breaks;
    // Where a cut starts after a rapid: stamped along the cut, but no part of the box.
    std::set<std::size_t> starts;
    const GcodePathPoint *previous = nullptr;
    for (const GcodePathPoint &p : reader.points) {
        if (p.cutting == 0.0f) {
            if (!chain.empty())
                breaks.insert(chain.size() - 1);
            previous = &p;
            continue;
        }
        // A cut that leaves a rapid's end (a plunge) starts there, or only its end would be
        // stamped and a hole deeper than the flutes would keep its upper part.
        if (previous && previous->cutting == 0.0f) {
            const auto at = program.fourAxis
                                ? rotateAboutX(previous->x, previous->y, previous->z,
                                               partTurn(previous->a))
                                : std::array<float, 3>{float(previous->x), float(previous->y),
                                                       float(previous->z)};
            starts.insert(chain.size());
            chain.emplace_back(program.fourAxis ? double(at[0]) : previous->x,
                               program.fourAxis ? double(at[1]) : previous->y,
                               program.fourAxis ? double(at[2]) : previous->z,
                               program.fourAxis ? partTurn(previous->a) : previous->a, 1.0f,
                               p.line, p.tool, 0);
        }
        if (!program.fourAxis) {
            chain.emplace_back(p.x, p.y, p.z, p.a, p.cutting, p.line, p.tool, 0);
            previous = &p;
            continue;
        }
        if (!chain.empty() && previous && previous->cutting == 1.0f && p.cutting == 1.0f &&
            float(std::abs(p.a - previous->a)) > 90.0f) {
            const double span = p.a - previous->a;
            const int k = int(std::abs(span) / splitStep);
            checkSize(chain.size() + std::size_t(std::max(k, 0)));
            for (int i = 1; i < k; ++i) {
                const double angle = previous->a + (span > 0 ? 1.0 : -1.0) * splitStep * i;
                const float r = float((float(angle) - previous->a) / span);
                const auto at = mixPoints(positionOf(p), positionOf(*previous), r);
                const auto turned = rotateAboutX(at[0], at[1], at[2], partTurn(angle));
                chain.emplace_back(turned[0], turned[1], turned[2], partTurn(float(angle)), 1.0f,
                                   previous->line, previous->tool, 0);
            }
        }
        const auto turned = rotateAboutX(p.x, p.y, p.z, partTurn(p.a));
        chain.emplace_back(turned[0], turned[1], turned[2], partTurn(p.a), p.cutting, p.line,
                           p.tool, 0);
        previous = &p;
    }

    Box3 points;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!breaks.count(i) && !starts.count(i))
            points.expandByPoint(
                glm::vec3(float(chain[i].x), float(chain[i].y), float(chain[i].z)));
    }
    if (program.fourAxis && frameStock)
        box = *frameStock;
    else if (program.fourAxis && reader.stockLength != -1)
        // Without the frame's box the rotary axis runs through the middle of the section.
        box = Box3::fromPoints(
            glm::vec3(0.0f, -0.5f * float(reader.stockWidth), -0.5f * float(reader.stockHeight)),
            glm::vec3(float(reader.stockLength), 0.5f * float(reader.stockWidth),
                      0.5f * float(reader.stockHeight)));
    else if (reader.stockLength != -1)
        box =
            Box3::fromPoints(glm::vec3(0.0f, 0.0f, -float(reader.stockHeight)),
                             glm::vec3(float(reader.stockLength), float(reader.stockWidth), 0.0f));
    else
        box = points;
    std::printf("sampling:%f\n", double(sampling));

    // Densify: each cut gets evenly spaced points at most a quarter radius apart, and close
    // enough that the tool between two of them leaves less than kScallop standing.
    std::vector<SimMove> dense;
    for (std::size_t j = 0; j + 1 < chain.size(); ++j) {
        const SimMove &p = chain[j];
        const SimMove &q = chain[j + 1];
        const float dx = float(q.x - p.x);
        const float dy = float(q.y - p.y);
        const float dz = float(q.z - p.z);
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(length >= 1e-4f) || !std::isfinite(length))
            continue;
        auto found = program.tools.find(p.tool);
        if (found == program.tools.end())
            found = program.tools.emplace(p.tool, kDefaultSimTool).first;
        const float radius = found->second.radius;
        const float step =
            std::max(0.1f, std::min(0.25f * radius, std::sqrt(8.0f * radius * kScallop)));
        dense.push_back(p);
        if (breaks.count(j))
            continue;
        // Whole steps would leave the last gap up to twice as long, and four times the scallop.
        const double pieces = std::ceil(double(length) / double(step));
        checkSize(dense.size() + std::size_t(std::min(pieces, double(kMaxSimMoves) + 1.0)));
        const int n = int(pieces);
        for (int l = 1; l < n; ++l) {
            const float f = float(l) / float(n);
            const double a = program.fourAxis ? p.a + (q.a - p.a) * l / n : p.a;
            dense.emplace_back(p.x + f * dx, p.y + f * dy, p.z + f * dz, a, 1.0f, p.line, p.tool,
                               0);
        }
    }
    // The last point closes the last cut: without it the cut stops a step short.
    if (!chain.empty())
        dense.push_back(chain.back());

    const glm::vec3 corner = box.isEmpty() ? glm::vec3(0.0f) : box.min;
    for (SimMove &m : dense) {
        // Wrapped only now: a cut from 359.5 to 360.5 degrees turns the tool by one degree, not
        // back round through 180.
        m.a = std::fmod(std::fmod(m.a, 360.0) + 360.0, 360.0);
        if (!(m.a < 360.0))
            m.a = 0.0;
        m.x = double((float(m.x) - corner.x) * kCellsPerMm);
        m.y = double((float(m.y) - corner.y) * kCellsPerMm);
        m.z = double((float(m.z) - corner.z) * kCellsPerMm);
        if (!program.fourAxis)
            m.z += kLift;
    }
    program.moves = std::move(dense);
    std::printf("loading time:%d ms\n", int(clock.elapsed()));
    return program;
}

SimProgram loadProgramFile(const std::string &path, Box3 &box)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Error: Could not open gcode file " << std::endl;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadProgramText(text.str(), box);
}

} // namespace DexelNS
