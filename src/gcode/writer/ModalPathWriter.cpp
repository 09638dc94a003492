// The modal 3D writer and its two variants: four-axis relief (indexed A) and tangential knife.
#include "GcodeWriter.h"

#include "internal/StopAsk.h"
#include "internal/WriterText.h"

namespace gcode {

using namespace detail;
using toolpath::PathGenParams;

namespace {

// IndexedRotary turns A itself and skips the rotary preset; Knife sends its lifts through emitZ
// and emitXY; only Plain uses the start position block.
enum class ModalVariant { Plain, IndexedRotary, Knife };

// Writes one toolpath and is then dropped. Position, feed and entry values live in the writer and
// outlast this object; entryKnown and the knife angle state belong to this toolpath alone.
class ModalPathText
{
public:
    ModalPathText(GcodeWriter &state, std::string &text, const PathGenParams &params,
                  ModalVariant variant)
        : w(state), out(text), p(params), v(variant)
    {
    }

    // One sweep at the points' own heights. A cut that repeats X and Y writes nothing, even at a
    // new z; the next cut that moves finds lastZ different and adjusts the height first.
    void laserForm(const ToolpathGeometry &g)
    {
        laserStartBlock(w, out);
        if (v != ModalVariant::IndexedRotary)
            rotaryPresetBlock(out, p);
        w.laserStarted = true;
        for (std::size_t i = 0; i < g.positions.size(); ++i) {
            ask.done();
            const glm::vec3 pos = g.positions.at(i);
            const bool travel = isTravel(g.kinds.at(i));
            const bool xy = xyChanged(pos);
            if (i == 0) {
                appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
                if (!travel && differs(pos.z, w.lastZ)) {
                    appendShortest(out, "G1 Z{} F{}\n", R(pos.z), p.plungeFeedRate);
                    w.lastZ = pos.z;
                }
                setPosition(pos);
                w.lastFeed = 0.0f;
                w.lastS = 0.0f;
            } else if (travel && !xy) {
                if (differs(pos.z, w.lastPointZ)) {
                    laserBeamOff(w, out);
                    out += Format::format("G0 Z{0}\n", D(pos.z));
                    w.lastZ = pos.z;
                    w.lastPointZ = pos.z;
                }
            } else if (travel) {
                // Beam off comes before both the Z and the X Y rapid. Clearing lastFeed and lastS
                // makes the next cut state its feed and power again.
                laserBeamOff(w, out);
                if (differs(pos.z, w.lastPointZ)) {
                    out += Format::format("G0 Z{0}\n", D(pos.z));
                    w.lastZ = pos.z;
                }
                appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
                setPosition(pos);
                w.lastFeed = 0.0f;
                w.lastS = 0.0f;
            } else if (xy) {
                // Compares with lastZ, not lastPointZ, because a travel first point records its z
                // without moving there. The Z line carries the plunge feed, so lastFeed is
                // cleared.
                if (differs(pos.z, w.lastZ)) {
                    laserBeamOff(w, out);
                    appendShortest(out, "G0 Z{} F{}\n", R(pos.z), p.plungeFeedRate);
                    w.lastZ = pos.z;
                    w.lastFeed = 0.0f;
                }
                const bool feedDue = differs(w.lastFeed, p.feedRate);
                const bool powerDue = differs(w.lastS, p.spindleSpeed);
                appendShortest(out, "G1 X{} Y{}", R(pos.x), R(pos.y));
                if (powerDue)
                    appendShortest(out, " S{}", R(p.spindleSpeed));
                if (feedDue)
                    appendShortest(out, " F{}", p.feedRate);
                out += '\n';
                if (feedDue)
                    w.lastFeed = p.feedRate;
                if (powerDue)
                    w.lastS = p.spindleSpeed;
                setPosition(pos);
            }
        }
        laserBeamOff(w, out);
    }

