/*
 * Appends the G-code blocks that frame a toolpath (laser on and off, tool change, start, approach,
 * close) and the single moves between them. Text goes to out, while GcodeWriter remembers what the
 * program last set, such as tool, S and position. Blocks compare against that memory to leave out
 * repeated words and update it beside the line they write, so the two must change together.
 * Functions that take the writer as const leave this to their caller. sameAs compares two such
 * memories, which decides whether text written ahead may be used.
 */
#include "internal/WriterText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace gcode::detail {

void laserStartBlock(GcodeWriter &w, std::string &out)
{
    // The flag is only read here, so the block is written again on each call until something sets
    // it.
    if (w.laserStarted)
        return;
    out += "M321\nG0 Z0\n";
    // A spindle speed still in force would fire the beam at M3, before the first rapid.
    if (differs(w.lastS, 0.0f)) {
        out += "G1 S0\n";
        w.lastS = 0.0f;
    }
    out += "M3\n";
}

void rotaryPresetBlock(std::string &out, const toolpath::PathGenParams &p)
{
    // An angle of -1 or below means no preset. The axis is lifted 2 above the safe height before A
    // is redefined: safeZ 5 gives "G0 Z7".
    if (p.pathAngle > -1.0) {
        appendShortest(out, "G0 Z{}\n", R(p.safeZ + 2.0f));
        appendShortest(out, "G92.4 A{} R0\n", R(p.pathAngle));
    }
}

void laserStopBlock(GcodeWriter &w, std::string &out)
{
    if (w.laserStarted)
        out += "M5\nM322\n";
    w.laserStarted = false;
}

bool laserBeamOff(GcodeWriter &w, std::string &out)
{
    if (!differs(w.lastS, 0.0f))
        return false;
    out += "G1 S0\n";
    w.lastS = 0.0f;
    return true;
}

void toolChangeComment(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p)
{
    out += '\n';
    out += Format::format("; T{0}-{1}\n", p.toolNumber, commentSafe(p.toolName));
    out += '\n';
    out += Format::format("T{0} M6\n", p.toolNumber);
    out += Format::format("G0 Z{0}\n", R(p.safeZ));
    w.lastZ = p.safeZ;
}

void toolChangeBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p)
{
    if (w.currentTool == p.toolNumber)
        return;
    // -1 stands for no tool yet, so the first tool change has no spindle to stop.
    if (w.currentTool != -1)
        out += "M5\n";
    toolChangeComment(w, out, p);
    w.currentTool = p.toolNumber;
    // M5 stopped the spindle, so the remembered speed is cleared. Without this, a new tool with
    // the same speed as the old one would get no "S.. M3" from spindleStart.
    w.lastS = 0.0f;
}

void coolantOn(std::string &out, const toolpath::PathGenParams &p)
{
    if (p.coolant)
        out += "M7\n";
}

void spindleStart(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p)
{
    if (differs(w.lastS, p.spindleSpeed)) {
        out += Format::format("S{0} M3\n", p.spindleSpeed);
        w.lastS = p.spindleSpeed;
    }
}

// Moves in XY first, starts the spindle there and only then goes to the safe height. All
// remembered positions are set, so that the next emitXY or emitZ measures its change from this
// point.
void startPositionBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p)
{
    if (!p.enableStartPosition)
        return;
    out += Format::format("G0 X{0} Y{1}\n", R(p.startX), R(p.startY));
    spindleStart(w, out, p);
    out += Format::format("G0 Z{0}\n", R(p.safeZ));
    w.lastX = p.startX;
    w.lastY = p.startY;
    w.lastPointZ = p.safeZ;
    w.lastZ = p.safeZ;
}

void closingBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p,
                  bool lastToolpath)
{
    // Between toolpaths the tool goes to startZ; after the last one it goes to safeZ.
    const float height = lastToolpath ? p.safeZ : p.startZ;
    out += Format::format("G0 Z{0}\n", D(height));
    w.lastZ = height;
    if (p.coolant)
        out += "M9\n";
}

