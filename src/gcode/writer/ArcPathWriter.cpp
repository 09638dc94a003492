// Arc-fitting writer: point runs as modal G1 lines, fitted arcs as G2/G3.
#include "GcodeWriter.h"

#include "../text/GcodeError.h"
#include "internal/StopAsk.h"
#include "internal/WriterText.h"

#include <toolpath/fitting/ArcFitter.h>
#include <toolpath/fitting/ArcGeometry.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gcode {

using namespace detail;
using toolpath::ArcFitter;
using toolpath::ArcFitterSegment;
using toolpath::PathGenParams;

namespace {

// How a segment joins what was written before it. Opening is the first cutting segment of the
// toolpath, Link the first segment of a later cutting group, Continuation a further segment of the
// same group. The role picks the lines that bring the tool to the segment's first point.
enum class Role { Opening, Link, Continuation };

// Turns segments into lines while keeping the writer's modal state in step: each word is compared
// with the last value written, so a method that writes an axis, feed or power must also store it.
// lastZ is the height the last written line left, lastPointZ that of the path point last reached;
// the two can differ.
class ArcPathText
{
public:
    ArcPathText(GcodeWriter &state, std::string &text, const PathGenParams &params)
        : ArcPathText(state, text, params, StopAsk(state.job))
    {
    }
    // Takes a ready StopAsk, so that a helper can pass one that only reads the job's Stop. A
    // toolType of -1 selects the laser rules for the object's whole life.
    ArcPathText(GcodeWriter &state, std::string &text, const PathGenParams &params, StopAsk stop)
        : w(state), out(text), p(params), laser(params.toolType == -1), ask(stop)
    {
    }

    // Writes the points first to last, both included. A Continuation run starts with the point the
    // previous segment ended on; its XY has not changed, so that vertex writes nothing unless the
    // height differs.
    void pointRun(Role role, ListView<glm::vec3> points, std::size_t first, std::size_t last)
    {
        for (std::size_t k = first; k <= last; ++k) {
            ask.done();
            const glm::vec3 v = points[k];
            const bool firstVertex = k == first;
            if (role == Role::Continuation)
                continuationVertex(v, false);
            else if (laser && role == Role::Opening)
                laserOpeningVertex(v, firstVertex);
            else if (laser)
                laserLinkVertex(v, firstVertex);
            else if (!firstVertex)
                continuationVertex(v, true);
            else if (role == Role::Opening)
                millingOpeningStart(v, true);
            else
                millingLinkStart(v);
        }
    }

    // Writes the move to the arc's start that the role asks for, then the arc line itself. A
    // milling quarter turn from X10 Y0 to X0 Y10 about the origin, counter-clockwise, level and at
    // the feed in force, gives "G3 X0 Y10 I-10 J0".
    void arc(Role role, const ArcFitterSegment &s)
    {
        ask.done();
        const glm::vec3 a = s.arc_start_point, e = s.arc_end_point;
        if (role == Role::Continuation)
            continuationArcLink(a);
        else if (laser && role == Role::Opening)
            laserOpeningVertex(a, true);
        else if (laser)
            laserArcLink(a);
        else if (role == Role::Opening)
            millingOpeningStart(a, false);
        else
            millingLinkStart(a);
        if (laser && differs(e.z, w.lastZ)) {
            // The beam may not burn while the height changes: reach the end height first.
            plunge(e.z);
            // The plunge line has left its own F in force; recording it makes the arc line below
            // print the cutting feed again if the two differ.
            w.lastFeed = p.plungeFeedRate;
        }

        // The centre offset is worked out from the ends as they are printed, because the machine
        // travels between those rounded points; the centre itself goes in unrounded.
        const double ex = R(e.x), ey = R(e.y);
        const glm::dvec2 ij = arcCentreOffset(R(a.x), R(a.y), ex, ey, s.arc_center.x,
                                              s.arc_center.y);
        const double i = ij.x, j = ij.y;

        out += s.path_type == toolpath::Arc_move_cw ? "G2" : "G3";
        appendShortest(out, " X{} Y{}", ex, ey);
        // Only a milling arc can still differ in height here and become a helix. For the laser,
        // the plunge above has already set lastZ to the end height.
        if (differs(e.z, w.lastZ))
            appendShortest(out, " Z{}", R(e.z));
        appendShortest(out, " I{} J{}", i, j);
        if (laser && differs(w.lastS, p.spindleSpeed)) {
            appendShortest(out, " S{}", p.spindleSpeed);
            w.lastS = p.spindleSpeed;
        }
        if (differs(w.lastFeed, p.feedRate)) {
            appendShortest(out, " F{}", p.feedRate);
            w.lastFeed = p.feedRate;
        }
        out += '\n';
        w.lastZ = e.z;
        w.lastX = e.x;
        w.lastY = e.y;
        w.lastPointZ = e.z;
    }

