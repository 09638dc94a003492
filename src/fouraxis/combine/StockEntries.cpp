#include "internal/StockEntries.h"

#include <gcode/text/GcodeNumbers.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

namespace fouraxis {

namespace {

// The motion words of one line: its G0/G1 word and the axes it names.
struct MotionLine
{
    int mode = -1;
    std::optional<double> x, y, z, a;
    bool other = false; // any other word: the line is more than a plain move
};

MotionLine readMotion(const std::string &text)
{
    MotionLine line;
    std::string code = text.substr(0, text.find_first_of(";("));
    std::size_t i = 0;
    while (i < code.size()) {
        const char letter = char(std::toupper(static_cast<unsigned char>(code[i])));
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < code.size() && (std::isdigit(static_cast<unsigned char>(code[end])) ||
                                     code[end] == '.' || code[end] == '-' || code[end] == '+'))
            ++end;
        std::istringstream number(code.substr(i + 1, end - i - 1));
        number.imbue(std::locale::classic());
        double value = 0;
        number >> value;
        switch (letter) {
        case 'G':
            if (value == 0 || value == 1)
                line.mode = int(value);
            else
                line.other = true;
            break;
        case 'X':
            line.x = value;
            break;
        case 'Y':
            line.y = value;
            break;
        case 'Z':
            line.z = value;
            break;
        case 'A':
            line.a = value;
            break;
        default:
            line.other = true;
            break;
        }
        i = end;
    }
    return line;
}

bool names(const MotionLine &m)
{
    return m.x || m.y || m.z || m.a;
}

// How far the tool's end, toolRadius about machine Z at (y, z), comes to the rotary axis.
double endFromAxis(double y, double z, double toolRadius)
{
    return std::hypot(std::clamp(0.0, y - toolRadius, y + toolRadius), z);
}

} // namespace

std::string feedEntriesIntoStock(const std::string &program, double stockRadius,
                                 double toolRadius, double clearance, double feed)
{
    std::vector<std::string> lines;
    {
        std::istringstream in(program);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::string out;
    const auto word = [](char letter, double value) {
        return std::string(" ") + gcode::fixedWord(letter, value, 5);
    };
    const double reach = stockRadius + clearance;
    double x = 0, y = 0, z = 0, a = 0;
    bool seen[4] = {false, false, false, false};
    int mode = -1;
    bool afterFeed = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string &text = lines[k];
        const MotionLine m = readMotion(text);
        if (m.mode >= 0)
            mode = m.mode;
        const bool moves = names(m) && mode >= 0;
        const bool known = seen[0] && seen[1] && seen[2] && seen[3];
        bool mended = false;
        if (moves && known && mode == 0 && !m.other) {
            const double tx = m.x ? *m.x : x, ty = m.y ? *m.y : y, tz = m.z ? *m.z : z,
                         ta = m.a ? *m.a : a;
            const bool alongAxis = tx == x && ty == y && ta == a;
            // Straight up the tool's axis off a feed move the tool sweeps only room its body
            // held.
            const bool liftOffCut = afterFeed && alongAxis && tz >= z;
            // Sampled in the machine's axes, as the move runs: the deepest the tool's end goes.
            const int samples = std::max(
                1, int(std::ceil(std::hypot(tx - x, ty - y, tz - z) / 0.05)));
            double deepest = endFromAxis(y, z, toolRadius);
            for (int i = 1; i <= samples; ++i) {
                const double t = double(i) / samples;
                deepest = std::min(deepest,
                                   endFromAxis(y + t * (ty - y), z + t * (tz - z), toolRadius));
            }
            if (!liftOffCut && deepest < reach) {
                const double side = std::clamp(0.0, ty - toolRadius, ty + toolRadius);
                const double enters =
                    std::fabs(side) < reach ? std::sqrt(reach * reach - side * side) : -1.0;
                if (alongAxis && tz < z && enters > tz && enters < z) {
                    // A way down: rapid to the stock, then feed.
                    out += "G0" + word('Z', enters) + "\n";
                    out += "G1" + word('Z', tz) + word('F', feed) + "\n";
                } else {
                    out += "G1";
                    if (m.x)
                        out += word('X', *m.x);
                    if (m.y)
                        out += word('Y', *m.y);
                    if (m.z)
                        out += word('Z', *m.z);
                    if (m.a)
                        out += word('A', *m.a);
                    out += word('F', feed) + "\n";
                }
                // A move after it that relies on G0 being modal gets it back.
                for (std::size_t n = k + 1; n < lines.size(); ++n) {
                    const MotionLine next = readMotion(lines[n]);
                    if (next.mode >= 0)
                        break;
                    if (names(next)) {
                        out += "G0\n";
                        break;
                    }
                }
                mended = true;
            }
        }
        if (!mended)
            out += text + "\n";
        if (moves) {
            afterFeed = mode == 1 || mended;
            if (m.x) {
                x = *m.x;
                seen[0] = true;
            }
            if (m.y) {
                y = *m.y;
                seen[1] = true;
            }
            if (m.z) {
                z = *m.z;
                seen[2] = true;
            }
            if (m.a) {
                a = *m.a;
                seen[3] = true;
            }
        }
    }
    return out;
}

} // namespace fouraxis
