#include "SweptCheck.h"

#include "../gcode/GcodeInterpreter.h"
#include "../gcode/Rs274Reader.h"

#include <boost/geometry/algorithms/assign.hpp>
#include <boost/geometry/algorithms/convert.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/expand.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <support/BoostDistance.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <sstream>

namespace camcheck {

namespace {

namespace bgi = boost::geometry::index;
using Box = bg::model::box<Point>;
using MultiLine = bg::model::multi_linestring<Line>;

constexpr double kTurn = 2.0 * 3.14159265358979323846;
// Points per full circle of the footprints: chords within 1e-3 of a 3 mm disc.
constexpr int kCirclePoints = 144;
// Below this the tool touches the stock top without cutting.
constexpr double kTopContact = 1e-4;

using Segment = bg::model::segment<Point>;

// A part's boundary as indexed segments, for exact distances from many moves.
class Obstacles
{
public:
    explicit Obstacles(const Region &region) : m_region(region)
    {
        std::vector<Segment> segments;
        auto add = [&segments](const Ring &ring) {
            for (std::size_t i = 1; i < ring.size(); ++i)
                segments.emplace_back(ring[i - 1], ring[i]);
        };
        for (const Polygon &p : region) {
            add(p.outer());
            for (const Ring &inner : p.inners())
                add(inner);
        }
        m_index = decltype(m_index)(segments.begin(), segments.end());
        for (const Polygon &p : region) {
            m_outerBoxes.push_back(bg::return_envelope<Box>(p.outer()));
            std::vector<Box> holes;
            for (const Ring &inner : p.inners())
                holes.push_back(bg::return_envelope<Box>(inner));
            m_innerBoxes.push_back(std::move(holes));
        }
    }
    bool empty() const { return m_region.empty(); }
    // How far a disc whose radius runs from ra at a to rb at b reaches into the part (or less
    // than zero). Exact for a constant radius; a growing one is taken piece by piece.
    double depth(const Point &a, double ra, const Point &b, double rb) const
    {
        const double length = bg::distance(a, b);
        const int n = std::fabs(rb - ra) > 1e-9 ? std::max(1, int(std::ceil(length / 0.01))) : 1;
        // A move that keeps clear of the boundary stays on one side of it: every piece's start
        // is inside the part or none is, and one point-in-region test answers for all.
        int known = -1;
        if (n > 1 && clearOfBoundary(Segment(a, b)))
            known = inside(a) ? 1 : 0;
        double most = -1e9;
        for (int i = 0; i < n; ++i) {
            const double t0 = double(i) / n, t1 = double(i + 1) / n;
            const Segment piece(Point(a.x() + (b.x() - a.x()) * t0, a.y() + (b.y() - a.y()) * t0),
                                Point(a.x() + (b.x() - a.x()) * t1, a.y() + (b.y() - a.y()) * t1));
            const double r = ra + (rb - ra) * (t0 + t1) / 2.0;
            most = std::max(most, depthOf(piece, r, known, n > 1));
        }
        return most;
    }

private:
    // No boundary segment within 1e-9 of s.
    bool clearOfBoundary(const Segment &s) const
    {
        Box box = bg::return_envelope<Box>(s);
        box.min_corner() = Point(box.min_corner().x() - 1e-9, box.min_corner().y() - 1e-9);
        box.max_corner() = Point(box.max_corner().x() + 1e-9, box.max_corner().y() + 1e-9);
        for (auto it = m_index.qbegin(bgi::intersects(box)); it != m_index.qend(); ++it)
            if (bg::distance(s, *it) <= 1e-9)
                return false;
        return true;
    }