    void millingForm(const ToolpathGeometry &g, bool lastToolpath)
    {
        laserStopBlock(w, out);
        toolChangeBlock(w, out, p);
        coolantOn(out, p);
        // Tells firstPoint whether to leave out the spindle start and the safe height. It stays
        // false for the other two variants, which do not call the start position block whatever
        // enableStartPosition says.
        bool startBlockRan = false;
        if (v != ModalVariant::IndexedRotary)
            rotaryPresetBlock(out, p);
        if (v == ModalVariant::Plain) {
            startPositionBlock(w, out, p);
            startBlockRan = p.enableStartPosition;
        }
        if (v == ModalVariant::IndexedRotary)
            indexRotaryAxis(g.rotationAngle);

        // Tab top as a z value: tabHeight 2 over an endDepth of 10 gives -8.
        const float tabTop = p.tabHeight - p.endDepth;
        KnifeAngleState knife;
        for (std::size_t i = 0; i < g.positions.size(); ++i) {
            ask.done();
            const glm::vec3 pos = g.positions.at(i);
            const int marker = g.retractBefore.at(i);
            // Written before the point's own move, so the blade turns while still at the previous
            // position.
            if (v == ModalVariant::Knife)
                knifeAngle(knife, g.knifeAngles.at(i));
            const bool travel = isTravel(g.kinds.at(i));
            const float x = pos.x, y = pos.y, z = pos.z;
            if (i == 0) {
                firstPoint(pos, travel, startBlockRan);
                continue;
            }
            const bool xy = xyChanged(pos);
            if (travel) {
                if (xy && differs(z, w.lastPointZ)) {
                    lift(pos);
                } else if (xy && !differs(w.lastPointZ, tabTop)) {
                    // Tab hop: the tool stays down at the tab top.
                    if (differs(w.lastFeed, p.feedRate)) {
                        appendShortest(out, "G1 X{} Y{} F{}\n", R(x), R(y), p.feedRate);
                        w.lastFeed = 0.0f;
                    } else {
                        appendShortest(out, "G1 X{} Y{} \n", R(x), R(y));
                    }
                    setPosition(pos);
                } else if (xy) {
                    lift(pos);
                } else if (z > w.lastPointZ) {
                    if (v == ModalVariant::Knife)
                        w.emitZ(out, z);
                    else
                        appendShortest(out, "G0 Z{}\n", D(z));
                    setPosition(pos);
                }
                continue;
            }
            if (marker == 1) {
                if (v == ModalVariant::Knife) {
                    w.emitZ(out, p.startZ);
                } else {
                    appendShortest(out, "G0 Z{}\n", R(p.startZ));
                    w.lastZ = p.startZ;
                }
            }
            if (!xy) {
                // Same point as before: it plunges only if a lift has left lastZ elsewhere, for
                // instance at startZ after a marker. A true duplicate writes nothing.
                if (!differs(z, w.lastPointZ)) {
                    if (differs(z, w.lastZ))
                        plunge(z);
                } else {
                    plunge(z);
                    setPosition(pos);
                }
            } else if (!differs(z, w.lastPointZ) && !differs(z, w.lastZ)) {
                feedMove(pos, false);
            } else if (v == ModalVariant::IndexedRotary && entryKnown
                       && z > w.entryDepth + p.stepDown) {
                // Above the first cut of this toolpath the tool moves in air.
                out += "G0";
                // With an entry depth of -3 and a stepDown of 2, cuts above -1 take this rapid.
                // lastFeed stays as it is, since a line without F leaves the feed in force.
                if (differs(x, w.lastX))
                    appendShortest(out, " X{}", R(x));
                if (differs(y, w.lastY))
                    appendShortest(out, " Y{}", R(y));
                appendShortest(out, " Z{}\n", R(z));
                w.lastZ = z;
                setPosition(pos);
            } else {
                feedMove(pos, true);
            }
        }
        closingBlock(w, out, p, lastToolpath);
    }

private:
    bool xyChanged(glm::vec3 pos) const
    {
        return differs(pos.x, w.lastX) || differs(pos.y, w.lastY);
    }

    // Leaves lastZ alone: after a lift lastPointZ is the depth wanted at this spot and lastZ the
    // height the tool waits at, and that difference brings the tool down on the next cut.
    void setPosition(glm::vec3 pos)
    {
        w.lastX = pos.x;
        w.lastY = pos.y;
        w.lastPointZ = pos.z;
    }

    // The knife turns as a feed move: it carries F while no feed is known to be in force, as
    // at the start of a program.
    void knifeAngle(KnifeAngleState &knife, double angle)
    {
        // Built in a separate string because the F word has to go inside the line: pop_back takes
        // off the last character, the newline, and the appended text puts one back. The empty case
        // returns first, as pop_back needs a character to remove.
        std::string line;
        GcodeWriter::emitKnifeAngle(line, knife, angle);
        if (line.empty())
            return;
        if (differs(w.lastFeed, p.feedRate)) {
            line.pop_back();
            appendShortest(line, " F{}\n", p.feedRate);
            w.lastFeed = p.feedRate;
        }
        out += line;
    }

    void indexRotaryAxis(double angle)
    {
        // Two decimals: 45.678 becomes 4568 hundredths and then 45.68.
        const float a = static_cast<float>(
            double(std::roundf(static_cast<float>(angle * 100.0))) / 100.0);
        // Turn the part only at the safe height, and never as a feed move without a feed.
        out += Format::format("G0 Z{0}\n", R(p.safeZ));
        w.lastZ = p.safeZ;
        appendShortest(out, "G1 A{} ", a);
        if (differs(w.lastFeed, p.feedRate)) {
            appendShortest(out, "F{} ", p.feedRate);
            w.lastFeed = p.feedRate;
        }
        out += '\n';
    }

