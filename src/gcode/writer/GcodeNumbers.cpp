/*
 * Rounds, reads and prints the numbers of G-code words, and builds small programs and single moves
 * from them. Reading runs from a line to the piece holding a key, then through textToDouble.
 * Raster and outline output share process-wide state, so the text of one call depends on the calls
 * before it. The GcodeWriter helpers at the end compare a new value with the one in force at
 * hundredths and write a word only when it changes or is forced.
 */
#include "GcodeNumbers.h"

#include "internal/WriterText.h"

#include <toolpath/fitting/PathGenParams.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace gcode {

double roundHundredths(double value)
{
    // The narrowing decides near-halves: 1.005 * 100 is 100.49999999999999 in double, becomes
    // 100.5f and gives 1.01, where roundHundredthsDouble gives 1.0.
    return double(std::roundf(static_cast<float>(value * 100.0))) / 100.0;
}

float roundHundredthsSingle(float value) { return std::roundf(value * 100.0f) / 100.0f; }

double roundHundredthsDouble(double value) { return std::round(value * 100.0) / 100.0; }

double textToDouble(const std::string &text)
{
    const char *p = text.c_str();
    const char *end = p + text.size();
    // from_chars skips no blanks, so space and the range tab to carriage return are passed over by
    // hand.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    // from_chars accepts a minus but rejects a plus, so either sign is taken here and applied at
    // the return.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars reads no sign of its own here, so "+-1" stays invalid as for stod.
    if (p < end && (*p == '+' || *p == '-'))
        throw std::invalid_argument("invalid stod argument");
    double value = 0.0;
    // The general format takes fixed and exponent notation but no hex, so "0x10" reads as 0.
    // Trailing text is left unread: "1.5abc" gives 1.5.
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stod argument");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod argument out of range");
    return negative ? -value : value;
}

namespace {

// The piece of line holding key, with every key removed; false when no piece holds it.
bool wordPiece(const std::string &line, char separator, const std::string &key, std::string &out)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t stop = line.find(separator, start);
        const std::size_t length = (stop == std::string::npos ? line.size() : stop) - start;
        const std::string piece = line.substr(start, length);
        if (piece.find(key) != std::string::npos) {
            out.clear();
            std::size_t pos = 0;
            // Cuts out each occurrence of key and joins what is left: with a blank as separator
            // and key "X", "G1 X10 Y5" yields "10".
            for (;;) {
                const std::size_t hit = piece.find(key, pos);
                if (hit == std::string::npos) {
                    out.append(piece, pos, std::string::npos);
                    break;
                }
                out.append(piece, pos, hit - pos);
                pos = hit + key.size();
            }
            return true;
        }
        if (stop == std::string::npos)
            return false;
        start = stop + 1;
    }
}

// Set again by every rapid raster point; the first burning point after it opens with "G1 ".
bool rasterRapidSinceBurn = true;
glm::vec3 outlineLastPoint(0.0f, -1.0f, 0.0f);

} // namespace

double readWordValue(const std::string &line, char separator, const std::string &key,
                     bool &found)
{
    found = false;
    std::string rest;
    if (!wordPiece(line, separator, key, rest))
        return 0.0;
    // Set before the conversion, so found is already true when a piece such as a bare "X" leaves
    // no digits and textToDouble throws.
    found = true;
    return textToDouble(rest);
}

double readWordValueOr(const std::string &line, char separator, const std::string &key,
                       double fallback)
{
    std::string rest;
    if (!wordPiece(line, separator, key, rest))
        return fallback;
    return textToDouble(rest);
}

std::string formatCoordinate(double value, unsigned scale)
{
    std::string text = fmt::format("{:.6f}", double(scale) * value);
    const std::size_t point = text.find('.');
    // Infinities and NaN print without a point and go out as they are.
    if (point == std::string::npos || text.size() - point - 1 < 3)
        return text;
    // Keeps the point and two digits: 1.23456 at scale 100 prints as "123.456000" and becomes
    // "123.45".
    text.resize(point + 3);
    return text;
}

std::string formatSmallInteger(unsigned n) { return std::to_string(n); }

void writeRasterPoint(std::string &out, double x, double y, int power)
{
    if (power == 0) {
        out += "G0 X" + formatCoordinate(x, 100) + " Y" + formatCoordinate(y, 100) + " S0\n";
        rasterRapidSinceBurn = true;
        return;
    }
    // G1 is modal, so later burning lines carry only X, Y and S until a rapid puts G0 in force.
    if (rasterRapidSinceBurn) {
        out += "G1 ";
        rasterRapidSinceBurn = false;
    }
    out += "X" + formatCoordinate(x, 100) + " Y" + formatCoordinate(y, 100) + " S"
        + formatSmallInteger(static_cast<unsigned>(power)) + "\n";
}