void fastApproach(const GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p,
                  float z)
{
    // With stepDown 1, lastZ 10 and z 2 the drop of 8 exceeds 2, so the line goes to Z4 and the
    // rest is left to the caller's own plunge. lastZ still holds 10 afterwards.
    const float twice = 2.0f * p.stepDown;
    if (w.lastZ - z > twice)
        appendShortest(out, "G1 Z{} F{}\n", R(z + twice), 1000);
}

glm::dvec2 arcCentreOffset(double sx, double sy, double ex, double ey, double cx, double cy)
{
    const double dx = ex - sx, dy = ey - sy;
    const double chord2 = dx * dx + dy * dy;
    // The centre is projected onto the perpendicular bisector of the chord, t being its distance
    // from the midpoint in chord lengths. From (0, 0) to (2, 0) about (1.1, 1), t is 0.5, the
    // centre becomes (1, 1) and I, J are 1, 1. A full circle has no chord to divide by and keeps
    // its centre.
    if (chord2 > 0.0) {
        const double mx = (sx + ex) / 2.0, my = (sy + ey) / 2.0;
        const double t = ((cx - mx) * -dy + (cy - my) * dx) / chord2;
        cx = mx - dy * t;
        cy = my + dx * t;
    }
    return {std::round((cx - sx) * 10000.0) / 10000.0, std::round((cy - sy) * 10000.0) / 10000.0};
}

} // namespace gcode::detail

namespace gcode {

using namespace detail;

void GcodeWriter::emitXY(std::string &out, glm::vec2 point, bool force) const
{
    // Compares the values as they would be printed, so a change lost in rounding writes nothing.
    // The negated equality lets a NaN count as a change. lastX and lastY are not updated here; the
    // caller must do it.
    const bool writeX = force || !(roundWrittenSingle(lastX) == roundWrittenSingle(point.x));
    const bool writeY = force || !(roundWrittenSingle(lastY) == roundWrittenSingle(point.y));
    if (!writeX && !writeY)
        return;
    out += "G0";
    if (writeX)
        appendShortest(out, " X{}", roundWrittenSingle(point.x));
    if (writeY)
        appendShortest(out, " Y{}", roundWrittenSingle(point.y));
    out += '\n';
}

void GcodeWriter::emitZ(std::string &out, float z)
{
    // When the line is skipped lastZ keeps the height last written, so a series of tiny steps adds
    // up until it shows in the rounded value.
    if (roundWrittenSingle(lastZ) == roundWrittenSingle(z))
        return;
    appendShortest(out, "G0 Z{}\n", roundWrittenSingle(z));
    lastZ = z;
}

void GcodeWriter::emitKnifeAngle(std::string &out, KnifeAngleState &state, double angle)
{
    // Rounds before comparing: 12.341 after 12.344 is 12.34 again and writes nothing. Angles are
    // not wrapped, so 0 and 360 count as different.
    const double v = std::round(angle * 100.0) / 100.0;
    if (state.hasPrevious && std::fabs(v - state.previous) < 1e-9)
        return;
    state.hasPrevious = true;
    state.previous = v;
    appendShortest(out, "G1 C{}\n", v);
}

} // namespace gcode

namespace gcode {

namespace {

// Unlike ==, this finds a NaN equal to the same NaN and tells 0 from -0, so equal states lead to
// the same text.
bool sameBits(float a, float b)
{
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace

// walkInBlocks takes a block written ahead only when this holds. A new field that influences the
// written text must be added here, or a block started from a different state would be accepted.
// The job is left out because the helpers' copies carry none.
bool GcodeWriter::sameAs(const GcodeWriter &b) const
{
    return currentTool == b.currentTool && sameBits(lastS, b.lastS) && sameBits(lastZ, b.lastZ) &&
           sameBits(lastFeed, b.lastFeed) && sameBits(lastX, b.lastX) && sameBits(lastY, b.lastY) &&
           sameBits(lastPointZ, b.lastPointZ) && laserStarted == b.laserStarted &&
           sameBits(entryX, b.entryX) && sameBits(entryY, b.entryY) && sameBits(entryZ, b.entryZ) &&
           sameBits(entryDepth, b.entryDepth) && sameBits(gridSize.x, b.gridSize.x) &&
           sameBits(gridSize.y, b.gridSize.y) && sameBits(gridSize.z, b.gridSize.z) &&
           fitThreads == b.fitThreads;
}

} // namespace gcode
