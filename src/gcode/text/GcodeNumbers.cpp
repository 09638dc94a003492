#include "GcodeNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace gcode {

double roundWritten(double value)
{
    return double(std::roundf(static_cast<float>(value * kWrittenScale))) / kWrittenScale;
}

float roundWrittenSingle(float value)
{
    constexpr auto scale = static_cast<float>(kWrittenScale);
    return std::roundf(value * scale) / scale;
}

double roundWrittenDouble(double value)
{
    return std::round(value * kWrittenScale) / kWrittenScale;
}

double textToDouble(const std::string &text)
{
    const char *p = text.c_str();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars reads no sign of its own here, so "+-1" stays invalid as for stod.
    if (p < end && (*p == '+' || *p == '-'))
        throw std::invalid_argument("invalid stod argument");
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stod argument");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod argument out of range");
    return negative ? -value : value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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

void trimFraction(std::string &text)
{
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

} // namespace

double readWordValue(const std::string &line, char separator, const std::string &key,
                     bool &found)
{
    found = false;
    std::string rest;
    if (!wordPiece(line, separator, key, rest))
        return 0.0;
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

std::string fixedNumber(double value, int decimals)
{
    // to_chars with a precision prints as printf does in the "C" locale, rounding the exact
    // binary value; the buffer holds any double's integer digits.
    char text[400];
    const int precision = std::clamp(decimals, 0, 17);
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    return std::string(text, static_cast<std::size_t>(end.ptr - text));
}

std::string trimmedNumber(double value, int decimals)
{
    std::string text = fixedNumber(value, decimals);
    trimFraction(text);
    return text;
}

std::string fixedWord(char letter, double value, int decimals)
{
    return letter + fixedNumber(value, decimals);
}

std::string trimmedWord(char letter, double value, int decimals)
{
    return letter + trimmedNumber(value, decimals);
}

std::string formatCoordinate(double value, unsigned scale)
{
    std::string text = fmt::format("{:.6f}", double(scale) * value);
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 < 3)
        return text;
    text.resize(point + 3);
    return text;
}

std::string formatSmallInteger(unsigned n) { return std::to_string(n); }

void appendStreamNumber(std::string &out, double value)
{
    // A default stream prints as printf's "%.6g", which to_chars reproduces without a locale.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.append(text, static_cast<std::size_t>(end.ptr - text));
}

std::string streamNumber(double value)
{
    std::string text;
    appendStreamNumber(text, value);
    return text;
}

namespace detail {

namespace {

// fmt's bare placeholder writes a number in fixed notation while its decimal exponent lies in
// [-4, 16), the shortest digits padded with zeros. to_chars' shortest fixed form has the same
// digits from 0.001 on, and the same integer part while every integer of the type is exact
// (below 2^53 for double, 2^24 for float; beyond, it prints the value's exact digits). Outside
// that range, and for NaN, fmt prints itself.
//
// The writers print hundredths: a double that is the nearest one to k / 100 for an integer k
// reads back from k / 100 and from no shorter decimal (any other of at most two decimals lies
// 0.01 or more away, far beyond half a unit in the last place below 1e13), so its shortest form
// is k / 100 itself. Whole floats below 2^24 are their integers. Both print straight from their
// integer digits.
void appendHundredths(std::string &out, long long k)
{
    char text[32];
    char *at = text;
    if (k < 0) {
        *at++ = '-';
        k = -k;
    }
    const long long whole = k / 100;
    const int cents = int(k % 100);
    at = std::to_chars(at, text + sizeof text, whole).ptr;
    if (cents != 0) {
        *at++ = '.';
        *at++ = char('0' + cents / 10);
        if (cents % 10 != 0)
            *at++ = char('0' + cents % 10);
    }
    out.append(text, static_cast<std::size_t>(at - text));
}

bool appendShortCut(std::string &out, double value)
{
    const double scaled = value * 100.0;
    if (!(std::fabs(scaled) < 1e15) || value == 0.0)
        return false;
    const double k = std::round(scaled);
    if (k / 100.0 != value)
        return false;
    appendHundredths(out, static_cast<long long>(k));
    return true;
}

bool appendShortCut(std::string &out, float value)
{
    if (!(std::fabs(value) < 16777216.0f) || value == 0.0f || std::trunc(value) != value)
        return false;
    appendHundredths(out, static_cast<long long>(value) * 100);
    return true;
}

template <typename T>
void appendShortestValue(std::string &out, T value, T upper)
{
    if (appendShortCut(out, value))
        return;
    const T magnitude = std::fabs(value);
    if (value == T(0) || (magnitude >= T(1e-3) && magnitude < upper)) {
        char text[48];
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        out.append(text, static_cast<std::size_t>(end.ptr - text));
        return;
    }
    fmt::format_to(std::back_inserter(out), "{}", value);
}

} // namespace

void appendShortestNumber(std::string &out, double value)
{
    appendShortestValue(out, value, 1e15);
}

void appendShortestNumber(std::string &out, float value) { appendShortestValue(out, value, 1e7f); }

bool plainPlaceholders(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}')
            return false;
        if (text[i] == '{') {
            if (i + 1 >= text.size() || text[i + 1] != '}')
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace detail

std::string gcodeNumber(double value)
{
    std::string text = streamNumber(value);
    if (text.find('e') != std::string::npos && std::isfinite(value)) {
        std::ostringstream fixed;
        fixed.imbue(std::locale::classic());
        fixed << std::fixed << std::setprecision(std::abs(value) < 1.0 ? 6 : 0) << value;
        text = fixed.str();
        trimFraction(text);
    }
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace gcode