    // Written once by arcPathText after the last piece, not after each group: a link that moves in
    // XY writes its own beam-off line.
    void laserEnd() { out += "G1 S0\n"; }

private:
    bool xyChanged(glm::vec3 v) const { return differs(v.x, w.lastX) || differs(v.y, w.lastY); }

    void setPosition(glm::vec3 v)
    {
        w.lastX = v.x;
        w.lastY = v.y;
        w.lastPointZ = v.z;
    }

    // Turns the beam off unless it already is; true when a line was written.
    bool beamOff() { return laser && laserBeamOff(w, out); }

    // Prints F every time but leaves lastFeed alone, so the caller has to set it afterwards: to
    // the plunge feed, which is then in force, or to 0, which makes the next feed line print F
    // whatever its value, unless that is 0 too.
    void plunge(float z)
    {
        beamOff();
        appendShortest(out, "G1 Z{} F{}\n", R(z), p.plungeFeedRate);
        w.lastZ = z;
    }

    // G1 with the changed axes; Z when asked; F when it changed or asked.
    void feedWords(glm::vec3 v, bool withZ, bool allAxes, float feed)
    {
        // With allAxes both X and Y are printed even when only one changed. From X0 Y0 to X10 Y0
        // Z-2 at a plunge feed of 300 this gives "G1 X10 Y0 Z-2 F300" with it and "G1 X10 Z-2
        // F300" without, where lastFeed was set to 0 before.
        out += "G1";
        const bool x = allAxes || differs(v.x, w.lastX);
        const bool y = allAxes || differs(v.y, w.lastY);
        if (x)
            appendShortest(out, " X{}", R(v.x));
        if (y)
            appendShortest(out, " Y{}", R(v.y));
        if (withZ)
            appendShortest(out, " Z{}", R(v.z));
        if (differs(w.lastFeed, feed)) {
            appendShortest(out, " F{}", feed);
            w.lastFeed = feed;
        }
        out += '\n';
    }

    // Three cases: no XY change writes at most a plunge, a change of height with XY is one sloped
    // G1 at the plunge feed, and a level move is a plain cut. millingRun only decides whether the
    // sloped line names both axes.
    void continuationVertex(glm::vec3 v, bool millingRun)
    {
        if (!xyChanged(v)) {
            // A height change in place gets its own line, or the next move would dive
            // diagonally.
            if (differs(v.z, w.lastZ)) {
                plunge(v.z);
                w.lastFeed = p.plungeFeedRate;
            }
            w.lastPointZ = v.z;
            return;
        }
        // For the laser a sloped move runs with the beam off, so it burns nothing. Zeroing
        // lastFeed forces the F word, and feedWords then stores the plunge feed, so the next level
        // cut prints its own F again.
        if (differs(v.z, w.lastPointZ) || differs(v.z, w.lastZ)) {
            beamOff();
            w.lastFeed = 0.0f;
            feedWords(v, true, millingRun, p.plungeFeedRate);
            w.lastZ = v.z;
        } else if (laser) {
            laserFeedLine(v, false);
        } else {
            feedWords(v, false, false, p.feedRate);
        }
        setPosition(v);
    }

