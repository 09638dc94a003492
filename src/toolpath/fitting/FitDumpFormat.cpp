/*
 * Builds the arc fitter's debug texts in memory and turns point-group text back into points,
 * without touching a file. The stream-built texts use the classic locale and the parser uses
 * from_chars, so writing and reading agree on '.' as the decimal mark whatever the process locale
 * is. The parser goes line by line: a header closes the group in progress, a line starting with
 * three numbers adds a point, and other lines are passed over. The G-code and the plotting script
 * are only written.
 */
#include "FitDumpFormat.h"

#include <gcode/text/GcodeNumbers.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

namespace toolpath {

namespace {

std::ostringstream cStream()
{
    std::ostringstream s;
    // A global locale could bring a decimal comma or digit grouping; parseNumber would then reject
    // "1,5" on the way back.
    s.imbue(std::locale::classic());
    return s;
}

// '\r' counts as blank so that lines ending in CRLF parse; '\n' is absent because the caller has
// already split on it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated word of line from pos on, pos moved past it; empty at the end.
std::string_view nextWord(std::string_view line, std::size_t &pos)
{
    while (pos < line.size() && isSpace(line[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !isSpace(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

bool parseNumber(std::string_view word, double &value)
{
    // from_chars takes a leading minus but not a plus, so the plus is dropped first.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const char *end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // The number must fill the whole word, so "1.5mm" fails. The finite check is needed because
    // from_chars also accepts "inf" and "nan".
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

} // namespace

std::string formatPointGroups(const PointGroups &groups)
{
    std::ostringstream s = cStream();
    s << std::fixed << std::setprecision(16);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        s << "point_group_ " << g << "(count:" << groups[g].size() << "):\n";
        for (const glm::vec3 &p : groups[g])
            s << "    " << double(p.x) << ' ' << double(p.y) << ' ' << double(p.z) << "\n";
    }
    return s.str();
}

bool parsePointGroups(std::string_view text, PointGroups &groups, std::size_t maxPoints)
{
    groups.clear();
    std::vector<glm::vec3> current;
    std::size_t total = 0;
    // Ends the group in progress, dropping it when it has no points. The clear is needed because a
    // moved-from vector has no specified content.
    auto close = [&] {
        if (!current.empty())
            groups.push_back(std::move(current));
        current.clear();
    };
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // Without a final newline this becomes size + 1, which still ends the loop.
        lineStart = lineEnd + 1;

        std::size_t pos = 0;
        const std::string_view first = nextWord(line, pos);
        // The blank that formatPointGroups puts after "point_group_" makes the header's first word
        // match exactly; "point_group_0" would be no header.
        if (first == "point_group_" || first == "path_") {
            close();
            continue;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        // Back to the line start, since the word tested as a header may be the x value.
        pos = 0;
        if (!parseNumber(nextWord(line, pos), x) || !parseNumber(nextWord(line, pos), y)
            || !parseNumber(nextWord(line, pos), z))
            continue;
        const glm::vec3 p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // A number past the float range would come back as infinity.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        // Counts across all groups, not per group: with maxPoints 2 the third point empties the
        // result and fails.
        if (++total > maxPoints) {
            groups.clear();
            return false;
        }
        current.push_back(p);
    }
    // The last group has no header after it to close it.
    close();
    return true;
}

std::string formatFittedGcode(const std::vector<ArcFitterSegment> &segments)
{
    const auto word = [](char letter, float value) {
        return ' ' + gcode::fixedWord(letter, double(value), 7);
    };
    const auto point = [&](const glm::vec3 &p) {
        return word('X', p.x) + word('Y', p.y) + word('Z', p.z) + '\n';
    };
    std::string text = "G90 G21\n";
    for (const ArcFitterSegment &seg : segments) {
        // Segments that are neither linear nor an arc add nothing to the text.
        if (seg.path_type == Linear_move) {
            for (const glm::vec3 &p : seg.polyline_point)
                text += "G1" + point(p);
        } else if (isArc(seg)) {
            const glm::vec3 &a = seg.arc_start_point, &b = seg.arc_end_point;
            text += "G0" + point(a);
            text += seg.path_type == Arc_move_cw ? "G2" : "G3";
            text += word('X', b.x) + word('Y', b.y) + word('I', seg.arc_center.x - a.x) +
                    word('J', seg.arc_center.y - a.y);
            if (b.z != a.z)
                text += word('Z', b.z);
            text += '\n';
        }
    }
    return text;
}

std::string formatArcTestScript(const std::vector<glm::vec2> &points, const glm::vec2 &centre,
                                double radius, MoveType direction, int number)
{
    std::ostringstream s = cStream();
    s << std::fixed << std::setprecision(16);
    s << "%test " << number << "\n";
    s << "data = [\n";
    for (const glm::vec2 &p : points)
        s << double(p.x) << ' ' << double(p.y) << ";\n";
    s << "];\n";
    s << "center = [" << double(centre.x) << ' ' << double(centre.y) << "];\n";
    s << "R = " << radius << ";\n";
    // Only Arc_move_ccw gives 1; other move types are drawn as clockwise.
    s << "ccw = " << (direction == Arc_move_ccw ? 1 : 0) << ";\n";
    s << "X = data(:,1);\n"
         "Y = data(:,2);\n"
         "plot(X,Y,'o','MarkerSize',4);\n"
         "axis equal;\n"
         "hold on; grid on;\n"
         "color_str = 'r';\n"
         "drawArc(center, R, data(1,:), data(end,:), color_str, ccw);\n";
    return s.str();
}

} // namespace toolpath
