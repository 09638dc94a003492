// Arc polyline writer: drilling point runs, or a polyline's cutting runs fitted to
// straight runs and 2D arcs.
#include "GcodeWriter.h"

#include "internal/StopAsk.h"
#include "internal/WriterText.h"

#include <toolpath/fitting/OrderedWork.h>
#include <toolpath/fitting/SegmentFitter.h>

#include <platform/DroppedStop.h>
#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace gcode {

using namespace detail;
using toolpath::FitSegArc;
using toolpath::FitSegLine;
using toolpath::PathGenParams;

namespace {

using Run = std::vector<glm::dvec2>;

void appendArcPiece(std::string &out, glm::dvec2 start, glm::dvec2 end, glm::dvec2 centre,
                    bool clockwise, float feedRate)
{
    const double sx = R(start.x), sy = R(start.y);
    const double ex = R(end.x), ey = R(end.y);
    if (sx == ex && sy == ey)
        return; // shorter than the printed resolution: no motion to write
    const glm::dvec2 ij = arcCentreOffset(sx, sy, ex, ey, centre.x, centre.y);
    if (clockwise)
        appendShortest(out, "G2 X{} Y{} I{} J{} F{}\n", ex, ey, ij.x, ij.y, feedRate);
    else
        appendShortest(out, "G3 X{} Y{} I{} J{} F{}\n", ex, ey, ij.x, ij.y, feedRate);
}

void appendArc(std::string &out, const FitSegArc &arc, float feedRate)
{
    const glm::dvec2 c = arc.center;
    const double r = glm::length(arc.start - c);
    const double a0 = std::atan2(arc.start.y - c.y, arc.start.x - c.x);
    double sweep = std::atan2(arc.end.y - c.y, arc.end.x - c.x) - a0;
    if (arc.clockwise && sweep >= 0.0)
        sweep -= 2.0 * M_PI;
    else if (!arc.clockwise && sweep <= 0.0)
        sweep += 2.0 * M_PI;
    // Past a half turn the chord is short: its rounded ends would tilt the centre far off the
    // arc, and ends that meet once rounded would read as no motion at all. Two halves have long
    // chords.
    if (std::fabs(sweep) > M_PI && r > 0.0) {
        const double am = a0 + sweep / 2.0;
        const glm::dvec2 mid = c + r * glm::dvec2(std::cos(am), std::sin(am));
        appendArcPiece(out, arc.start, mid, c, arc.clockwise, feedRate);
        appendArcPiece(out, mid, arc.end, c, arc.clockwise, feedRate);
        return;
    }
    appendArcPiece(out, arc.start, arc.end, c, arc.clockwise, feedRate);
}

// A run of points at the feed as fitted lines and arcs. The fitter's pieces chain from the
// machine's position, so each line's first point is where the tool already stands. Depends on
// nothing but its arguments: the writer gathers a run only while the feed is in force, and an
// arc line leaves it so. The fit hears a Stop as stop does; a Stop writes nothing of the run.
void appendFittedRun(std::string &out, const Run &run, float feedRate,
                     toolpath::SegmentFitter::Stop &stop)
{
    for (const auto &piece : toolpath::SegmentFitter::fit(run, stop)) {
        if (const auto *line = dynamic_cast<const FitSegLine *>(piece.get())) {
            for (std::size_t k = 1; k < line->points.size(); ++k)
                appendShortest(out, "G1 X{} Y{}\n", R(line->points[k].x), R(line->points[k].y));
        } else if (const auto *arc = dynamic_cast<const FitSegArc *>(piece.get())) {
            appendArc(out, *arc, feedRate);
        }
    }
}

// Points of a polyline from which it is written in pieces on helper threads, and points per
// piece.
constexpr std::size_t kThreadedPoints = std::size_t(1) << 17;
constexpr std::size_t kPiecePoints = std::size_t(1) << 13;

// A run gathered at the feed: from where the machine stands, the points first to last of the
// toolpath, each that moves away from the last one taken.
struct RunSpan
{
    glm::vec2 standing{0.0f};
    std::size_t first = 0;
    std::size_t last = 0;
};

void gatherRun(Run &run, const RunSpan &span, const glm::vec3 *points)
{
    run.clear();
    float x = span.standing.x, y = span.standing.y;
    run.emplace_back(x, y);
    for (std::size_t k = span.first; k <= span.last; ++k) {
        const glm::vec3 v = points[k];
        if (differs(v.x, x) || differs(v.y, y)) {
            run.emplace_back(v.x, v.y);
            x = v.x;
            y = v.y;
        }
    }
}
class ArcPolylineText
{
public:
    ArcPolylineText(GcodeWriter &state, std::string &text, const PathGenParams &params)
        : ArcPolylineText(state, text, params, StopAsk(state.job))
    {
    }
    ArcPolylineText(GcodeWriter &state, std::string &text, const PathGenParams &params,
                    StopAsk stop)
        : w(state), out(text), p(params), ask(stop)
    {
    }