    // One level burning move. S and F appear only when they changed, so after a beam-off that set
    // lastS to 0 the first burning line carries the power. roundedPower affects the printed S
    // alone: the state keeps the full value, so later lines do not repeat S.
    void laserFeedLine(glm::vec3 v, bool roundedPower)
    {
        out += "G1";
        if (differs(v.x, w.lastX))
            appendShortest(out, " X{}", R(v.x));
        if (differs(v.y, w.lastY))
            appendShortest(out, " Y{}", R(v.y));
        if (differs(w.lastS, p.spindleSpeed)) {
            if (roundedPower)
                appendShortest(out, " S{}", R(p.spindleSpeed));
            else
                appendShortest(out, " S{}", p.spindleSpeed);
            w.lastS = p.spindleSpeed;
        }
        if (differs(w.lastFeed, p.feedRate)) {
            appendShortest(out, " F{}", p.feedRate);
            w.lastFeed = p.feedRate;
        }
        out += '\n';
        setPosition(v);
    }

    // The first vertex is reached by a rapid that names both axes, and only then is the height
    // set. Later vertices change height in place with a plunge before moving in XY, so the laser
    // is never given a sloped line here.
    void laserOpeningVertex(glm::vec3 v, bool firstVertex)
    {
        if (firstVertex) {
            // A toolpath starts with the beam off.
            w.lastS = 0.0f;
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
            if (differs(v.z, w.lastZ))
                plunge(v.z);
            setPosition(v);
            w.lastFeed = 0.0f;
            return;
        }
        if (differs(v.z, w.lastZ)) {
            plunge(v.z);
            w.lastFeed = 0.0f;
        }
        if (xyChanged(v))
            laserFeedLine(v, true);
    }

    // Brings the beam from one cutting group to the next. Only the first vertex is a rapid; the
    // others burn like an opening run, but with S unrounded.
    void laserLinkVertex(glm::vec3 v, bool firstVertex)
    {
        if (firstVertex) {
            bool off = false;
            if (differs(v.z, w.lastPointZ)) {
                off = beamOff();
                out += Format::format("G0 Z{0}\n", D(v.z));
                w.lastZ = v.z;
            }
            if (xyChanged(v)) {
                // off tells that beamOff has just written its line, which saves a second one. In
                // all other cases the beam-off is written without looking at lastS, so the rapid
                // below cannot burn.
                if (!off)
                    out += "G1 S0\n";
                appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
                setPosition(v);
                // Clearing both values makes the first burning line after the rapid print S and F
                // again.
                w.lastFeed = 0.0f;
                w.lastS = 0.0f;
            }
            return;
        }
        if (differs(v.z, w.lastZ)) {
            plunge(v.z);
            w.lastFeed = 0.0f;
        }
        if (xyChanged(v))
            laserFeedLine(v, false);
    }

    // Differs from laserLinkVertex in the height change, which is a G1 at the plunge feed instead
    // of a rapid, and in storing lastPointZ even when XY stays the same.
    void laserArcLink(glm::vec3 a)
    {
        bool off = false;
        if (differs(a.z, w.lastPointZ)) {
            off = beamOff();
            plunge(a.z);
            w.lastFeed = p.plungeFeedRate;
            w.lastPointZ = a.z;
        }
        if (xyChanged(a)) {
            if (!off)
                out += "G1 S0\n";
            appendShortest(out, "G0 X{} Y{}\n", R(a.x), R(a.y));
            setPosition(a);
            w.lastFeed = 0.0f;
            w.lastS = 0.0f;
        }
    }

