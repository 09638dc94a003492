#include "GcodeMotionParser.h"

#include "../text/GcodeError.h"
#include "../text/GcodeNumbers.h"
#include "GcodeViewer.h"
#include "../internal/GcodeKeys.h"
#include "internal/CannedCycle.h"
#include "internal/GcodeText.h"
#include "internal/GcodeWords.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Largest chord deviation of the arc pieces, mm.
constexpr double kArcTolerance = 0.01;
// An arc is cut into at most this many chords: beyond it the tolerance above would need more
// points than any machine radius calls for, and a huge R must not cost unbounded memory.
constexpr double kMaxArcChords = 10000;
// G, M and T numbers are integers far below this.
constexpr double kMaxCodeNumber = 1.0e6;
// Drilling-cycle repeats (L): each makes three points.
constexpr double kMaxRepeatCount = CannedCycle::kMaxRepeats;
constexpr std::size_t kMaxNotes = 100;

// Axes named on a G28 or G30 line.
constexpr int kHomeX = 1;
constexpr int kHomeY = 2;
constexpr int kHomeZ = 4;
constexpr int kHomeA = 8;

// What a non-modal code makes of the axis words of its line.
enum AxisUse
{
    AxisMove = 0,
    AxisIgnored = 1,    // G4, G10, G28, G30: dwell and parameter words, or a home waypoint
    AxisSetPosition = 2 // G92: the current position takes the given values
};

bool isGeometryLetter(char c)
{
    switch (c) {
    case 'A':
    case 'X':
    case 'Y':
    case 'Z':
    case 'I':
    case 'J':
    case 'K':
    case 'R':
        return true;
    default:
        return false;
    }
}

bool isCodeLetter(char c)
{
    return c == 'G' || c == 'M' || c == 'T' || c == 'L';
}

// The axis of a word letter, or null.
double GcodeAxes::*axisOf(char letter)
{
    switch (letter) {
    case 'X':
        return &GcodeAxes::x;
    case 'Y':
        return &GcodeAxes::y;
    case 'Z':
        return &GcodeAxes::z;
    case 'A':
        return &GcodeAxes::a;
    default:
        return nullptr;
    }
}

GcodeAxes sum(const GcodeAxes &p, const GcodeAxes &q)
{
    return GcodeAxes{p.x + q.x, p.y + q.y, p.z + q.z, p.a + q.a};
}

GcodeAxes difference(const GcodeAxes &p, const GcodeAxes &q)
{
    return GcodeAxes{p.x - q.x, p.y - q.y, p.z - q.z, p.a - q.a};
}

bool isLinearMode(int mode)
{
    return mode == 0 || mode == 1 || mode == 38;
}

// The two in-plane coordinates and the straight axis of a plane.
double planeFirst(const GcodeAxes &p, int plane)
{
    return plane == 2 ? p.y : p.x;
}

double planeSecond(const GcodeAxes &p, int plane)
{
    return plane == 0 ? p.y : p.z;
}

double planeLinear(const GcodeAxes &p, int plane)
{
    return plane == 0 ? p.z : plane == 1 ? p.y : p.x;
}

GcodeAxes planePoint(int plane, double first, double second, double linear, double a)
{
    GcodeAxes p;
    p.a = a;
    if (plane == 0) {
        p.x = first;
        p.y = second;
        p.z = linear;
    } else if (plane == 1) {
        p.x = first;
        p.z = second;
        p.y = linear;
    } else {
        p.y = first;
        p.z = second;
        p.x = linear;
    }
    return p;
}

} // namespace

GcodeMotionParser::GcodeMotionParser()
{
    reset();
}

