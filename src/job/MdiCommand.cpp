#include "MdiCommand.h"

#include <gcode/reader/GcodeMotionParser.h>

#include <QRegularExpression>

#include <cmath>

namespace job {

MdiCheck checkMdiLine(const QString &text, QString *line)
{
    // Only spaces are trimmed: a trailing line break is refused, not swallowed.
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    if (trimmed.isEmpty())
        return MdiCheck::Empty;
    for (const QChar c : trimmed) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return MdiCheck::ControlCharacter;
        if (u > 0x7e)
            return MdiCheck::NotAscii;
    }
    if (trimmed.size() > kMaxMdiLineLength)
        return MdiCheck::TooLong;
    if (line)
        *line = trimmed;
    return MdiCheck::Accepted;
}

namespace {

// Slack for positions the reader rounds on their way through the work offset.
constexpr double kTravelSlack = 1e-6;

// The line's words as one upper-case run: comments and blanks out.
QString wordsOf(const QString &line)
{
    static const QRegularExpression comments(QStringLiteral("\\([^)]*\\)?|;.*$"));
    QString words = line.toUpper();
    words.remove(comments);
    words.remove(QLatin1Char(' '));
    return words;
}

bool namesMachineCoordinates(const QString &words)
{
    static const QRegularExpression g53(QStringLiteral("G0*53(?![0-9.])"));
    return g53.match(words).hasMatch();
}

bool namesDistanceMode(const QString &words)
{
    static const QRegularExpression mode(QStringLiteral("G0*9[01](?![0-9.])"));
    return mode.match(words).hasMatch();
}

// The points the line moves through in the frame of `start`, read with the given distance
// mode; false when the line carries no motion.
bool movePoints(const std::string &line, const std::array<double, 4> &start, bool absolute,
                std::vector<std::array<double, 4>> &out)
{
    GcodeMotionParser reader;
    reader.current = GcodeAxes{start[0], start[1], start[2], start[3]};
    reader.target = reader.current;
    reader.lastPoint = reader.current;
    reader.absolute = absolute;
    reader.interpretLine(line, 1);
    out.clear();
    for (const GcodePathPoint &p : reader.points)
        out.push_back({p.x, p.y, p.z, p.a});
    return !out.empty();
}

} // namespace

MdiMotion checkMdiMotion(const QString &line, const MdiMachine &machine, char *axis)
{
    const QString words = wordsOf(line);
    const bool machineFrame = namesMachineCoordinates(words);
    const std::array<double, 4> start = machineFrame ? machine.machine : machine.work;
    std::array<double, 4> offset{};
    if (!machineFrame)
        for (std::size_t k = 0; k < 4; ++k)
            offset[k] = machine.machine[k] - machine.work[k];
    const std::string text = line.toStdString();
    // A line that names its mode reads the same either way; G53 is absolute by itself.
    const bool bothModes = !machineFrame && !namesDistanceMode(words);
    static constexpr char kAxes[4] = {'X', 'Y', 'Z', 'A'};
    std::vector<std::array<double, 4>> points;
    int outside = 0;
    int readings = 0;
    char first = 0;
    for (const bool absolute : {true, false}) {
        if (!absolute && !bothModes)
            break;
        if (!movePoints(text, start, absolute, points))
            continue;
        ++readings;
        if (!machine.positionKnown)
            return MdiMotion::PositionUnknown;
        bool out = false;
        for (const auto &p : points) {
            for (std::size_t k = 0; k < 4 && !out; ++k) {
                // An axis the line leaves alone keeps its value exactly.
                if (p[k] == start[k])
                    continue;
                if (!machine.travel[k]) {
                    if (axis)
                        *axis = kAxes[k];
                    return MdiMotion::NoTravel;
                }
                const double at = p[k] + offset[k];
                if (!std::isfinite(at) || at < machine.travel[k]->min - kTravelSlack ||
                    at > machine.travel[k]->max + kTravelSlack) {
                    out = true;
                    if (!first)
                        first = kAxes[k];
                }
            }
            if (out)
                break;
        }
        outside += out ? 1 : 0;
    }
    if (outside == 0)
        return MdiMotion::Accepted;
    if (axis)
        *axis = first;
    return outside == readings ? MdiMotion::OutsideTravel : MdiMotion::OutsideTravelInOneMode;
}

} // namespace job