    // coversGroup lets through only segments that chain, so the arc normally starts where the tool
    // stands and nothing is written. Otherwise a straight move leads to the start, at the cutting
    // feed even when it carries Z, and without beam power in that case.
    void continuationArcLink(glm::vec3 a)
    {
        if (!xyChanged(a)) {
            if (differs(a.z, w.lastZ)) {
                plunge(a.z);
                w.lastFeed = p.plungeFeedRate;
            }
            w.lastPointZ = a.z;
            return;
        }
        const bool withZ = differs(a.z, w.lastPointZ) || differs(a.z, w.lastZ);
        if (withZ)
            beamOff();
        out += "G1";
        if (differs(a.x, w.lastX))
            appendShortest(out, " X{}", R(a.x));
        if (differs(a.y, w.lastY))
            appendShortest(out, " Y{}", R(a.y));
        if (withZ)
            appendShortest(out, " Z{}", R(a.z));
        if (laser && !withZ && differs(w.lastS, p.spindleSpeed)) {
            appendShortest(out, " S{}", p.spindleSpeed);
            w.lastS = p.spindleSpeed;
        }
        if (differs(w.lastFeed, p.feedRate)) {
            appendShortest(out, " F{}", R(p.feedRate));
            // The state takes the feed as printed, not as given: for 100.0004 the line says F100
            // and lastFeed holds 100.
            w.lastFeed = static_cast<float>(R(p.feedRate));
        }
        out += '\n';
        if (withZ)
            w.lastZ = a.z;
        setPosition(a);
    }

    // Moves over the start, starts the spindle where the start position block is not enabled, and
    // goes down in steps. For a point at X10 Y20 Z-1 with safeZ 20, startZ 5 and a plunge feed of
    // 300, the moves are "G0 X10 Y20", "G0 Z20", "G0 Z5" and "G1 Z-1 F300".
    void millingOpeningStart(glm::vec3 v, bool pointRun)
    {
        const bool moved = xyChanged(v) || differs(v.z, w.lastPointZ);
        // A point run always names its start; an arc does so only when the tool is not already
        // recorded there.
        if (pointRun || moved)
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
        if (!p.enableStartPosition) {
            spindleStart(w, out, p);
            out += Format::format("G0 Z{0}\n", R(p.safeZ));
            w.lastZ = p.safeZ;
        }
        out += Format::format("G0 Z{0}\n", R(p.startZ));
        w.lastZ = p.startZ;
        if (differs(p.startZ, v.z))
            plunge(v.z);
        setPosition(v);
        w.lastFeed = 0.0f;
    }

    // A group that starts at the XY where the last one ended needs no lift: the tool goes straight
    // to the new height, if it changed. Any other start is reached by lifting, crossing and
    // plunging.
    void millingLinkStart(glm::vec3 v)
    {
        if (!xyChanged(v)) {
            if (differs(v.z, w.lastPointZ) || differs(v.z, w.lastZ)) {
                plunge(v.z);
                w.lastFeed = p.plungeFeedRate;
            }
            w.lastPointZ = v.z;
            return;
        }
        // The lift has to come before the XY rapid, which would otherwise cross the work at
        // cutting depth.
        out += Format::format("G0 Z{0}\n", R(p.startZ));
        w.lastZ = p.startZ;
        out += "G0";
        if (differs(v.x, w.lastX))
            appendShortest(out, " X{}", R(v.x));
        if (differs(v.y, w.lastY))
            appendShortest(out, " Y{}", R(v.y));
        out += '\n';
        // When the target lies at startZ there is nothing to plunge, and lastFeed stays valid
        // because G0 lines do not change the modal feed.
        if (differs(w.lastZ, v.z)) {
            fastApproach(w, out, p, v.z);
            plunge(v.z);
            w.lastFeed = 0.0f;
        }
        setPosition(v);
    }

