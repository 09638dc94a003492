/*
 * Reads the C angles back out of G-code text and brings a list of angles to hundredths without
 * consecutive repeats, so that a test can compare the two.
 */
#include "KnifeAngles.h"

#include <cmath>
#include <regex>
#include <sstream>

namespace knifetest {

std::vector<double> programAngles(const std::string &program)
{
    std::vector<double> angles;
    const std::regex line(R"(^G1 C(-?[0-9.]+))");
    std::istringstream in(program);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            angles.push_back(std::stod(m[1].str()));
    }
    return angles;
}

std::vector<double> writtenForm(const std::vector<double> &angles)
{
    std::vector<double> out;
    for (double a : angles) {
        const double v = std::round(a * 100.0) / 100.0;
        // Only the last kept value counts: 10.001, 10.004, 20, 10 becomes 10, 20, 10.
        if (out.empty() || std::fabs(out.back() - v) >= 1e-9)
            out.push_back(v);
    }
    return out;
}

} // namespace knifetest
