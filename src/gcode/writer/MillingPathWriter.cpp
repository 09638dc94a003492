// Straight-move writer: laser passes, and milling in a drilling, thread or general walk.
#include "GcodeWriter.h"

#include "internal/PointBlocks.h"
#include "internal/WriterText.h"

namespace gcode {

using namespace detail;
using toolpath::PathGenParams;

namespace {

// Each pass sweeps the whole point list again at one height h; the z of the points is not read.
// lastZ holds the height last written out and lastPointZ the height of the last point, and the two
// part whenever a Z line is left for later, as with a travel first point.
void millingLaserPasses(GcodeWriter &w, std::string &out, const ToolpathGeometry &g,
                        const PathGenParams &p)
{
    laserStartBlock(w, out);
    rotaryPresetBlock(out, p);
    w.laserStarted = true;
    if (p.passCount <= 0)
        return;
    // Starts one step high because the loop subtracts before it writes: with passZStep 0.5 and
    // three passes, h begins at 0.5 and the passes run at 0, -0.5 and -1.
    float h = static_cast<float>(p.passZStep);
    const std::size_t n = g.positions.size();
    for (int pass = 0; pass < p.passCount; ++pass) {
        h = static_cast<float>(double(h) - p.passZStep);
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 pos = g.positions.at(i);
            const bool travel = isTravel(g.kinds.at(i));
            const float x = pos.x, y = pos.y;
            const bool xyChanges = differs(w.lastX, x) || differs(w.lastY, y);
            auto setPosition = [&] {
                w.lastX = x;
                w.lastY = y;
                w.lastPointZ = h;
            };
            if (i == 0) {
                // The power of an earlier toolpath may still be in force.
                laserBeamOff(w, out);
                appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
                if (!travel && differs(w.lastZ, h)) {
                    appendShortest(out, "G1 Z{} F{}\n", R(h), 100.0f);
                    w.lastZ = h;
                }
                setPosition();
                w.lastFeed = 0.0f;
                w.lastS = 0.0f;
            } else if (travel) {
                if (!xyChanges) {
                    if (differs(w.lastPointZ, h)) {
                        out += Format::format("G0 Z{0}\n", D(h));
                        w.lastZ = h;
                        setPosition();
                    }
                    continue;
                }
                if (differs(w.lastPointZ, h)) {
                    out += Format::format("G0 Z{0}\n", D(h));
                    w.lastZ = h;
                }
                // Power goes to zero before the rapid, since S carries over from line to line.
                // lastS follows, or the next cut would go out without its S word.
                out += "G1 S0\n";
                appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
                setPosition();
                w.lastFeed = 0.0f;
                w.lastS = 0.0f;
            } else if (xyChanges) {
                // A cut that repeats the last X and Y matches no branch and writes nothing. Here Z
                // is settled before the cutting move, and because that line carries its own F,
                // lastFeed is cleared to bring the cutting feed back.
                if (differs(w.lastZ, h)) {
                    appendShortest(out, "G0 Z{} F{}\n", R(h), 100.0f);
                    w.lastZ = h;
                    w.lastFeed = 0.0f;
                }
                // Both answers are taken before the line and reused for the state below. After a
                // travel a cut prints X, Y, S and F; the next one at the same settings prints X
                // and Y alone.
                const bool feedDue = differs(w.lastFeed, p.feedRate);
                const bool powerDue = differs(w.lastS, p.spindleSpeed);
                if (feedDue && powerDue)
                    appendShortest(out, "G1 X{} Y{} S{} F{}\n", R(x), R(y), R(p.spindleSpeed), p.feedRate);
                else if (powerDue)
                    appendShortest(out, "G1 X{} Y{} S{}\n", R(x), R(y), R(p.spindleSpeed));
                else if (feedDue)
                    appendShortest(out, "G1 X{} Y{} F{}\n", R(x), R(y), p.feedRate);
                else
                    appendShortest(out, "G1 X{} Y{}\n", R(x), R(y));
                if (feedDue)
                    w.lastFeed = p.feedRate;
                if (powerDue)
                    w.lastS = p.spindleSpeed;
                setPosition();
            }
        }
        out += "G1 S0\n";
        w.lastS = 0.0f;
    }
}

// Drilling returns to startZ between positions, Thread makes level travels plain rapids at depth,
// and General is the one walk that reads retractBefore.
enum class Walk { Drilling, Thread, General };

// The plunge from lastZ to z, with a fast approach for long drops.
void millingPlunge(GcodeWriter &w, std::string &out, const PathGenParams &p, float z)
{
    fastApproach(w, out, p, z);
    appendShortest(out, "G1 Z{} F{}\n", R(z), p.plungeFeedRate);
    w.lastZ = z;
}

// Cutting rows shared by the general and thread walks.
void millingCutPoint(GcodeWriter &w, std::string &out, const PathGenParams &p, glm::vec3 pos)
{
    const float x = pos.x, y = pos.y, z = pos.z;
    const bool xyChanges = differs(w.lastX, x) || differs(w.lastY, y);
    // Same X and Y. If the point height also matches but lastZ does not, the tool was raised over
    // this point and has to come back: last point at -2, lift to 5, then a cut at -2 plunges from
    // 5. If both heights match, the point is a duplicate and writes nothing.
    if (!xyChanges) {
        if (!differs(z, w.lastPointZ)) {
            if (differs(z, w.lastZ)) {
                millingPlunge(w, out, p, z);
                w.lastFeed = 0.0f;
            }
        } else {
            millingPlunge(w, out, p, z);
            w.lastX = x;
            w.lastY = y;
            w.lastPointZ = z;
            w.lastFeed = 0.0f;
        }
        return;
    }
    // Either mismatch calls for a Z word: a new depth, or a tool still raised from a lift. Such a
    // move runs at the plunge feed, which lastFeed then records so that the next level cut
    // restates the cutting feed if it differs.
    if (differs(z, w.lastPointZ) || differs(z, w.lastZ)) {
        appendShortest(out, "G1 X{} Y{} Z{} F{}\n", R(x), R(y), R(z), p.plungeFeedRate);
        w.lastZ = z;
        w.lastFeed = p.plungeFeedRate;
    } else if (differs(w.lastFeed, p.feedRate)) {
        appendShortest(out, "G1 X{} Y{} F{}\n", R(x), R(y), p.feedRate);
        w.lastFeed = p.feedRate;
    } else {
        appendShortest(out, "G1 X{} Y{}\n", R(x), R(y));
    }
    w.lastX = x;
    w.lastY = y;
    w.lastPointZ = z;
}

// Point i after the first of a walk.
void millingStep(GcodeWriter &w, std::string &out, const ToolpathGeometry &g,
                 const PathGenParams &p, Walk walk, std::size_t i)
{
    const glm::vec3 pos = g.positions.at(i);
    const bool travel = isTravel(g.kinds.at(i));
    const float x = pos.x, y = pos.y, z = pos.z;
    const bool xyChanges = differs(w.lastX, x) || differs(w.lastY, y);
    auto setPosition = [&] {
        w.lastX = x;
        w.lastY = y;
        w.lastPointZ = z;
    };

    if (walk == Walk::Drilling) {
        if (travel && !xyChanges) {
            if (differs(w.lastZ, z)) {
                out += Format::format("G0 Z{0}\n", R(z));
                w.lastZ = z;
                setPosition();
                w.lastFeed = 0.0f;
            }
        } else if (travel) {
            // Hop to another hole: up to startZ, across, then down. With startZ 2 and a travel
            // point at -1 this gives Z2, the X Y rapid and Z-1; a point at startZ itself needs no
            // third line.
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
            if (differs(p.startZ, z)) {
                out += Format::format("G0 Z{0}\n", R(z));
                w.lastZ = z;
            }
            setPosition();
            w.lastFeed = 0.0f;
        } else if (!xyChanges) {
            if (differs(w.lastZ, z)) {
                millingPlunge(w, out, p, z);
                w.lastFeed = 0.0f;
            }
        } else {
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
            if (differs(p.startZ, z))
                millingPlunge(w, out, p, z);
            setPosition();
            w.lastFeed = 0.0f;
        }
        return;
    }

    const int marker = walk == Walk::General ? g.retractBefore.at(i) : 0;
    if (!travel) {
        // The lift changes lastZ and leaves lastPointZ, and that gap is what tells millingCutPoint
        // to bring the tool down again.
        if (marker == 1) {
            appendShortest(out, "G0 Z{}\n", R(p.startZ));
            w.lastZ = p.startZ;
        }
        millingCutPoint(w, out, p, pos);
        return;
    }
    // Travel in place is written only upward. A lower point is skipped with lastPointZ unchanged,
    // so a cut that follows at that depth still sees a difference and plunges.
    if (!xyChanges) {
        if (z > w.lastPointZ) {
            appendShortest(out, "G0 Z{}\n", D(z));
            setPosition();
        }
        return;
    }
    // From a last point at -3, a general travel to -1 without a marker feeds there directly on all
    // three axes, while one to -3 or lower goes up to startZ and across. A marker of 1 forces the
    // lift for the higher point too.
    const bool above = z > w.lastPointZ;
    const bool level = !differs(z, w.lastPointZ);
    if (walk == Walk::Thread && level) {
        appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
        setPosition();
        w.lastFeed = 0.0f;
    } else if (above && marker != 1) {
        appendShortest(out, "G1 X{} Y{} Z{} F{}\n", R(x), R(y), R(z), p.feedRate);
        w.lastZ = z;
        setPosition();
        w.lastFeed = p.feedRate;
    } else {
        appendShortest(out, "G0 Z{}\n", R(p.startZ));
        appendShortest(out, "G0 X{} Y{}\n", R(x), R(y));
        w.lastZ = p.startZ;
        setPosition();
        w.lastFeed = 0.0f;
    }
}

// Writes the first point here to give the modal state known values, then leaves the rest to
// millingStep. The geometry must hold at least one point, and a thread walk with a start position
// at least three, because it reads point 2.
void millingWalk(GcodeWriter &w, std::string &out, const ToolpathGeometry &g,
                 const PathGenParams &p, Walk walk)
{
    const std::size_t n = g.positions.size();
    std::size_t next = 1;
    // First point.
    {
        glm::vec3 pos = g.positions.at(0);
        if (walk == Walk::Thread) {
            appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
            spindleStart(w, out, p);
            if (p.enableStartPosition) {
                out += Format::format("G0 Z{0}\n", R(p.safeZ));
                w.lastZ = p.safeZ;
                pos = g.positions.at(2);
                appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
                // Point 2 now serves as the entry and point 1 is left out, so stepping resumes at
                // 3.
                next = 3;
            }
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            w.lastX = pos.x;
            w.lastY = pos.y;
            w.lastPointZ = p.startZ;
            w.lastFeed = 0.0f;
            if (p.startZ > pos.z) {
                appendShortest(out, "G1 Z{} F{}\n", R(pos.z), p.plungeFeedRate);
                w.lastZ = pos.z;
                w.lastPointZ = pos.z;
            }
        } else {
            const bool travel = isTravel(g.kinds.at(0));
            if (walk == Walk::General)
                g.retractBefore.at(0);
            appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
            if (!p.enableStartPosition) {
                spindleStart(w, out, p);
                out += Format::format("G0 Z{0}\n", R(p.safeZ));
                w.lastZ = p.safeZ;
            }
            out += Format::format("G0 Z{0}\n", R(p.startZ));
            w.lastZ = p.startZ;
            // A general walk that opens with a travel stays at startZ and records that as
            // lastPointZ. With startZ 5 and a first cut at -2 in the same place, the difference
            // makes millingCutPoint plunge.
            const bool staysUp = walk == Walk::General && travel;
            if (differs(p.startZ, pos.z) && !staysUp) {
                appendShortest(out, "G1 Z{} F{}\n", R(pos.z), p.plungeFeedRate);
                w.lastZ = pos.z;
            }
            w.lastX = pos.x;
            w.lastY = pos.y;
            w.lastPointZ = staysUp ? p.startZ : pos.z;
            w.lastFeed = 0.0f;
        }
    }

    // The callback captures neither w nor out and works on the state and text it is handed, so
    // millingStep must carry whatever it needs from point to point in that state.
    walkInBlocks(w, out, next, n,
                 [&g, &p, walk](GcodeWriter &state, std::string &text, std::size_t i) {
                     millingStep(state, text, g, p, walk, i);
                 });
}

// A tool type of -1 takes the laser passes and returns before the tool change, coolant and closing
// calls. A milling path without points still goes through all three.
std::string millingPathText(GcodeWriter &w, const ToolpathGeometry &g, const PathGenParams &p,
                            bool lastToolpath)
{
    std::string out;
    if (p.toolType == -1) {
        millingLaserPasses(w, out, g, p);
        return out;
    }
    laserStopBlock(w, out);
    toolChangeBlock(w, out, p);
    coolantOn(out, p);
    rotaryPresetBlock(out, p);
    startPositionBlock(w, out, p);
    if (!g.positions.empty()) {
        const Walk walk = p.writeRawPoints ? Walk::Drilling
                          : p.helicalArcs  ? Walk::Thread
                                           : Walk::General;
        millingWalk(w, out, g, p, walk);
    }
    closingBlock(w, out, p, lastToolpath);
    return out;
}

} // namespace

std::string GcodeWriter::writeMillingPath(const ToolpathGeometry &geometry,
                                          const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return millingPathText(w, geometry, params, lastToolpath);
    });
}

} // namespace gcode
