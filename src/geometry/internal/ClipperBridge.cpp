#include "internal/ClipperBridge.h"

#include "GeometryError.h"
#include "internal/RingRepair.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace Clip::Bridge {

void fail(const char *operation, const std::string &what)
{
    throw GeometryError(std::string(operation) + ": " + what);
}

static void checkPrecision(int precision, const char *operation)
{
    if (precision < -8 || precision > 8)
        fail(operation, "precision " + std::to_string(precision) + " is outside -8..8");
}

double clipperScale(int precision, const char *operation)
{
    checkPrecision(precision, operation);
    return std::ldexp(1.0, std::ilogb(std::pow(10.0, precision)) + 1);
}

double offsetScale(int precision, const char *operation)
{
    checkPrecision(precision, operation);
    return std::pow(10.0, precision);
}

static ClipperLib::cInt scaled(double value, double scale, const char *operation)
{
    const double v = value * scale;
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoord) {
        std::ostringstream text;
        text.precision(17);
        text << "coordinate " << value << " scaled by " << scale
             << " is not finite or outside the supported range";
        fail(operation, text.str());
    }
    return static_cast<ClipperLib::cInt>(std::round(v));
}

static ClipperLib::cInt checked(std::int64_t value, const char *operation)
{
    if (value > static_cast<std::int64_t>(kMaxCoord) || value < -static_cast<std::int64_t>(kMaxCoord))
        fail(operation, "integer coordinate " + std::to_string(value) +
                            " is outside the supported range");
    return value;
}

ClipperLib::Paths toEngine(const PathsD &paths, double scale, const char *operation)
{
    ClipperLib::Paths out(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out[i].reserve(paths[i].size());
        for (const PointD &p : paths[i])
            out[i].emplace_back(scaled(p.x, scale, operation), scaled(p.y, scale, operation));
    }
    return out;
}

ClipperLib::Path toEngine(const Path64 &path, const char *operation)
{
    ClipperLib::Path out;
    out.reserve(path.size());
    for (const Point64 &p : path)
        out.emplace_back(checked(p.x, operation), checked(p.y, operation));
    return out;
}

ClipperLib::Paths toEngine(const Paths64 &paths, const char *operation)
{
    ClipperLib::Paths out;
    out.reserve(paths.size());
    for (const Path64 &path : paths)
        out.push_back(toEngine(path, operation));
    return out;
}

PathD fromEngine(const ClipperLib::Path &path, double scale)
{
    PathD out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint &p : path)
        out.push_back({static_cast<double>(p.X) / scale, static_cast<double>(p.Y) / scale});
    return out;
}

PathsD fromEngine(const ClipperLib::Paths &paths, double scale)
{
    PathsD out;
    out.reserve(paths.size());
    for (const ClipperLib::Path &path : paths)
        out.push_back(fromEngine(path, scale));
    return out;
}

Path64 fromEngine(const ClipperLib::Path &path)
{
    Path64 out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint &p : path)
        out.push_back({p.X, p.Y});
    return out;
}

Paths64 fromEngine(const ClipperLib::Paths &paths)
{
    Paths64 out;
    out.reserve(paths.size());
    for (const ClipperLib::Path &path : paths)
        out.push_back(fromEngine(path));
    return out;
}

ClipperLib::ClipType toEngine(ClipType type)
{
    switch (type) {
    case ClipType::Intersection: return ClipperLib::ctIntersection;
    case ClipType::Union: return ClipperLib::ctUnion;
    case ClipType::Difference: return ClipperLib::ctDifference;
    case ClipType::Xor: return ClipperLib::ctXor;
    }
    return ClipperLib::ctUnion;
}

ClipperLib::PolyFillType toEngine(FillRule rule)
{
    switch (rule) {
    case FillRule::EvenOdd: return ClipperLib::pftEvenOdd;
    case FillRule::NonZero: return ClipperLib::pftNonZero;
    case FillRule::Positive: return ClipperLib::pftPositive;
    case FillRule::Negative: return ClipperLib::pftNegative;
    }
    return ClipperLib::pftNonZero;
}

bool execute(const ClipperLib::Paths &subjects, const ClipperLib::Paths &clips, ClipType type,
             FillRule rule, ClipperLib::Paths &solution, std::vector<int> *parents)
{
    solution.clear();
    if (parents)
        parents->clear();
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    ClipperLib::Paths raw;
    try {
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        clipper.AddPaths(clips, ClipperLib::ptClip, true);
        const ClipperLib::PolyFillType fill = toEngine(rule);
        if (!clipper.Execute(toEngine(type), raw, fill, fill))
            return false;
    } catch (const ClipperLib::clipperException &e) {
        fail("Clipper", e.what());
    }
    RepairedRings repaired = repairRings(raw, parents != nullptr);
    solution = std::move(repaired.rings);
    if (parents)
        *parents = std::move(repaired.parents);
    return true;
}