    // The writer's own block: no comment, no coolant, no empty lines.
    void toolAndSpindle()
    {
        if (w.currentTool == p.toolNumber) {
            if (differs(w.lastS, p.spindleSpeed)) {
                out += Format::format("S{0} M3\n", p.spindleSpeed);
                w.lastS = p.spindleSpeed;
            }
            return;
        }
        if (w.currentTool != -1)
            out += "M5\n";
        out += Format::format("T{0} M6\n", p.toolNumber);
        w.currentTool = p.toolNumber;
        out += Format::format("S{0} M3\n", p.spindleSpeed);
        w.lastS = p.spindleSpeed;
        out += Format::format("G0 Z{0}\n", R(p.safeZ));
        out += Format::format("G0 X{0} Y{1}\n", R(p.startX), R(p.startY));
        out += Format::format("G0 Z{0}\n", R(p.startZ));
        // The tool now stands at startZ: a height kept from before would skip the first plunge.
        w.lastZ = p.startZ;
        setPosition({p.startX, p.startY, p.startZ});
    }

    void pointMode(const ToolpathGeometry &g)
    {
        for (std::size_t i = 0; i < g.positions.size(); ++i) {
            ask.done();
            const glm::vec3 v = g.positions.at(i);
            const bool travel = isTravel(g.kinds.at(i));
            if (i == 0) {
                appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
                if (differs(w.lastZ, v.z))
                    plunge(v.z);
            } else if (!xyChanged(v)) {
                if (!differs(w.lastZ, v.z))
                    continue;
                if (travel)
                    out += Format::format("G0 Z{0}\n", R(v.z));
                else
                    appendShortest(out, "G1 Z{} F{}\n", R(v.z), p.plungeFeedRate);
                w.lastZ = v.z;
                w.lastFeed = 0.0f;
                if (!travel)
                    continue;
            } else {
                out += Format::format("G0 Z{0}\n", R(p.startZ));
                w.lastZ = p.startZ;
                appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
                if (differs(w.lastZ, v.z)) {
                    if (travel)
                        out += Format::format("G0 Z{0}\n", R(v.z));
                    else
                        appendShortest(out, "G1 Z{} F{}\n", R(v.z), p.plungeFeedRate);
                    w.lastZ = v.z;
                }
            }
            setPosition(v);
            w.lastFeed = 0.0f;
        }
    }

    // Points from to end - 1, then the run gathered at the feed, if any.
    void fittedMode(const ToolpathGeometry &g, std::size_t from, std::size_t end)
    {
        geometry = &g;
        stop = end;
        for (std::size_t i = from; i < end; ++i) {
            ask.done();
            const glm::vec3 v = g.positions.at(i);
            if (isTravel(g.kinds.at(i)))
                travelPoint(v, i == 0);
            else if (i == 0)
                firstCut(v);
            else
                i = laterCuts(i);
        }
        flush();
    }

    void finish(bool lastToolpath)
    {
        const float height = lastToolpath ? p.safeZ : p.startZ;
        out += Format::format("G0 Z{0}\n", D(height));
        w.lastZ = height;
    }

private:
    bool xyChanged(glm::vec3 v) const { return differs(v.x, w.lastX) || differs(v.y, w.lastY); }

    void setPosition(glm::vec3 v)
    {
        w.lastX = v.x;
        w.lastY = v.y;
        w.lastPointZ = v.z;
    }