    // known: whether s starts inside the part when known (1 or 0), else -1. nearestFirst: ask
    // the index for the nearest segment before measuring to all within reach, which pays for
    // the many short pieces of a growing cone but not for one whole move.
    double depthOf(const Segment &s, double r, int known, bool nearestFirst) const
    {
        const double reach = r + 1.0;
        // The segment nearest to s, when within reach, is the least of the segments in the box
        // below: its distance is theirs, without measuring to every one.
        double nearest = std::numeric_limits<double>::infinity();
        if (nearestFirst) {
            auto closest = m_index.qbegin(bgi::nearest(s, 1));
            if (closest != m_index.qend())
                nearest = bg::distance(s, *closest);
        }
        if (!(nearest <= reach)) {
            Box box = bg::return_envelope<Box>(s);
            box.min_corner() = Point(box.min_corner().x() - reach, box.min_corner().y() - reach);
            box.max_corner() = Point(box.max_corner().x() + reach, box.max_corner().y() + reach);
            nearest = std::numeric_limits<double>::infinity();
            for (auto it = m_index.qbegin(bgi::intersects(box)); it != m_index.qend(); ++it)
                nearest = std::min(nearest, bg::distance(s, *it));
            if (!std::isfinite(nearest)) {
                auto it = m_index.qbegin(bgi::nearest(s.first, 1));
                nearest = it == m_index.qend() ? 1e9 : bg::distance(s, *it);
            }
        }
        if (nearest > 1e-12 && (known >= 0 ? known == 1 : inside(s.first)))
            return r + nearest; // inside the part, away from its boundary
        return r - nearest;
    }

    // bg::within on the whole region, ring by ring as it does, but skipping the rings whose
    // box leaves the point out: a ring's winding count there is zero anyway. Growing cones
    // ask this for every hundredth of a millimetre of their moves.
    bool inside(const Point &q) const
    {
        for (std::size_t i = 0; i < m_region.size(); ++i) {
            if (!bg::covered_by(q, m_outerBoxes[i]))
                continue;
            const Polygon &p = m_region[i];
            if (!bg::within(q, p.outer()))
                continue;
            bool inHole = false;
            for (std::size_t k = 0; k < p.inners().size() && !inHole; ++k)
                inHole = bg::covered_by(q, m_innerBoxes[i][k]) && bg::covered_by(q, p.inners()[k]);
            if (!inHole)
                return true;
        }
        return false;
    }

