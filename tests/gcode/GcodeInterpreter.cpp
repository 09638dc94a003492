/*
 * Turns G-code text into a list of absolute moves and a list of faults, and answers geometric
 * questions about each move. interpret goes through the text once and carries position, motion,
 * feed, power and the two axis values from line to line, so each move starts where the one before
 * ended. The arc branches of Move all take their direction and extent from sweep, which keeps
 * point, length and distance consistent.
 */
#include "GcodeInterpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace gcodetest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Signed sweep from the start to the end angle in the arc's direction; a full turn when both
// ends coincide.
double sweep(const Move &m)
{
    // Both angles lie within -180° to 180°, so the difference may need a turn added. From 170° to
    // -170° it is -340°: clockwise keeps that, counter-clockwise makes it 20°.
    const double a0 = std::atan2(m.from.y - m.centre.y, m.from.x - m.centre.x);
    const double a1 = std::atan2(m.to.y - m.centre.y, m.to.x - m.centre.x);
    double d = a1 - a0;
    // The small tolerance takes a rounding remainder for zero, so coinciding ends give a full turn
    // and the result is not 0.
    if (m.motion == Motion::ArcCcw) {
        while (d <= 1e-12)
            d += 2.0 * kPi;
    } else {
        while (d >= -1e-12)
            d -= 2.0 * kPi;
    }
    return d;
}

} // namespace

glm::dvec3 Move::at(double t) const
{
    if (motion != Motion::ArcCw && motion != Motion::ArcCcw)
        return from + (to - from) * t;
    const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const double r0 = arcStartRadius(), r1 = arcEndRadius();
    const double r = r0 + (r1 - r0) * t;
    const double angle = a0 + sweep(*this) * t;
    return {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle),
            from.z + (to.z - from.z) * t};
}

double Move::arcStartRadius() const { return std::hypot(from.x - centre.x, from.y - centre.y); }
double Move::arcEndRadius() const { return std::hypot(to.x - centre.x, to.y - centre.y); }

double Move::length() const
{
    if (motion != Motion::ArcCw && motion != Motion::ArcCcw)
        return std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y)
                         + (to.z - from.z) * (to.z - from.z));
    // The plane arc at its start radius, plus the whole change in z: a half turn of radius 5 that
    // drops 2 gives 15.71 + 2 = 17.71.
    return std::fabs(sweep(*this)) * arcStartRadius() + std::fabs(to.z - from.z);
}