void GcodeMotionParser::reset()
{
    points.clear();
    toolShapes.clear();
    toolpaths.clear();
    stockLength = stockWidth = stockHeight = -1;
    bounds = BoundingBox();
    rotaryAxisSeen = false;
    movingLines = {};
    skippedLines = 0;
    notes.clear();
    noteCount = 0;
    current = target = delta = GcodeAxes();
    arcOffsetI = arcOffsetJ = arcOffsetK = 0;
    radius = 0;
    retractLevel = 0;
    peckDepth = 0;
    unitScale = 1.0;
    spindle = 0;
    repeatCount = 1;
    tool = 0;
    motionMode = 0;
    absolute = true;
    arcCentreAbsolute = false;
    returnToInitial = true;
    plane = 0;
    lastPoint = GcodeAxes{-10000, -10000, -10000, 0};
    m_axisUse = AxisMove;
    m_homeAfterLine = false;
    m_positionOffset = GcodeAxes();
    m_savedPositionOffset = GcodeAxes();
    m_workOffsets.fill(GcodeAxes());
    m_workOffset = 0;
}

bool GcodeMotionParser::parseProgram(std::istream &in)
{
    reset();
    GcodeText::LineReader reader(in);
    std::string_view line;
    std::int64_t number = 0;
    while (reader.next(line)) {
        ++number;
        const std::int32_t lineNumber = number > INT32_MAX ? INT32_MAX : std::int32_t(number);
        if (reader.truncated())
            skip(lineNumber,
                 "line longer than " + std::to_string(GcodeText::kMaxLineLength) + " bytes");
        else
            interpretLine(line, lineNumber);
    }
    return !reader.failed();
}

void GcodeMotionParser::skip(std::int32_t lineNumber, const std::string &why)
{
    ++skippedLines;
    ++noteCount;
    if (notes.size() < kMaxNotes)
        notes.push_back("line " + std::to_string(lineNumber) + ": skipped: " + why);
}

void GcodeMotionParser::interpretLine(std::string_view line, std::int32_t lineNumber)
{
    if (line.empty())
        return;
    if (line.size() > GcodeText::kMaxLineLength) {
        skip(lineNumber,
             "line longer than " + std::to_string(GcodeText::kMaxLineLength) + " bytes");
        return;
    }
    m_lineNumber = lineNumber;
    switch (line.front()) {
    case '%':
    case '#':
        return;
    case ';':
        interpretComment(line, lineNumber);
        return;
    default:
        // A line that opens with a comment in parentheses may still carry words after it.
        interpretGcode(line, lineNumber);
    }
}

void GcodeMotionParser::interpretComment(std::string_view line, std::int32_t lineNumber)
{
    try {
        if (GcodeText::startsWith(line, GcodeKeys::kToolCommentPrefix) && line.size() > 3 &&
            line[3] >= '0' && line[3] <= '9') {
            // "; T<number>-<name>": the whole number, and the diameter the name begins with.
            std::size_t end = 3;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9')
                ++end;
            const int number = GcodeText::intOrThrow(line.substr(3, end - 3), lineNumber);
            const std::size_t dash = line.find('-');
            const float diameter = GcodeText::floatOrThrow(
                dash == std::string_view::npos ? std::string_view() : line.substr(dash + 1),
                lineNumber);
            if (toolShapes.find(number) == toolShapes.end()) {
                GcodeToolShape shape;
                shape.kind = 0;
                shape.number = number;
                shape.radius = diameter * 0.5f;
                shape.topRadius = 1.2f;
                shape.height = 10.0f;
                toolShapes[number] = shape;
            }
        } else if (GcodeText::startsWith(line, GcodeKeys::kRecordPrefix)) {
            GcodeViewer::parseHeaderLine(*this, line, lineNumber);
        }
    } catch (const GcodeError &error) {
        skip(lineNumber, std::string("header or tool comment: ") + error.what());
    }
}