    // State, text and parameters are borrowed and must outlive this object. Because w is a
    // reference, arcPathText can assign a whole new state to the writer between groups and the
    // next line follows from it.
    GcodeWriter &w;
    std::string &out;
    const PathGenParams &p;
    const bool laser;
    StopAsk ask;
};

// Whether the fitted segments run through the group without a gap.
bool coversGroup(const std::vector<ArcFitterSegment> &segments, ListView<glm::vec3> group)
{
    // A group of one point has no move in it, so no segments is a complete answer: nothing is
    // written and the toolpath does not count as opened.
    if (segments.empty())
        return group.size() < 2;
    // Walks the chain with exact comparison: each segment must start on the very point the last
    // one ended on, and the last must end on the group's last point. Segments A to B and C to D
    // fail if B and C differ at all.
    glm::vec3 at = group[0];
    for (const ArcFitterSegment &s : segments) {
        if (toolpath::isLine(s)) {
            if (s.polyline_point.empty() || s.polyline_point.front() != at)
                return false;
            at = s.polyline_point.back();
        } else {
            // The index check protects writeGroup, which reads the group up to arc_end_index when
            // an arc has no decided direction.
            if (s.arc_start_point != at || s.arc_end_index >= group.size())
                return false;
            at = s.arc_end_point;
        }
    }
    return at == group[group.size() - 1];
}

// One cutting group as program text; travel groups write nothing.
void writeGroup(ArcPathText &text, bool &opened, ListView<glm::vec3> group,
                ListView<toolpath::MoveKind> groupKinds, std::vector<ArcFitterSegment> &segments)
{
    // The first kind stands for the whole group. Travel leaves the writer's state untouched, so
    // the next cutting group links directly from the last cut point.
    if (isTravel(groupKinds[0]))
        return;
    if (!coversGroup(segments, group)) {
        // What the fitter could not represent is written point by point.
        segments.assign(1, ArcFitterSegment{});
        segments[0].path_type = toolpath::Linear_move;
        segments[0].polyline_point.assign(group.data(), group.data() + group.size());
    }
    for (std::size_t si = 0; si < segments.size(); ++si) {
        const ArcFitterSegment &s = segments[si];
        // The first cutting segment opens the toolpath even after travel groups, so the
        // spindle is always started before the first cut.
        const Role role = si > 0 ? Role::Continuation : opened ? Role::Link : Role::Opening;
        if (toolpath::isLine(s)) {
            // The subtraction cannot wrap, as coversGroup rejects a line without points and the
            // fallback segment holds the whole group.
            text.pointRun(role, s.polyline_point, 0, s.polyline_point.size() - 1);
        } else if (toolpath::isArc(s)) {
            text.arc(role, s);
        } else {
            // An arc of undecided direction: the vertices it covers, as straight moves.
            text.pointRun(role, group, static_cast<std::size_t>(s.arc_start_index),
                          static_cast<std::size_t>(s.arc_end_index));
        }
        opened = true;
    }
}

// A piece as a helper wrote it, from the state it took the writer to start the piece in.
struct PieceText
{
    // start is kept as it was guessed, to be compared with the real state later; end begins as its
    // copy and is the one the helper writes through. The text is valid only if both start and
    // startOpened match.
    GcodeWriter start;
    bool startOpened = false;
    GcodeWriter end;
    bool endOpened = false;
    std::string text;
};

// The state the writer most likely stands in where a piece starts at point first: the state
// before the walk while nothing was cut before it, else at the last cutting point before it,
// cutting at the feed with the spindle (or beam) on, as after an arc. False when the last cut
// lies too far back to look for.
bool likelyStart(const GcodeWriter &before, const ToolpathGeometry &g, std::size_t first,
                 const PathGenParams &p, PieceText &made)
{
    // Bounds the walk back over travel points. Past this many the helper gives up and the piece is
    // written on the calling thread, so the limit affects speed, not output.
    constexpr std::size_t kMostTravel = 4096;
    made.start = before;
    made.startOpened = false;
    std::size_t k = std::min(first, g.positions.size());
    for (std::size_t steps = 0; k > 0 && isTravel(g.kinds[k - 1]); --k)
        if (++steps > kMostTravel)
            return false;
    if (k == 0)
        return true;
    // A wrong guess does no harm: if the last cut really ended at the plunge feed, for instance,
    // the states do not match and the piece is written again from the true one.
    const glm::vec3 last = g.positions[k - 1];
    made.start.lastX = last.x;
    made.start.lastY = last.y;
    made.start.lastZ = last.z;
    made.start.lastPointZ = last.z;
    made.start.lastFeed = p.feedRate;
    made.start.lastS = p.spindleSpeed;
    made.startOpened = true;
    return true;
}

// Writes every point as it stands, without fitting: travel points by G0, others by a plunge. At
// one hole, a cut to Z-3, travel to Z1 and a cut to Z-6 give a G1, a G0 and a G1 in Z only. A
// kinds list shorter than the points throws std::out_of_range.
void drillingWalk(GcodeWriter &w, std::string &out, const ToolpathGeometry &g,
                  const PathGenParams &p)
{
    StopAsk ask(w.job);
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        ask.done();
        const glm::vec3 v = g.positions.at(i);
        const bool travel = isTravel(g.kinds.at(i));
        const bool xy = differs(v.x, w.lastX) || differs(v.y, w.lastY);
        auto setPosition = [&] {
            w.lastX = v.x;
            w.lastY = v.y;
            w.lastPointZ = v.z;
            w.lastFeed = 0.0f;
        };
        // The first point's kind is not looked at: it is plunged to with G1 even if it is marked
        // as travel.
        if (i == 0) {
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
            if (!p.enableStartPosition) {
                spindleStart(w, out, p);
                out += Format::format("G0 Z{0}\n", R(p.safeZ));
                w.lastZ = p.safeZ;
            }
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            if (differs(p.startZ, v.z)) {
                appendShortest(out, "G1 Z{} F{}\n", R(v.z), p.plungeFeedRate);
                w.lastZ = v.z;
            }
            setPosition();
        } else if (xy) {
            // Each change of XY lifts to startZ first, so the rapid between holes does not run at
            // drilling depth.
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            appendShortest(out, "G0 X{} Y{}\n", R(v.x), R(v.y));
            if (differs(w.lastZ, v.z)) {
                if (travel) {
                    out += Format::format("G0 Z{0}\n", R(v.z));
                } else {
                    fastApproach(w, out, p, v.z);
                    appendShortest(out, "G1 Z{} F{}\n", R(v.z), p.plungeFeedRate);
                }
                w.lastZ = v.z;
            }
            setPosition();
        } else if (differs(w.lastZ, v.z)) {
            if (travel) {
                out += Format::format("G0 Z{0}\n", R(v.z));
                w.lastZ = v.z;
                setPosition();
            } else {
                fastApproach(w, out, p, v.z);
                appendShortest(out, "G1 Z{} F{}\n", R(v.z), p.plungeFeedRate);
                w.lastZ = v.z;
                w.lastFeed = 0.0f;
            }
        }
    }
}