double Move::distanceTo(glm::dvec3 p) const
{
    if (motion != Motion::ArcCw && motion != Motion::ArcCcw) {
        const glm::dvec3 ab = to - from;
        const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        // Projects p onto the line. A move of no length has no direction, so t is 0 and the
        // distance is that to its start.
        double t = len2 > 0.0 ? ((p.x - from.x) * ab.x + (p.y - from.y) * ab.y + (p.z - from.z) * ab.z) / len2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const glm::dvec3 q = from + ab * t;
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    auto dist = [&](glm::dvec3 q) {
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    };
    // The ends answer for points whose angle lies outside the arc.
    double best = std::min(dist(from), dist(to));
    const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const double total = sweep(*this);
    double rel = std::atan2(p.y - centre.y, p.x - centre.x) - a0;
    // The angle of p counted in the arc's direction from its start.
    if (total > 0.0) {
        while (rel < 0.0)
            rel += 2.0 * kPi;
    } else {
        while (rel > 0.0)
            rel -= 2.0 * kPi;
    }
    // sweep does not return 0, so the divisor is not zero.
    const double t = rel / total;
    if (t >= 0.0 && t <= 1.0)
        best = std::min(best, dist(at(t)));
    return best;
}

// A final newline adds no empty line, but empty lines between others are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

Program interpret(const std::string &text, glm::dvec3 start)
{
    Program program;
    glm::dvec3 pos = start;
    double a = 0.0, c = 0.0, feed = 0.0, power = 0.0;
    // Kept apart from the feed's value, so an F0 counts as given.
    bool feedGiven = false;
    Motion motion = Motion::Rapid;
    int number = 0;
    // Words by letter, A to Z: programs of millions of lines are read, so no map per line.
    double values[26];
    bool given[26];
    const auto has = [&given](char letter) { return given[letter - 'A']; };
    const auto word = [&values](char letter) { return values[letter - 'A']; };
    std::vector<double> gWords;
    // At most a move a line: no copying of millions of moves as they grow.
    program.moves.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t next = 0;
    while (next < text.size()) {
        std::size_t stop = text.find('\n', next);
        if (stop == std::string::npos)
            stop = text.size();
        const std::string_view raw(text.data() + next, stop - next);
        next = stop + 1;
        // Counted before anything can skip the line, so empty and malformed lines keep the
        // numbering true.
        ++number;
        const std::string_view line = raw.substr(0, raw.find(';'));
        std::fill(std::begin(given), std::end(given), false);
        gWords.clear();
        bool bad = false;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ') {
                ++i;
                continue;
            }
            const char letter = line[i];
            if (letter < 'A' || letter > 'Z') {
                bad = true;
                break;
            }
            double value = 0.0;
            const char *first = line.data() + i + 1;
            // A blank or the end must follow the number, so "X1Y2" and "X1.2.3" are malformed.
            // from_chars ignores the locale and takes no leading "+".
            const auto result = std::from_chars(first, line.data() + line.size(), value);
            if (result.ec != std::errc() || (result.ptr < line.data() + line.size() && *result.ptr != ' ')) {
                bad = true;
                break;
            }
            // G may come several times in a line, other letters just once.
            if (letter == 'G') {
                gWords.push_back(value);
            } else if (has(letter)) {
                bad = true;
            } else {
                given[letter - 'A'] = true;
                values[letter - 'A'] = value;
            }
            i = static_cast<std::size_t>(result.ptr - line.data());
        }
        // Words are only collected up to here, so a malformed line changes neither position nor
        // modes.
        if (bad) {
            program.faults.push_back("line " + std::to_string(number) + " malformed: " + std::string(raw));
            continue;
        }
        bool preset = false;
        // Later motion words win over earlier ones, and codes not listed, such as G90, have no
        // effect.
        for (double g : gWords) {
            if (g == 0.0)
                motion = Motion::Rapid;
            else if (g == 1.0)
                motion = Motion::Feed;
            else if (g == 2.0)
                motion = Motion::ArcCw;
            else if (g == 3.0)
                motion = Motion::ArcCcw;
            else if (g == 92.4)
                preset = true;
        }
        // Comes before the check for a missing feed, so an F on the same line counts.
        if (has('F')) {
            feed = word('F');
            feedGiven = true;
        }
        if (has('S'))
            power = word('S');
        // A preset sets the rotary value without a move. Its X, Y and Z are ignored, but F, S and
        // a motion word have already taken effect.
        if (preset) {
            if (has('A'))
                a = word('A');
            continue;
        }
        const bool moves = has('X') || has('Y') || has('Z') || has('A') || has('C');
        if (!moves)
            continue;
        // The fault is noted and the move still recorded, with feed 0.
        if (motion != Motion::Rapid && !feedGiven)
            program.faults.push_back("line " + std::to_string(number) + " feeds without F: " + std::string(raw));
        Move m;
        m.motion = motion;
        m.from = pos;
        m.to = {has('X') ? word('X') : pos.x, has('Y') ? word('Y') : pos.y,
                has('Z') ? word('Z') : pos.z};
        if (motion == Motion::ArcCw || motion == Motion::ArcCcw)
            m.centre = {pos.x + (has('I') ? word('I') : 0.0),
                        pos.y + (has('J') ? word('J') : 0.0), 0.0};
        // Updated before they are stored, so the move holds the values reached at its end.
        if (has('A'))
            a = word('A');
        if (has('C'))
            c = word('C');
        m.a = a;
        m.c = c;
        m.feed = feed;
        m.power = power;
        m.line = number;
        program.moves.push_back(m);
        pos = m.to;
    }
    return program;
}

} // namespace gcodetest