    void firstPoint(glm::vec3 pos, bool travel, bool startBlockRan)
    {
        appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
        if (!startBlockRan) {
            spindleStart(w, out, p);
            out += Format::format("G0 Z{0}\n", R(p.safeZ));
        }
        out += Format::format("G0 Z{0}\n", R(p.startZ));
        w.lastZ = p.startZ;
        // A travel first point stays at startZ and leaves entryKnown false. No other place sets
        // it, so the rapids through air are then off for the whole toolpath.
        if (!travel) {
            if (differs(p.startZ, pos.z)) {
                appendShortest(out, "G1 Z{} F{}\n", R(pos.z), p.plungeFeedRate);
                w.lastZ = pos.z;
            }
            w.entryDepth = pos.z;
            entryKnown = true;
            w.entryX = pos.x;
            w.entryY = pos.y;
            w.entryZ = pos.z;
        }
        setPosition(pos);
        w.lastFeed = 0.0f;
    }

    void lift(glm::vec3 pos)
    {
        if (v == ModalVariant::Knife) {
            w.emitZ(out, p.startZ);
            w.emitXY(out, glm::vec2(pos.x, pos.y), false);
        } else {
            appendShortest(out, "G0 Z{}\n", R(p.startZ));
            w.lastZ = p.startZ;
            appendShortest(out, "G0 X{} Y{}\n", R(pos.x), R(pos.y));
        }
        setPosition(pos);
        w.lastFeed = 0.0f;
        // Coming back over the entry spot at a new depth moves the reference along. An entry depth
        // of -2 and a return at -4, with a stepDown of 2, shift the limit for rapids from 0 down
        // to -2.
        if (!differs(pos.x, w.entryX) && !differs(pos.y, w.entryY))
            w.entryDepth = pos.z;
    }

    // The plunge feed is in force afterwards, so lastFeed is cleared. The caller records the
    // point, unless lastPointZ already equals z.
    void plunge(float z)
    {
        fastApproach(w, out, p, z);
        appendShortest(out, "G1 Z{} F{}\n", R(z), p.plungeFeedRate);
        w.lastZ = z;
        w.lastFeed = 0.0f;
    }

    // Callers come here only when X or Y has changed, so at least one axis word follows G1. Moves
    // with Z run at the cutting feed too, which is why lastFeed can be set to it on every call.
    void feedMove(glm::vec3 pos, bool withZ)
    {
        out += "G1";
        if (differs(pos.x, w.lastX))
            appendShortest(out, " X{}", R(pos.x));
        if (differs(pos.y, w.lastY))
            appendShortest(out, " Y{}", R(pos.y));
        if (withZ)
            appendShortest(out, " Z{}", R(pos.z));
        if (differs(w.lastFeed, p.feedRate))
            appendShortest(out, " F{}", p.feedRate);
        out += '\n';
        if (withZ)
            w.lastZ = pos.z;
        w.lastFeed = p.feedRate;
        setPosition(pos);
    }

    GcodeWriter &w;
    std::string &out;
    const PathGenParams &p;
    const ModalVariant v;
    // Members are initialised in the order declared, so w has to stay above this line.
    StopAsk ask{w.job};
    // The entry depth is only trusted once this toolpath has set it.
    bool entryKnown = false;
};

// Tool type -1 picks the laser form for any variant; lastToolpath has no effect there.
std::string modalPathText(GcodeWriter &w, const ToolpathGeometry &g, const PathGenParams &p,
                          bool lastToolpath, ModalVariant variant)
{
    std::string out;
    ModalPathText text(w, out, p, variant);
    if (p.toolType == -1)
        text.laserForm(g);
    else
        text.millingForm(g, lastToolpath);
    return out;
}

} // namespace

// modalPathText gets the writer passed to the callback, not this object, so both the state changes
// and the text go through commitOnSuccess.
std::string GcodeWriter::writeModalPath(const ToolpathGeometry &geometry,
                                        const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return modalPathText(w, geometry, params, lastToolpath, ModalVariant::Plain);
    });
}

// In the milling form one angle holds for the whole toolpath: rotationAngle is written once, ahead
// of the first point.
std::string GcodeWriter::writeIndexedRotaryPath(const ToolpathGeometry &geometry,
                                                const PathGenParams &params, bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return modalPathText(w, geometry, params, lastToolpath, ModalVariant::IndexedRotary);
    });
}

// The milling form reads knifeAngles at each point, so the list must be at least as long as
// positions; at() throws otherwise.
std::string GcodeWriter::writeTangentialKnifePath(const ToolpathGeometry &geometry,
                                                  const PathGenParams &params,
                                                  bool lastToolpath)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return modalPathText(w, geometry, params, lastToolpath, ModalVariant::Knife);
    });
}

} // namespace gcode