bool executeWithOpen(const ClipperLib::Paths &subjects, const ClipperLib::Paths &openSubjects,
                     const ClipperLib::Paths &clips, ClipType type, FillRule rule,
                     ClipperLib::Paths &closed, ClipperLib::Paths &open)
{
    open.clear();
    if (openSubjects.empty())
        return execute(subjects, clips, type, rule, closed);
    closed.clear();
    // The engine hands open pieces back only through its tree; the closed rings of that run
    // are left alone and come from a closed run, which applies our ring rules.
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    ClipperLib::PolyTree tree;
    try {
        for (const ClipperLib::Path &path : openSubjects) {
            if (path.size() >= 2)
                clipper.AddPath(path, ClipperLib::ptSubject, false);
        }
        clipper.AddPaths(clips, ClipperLib::ptClip, true);
        const ClipperLib::PolyFillType fill = toEngine(rule);
        if (!clipper.Execute(toEngine(type), tree, fill, fill))
            return false;
    } catch (const ClipperLib::clipperException &e) {
        fail("Clipper", e.what());
    }
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    open.erase(std::remove_if(open.begin(), open.end(),
                              [](const ClipperLib::Path &p) { return p.size() < 2; }),
               open.end());
    if (subjects.empty())
        return true;
    return execute(subjects, clips, type, rule, closed);
}

// Index of the path holding the bottom-most vertex (largest y, then smallest x) among paths
// that can bound a region; -1 when there is none. Its orientation tells outer from hole.
static int lowestClosedPath(const ClipperLib::Paths &paths)
{
    int best = -1;
    ClipperLib::IntPoint bottom;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() < 3)
            continue;
        for (const ClipperLib::IntPoint &p : paths[i]) {
            if (best < 0 || p.Y > bottom.Y || (p.Y == bottom.Y && p.X < bottom.X)) {
                best = static_cast<int>(i);
                bottom = p;
            }
        }
    }
    return best;
}

static ClipperLib::JoinType toEngine(JoinType type)
{
    switch (type) {
    case JoinType::Square: return ClipperLib::jtSquare;
    case JoinType::Round: return ClipperLib::jtRound;
    case JoinType::Miter: return ClipperLib::jtMiter;
    }
    return ClipperLib::jtRound;
}

static ClipperLib::EndType toEngine(EndType type)
{
    switch (type) {
    case EndType::Polygon: return ClipperLib::etClosedPolygon;
    case EndType::Joined: return ClipperLib::etClosedLine;
    case EndType::Butt: return ClipperLib::etOpenButt;
    case EndType::Square: return ClipperLib::etOpenSquare;
    case EndType::Round: return ClipperLib::etOpenRound;
    }
    return ClipperLib::etClosedPolygon;
}

ClipperLib::Paths inflate(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                          EndType endType, double miterLimit, double arcTolerance,
                          const char *operation, bool repair)
{
    if (!std::isfinite(delta) || std::fabs(delta) > kMaxCoord)
        fail(operation, "offset " + std::to_string(delta) + " is not finite or out of range");
    ClipperLib::cInt extent = 0;
    for (const ClipperLib::Path &path : paths)
        for (const ClipperLib::IntPoint &p : path)
            extent = std::max({extent, p.X < 0 ? -p.X : p.X, p.Y < 0 ? -p.Y : p.Y});
    if (static_cast<double>(extent) + std::fabs(delta) > kMaxCoord)
        fail(operation, "offset " + std::to_string(delta) + " leaves the supported range");

    bool reversed = false;
    if (endType == EndType::Polygon) {
        const int lowest = lowestClosedPath(paths);
        reversed = lowest >= 0 && ClipperLib::Area(paths[static_cast<std::size_t>(lowest)]) < 0;
    } else {
        delta = std::fabs(delta);
    }
    // Without a tolerance the arcs get finer as the offset grows, but only logarithmically.
    // The engine spends a point per arc step with no limit of its own, so an
    // offset of a size read from a file (a drill of kilometres) could take all
    // memory: the tolerance grows so that a full circle takes at most
    // kMaxArcSteps points.
    constexpr double kMaxArcSteps = 4096.0;
    const double tolerance =
        std::max(arcTolerance > 0.0 ? arcTolerance : std::log10(2.0 + std::fabs(delta)) * 0.25,
                 std::fabs(delta) * (1.0 - std::cos(3.14159265358979323846 / kMaxArcSteps)));

    ClipperLib::Paths offset;
    try {
        ClipperLib::ClipperOffset engine(miterLimit, tolerance);
        engine.AddPaths(paths, toEngine(joinType), toEngine(endType));
        engine.Execute(offset, delta);
    } catch (const ClipperLib::clipperException &e) {
        fail(operation, e.what());
    }
    // The engine's offsets may touch themselves or each other at a vertex.
    ClipperLib::Paths solution = repair ? repairRings(offset, false).rings : std::move(offset);
    if (reversed)
        for (ClipperLib::Path &path : solution)
            std::reverse(path.begin(), path.end());
    return solution;
}

} // namespace Clip::Bridge