std::string writeLaserOutlineProgram(const std::vector<std::vector<glm::vec3>> &polylines)
{
    std::string out;
    if (polylines.empty() || polylines.front().empty())
        return out;
    out += "G90\n";
    detail::put(out, "G0 X0 Y0 F{}\n", 1);
    out += "M3 S0\n";
    const glm::vec3 first = polylines.front().front();
    // This rapid also sets the shared flag, so the first burning line below opens with "G1 ".
    writeRasterPoint(out, first.x, first.z, 0);
    for (const auto &polyline : polylines) {
        for (const glm::vec3 &point : polyline) {
            // Exact comparison drops a repeated point, also where one polyline starts on the end
            // of the one before.
            if (point != outlineLastPoint)
                writeRasterPoint(out, point.x, point.z, 100);
            outlineLastPoint = point;
        }
    }
    writeRasterPoint(out, first.x, first.z, 100);
    out += "M5\nG0 X0 Y0 Z0\n";
    return out;
}

std::string writeMarkedPointProgram(const ToolpathGeometry &geometry,
                                    const toolpath::PathGenParams &params)
{
    std::string out = "G28\nG90\n";
    const std::size_t n = geometry.positions.size();
    bool havePrevious = false;
    float previousZ = 0.0f;
    auto writePoint = [&](std::size_t i) {
        // Called only for its bounds check: a point without its pair partner throws before its
        // line is written.
        geometry.positions.at(i + 1);
        const glm::vec3 p = geometry.positions.at(i);
        const glm::vec3 c = geometry.colours.at(i);
        const glm::vec3 d = c - glm::vec3(1.0f, 1.0f, 0.0f);
        const bool rapid = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 0.001f;
        const char *g = rapid ? "G0" : "G1";
        const float f = rapid ? params.feedRate : params.plungeFeedRate;
        // The second coordinate is the height and goes out as Z. It is left out while unchanged,
        // but the first point always carries it.
        if (havePrevious && std::fabs(p.y - previousZ) < 1e-7f)
            detail::put(out, "{} X{} Y{} F{}\n", g, p.x, p.z, f);
        else
            detail::put(out, "{} X{} Y{} Z{} F{}\n", g, p.x, p.z, p.y, f);
        havePrevious = true;
        previousZ = p.y;
    };
    for (std::size_t i = 0; i < n; i += 2)
        writePoint(i);
    if (n > 2)
        writePoint(n - 3);
    out += "M2";
    return out;
}

// Does not update lastX or lastY; the caller has to record the new position, or the next call
// compares with the old one.
void GcodeWriter::emitXY(std::string &out, glm::vec2 point, bool force) const
{
    const bool writeX = force || !(std::roundf(lastX * 100.0f) == std::roundf(point.x * 100.0f));
    const bool writeY = force || !(std::roundf(lastY * 100.0f) == std::roundf(point.y * 100.0f));
    if (!writeX && !writeY)
        return;
    out += "G0";
    if (writeX)
        detail::put(out, " X{}", roundHundredthsSingle(point.x));
    if (writeY)
        detail::put(out, " Y{}", roundHundredthsSingle(point.y));
    out += '\n';
}

void GcodeWriter::emitZ(std::string &out, float z)
{
    if (std::roundf(lastZ * 100.0f) == std::roundf(z * 100.0f))
        return;
    detail::put(out, "G0 Z{}\n", roundHundredthsSingle(z));
    // Reached only after a write, so small steps add up instead of getting lost: from 0, a call
    // with 0.004 writes nothing and keeps 0, then 0.008 writes Z0.01.
    lastZ = z;
}

void GcodeWriter::emitKnifeAngle(std::string &out, KnifeAngleState &state, double angle)
{
    const double v = std::round(angle * 100.0) / 100.0;
    // Both sides are already rounded, so the tolerance only absorbs floating-point noise. Full
    // turns are not folded: 0 and 360 count as different angles.
    if (state.hasPrevious && std::fabs(v - state.previous) < 1e-9)
        return;
    state.hasPrevious = true;
    state.previous = v;
    detail::put(out, "G1 C{}\n", v);
}

} // namespace gcode
