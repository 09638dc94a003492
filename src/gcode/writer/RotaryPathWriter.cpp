// Rotary relief writer: X, radial Z and A, with three thinning passes over the moves, which
// are kept as the numbers to print and printed once.
#include "GcodeWriter.h"

#include "internal/RotaryThinning.h"
#include "internal/StopAsk.h"
#include "internal/WriterText.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace gcode {

using namespace detail;
using toolpath::PathGenParams;

namespace {

// Any value below -1 means the next moving feed line must state its F; otherwise feedMarker holds
// the factor last written.
constexpr double kFeedRepeat = -99999.0;
constexpr double kAfterRapid = -99999999.0;

struct RotaryPoint
{
    float x = 0.0f;
    float z = 0.0f; // signed distance from the axis
    double a = 0.0; // degrees
};

// Distance from the X axis, signed by the flag: y 3 and z 4 give 5, or -5.
float radialHeight(glm::vec3 pos, bool negative)
{
    const float r = std::sqrt(pos.y * pos.y + pos.z * pos.z);
    return negative ? -r : r;
}

bool flagAt(const ToolpathGeometry &g, std::size_t i)
{
    return !g.negativeRadius.empty() && g.negativeRadius.at(i) != 0;
}

// Narrowed the same way as rx and rz, so the exact == tests against writtenX and writtenZ compare
// like with like.
float roundedFloat(double v) { return static_cast<float>(R(v)); }

// Header and first point go straight into the text; the later points become moves, which are
// thinned and then printed. An empty geometry gives only the header and the closing lines.
std::string rotaryPathText(GcodeWriter &w, const ToolpathGeometry &g, const PathGenParams &p)
{
    std::string out;
    laserStopBlock(w, out);
    if (w.currentTool != p.toolNumber) {
        if (w.currentTool != -1)
            out += "M5\n";
        toolChangeComment(w, out, p);
        w.currentTool = p.toolNumber;
        coolantOn(out, p);
        out += "G92.4 A0 R0\n";
    }

    const std::size_t n = g.positions.size();
    // A angles are signed thousandths of a degree.
    auto angleAt = [&](std::size_t i) { return double(g.aAngles.at(i)) / 1000.0; };
    // No list means a factor of 1; with a feedRate of 1000, a factor of 1.5 asks for 1500.
    auto factorAt = [&](std::size_t i) { return g.feedFactors.empty() ? 1.0 : g.feedFactors.at(i); };

    std::vector<RotaryMove> moves;
    moves.reserve(n);
    // Values of the last point kept. Points dropped below do not touch them, so small differences
    // add up against the same reference instead of slipping through one by one.
    float writtenX = 0.0f, writtenZ = 0.0f;
    double lastA = 0.0;
    double feedMarker = kFeedRepeat;
    float firstZ = 0.0f;
    double startA = 0.0;

    StopAsk ask(w.job);
    for (std::size_t i = 0; i < n; ++i) {
        ask.done();
        const glm::vec3 pos = g.positions.at(i);
        const double a = angleAt(i);
        const bool travel = isTravel(g.kinds.at(i));
        const bool negative = flagAt(g, i);
        const double factor = factorAt(i);
        const RotaryPoint pt{pos.x, radialHeight(pos, negative), a};

        if (i == 0) {
            if (p.forPreview) {
                if (p.enableStartPosition)
                    out += Format::format("G0 X{0} Y{1} Z{2}\n", R(p.startX), R(p.startY),
                                          R(p.safeZ));
                else
                    out += Format::format("G0 X{0} Y{1} Z{2}\n", R(pos.x), R(pos.y), R(pos.z));
                out += Format::format("S{0} M3\n", p.spindleSpeed);
            } else if (p.enableStartPosition) {
                out += Format::format("G0 X{0}\n", R(p.startX));
                out += Format::format("G0 Y{0}\n", R(p.startY));
                out += Format::format("S{0} M3\n", p.spindleSpeed);
                out += Format::format("G0 Z{0}\n", R(p.safeZ));
            } else {
                out += Format::format("S{0} M3\n", p.spindleSpeed);
                out += Format::format("G0 Z{0}\n", R(p.safeZ));
            }
            w.lastS = p.spindleSpeed;
            // X, Y and A are set before Z goes down. Y is held at 0 because Z is the distance from
            // the axis and A supplies the turn.
            appendShortest(out, "G0 X{}\n", R(pt.x));
            appendShortest(out, "G0 Y{}\n", 0);
            appendShortest(out, "G0 A{}\n", pt.a);
            appendShortest(out, "G1 Z{} F{}\n", R(pt.z), p.plungeFeedRate);
            writtenX = roundedFloat(pt.x);
            writtenZ = roundedFloat(pt.z);
            firstZ = writtenZ;
            lastA = pt.a;
            startA = pt.a;
            feedMarker = kFeedRepeat;
            w.lastX = pos.x;
            w.lastY = pos.y;
            w.lastPointZ = pos.z;
            w.lastFeed = p.plungeFeedRate;
            w.lastZ = pt.z;
            continue;
        }

        const double dx = R(pt.x), dz = R(pt.z);
        const float rx = static_cast<float>(dx), rz = static_cast<float>(dz);
        // Guards the reads at i - 2 and i + 2: with six points only 2 and 3 qualify. Adding to i
        // avoids n - 3, which would wrap round for short paths.
        const bool inner = i >= 2 && i + 3 <= n;
        if (inner) {
            const glm::vec3 q = g.positions.at(i + 2);
            const float qx = roundedFloat(q.x);
            // Points inside a pure rotation, except those at whole turns.
            const float zq = radialHeight(q, flagAt(g, i + 1));
            // Hundredths of a degree, cut off: 720.004 gives 72000, a multiple of 36000, and is
            // kept, while 725.5 gives 72550 and may go.
            const auto hundredths = static_cast<long long>(a * 100.0);
            if (rx == writtenX && std::fabs(writtenZ - pt.z) <= 0.05f && qx == rx
                && std::fabs(writtenZ - zq) <= 0.05f && hundredths % 36000 != 0)
                continue;
            // Repeated positions along a monotonic turn.
            const float zq2 = roundedFloat(radialHeight(q, !travel));
            // Keeps the points where A reverses: 20 between 10 and 30 may go, but 30 between 10
            // and 20 stays.
            const double before = angleAt(i - 2), after = angleAt(i + 2);
            const bool monotonic = (before <= a && a <= after) || (before >= a && a >= after);
            if (rx == writtenX && rz == writtenZ && qx == rx && zq2 == rz && monotonic) {
                w.lastX = pos.x;
                w.lastY = pos.y;
                w.lastPointZ = pos.z;
                w.lastFeed = p.feedRate;
                w.lastZ = pos.z;
                continue;
            }
        }

        const bool xChanged = !(rx == writtenX);
        const bool zChanged = !(rz == writtenZ);
        const double da = R(pt.a);
        const bool aChanged = !(da == R(lastA));
        RotaryMove move;
        move.rapid = travel;
        if (xChanged) {
            move.words |= RotaryMove::X;
            move.x = dx;
        }
        if (zChanged) {
            move.words |= RotaryMove::Z;
            move.z = dz;
        }
        if (aChanged) {
            move.words |= RotaryMove::A;
            move.a = da;
        }
        auto feed = [&](double value) {
            move.words |= RotaryMove::F;
            move.f = value;
        };
        if (travel) {
            feedMarker = kAfterRapid;
        } else if (zChanged && !xChanged && !aChanged) {
            // A pure Z move uses the plunge feed, and the marker then brings the cutting feed back
            // on the next move.
            feed(R(p.plungeFeedRate));
            feedMarker = kFeedRepeat;
        } else if (feedMarker < -1.0) {
            // A point that changes no axis writes no F of its own; the marker stays negative and
            // the feed waits for the next real move.
            if (!xChanged && !zChanged && !aChanged) {
                feedMarker = kFeedRepeat;
            } else {
                feed(R(double(p.feedRate) * factor));
                feedMarker = factor;
            }
        } else if (!(R(factor) == R(feedMarker))) {
            feed(R(double(p.feedRate) * factor));
            feedMarker = factor;
        }
        // Without words there is no line to print, but the state below still advances.
        if (move.words != 0)
            moves.push_back(move);
        writtenX = rx;
        writtenZ = rz;
        lastA = pt.a;
        w.lastX = pos.x;
        w.lastY = pos.y;
        w.lastPointZ = pos.z;
        w.lastFeed = p.feedRate;
        w.lastZ = pos.z;
    }

    // Each pass is a few milliseconds a million moves.
    ask.now();
    // Thinning runs on the numbers, before any of these lines exist as text, and the closing code
    // below reads the same list afterwards.
    thinPureXMoves(moves);
    ask.now();
    thinClearanceMoves(moves, p.safeZ);
    ask.now();
    thinRapidRuns(moves, double(p.safeZ), double(firstZ));
    ask.now();
    // About twenty characters a line.
    out.reserve(out.size() + moves.size() * 24 + 64);
    for (const RotaryMove &move : moves) {
        ask.done();
        appendRotaryMove(out, move);
    }

    // Up to the safe height first; the turn and the Y move below rely on it.
    out += Format::format("G0 Z{0}\n", D(p.safeZ));
    w.lastZ = p.safeZ;
    // The rings wound A on a turn each: clear of the part, it turns back to the same angle
    // within one turn, so the next program or tool starts near zero.
    double woundA = R(startA);
    // The last A word in the list decides; the start angle counts only when no move carries one.
    for (const RotaryMove &move : moves)
        if (move.has(RotaryMove::A))
            woundA = move.a;
    // fmod keeps the sign: 725 returns to 5 and -725 to -5. Anything under one turn writes
    // nothing.
    if (std::abs(woundA) >= 360.0)
        appendShortest(out, "G0 A{}\n", R(std::fmod(woundA, 360.0)));
    // Half the Y Z diagonal reaches the corners of the cross-section: 60 by 80 gives 50, so Y goes
    // to 55.
    const float halfDiagonal =
        0.5f * std::sqrt(w.gridSize.y * w.gridSize.y + w.gridSize.z * w.gridSize.z);
    out += Format::format("G0 Y{0}\n", D(halfDiagonal) + 5.0);
    if (p.coolant)
        out += "M9\n";
    return out;
}

} // namespace

std::string GcodeWriter::writeRotaryPath(const ToolpathGeometry &geometry,
                                         const PathGenParams &params)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return rotaryPathText(w, geometry, params);
    });
}

} // namespace gcode