    void plunge(float z)
    {
        appendShortest(out, "G1 Z{} F{}\n", R(z), p.plungeFeedRate);
        w.lastZ = z;
    }

    // A travel point never descends; the next cutting point plunges.
    void travelPoint(glm::vec3 v, bool first)
    {
        flush();
        if (first) {
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
        } else if (xyChanged(v)) {
            out += Format::format("G0 Z{0}\n", D(p.startZ));
            w.lastZ = p.startZ;
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
        } else {
            return;
        }
        setPosition(v);
        w.lastFeed = 0.0f;
    }

    void firstCut(glm::vec3 v)
    {
        appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
        if (differs(w.lastZ, v.z))
            plunge(v.z);
        setPosition(v);
        w.lastFeed = 0.0f;
    }

    void laterCut(std::size_t at)
    {
        const glm::vec3 v = geometry->positions[at];
        if (!xyChanged(v)) {
            // Remember the path's height here: the tool goes down to it before it moves on.
            w.lastPointZ = v.z;
            return;
        }
        // Moves gathered so far come before any height change, or they would be cut late.
        if (differs(w.lastZ, w.lastPointZ)) {
            flush();
            plunge(w.lastPointZ);
            w.lastFeed = 0.0f;
        }
        if (differs(w.lastZ, v.z)) {
            // A sloped cut is one straight move: plunging first would cut below the slope.
            flush();
            appendShortest(out, "G1 X{} Y{} Z{} F{}\n", R(v.x), R(v.y), R(v.z), p.plungeFeedRate);
            w.lastZ = v.z;
            w.lastFeed = 0.0f;
        } else if (!differs(w.lastFeed, p.feedRate)) {
            if (!gathering) {
                gathering = true;
                span.standing = {w.lastX, w.lastY}; // where the machine stands
                span.first = at;
            }
            span.last = at;
        } else {
            appendShortest(out, "G1 X{} Y{} F{}\n", R(v.x), R(v.y), p.feedRate);
            w.lastFeed = p.feedRate;
        }
        setPosition(v);
    }

    // laterCut of point i, then of the cutting points after it while they only go on along the
    // level at the feed, which the loop takes on its own; returns the last point taken.
    std::size_t laterCuts(std::size_t i)
    {
        laterCut(i);
        const ToolpathGeometry &g = *geometry;
        const std::size_t n = std::min(stop, g.kinds.size());
        const float z = w.lastZ;
        if (!gathering || differs(w.lastFeed, p.feedRate) || differs(w.lastPointZ, z))
            return i;
        const glm::vec3 *points = g.positions.data();
        const toolpath::MoveKind *kinds = g.kinds.data();
        const std::size_t from = i;
        // In strides, each counted as done: a level of millions of points hears a Stop.
        for (;;) {
            const std::size_t strideEnd = std::min(n - 1, i + StopAsk::kStride);
            const std::size_t strideFrom = i;
            while (i < strideEnd && !isTravel(kinds[i + 1]) && !differs(points[i + 1].z, z))
                ++i;
            ask.done(i - strideFrom);
            if (i < strideEnd || strideEnd == n - 1)
                break;
        }
        if (i == from)
            return i;
        span.last = i;
        // The last point taken is the first of the trailing points that all compare equal, or
        // none of them when they compare equal to the machine's position too.
        std::size_t k = i;
        while (k > from + 1 && !differs(points[k - 1].x, points[k].x)
               && !differs(points[k - 1].y, points[k].y))
            --k;
        if (k > from + 1 || differs(points[k].x, w.lastX) || differs(points[k].y, w.lastY)) {
            w.lastX = points[k].x;
            w.lastY = points[k].y;
        }
        return i;
    }

    // Writes the gathered run as fitted lines and arcs.
    void flush()
    {
        if (!gathering)
            return;
        gathering = false;
        gatherRun(runPoints, span, geometry->positions.data());
        // A run of millions of points on one level is fitted whole: the fit asks as the walk does.
        auto fitStop = ask.alike<toolpath::SegmentFitter::Stop::kStride>();
        appendFittedRun(out, runPoints, p.feedRate, fitStop);
    }