void GcodeMotionParser::interpretGcode(std::string_view line, std::int32_t lineNumber)
{
    if (!splitWords(line, lineNumber) || m_words.empty())
        return;

    executeWords(m_words);
    const std::vector<GcodeAxes> &moved = interpolate();
    const float cutting = motionMode != 0 && spindle >= 0.001 ? 1.0f : 0.0f;
    for (const GcodeAxes &p : moved) {
        // A pure A move is a move too: the part turns under the tool.
        if (p.x == lastPoint.x && p.y == lastPoint.y && p.z == lastPoint.z && p.a == lastPoint.a)
            continue;
        lastPoint = p;
        LargePages::growWhenFull(points);
        points.push_back(GcodePathPoint{p.x, p.y, p.z, p.a, cutting, lineNumber, tool});
    }
    // An arc whose end is its start and that has no centre to go round stays in place.
    bool movedAway = false;
    for (const GcodeAxes &p : moved)
        movedAway = movedAway || p.x != current.x || p.y != current.y || p.z != current.z ||
                    p.a != current.a;
    if (movedAway)
        ++movingLines[motionMode == 38 ? 1 : motionMode <= 3 ? std::size_t(motionMode) : 4];
    if (CannedCycle::isCycleMode(motionMode)) {
        for (const GcodeAxes &p : m_cycleFeedEnds)
            bounds.extend(float(p.x), float(p.y), float(p.z));
    } else if (motionMode != 0) {
        for (const GcodeAxes &p : moved)
            bounds.extend(float(p.x), float(p.y), float(p.z));
    }
    finishMotion();
}

bool GcodeMotionParser::splitWords(std::string_view text, std::int32_t lineNumber)
{
    GcodeText::WordFault fault;
    if (!GcodeText::splitWords(text, m_words, fault, m_clean)) {
        const std::string word(fault.word);
        skip(lineNumber,
             "\"" + word + "\"" +
                 (fault.conversion == GcodeText::Conversion::Invalid ? " has no number"
                                                                     : " is out of range"));
        return false;
    }
    for (const GcodeWord &word : m_words) {
        const char letter = word.letter;
        if ((isGeometryLetter(letter) && std::fabs(word.value) > GcodeText::kMaxCoordinate) ||
            (isCodeLetter(letter) && std::fabs(word.value) > kMaxCodeNumber) ||
            (letter == 'L' && std::fabs(word.value) > kMaxRepeatCount)) {
            skip(lineNumber, "\"" + std::string(1, letter) + gcode::gcodeNumber(word.value) +
                                 "\" lies outside any machine");
            return false;
        }
    }
    return true;
}

