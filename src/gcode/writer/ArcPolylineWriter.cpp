// Arc polyline writer: drilling point runs, or a polyline's cutting runs fitted to
// straight runs and 2D arcs.
#include "GcodeWriter.h"

#include "internal/WriterText.h"

#include <toolpath/fitting/SegmentFitter.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace gcode {

using namespace detail;
using toolpath::FitSegArc;
using toolpath::FitSegLine;
using toolpath::PathGenParams;

namespace {

class ArcPolylineText
{
public:
    ArcPolylineText(GcodeWriter &state, std::string &text, const PathGenParams &params)
        : w(state), out(text), p(params)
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

    void fittedMode(const ToolpathGeometry &g)
    {
        for (std::size_t i = 0; i < g.positions.size(); ++i) {
            const glm::vec3 v = g.positions.at(i);
            if (isTravel(g.kinds.at(i)))
                travelPoint(v, i == 0);
            else if (i == 0)
                firstCut(v);
            else
                laterCut(v);
        }
        flush();
    }

    void end(bool lastToolpath)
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

    void laterCut(glm::vec3 v)
    {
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
            if (collected.empty())
                collected.emplace_back(w.lastX, w.lastY); // where the machine stands
            collected.emplace_back(v.x, v.y);
        } else {
            appendShortest(out, "G1 X{} Y{} F{}\n", R(v.x), R(v.y), p.feedRate);
            w.lastFeed = p.feedRate;
        }
        setPosition(v);
    }

    // Writes the gathered points as fitted lines and arcs. The fitter's pieces chain from the
    // machine's position, so each line's first point is where the tool already stands.
    void flush()
    {
        if (collected.size() < 2) {
            collected.clear();
            return;
        }
        for (const auto &piece : toolpath::SegmentFitter::fit(collected)) {
            if (const auto *line = dynamic_cast<const FitSegLine *>(piece.get())) {
                for (std::size_t k = 1; k < line->points.size(); ++k)
                    appendShortest(out, "G1 X{} Y{}\n", R(line->points[k].x), R(line->points[k].y));
            } else if (const auto *arc = dynamic_cast<const FitSegArc *>(piece.get())) {
                writeArc(*arc);
            }
        }
        collected.clear();
    }

    void writeArc(const FitSegArc &arc)
    {
        const glm::dvec2 c = arc.center;
        const double r = glm::length(arc.start - c);
        const double a0 = std::atan2(arc.start.y - c.y, arc.start.x - c.x);
        double sweep = std::atan2(arc.end.y - c.y, arc.end.x - c.x) - a0;
        if (arc.clockwise && sweep >= 0.0)
            sweep -= 2.0 * M_PI;
        else if (!arc.clockwise && sweep <= 0.0)
            sweep += 2.0 * M_PI;
        // Past a half turn the chord is short: its rounded ends would tilt the centre far off
        // the arc, and ends that meet once rounded would read as no motion at all. Two halves
        // have long chords.
        if (std::fabs(sweep) > M_PI && r > 0.0) {
            const double am = a0 + sweep / 2.0;
            const glm::dvec2 mid = c + r * glm::dvec2(std::cos(am), std::sin(am));
            writeArcPiece(arc.start, mid, c, arc.clockwise);
            writeArcPiece(mid, arc.end, c, arc.clockwise);
            return;
        }
        writeArcPiece(arc.start, arc.end, c, arc.clockwise);
    }

    void writeArcPiece(glm::dvec2 start, glm::dvec2 end, glm::dvec2 centre, bool clockwise)
    {
        const double sx = R(start.x), sy = R(start.y);
        const double ex = R(end.x), ey = R(end.y);
        if (sx == ex && sy == ey)
            return; // shorter than the printed resolution: no motion to write
        const glm::dvec2 ij = arcCentreOffset(sx, sy, ex, ey, centre.x, centre.y);
        if (clockwise)
            appendShortest(out, "G2 X{} Y{} I{} J{} F{}\n", ex, ey, ij.x, ij.y, p.feedRate);
        else
            appendShortest(out, "G3 X{} Y{} I{} J{} F{}\n", ex, ey, ij.x, ij.y, p.feedRate);
        w.lastFeed = p.feedRate;
    }

    GcodeWriter &w;
    std::string &out;
    const PathGenParams &p;
    std::vector<glm::dvec2> collected;
};

} // namespace

std::string GcodeWriter::writeArcPath(const ToolpathGeometry &geometry,
                                      const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        std::string out;
        ArcPolylineText text(w, out, params);
        text.toolAndSpindle();
        if (params.writeRawPoints)
            text.pointMode(geometry);
        else
            text.fittedMode(geometry);
        text.end(lastToolpath);
        return out;
    });
}

} // namespace gcode