    Region m_region;
    bgi::rtree<Segment, bgi::quadratic<16>> m_index;
    std::vector<Box> m_outerBoxes;
    std::vector<std::vector<Box>> m_innerBoxes;
};

Region complementOf(const Region &region, const Box &around)
{
    Polygon frame;
    bg::convert(around, frame);
    Region out;
    bgref::difference(frame, region, out);
    return out;
}

struct Piece
{
    Point a, b;
    double ra, rb, za, zb;
    int line;
};

// The part of a cutting move below the stock top, with its footprint radii; false above it.
bool belowTop(const Program::Cut &m, const Cutter &cutter, Piece &piece)
{
    double t0 = 0.0, t1 = 1.0;
    if (m.z0 >= -kTopContact && m.z1 >= -kTopContact)
        return false;
    if (m.z0 >= -kTopContact)
        t0 = (m.z0 + kTopContact) / (m.z0 - m.z1);
    if (m.z1 >= -kTopContact)
        t1 = (m.z0 + kTopContact) / (m.z0 - m.z1);
    auto at = [&](double t) {
        return Point(m.from.x() + (m.to.x() - m.from.x()) * t,
                     m.from.y() + (m.to.y() - m.from.y()) * t);
    };
    piece.a = at(t0);
    piece.b = at(t1);
    piece.za = m.z0 + (m.z1 - m.z0) * t0;
    piece.zb = m.z0 + (m.z1 - m.z0) * t1;
    piece.ra = cutter.footprint(piece.za);
    piece.rb = cutter.footprint(piece.zb);
    piece.line = m.line;
    return true;
}

} // namespace

double Cutter::footprint(double z) const
{
    if (halfAngle <= 0.0) {
        const double depth = std::max(0.0, -z);
        if (cornerRadius <= 0.0 || depth >= cornerRadius)
            return radius;
        const double rise = cornerRadius - depth;
        return radius - cornerRadius + std::sqrt(cornerRadius * cornerRadius - rise * rise);
    }
    return std::min(radius, tipRadius + std::max(0.0, -z) * std::tan(halfAngle * kTurn / 360.0));
}

double Cutter::floorRadius(double z) const
{
    return halfAngle <= 0.0 ? radius - std::max(0.0, cornerRadius) : footprint(z);
}

std::string Program::line(std::size_t number) const
{
    const std::size_t start = lineStarts.at(number - 1);
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Program readProgram(const std::string &text)
{
    Program program;
    program.text = text;
    for (std::size_t start = 0; start < text.size();) {
        program.lineStarts.push_back(start);
        const std::size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // Modes this reader does not model would make it read another program than a control.
    static const std::set<double> known = {0, 1, 2, 3, 17, 21, 28, 90};
    const auto digitOrDot = [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; };
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    for (std::size_t number = 1; number <= program.lineCount(); ++number) {
        const std::size_t first = program.lineStarts[number - 1];
        const std::size_t stop = std::min(text.find('\n', first), text.size());
        const std::string_view raw(text.data() + first, stop - first);
        const std::string_view code = raw.substr(0, raw.find(';'));
        const std::size_t size = code.size();
        // G words: a G at the line's start or after a space, its number all the digits and
        // points after it.
        for (std::size_t i = 0; i < size; ++i) {
            if (code[i] != 'G' || (i > 0 && code[i - 1] != ' ') || i + 1 >= size ||
                !digitOrDot(code[i + 1]))
                continue;
            std::size_t end = i + 1;
            while (end < size && digitOrDot(code[end]))
                ++end;
            if (!known.count(std::stod(std::string(code.substr(i + 1, end - i - 1)))))
                program.unknownWords.emplace_back(raw);
            i = end - 1;
        }
        // X, Y and Z words written with a decimal point: the digits after it.
        for (std::size_t i = 0; i < size; ++i) {
            if (code[i] != 'X' && code[i] != 'Y' && code[i] != 'Z')
                continue;
            std::size_t j = i + 1;
            if (j < size && code[j] == '-')
                ++j;
            while (j < size && digit(code[j]))
                ++j;
            if (j + 1 >= size || code[j] != '.' || !digit(code[j + 1]))
                continue;
            std::size_t end = j + 1;
            while (end < size && digit(code[end]))
                ++end;
            program.decimals = std::max(program.decimals, int(end - j - 1));
            i = end - 1;
        }
    }
    const gcodetest::Program read = gcodetest::interpret(text, glm::dvec3(0.0, 0.0, 50.0));
    program.readerFaults = read.faults;
    program.moves.reserve(read.moves.size());
    for (const gcodetest::Move &m : read.moves) {
        const bool arc =
            m.motion == gcodetest::Motion::ArcCw || m.motion == gcodetest::Motion::ArcCcw;
        int n = 1;
        if (arc) {
            const double r = std::max(m.arcStartRadius(), m.arcEndRadius());
            const double sweep = m.length() / std::max(r, 1e-9);
            n = std::max(
                1,
                int(std::ceil(
                    sweep / (2.0 * std::acos(1.0 - std::min(1.0, kSagitta / std::max(r, 1e-9)))))));
        }
        for (int i = 0; i < n; ++i) {
            const glm::dvec3 a = m.at(double(i) / n), b = m.at(double(i + 1) / n);
            program.moves.push_back({Point(a.x, a.y), Point(b.x, b.y), a.z, b.z, m.line,
                                     m.motion == gcodetest::Motion::Rapid});
        }
    }
    return program;
}

Program readProgramByRs274(const std::string &text)
{
    Program program = readProgram(text);
    if (gcodetest::rs274::program().isEmpty())
        return program;
    const gcodetest::rs274::Reading reading = gcodetest::rs274::read(text);
    if (!reading.ran) {
        program.readerFaults.push_back("rs274: " + reading.error);
        return program;
    }
    // Each motion is told by the line of the same move in the tests' reading, in order, so
    // that a fault names the program's line.
    std::vector<std::pair<glm::dvec3, int>> ends;
    for (std::size_t i = 0; i < program.moves.size(); ++i) {
        const Program::Cut &c = program.moves[i];
        if (i + 1 == program.moves.size() || program.moves[i + 1].line != c.line)
            ends.push_back({{c.to.x(), c.to.y(), c.z1}, c.line});
    }
    std::size_t next = 0;
    const auto lineOf = [&](const glm::dvec3 &to) {
        for (std::size_t j = next; j < ends.size() && j < next + 8; ++j)
            if (std::abs(ends[j].first.x - to.x) < 1e-4 && std::abs(ends[j].first.y - to.y) < 1e-4 &&
                std::abs(ends[j].first.z - to.z) < 1e-4) {
                next = j + 1;
                return ends[j].second;
            }
        return 0;
    };
    program.moves.clear();
    glm::dvec3 at{0.0};
    for (const gcodetest::rs274::Motion &m : reading.moves) {
        const int line = lineOf(m.to);
        int n = 1;
        double a0 = 0.0, sweep = 0.0, r0 = 0.0, r1 = 0.0;
        if (m.kind == gcodetest::rs274::Kind::Arc) {
            const glm::dvec2 c = m.centre;
            r0 = std::hypot(at.x - c.x, at.y - c.y);
            r1 = std::hypot(m.to.x - c.x, m.to.y - c.y);
            a0 = std::atan2(at.y - c.y, at.x - c.x);
            double turn = std::atan2(m.to.y - c.y, m.to.x - c.x) - a0;
            const int turns = std::max(1, std::abs(m.rotation));
            if (m.rotation >= 0) {
                while (turn <= 1e-12)
                    turn += kTurn;
                sweep = turn + (turns - 1) * kTurn;
            } else {
                while (turn >= -1e-12)
                    turn -= kTurn;
                sweep = turn - (turns - 1) * kTurn;
            }
            const double r = std::max({r0, r1, 1e-9});
            n = std::max(1, int(std::ceil(std::abs(sweep) /
                                          (2.0 * std::acos(1.0 - std::min(1.0, kSagitta / r))))));
        }
        const auto point = [&](double t) {
            if (m.kind != gcodetest::rs274::Kind::Arc)
                return at + (m.to - at) * t;
            const double angle = a0 + sweep * t, radius = r0 + (r1 - r0) * t;
            return glm::dvec3(m.centre.x + radius * std::cos(angle),
                              m.centre.y + radius * std::sin(angle), at.z + (m.to.z - at.z) * t);
        };
        for (int i = 0; i < n; ++i) {
            const glm::dvec3 a = point(double(i) / n), b = i + 1 == n ? m.to : point(double(i + 1) / n);
            program.moves.push_back({Point(a.x, a.y), Point(b.x, b.y), a.z, b.z, line,
                                     m.kind == gcodetest::rs274::Kind::Traverse});
        }
        at = m.to;
    }
    return program;
}

Region offsetRegion(const Region &region, double distance)
{
    Region out;
    bgref::buffer(region, out, distance, kCirclePoints);
    return out;
}

Region reachable(const Region &region, double radius)
{
    return reachable(region, radius, radius);
}

Region reachable(const Region &region, double radius, double flatRadius)
{
    return offsetRegion(offsetRegion(region, -radius), flatRadius);
}

Faults checkProgram(const Program &program, const Cutter &cutter, const Region *allowed,
                    const Region *part, const Region *reach, double within)
{
    // Half the last written digit on Z through the cone's flank.
    const double half = 0.5 * std::pow(10.0, -program.decimals);
    const double tolerance = within + half * std::tan(cutter.halfAngle * kTurn / 360.0);
    Faults f;
    f.tolerance = tolerance;
    f.readerFaults = program.readerFaults;
    f.readerFaults.insert(f.readerFaults.end(), program.unknownWords.begin(),
                          program.unknownWords.end());
    Box around;
    bg::assign_inverse(around);
    for (const Program::Cut &m : program.moves) {
        bg::expand(around, m.from);
        bg::expand(around, m.to);
    }
    if (allowed)
        bg::expand(around, bg::return_envelope<Box>(*allowed));
    const double margin = cutter.radius + 10.0;
    around.min_corner() = Point(around.min_corner().x() - margin, around.min_corner().y() - margin);
    around.max_corner() = Point(around.max_corner().x() + margin, around.max_corner().y() + margin);
    const Region outside = allowed ? complementOf(*allowed, around) : Region();
    const Obstacles partObstacles(part ? *part : Region());
    const Obstacles outsideObstacles(outside);

    std::set<int> faultLines;
    auto lineText = [&](int line) {
        return line >= 1 && std::size_t(line) <= program.lineCount()
                   ? "line " + std::to_string(line) + ": " + program.line(std::size_t(line))
                   : std::string();
    };
    MultiLine finalCuts;
    for (const Program::Cut &m : program.moves)
        if (!m.rapid)
            f.lowestZ = std::min({f.lowestZ, m.z0, m.z1});
    for (const Program::Cut &m : program.moves) {
        if (m.rapid) {
            // Straight up out of the cut is a retract; any other rapid below the top runs
            // into the stock.
            const bool up = m.z1 > m.z0 && bg::distance(m.from, m.to) < 1e-9;
            if (std::min(m.z0, m.z1) < -kTopContact && !up) {
                if (f.rapidsBelowTop++ == 0)
                    f.firstRapid = lineText(m.line);
            }
            continue;
        }
        Piece p;
        if (!belowTop(m, cutter, p))
            continue;
        ++f.cuttingMoves;
        if (std::max(p.za, p.zb) < f.lowestZ + tolerance)
            finalCuts.push_back(Line{p.a, p.b});
        if (!partObstacles.empty()) {
            const double d = partObstacles.depth(p.a, p.ra, p.b, p.rb);
            f.worstIntoPart = std::max(f.worstIntoPart, d);
            if (d > tolerance) {
                if (f.movesIntoPart++ == 0)
                    f.firstIntoPart = lineText(m.line);
                f.deepestIntoPart = std::max(f.deepestIntoPart, d);
                faultLines.insert(m.line);
            }
        }
        if (allowed) {
            const double d = outsideObstacles.depth(p.a, p.ra, p.b, p.rb);
            f.worstOutside = std::max(f.worstOutside, d);
            if (d > tolerance) {
                if (f.movesOutsideRegion++ == 0)
                    f.firstOutside = lineText(m.line);
                f.deepestOutside = std::max(f.deepestOutside, d);
                faultLines.insert(m.line);
            }
        }
    }
    int shown = 0;
    for (int line : faultLines) {
        if (++shown > 6)
            break;
        f.faultLines += lineText(line) + "\n";
    }
    if (reach && !reach->empty()) {
        // Flat bottoms only: cells of the reachable area, shrunk by the tolerance, whose centre
        // no flat bottom at the final depth covers.
        bgi::rtree<Segment, bgi::quadratic<16>> cuts;
        for (const Line &l : finalCuts)
            cuts.insert(Segment(l[0], l[1]));
        const Region inner = offsetRegion(*reach, -tolerance);
        std::vector<Segment> edges;
        for (const Polygon &p : inner) {
            for (std::size_t i = 1; i < p.outer().size(); ++i)
                edges.emplace_back(p.outer()[i - 1], p.outer()[i]);
            for (const Ring &ring : p.inners())
                for (std::size_t i = 1; i < ring.size(); ++i)
                    edges.emplace_back(ring[i - 1], ring[i]);
        }
        const bgi::rtree<Segment, bgi::quadratic<16>> edgeIndex(edges.begin(), edges.end());
        const Box box = bg::return_envelope<Box>(inner);
        const double r = cutter.floorRadius(f.lowestZ), cell = 0.1;
        for (double y = box.min_corner().y() + cell / 2; y < box.max_corner().y(); y += cell) {
            // The row's crossings of the boundary; cells between odd and even ones are inside.
            std::vector<double> xs;
            const Box row(Point(box.min_corner().x() - 1, y), Point(box.max_corner().x() + 1, y));
            for (auto it = edgeIndex.qbegin(bgi::intersects(row)); it != edgeIndex.qend(); ++it) {
                const Point &a = it->first, &b = it->second;
                if ((a.y() > y) != (b.y() > y))
                    xs.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
                for (double x = std::ceil(xs[k] / cell) * cell; x < xs[k + 1]; x += cell) {
                    const Point q(x, y);
                    auto it = cuts.qbegin(bgi::nearest(q, 1));
                    if (it == cuts.qend() || bg::distance(q, *it) > r)
                        f.uncoveredArea += cell * cell;
                }
        }
    }
    return f;
}

} // namespace camcheck