// Builds the text of one toolpath: the start blocks, the moves, then the closing block. The start
// blocks change w, so they must run before its state is copied for the helpers below.
std::string arcPathText(GcodeWriter &w, const ToolpathGeometry &g, const PathGenParams &p,
                        bool lastToolpath)
{
    std::string out;
    const bool laser = p.toolType == -1;
    if (laser) {
        laserStartBlock(w, out);
        rotaryPresetBlock(out, p);
        w.laserStarted = true;
    } else {
        laserStopBlock(w, out);
        toolChangeBlock(w, out, p);
        coolantOn(out, p);
        rotaryPresetBlock(out, p);
        startPositionBlock(w, out, p);
    }

    // Raw points apply to milling only; a laser toolpath is fitted even with writeRawPoints set.
    if (!laser && p.writeRawPoints) {
        drillingWalk(w, out, g, p);
    } else if (!g.positions.empty()) {
        const std::size_t n = g.positions.size();
        if (g.kinds.size() < n)
            g.kinds.at(g.kinds.size()); // the standard error of a short list
        // Points come in pairs, one pair a segment, with one kind per point. 7 points with 7
        // kinds, or 8 points with 9 kinds, end here; 8 points with 7 kinds have already thrown
        // std::out_of_range above.
        if (n % 2 != 0 || n != g.kinds.size())
            throw GcodeError("toolpath of " + std::to_string(n) + " points and "
                             + std::to_string(g.kinds.size())
                             + " move kinds is no list of segment pairs");
        // The height span handed to the fitter. Only milling with helicalArcs gets a whole thread
        // pitch; the laser keeps the planar limit, as its arcs are written level.
        const double zSpan = !laser && p.helicalArcs ? p.threadPitch : toolpath::kPlanarZLimit;

        ArcPathText text(w, out, p);
        bool opened = false;
        auto write = [&](toolpath::FittedPiece &piece) {
            piece.forEachGroup([&](ListView<glm::vec3> group, ListView<toolpath::MoveKind> kinds,
                                   std::vector<ArcFitterSegment> &segments) {
                writeGroup(text, opened, group, kinds, segments);
            });
        };
        // Helpers write each piece too, from the state it most likely starts in; a piece whose
        // actual state differs is written here. They ask no job.
        GcodeWriter before = w;
        before.job = nullptr;
        const StopAsk ask(w.job);
        const JobContext *job = w.job;
        auto ahead = [&](toolpath::FittedPiece &piece) {
            // Leaving without setting piece.made is a normal outcome: take then finds no PieceText
            // and writes the piece itself. The shared data is only read here, and the result goes
            // into the piece alone.
            PieceText made;
            if (piece.groups.empty() || !likelyStart(before, g, piece.firstPoint, p, made))
                return;
            made.end = made.start;
            made.endOpened = made.startOpened;
            ArcPathText helperText(made.end, made.text, p, StopAsk::reading(job));
            piece.forEachGroup([&](ListView<glm::vec3> group, ListView<toolpath::MoveKind> kinds,
                                   std::vector<ArcFitterSegment> &segments) {
                writeGroup(helperText, made.endOpened, group, kinds, segments);
            });
            // Moved only after the last group is written, because helperText holds references into
            // made.
            piece.made = std::move(made);
        };
        auto take = [&](toolpath::FittedPiece &piece) {
            ask.now();
            const PieceText *made = std::any_cast<PieceText>(&piece.made);
            // The helper's text leaves out words that its assumed state made needless, so it fits
            // only if the real writer stands in exactly that state. Pieces must be taken in path
            // order for w and opened to be the true ones here.
            if (made == nullptr || made->startOpened != opened || !made->start.sameAs(w)) {
                write(piece);
                return;
            }
            out += made->text;
            // The helper's state carries no job, so the writer's own pointer is saved over the
            // assignment; otherwise it would be lost after the first piece taken.
            const JobContext *job = w.job;
            w = made->end;
            w.job = job;
            opened = made->endOpened;
        };
        // The fit of one long chain takes seconds: its helpers read the job's Stop too, without
        // asking the job, which is asked on this thread only.
        ArcFitter::forEachFittedPiece(g.positions, g.kinds, zSpan, w.fitThreads, ahead, take, job);
        if (laser)
            text.laserEnd();
    } else if (laser) {
        // A laser toolpath without points still ends with the beam off.
        out += "G1 S0\n";
    }
    closingBlock(w, out, p, lastToolpath);
    return out;
}

} // namespace

// arcPathText changes the writer as it goes and may throw halfway, so it works on the writer that
// commitOnSuccess passes in, not on this one directly.
std::string GcodeWriter::writeFullPathArcs(const ToolpathGeometry &geometry,
                                           const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return arcPathText(w, geometry, params, lastToolpath);
    });
}

// Gives the same text as writeFullPathArcs; a change there changes both.
std::string GcodeWriter::writeFullPath(const ToolpathGeometry &geometry,
                                       const PathGenParams &params, bool lastToolpath)
{
    return writeFullPathArcs(geometry, params, lastToolpath);
}

} // namespace gcode