void GcodeMotionParser::executeWords(const std::vector<GcodeWord> &words)
{
    m_axisUse = AxisMove;
    m_homeAfterLine = false;
    m_homeAxes = 0;
    radius = 0;
    bool rGiven = false;
    double rValue = 0;
    bool qGiven = false;
    double qValue = 0;
    bool setsOffsets = false;
    unitScale = GcodeText::unitScaleAfter(words, unitScale);
    // Modes first, whatever their place on the line: "X1 G91" moves incrementally, as on a
    // controller.
    for (const GcodeWord &word : words) {
        // splitWords keeps G, L, M and T within the int range; other letters may be anything.
        const int n = isCodeLetter(word.letter) ? int(word.value) : 0;
        switch (word.letter) {
        case 'G': {
            const int s = int(std::lround((word.value - n) * 10));
            switch (n) {
            case 17:
            case 18:
            case 19:
                plane = n - 17;
                break;
            case 54:
            case 55:
            case 56:
            case 57:
            case 58:
            case 59: {
                const int index = GcodeText::workOffsetIndex(GcodeText::codeTenths(word.value));
                if (index >= 0)
                    selectWorkOffset(index);
                break;
            }
            case 80:
                motionMode = 0;
                delta.z = 0;
                target.z = current.z;
                break;
            case 90:
            case 91:
                if (s == 0)
                    absolute = n == 90;
                else if (s == 1)
                    arcCentreAbsolute = n == 90;
                break;
            case 98:
            case 99:
                returnToInitial = n == 98;
                break;
            case 4:
                m_axisUse = AxisIgnored;
                break;
            case 10:
                m_axisUse = AxisIgnored;
                setsOffsets = true;
                break;
            case 28:
            case 30:
                m_axisUse = AxisIgnored;
                m_homeAfterLine = true;
                break;
            case 92:
                m_axisUse = s == 0 ? AxisSetPosition : AxisIgnored;
                if (s == 1 || s == 2 || s == 3) {
                    // G92.1 and G92.2 go back to the frame without the offset, G92.1 also
                    // forgetting the saved one; G92.3 brings the saved offset back. The tool
                    // stays where it is.
                    if (s == 1)
                        m_savedPositionOffset = GcodeAxes();
                    const GcodeAxes offset = s == 3 ? m_savedPositionOffset : GcodeAxes();
                    current = sum(current, difference(m_positionOffset, offset));
                    m_positionOffset = offset;
                }
                break;
            case 0:
            case 1:
            case 2:
            case 3:
            case 38:
            case 73:
            case 81:
            case 82:
            case 83:
            case 84:
            case 85:
            case 86:
            case 87:
            case 88:
            case 89:
                motionMode = n;
                break;
            default:
                // Compensation, tool length, work offsets, feed modes and the like leave the
                // motion in force.
                break;
            }
            break;
        }
        case 'L':
            // The L of G10 picks what it sets; it is no repeat count.
            if (!std::any_of(words.begin(), words.end(), [](const GcodeWord &w) {
                    return w.letter == 'G' && int(w.value) == 10;
                }))
                repeatCount = n;
            break;
        case 'M':
            if (n == 321)
                tool = 7;
            break;
        case 'S':
            spindle = word.value;
            break;
        case 'T':
            tool = n;
            break;
        default:
            break;
        }
    }
    if (setsOffsets)
        setWorkOffset(words);
    // A drilling cycle keeps its depth in target and delta for its next hole; any other
    // motion starts from where the tool is.
    if (!CannedCycle::isCycleMode(motionMode)) {
        target = current;
        delta = GcodeAxes();
    }
    m_homeWaypoint = current;
    for (const GcodeWord &word : words) {
        switch (word.letter) {
        case 'A':
            rotaryAxisSeen = true;
            if (m_homeAfterLine) {
                m_homeAxes |= kHomeA;
                m_homeWaypoint.a = word.value + (absolute ? 0.0 : current.a);
            }
            if (m_axisUse == AxisSetPosition) {
                m_positionOffset.a += current.a - word.value;
                m_savedPositionOffset = m_positionOffset;
                current.a = target.a = word.value;
            } else if (m_axisUse == AxisMove) {
                // Degrees in either unit mode.
                target.a = word.value + (absolute ? 0.0 : current.a);
                delta.a = target.a - current.a;
            }
            break;
        case 'X':
        case 'Y':
        case 'Z': {
            double GcodeAxes::*axis = word.letter == 'X'   ? &GcodeAxes::x
                                      : word.letter == 'Y' ? &GcodeAxes::y
                                                           : &GcodeAxes::z;
            const double value = word.value * unitScale;
            if (m_homeAfterLine) {
                m_homeAxes |= word.letter == 'X' ? kHomeX : word.letter == 'Y' ? kHomeY : kHomeZ;
                m_homeWaypoint.*axis = value + (absolute ? 0.0 : current.*axis);
            }
            if (m_axisUse == AxisSetPosition) {
                m_positionOffset.*axis += current.*axis - value;
                m_savedPositionOffset = m_positionOffset;
                current.*axis = target.*axis = value;
                delta.*axis = 0;
            } else if (m_axisUse == AxisMove) {
                target.*axis = value + (absolute ? 0.0 : current.*axis);
                delta.*axis = target.*axis - current.*axis;
            }
            break;
        }
        case 'I':
            arcOffsetI = word.value * unitScale - (arcCentreAbsolute ? current.x : 0.0);
            break;
        case 'J':
            arcOffsetJ = word.value * unitScale - (arcCentreAbsolute ? current.y : 0.0);
            break;
        case 'K':
            arcOffsetK = word.value * unitScale - (arcCentreAbsolute ? current.z : 0.0);
            break;
        case 'R':
            rGiven = true;
            rValue = word.value * unitScale;
            break;
        case 'Q':
            qGiven = true;
            qValue = word.value * unitScale;
            break;
        default:
            break;
        }
    }
    // R is the retract level of a drilling cycle and stays for the cycle; on an arc line it
    // is that arc's radius and nothing more.
    if (qGiven && CannedCycle::isCycleMode(motionMode))
        peckDepth = qValue;
    if (rGiven) {
        if (CannedCycle::isCycleMode(motionMode))
            retractLevel = rValue;
        else
            radius = rValue;
    }
    m_cycleLine = false;
    if (CannedCycle::isCycleMode(motionMode) && m_axisUse == AxisMove) {
        for (const GcodeWord &word : words)
            m_cycleLine = m_cycleLine || word.letter == 'X' || word.letter == 'Y' ||
                          word.letter == 'Z' || word.letter == 'R';
    }
}

