#include "RotaryThinning.h"

#include "../text/GcodeNumbers.h"

#include <cmath>
#include <stdexcept>

namespace gcode {

namespace {

bool hasAnyOf(const std::string &line, const char *letters)
{
    return line.find_first_of(letters) != std::string::npos;
}

double pureXValue(const std::string &line)
{
    std::string rest;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = line.find("G1 X", pos);
        if (hit == std::string::npos) {
            rest.append(line, pos, std::string::npos);
            break;
        }
        rest.append(line, pos, hit - pos);
        pos = hit + 4;
    }
    return textToDouble(rest);
}

bool between(double low, double value, double high)
{
    return (low <= value && value <= high) || (low >= value && value >= high);
}

} // namespace

std::vector<std::string> thinPureXMoves(const std::vector<std::string> &lines)
{
    const std::size_t n = lines.size();
    std::vector<std::string> out;
    out.reserve(n);
    auto pureX = [&](std::size_t k) {
        return lines[k].find("G1 X") != std::string::npos && !hasAnyOf(lines[k], "YZASF");
    };
    for (std::size_t k = 0; k < n; ++k) {
        bool drop = false;
        if (k >= 1 && k + 2 <= n && pureX(k - 1) && pureX(k) && pureX(k + 1)) {
            try {
                const double prev = pureXValue(lines[k - 1]);
                const double x = pureXValue(lines[k]);
                const double next = pureXValue(lines[k + 1]);
                drop = (prev < x && x < next) || (prev > x && x > next);
            } catch (const std::exception &) {
                drop = false;
            }
        }
        if (!drop)
            out.push_back(lines[k]);
    }
    return out;
}

std::vector<std::string> thinClearanceMoves(const std::vector<std::string> &lines, double safeZ)
{
    const std::size_t n = lines.size();
    std::vector<std::string> out;
    out.reserve(n);
    double currentZ = -9999999.0;
    auto xMove = [&](std::size_t k) {
        return lines[k].find("G1 X") != std::string::npos && !hasAnyOf(lines[k], "YZSF");
    };
    for (std::size_t k = 0; k < n; ++k) {
        bool found = false;
        try {
            const double z = readWordValue(lines[k], ' ', "Z", found);
            if (found)
                currentZ = z;
        } catch (const std::exception &) {
        }
        bool drop = false;
        if (k >= 1 && k + 2 <= n && xMove(k - 1) && xMove(k) && xMove(k + 1)) {
            try {
                bool f = false;
                const double prev = readWordValue(lines[k - 1], ' ', "X", f);
                const double x = readWordValue(lines[k], ' ', "X", f);
                const double next = readWordValue(lines[k + 1], ' ', "X", f);
                drop = between(prev, x, next) && std::fabs(prev - x) <= 1.0
                    && std::fabs(next - x) <= 1.0 && currentZ + 0.01 >= safeZ;
            } catch (const std::exception &) {
                drop = false;
            }
        }
        if (!drop)
            out.push_back(lines[k]);
    }
    return out;
}

std::vector<std::string> thinRapidRuns(const std::vector<std::string> &lines, double safeHeight,
                                       double startZ)
{
    const std::size_t n = lines.size();
    // Whether each line's move stays at or above the safe height, at the Z in force before it
    // and at its own Z. Unreadable lines count as low.
    std::vector<bool> high(n, false);
    double z = startZ;
    for (std::size_t k = 0; k < n; ++k) {
        try {
            const double before = z;
            z = readWordValueOr(lines[k], ' ', "Z", z);
            high[k] = lines[k].find("G0 ") != std::string::npos && before + 0.01 >= safeHeight
                && z + 0.01 >= safeHeight;
        } catch (const std::exception &) {
            high[k] = false;
        }
    }
    std::vector<std::string> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool drop = i >= 2 && i + 3 <= n && high[i - 2] && high[i - 1] && high[i]
            && high[i + 1] && high[i + 2];
        if (!drop)
            out.push_back(lines[i]);
    }
    return out;
}

} // namespace gcode