    GcodeWriter &w;
    std::string &out;
    const PathGenParams &p;
    const ToolpathGeometry *geometry = nullptr;
    std::size_t stop = 0; // past the points fittedMode walks
    // The run gathered at the feed, if any.
    bool gathering = false;
    RunSpan span;
    Run runPoints;
    StopAsk ask;
};

// A piece of a polyline written on a helper: from a travel point that moves away from the
// one before it up to the next such point, with the state it leaves.
struct PolylinePiece
{
    std::size_t first = 0;
    std::size_t end = 0;
    bool written = false; // false where the helper heard a Stop or the pieces were dropped
    GcodeWriter state;
    std::string text;
};

// The fitted walk in pieces. Past a travel point that moves, the state is that point's alone,
// so a helper writes each piece as if the machine stood elsewhere before it; the calling thread
// takes the text where it does, and writes the piece itself where not.
void fittedInPieces(GcodeWriter &w, std::string &out, const ToolpathGeometry &g,
                    const PathGenParams &p, unsigned threads)
{
    const std::size_t n = g.positions.size();
    auto startsPiece = [&g](std::size_t k) {
        return k == 0
               || (isTravel(g.kinds[k])
                   && (differs(g.positions[k].x, g.positions[k - 1].x)
                       || differs(g.positions[k].y, g.positions[k - 1].y)));
    };
    auto nextStart = [&](std::size_t k, std::size_t limit) {
        while (k < limit && !startsPiece(k))
            ++k;
        return k;
    };
    // The helpers ask no job: they read its Stop through helperStop.
    GcodeWriter before = w;
    before.job = nullptr;
    // The helpers read the job's Stop without asking it, and that the pieces are dropped (a
    // Stop or an error left them), so that the end does not wait for long pieces written to no
    // use. Outlives the work, whose pieces in flight read it until the work's end has waited.
    DroppedStop helperStop(w.job);
    const StopAsk ask(w.job);
    toolpath::OrderedWork<PolylinePiece> work(
        threads, 2 * std::size_t(threads), [&](PolylinePiece &piece) {
            ask.now();
            if (piece.first >= piece.end)
                return;
            const glm::vec3 v = g.positions[piece.first];
            if (piece.written
                && (piece.first == 0 || differs(v.x, w.lastX) || differs(v.y, w.lastY))) {
                out += piece.text;
                const JobContext *job = w.job;
                w = piece.state;
                w.job = job;
                return;
            }
            ArcPolylineText here(w, out, p);
            here.fittedMode(g, piece.first, piece.end);
        });
    helperStop.watch(work.dropped());
    for (std::size_t lo = 0; lo < n; lo += kPiecePoints) {
        work.add([&, lo] {
            PolylinePiece piece;
            const std::size_t hi = std::min(n, lo + kPiecePoints);
            piece.first = nextStart(lo, hi);
            if (piece.first >= hi)
                return piece;
            piece.end = nextStart(hi, n);
            if (helperStop.stopRequested())
                return piece;
            piece.state = before;
            if (piece.first > 0)
                piece.state.lastX = std::numeric_limits<float>::quiet_NaN();
            try {
                ArcPolylineText helper(piece.state, piece.text, p, StopAsk::reading(&helperStop));
                helper.fittedMode(g, piece.first, piece.end);
                piece.written = true;
            } catch (const JobCancelled &) {
                piece.text.clear();
            }
            return piece;
        });
    }
    work.finish();
}

} // namespace

std::string GcodeWriter::writeArcPath(const ToolpathGeometry &geometry,
                                      const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        std::string out;
        ArcPolylineText text(w, out, params);
        text.toolAndSpindle();
        const std::size_t n = geometry.positions.size();
        const unsigned threads = w.fitThreads == 0 ? toolpath::helperThreads() : w.fitThreads;
        if (params.writeRawPoints)
            text.pointMode(geometry);
        else if (threads > 1 && n >= kThreadedPoints && geometry.kinds.size() >= n)
            fittedInPieces(w, out, geometry, params, threads);
        else
            text.fittedMode(geometry, 0, n);
        text.finish(lastToolpath);
        return out;
    });
}

} // namespace gcode