const std::vector<GcodeAxes> &GcodeMotionParser::interpolate()
{
    m_interpolated.clear();
    m_interpolatedFeeds.clear();
    m_cycleFeedEnds.clear();
    if (m_axisUse != AxisMove)
        return m_interpolated;
    if (isLinearMode(motionMode)) {
        if (delta.x != 0 || delta.y != 0 || delta.z != 0 || delta.a != 0)
            m_interpolated.push_back(target);
    } else if (motionMode == 2 || motionMode == 3) {
        arcPoints();
    } else if (CannedCycle::isCycleMode(motionMode) && m_cycleLine) {
        cyclePoints();
    }
    // Arcs and the straight motions other than G0 feed; a cycle's points say for themselves.
    m_interpolatedFeeds.resize(m_interpolated.size(), motionMode != 0);
    return m_interpolated;
}

const std::vector<GcodeLineMove> &GcodeMotionParser::lineMoves()
{
    m_lineMoves.clear();
    const std::vector<GcodeAxes> &ends = interpolate();
    for (std::size_t i = 0; i < ends.size(); ++i)
        m_lineMoves.push_back(GcodeLineMove{ends[i], m_interpolatedFeeds[i]});
    if (m_homeAfterLine) {
        m_lineMoves.push_back(GcodeLineMove{m_homeWaypoint, false});
        m_lineMoves.push_back(GcodeLineMove{homedFrom(m_homeWaypoint), false});
    }
    return m_lineMoves;
}

bool GcodeMotionParser::arcCentre(double &first, double &second)
{
    const double s1 = planeFirst(current, plane);
    const double s2 = planeSecond(current, plane);
    if (radius != 0) {
        const double r = std::fabs(radius);
        const double e1 = planeFirst(target, plane);
        const double e2 = planeSecond(target, plane);
        const double d = std::hypot(e1 - s1, e2 - s2);
        // A full circle has no centre in R form, and a radius below half the chord none at all.
        if (!(d > 0) || r < d / 2)
            return false;
        const double h = std::sqrt(r * r - d * d / 4);
        const int mode = plane == 1 ? 5 - motionMode : motionMode;
        // A negative R asks for the long way round: the centre on the other side of the chord.
        const double l = (mode == 2) != (radius < 0) ? -h : h;
        first = (s1 + e1) / 2 + l * -(e2 - s2) / d;
        second = (s2 + e2) / 2 + l * (e1 - s1) / d;
        m_arcRadius = r;
        return std::isfinite(first) && std::isfinite(second);
    }
    const double o1 = plane == 2 ? arcOffsetJ : arcOffsetI;
    const double o2 = plane == 0 ? arcOffsetJ : arcOffsetK;
    first = s1 + o1;
    second = s2 + o2;
    m_arcRadius = std::hypot(o1, o2);
    return true;
}

