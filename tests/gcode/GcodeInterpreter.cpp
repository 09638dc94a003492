#include "GcodeInterpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace gcodetest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Signed sweep from the start to the end angle in the arc's direction; a full turn when both
// ends coincide.
double sweep(const Move &m)
{
    const double a0 = std::atan2(m.from.y - m.centre.y, m.from.x - m.centre.x);
    const double a1 = std::atan2(m.to.y - m.centre.y, m.to.x - m.centre.x);
    double d = a1 - a0;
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
    return std::fabs(sweep(*this)) * arcStartRadius() + std::fabs(to.z - from.z);
}

double Move::distanceTo(glm::dvec3 p) const
{
    if (motion != Motion::ArcCw && motion != Motion::ArcCcw) {
        const glm::dvec3 ab = to - from;
        const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        double t = len2 > 0.0 ? ((p.x - from.x) * ab.x + (p.y - from.y) * ab.y + (p.z - from.z) * ab.z) / len2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const glm::dvec3 q = from + ab * t;
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    auto dist = [&](glm::dvec3 q) {
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    };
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
    const double t = rel / total;
    if (t >= 0.0 && t <= 1.0)
        best = std::min(best, dist(at(t)));
    return best;
}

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
    bool feedGiven = false;
    Motion motion = Motion::Rapid;
    int number = 0;
    for (const std::string &raw : splitLines(text)) {
        ++number;
        std::string line = raw.substr(0, raw.find(';'));
        std::map<char, double> words;
        std::vector<double> gWords;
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
            const auto result = std::from_chars(first, line.data() + line.size(), value);
            if (result.ec != std::errc() || (result.ptr < line.data() + line.size() && *result.ptr != ' ')) {
                bad = true;
                break;
            }
            if (letter == 'G')
                gWords.push_back(value);
            else if (words.count(letter))
                bad = true;
            else
                words[letter] = value;
            i = static_cast<std::size_t>(result.ptr - line.data());
        }
        if (bad) {
            program.faults.push_back("line " + std::to_string(number) + " malformed: " + raw);
            continue;
        }
        bool preset = false;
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
        if (words.count('F')) {
            feed = words['F'];
            feedGiven = true;
        }
        if (words.count('S') && !words.count('M'))
            power = words['S'];
        if (words.count('S') && words.count('M'))
            power = words['S'];
        if (preset) {
            if (words.count('A'))
                a = words['A'];
            continue;
        }
        const bool moves = words.count('X') || words.count('Y') || words.count('Z')
            || words.count('A') || words.count('C');
        if (!moves)
            continue;
        if (motion != Motion::Rapid && !feedGiven)
            program.faults.push_back("line " + std::to_string(number) + " feeds without F: " + raw);
        Move m;
        m.motion = motion;
        m.from = pos;
        m.to = {words.count('X') ? words['X'] : pos.x, words.count('Y') ? words['Y'] : pos.y,
                words.count('Z') ? words['Z'] : pos.z};
        if (motion == Motion::ArcCw || motion == Motion::ArcCcw)
            m.centre = {pos.x + (words.count('I') ? words['I'] : 0.0),
                        pos.y + (words.count('J') ? words['J'] : 0.0), 0.0};
        if (words.count('A'))
            a = words['A'];
        if (words.count('C'))
            c = words['C'];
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