void GcodeMotionParser::arcPoints()
{
    double c1 = 0;
    double c2 = 0;
    if (arcCentre(c1, c2) && m_arcRadius > 1e-9) {
        // Seen from +Y the XZ plane turns the other way.
        const bool clockwise = (plane == 1 ? 5 - motionMode : motionMode) == 2;
        const double a0 =
            std::atan2(planeSecond(current, plane) - c2, planeFirst(current, plane) - c1);
        double a1 = std::atan2(planeSecond(target, plane) - c2, planeFirst(target, plane) - c1);
        const double rho = 1 - kArcTolerance / m_arcRadius;
        double step = rho <= 0 ? kPi / 4 : std::min(2 * std::acos(rho), kPi / 4);
        if (clockwise && a0 - 1e-10 <= a1)
            a1 -= 2 * kPi;
        else if (!clockwise && a1 <= a0 + 1e-10)
            a1 += 2 * kPi;
        const double sweep = std::fabs(a1 - a0);
        if (sweep / step > kMaxArcChords) {
            step = sweep / kMaxArcChords;
            ++noteCount;
            if (notes.size() < kMaxNotes)
                notes.push_back("line " + std::to_string(m_lineNumber) + ": arc cut into " +
                                std::to_string(int(kMaxArcChords)) +
                                " chords, coarser than the tolerance");
        }
        const double l0 = planeLinear(current, plane);
        const double l1 = planeLinear(target, plane);
        const double sign = clockwise ? -1.0 : 1.0;
        for (int k = 1;; ++k) {
            const double theta = a0 + sign * k * step;
            if (clockwise ? !(theta > a1) : !(theta < a1))
                break;
            m_interpolated.push_back(planePoint(
                plane, c1 + m_arcRadius * std::cos(theta), c2 + m_arcRadius * std::sin(theta),
                l0 + (theta - a0) * (l1 - l0) / (a1 - a0), current.a));
        }
    }
    m_interpolated.push_back(target);
}

GcodeMotionParser::CycleLine GcodeMotionParser::cycleLine() const
{
    CycleLine line;
    if (absolute) {
        line.r = retractLevel;
        line.bottom = target.z;
    } else {
        line.r = current.z + retractLevel;
        line.bottom = line.r + delta.z;
    }
    line.clear = CannedCycle::clearLevel(returnToInitial, current.z, line.r);
    CannedCycle::lineBudget(absolute ? 1 : std::max(repeatCount, 0), line.holes,
                            line.feedsPerHole);
    return line;
}

void GcodeMotionParser::cyclePoints()
{
    const CycleLine line = cycleLine();
    m_interpolated.push_back(current);
    m_interpolatedFeeds.push_back(false);
    // A tool below the R plane rises to it before travelling; above it, it travels where it is.
    double travel = current.z;
    if (travel < line.r) {
        m_interpolated.push_back(GcodeAxes{current.x, current.y, line.r, current.a});
        m_interpolatedFeeds.push_back(false);
        travel = line.r;
    }
    CannedCycle::Hole hole;
    hole.mode = motionMode;
    hole.r = line.r;
    hole.bottom = line.bottom;
    hole.clear = line.clear;
    hole.peck = peckDepth;
    std::vector<CannedCycle::Step> steps;
    for (int k = 1; k <= line.holes; ++k) {
        const double x = current.x + k * delta.x;
        const double y = current.y + k * delta.y;
        m_interpolated.push_back(GcodeAxes{x, y, travel, current.a});
        m_interpolatedFeeds.push_back(false);
        steps.clear();
        CannedCycle::appendHole(hole, x, y, travel, line.feedsPerHole, steps);
        for (const CannedCycle::Step &step : steps) {
            const GcodeAxes p{step.x, step.y, step.z, current.a};
            m_interpolated.push_back(p);
            m_interpolatedFeeds.push_back(step.feed);
            // Only the feed moves cut: the plunge, and the way out of the cycles that feed out.
            if (step.feed)
                m_cycleFeedEnds.push_back(p);
        }
        travel = line.clear;
    }
}

GcodeAxes GcodeMotionParser::homedFrom(const GcodeAxes &from) const
{
    // The axis words name the axes that go home (by way of the point they give, which leaves
    // no trace in the end position); without any, every axis goes. Home lies outside the G92
    // shift and the work offset.
    const int axes = m_homeAxes == 0 ? kHomeX | kHomeY | kHomeZ | kHomeA : m_homeAxes;
    const GcodeAxes home =
        difference(GcodeAxes(), sum(m_positionOffset, m_workOffsets[std::size_t(m_workOffset)]));
    GcodeAxes to = from;
    if (axes & kHomeX)
        to.x = home.x;
    if (axes & kHomeY)
        to.y = home.y;
    if (axes & kHomeZ)
        to.z = home.z;
    if (axes & kHomeA)
        to.a = home.a;
    return to;
}

void GcodeMotionParser::selectWorkOffset(int index)
{
    // The tool stays where it is; its coordinates change with the origin.
    current = sum(current, difference(m_workOffsets[std::size_t(m_workOffset)],
                                      m_workOffsets[std::size_t(index)]));
    target = current;
    m_workOffset = index;
}

void GcodeMotionParser::setWorkOffset(const std::vector<GcodeWord> &words)
{
    int l = 0;
    int p = -1;
    for (const GcodeWord &word : words) {
        if (word.letter == 'L')
            l = int(word.value);
        else if (word.letter == 'P' && std::fabs(word.value) < kMaxCodeNumber)
            p = int(std::lround(word.value));
    }
    // L2 sets an origin, L20 the origin at which the tool reads as the given values; P1..P9
    // are G54..G59.3, P0 the one in force.
    if ((l != 2 && l != 20) || p < 0 || p > int(m_workOffsets.size()))
        return;
    const std::size_t index = std::size_t(p == 0 ? m_workOffset : p - 1);
    GcodeAxes offset = m_workOffsets[index];
    const GcodeAxes machine =
        sum(sum(current, m_positionOffset), m_workOffsets[std::size_t(m_workOffset)]);
    for (const GcodeWord &word : words) {
        double GcodeAxes::*axis = axisOf(word.letter);
        if (!axis)
            continue;
        const double value = word.letter == 'A' ? word.value : word.value * unitScale;
        offset.*axis = l == 2 ? value : machine.*axis - value - m_positionOffset.*axis;
    }
    if (index == std::size_t(m_workOffset))
        current = sum(current, difference(m_workOffsets[index], offset));
    m_workOffsets[index] = offset;
    target = current;
}

void GcodeMotionParser::finishMotion()
{
    if (m_homeAfterLine) {
        current = homedFrom(current);
        target = current;
        delta = GcodeAxes();
    } else if (m_axisUse != AxisMove) {
        target = current;
        delta = GcodeAxes();
    } else if (isLinearMode(motionMode) || motionMode == 2 || motionMode == 3) {
        current = target;
        delta = GcodeAxes();
    } else if (CannedCycle::isCycleMode(motionMode)) {
        if (m_cycleLine) {
            const CycleLine line = cycleLine();
            current.x += line.holes * delta.x;
            current.y += line.holes * delta.y;
            if (line.holes > 0)
                current.z = line.clear;
            current.a = target.a;
            target.x = current.x;
            target.y = current.y;
            delta.x = delta.y = delta.a = 0;
            delta.z = line.bottom - line.r;
        }
    } else {
        target = current;
        delta = GcodeAxes();
    }
    arcOffsetI = arcOffsetJ = arcOffsetK = 0;
    radius = 0;
    m_axisUse = AxisMove;
    m_homeAfterLine = false;
    m_homeAxes = 0;
}
