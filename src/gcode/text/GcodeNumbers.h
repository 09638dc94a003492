#pragma once

// Every form in which G-code text prints a number, and the read-back of a word's value. All of
// them print with a decimal point whatever the locale. Any thread.

#include <fmt/format.h>

#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace gcode {

// Programs write coordinates, angles and powers to thousandths: rounding then stays within
// 0.0005 mm a word (0.0007 mm across X and Y), a tenth of what a cut may stray from the drawing.
// Hundredths stray up to 0.007 mm, which with the drawing's own chords passed 0.01 mm.
constexpr double kWrittenScale = 1000.0;
// The written rounding: the product with kWrittenScale is narrowed to float before roundf, so
// 2.6745f gives 2.675. Halves round away from zero.
double roundWritten(double value);
// The same all in single precision.
float roundWrittenSingle(float value);
// The same all in double precision.
double roundWrittenDouble(double value);

namespace detail {

// The shortest form of one value, appended to out.
void appendShortestNumber(std::string &out, double value);
void appendShortestNumber(std::string &out, float value);
// True when text holds no placeholder but "{}" and no other brace.
bool plainPlaceholders(std::string_view text);

template <typename T>
void appendShortestArg(std::string &out, const T &value)
{
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) {
        appendShortestNumber(out, value);
    } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> &&
                         !std::is_same_v<V, char>) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    } else if constexpr (std::is_convertible_v<const T &, std::string_view>) {
        out.append(std::string_view(value));
    } else {
        fmt::format_to(std::back_inserter(out), "{}", value);
    }
}

} // namespace detail

// Shortest form: appends text with its "{}" placeholders filled as fmt's bare placeholder
// prints them, the shortest decimal that reads back to the same value in the argument's own
// precision (12, 2.68, -0 for negative zero, 33.333332 for the float 33.333333). Writes
// straight into out: fmt's own path into a std::string costs several times the printing.
template <typename... Args>
void appendShortest(std::string &out, fmt::format_string<Args...> text, Args &&...args)
{
    const fmt::string_view fmtView = text;
    const std::string_view view(fmtView.data(), fmtView.size());
    if (!detail::plainPlaceholders(view)) {
        fmt::format_to(std::back_inserter(out), text, std::forward<Args>(args)...);
        return;
    }
    // fmt has checked that the placeholders and the arguments agree in number.
    std::size_t at = 0;
    const auto piece = [&](const auto &arg) {
        const std::size_t open = view.find('{', at);
        out.append(view.data() + at, open - at);
        detail::appendShortestArg(out, arg);
        at = open + 2;
    };
    (piece(args), ...);
    out.append(view.data() + at, view.size() - at);
}

// Stream form: six significant digits in general notation, as a default output stream (and
// Format's placeholders) print them: 12345.7, 1.23457e+06, -0.
std::string streamNumber(double value);
void appendStreamNumber(std::string &out, double value);
// The stream form, but in plain decimal where the stream would use an exponent ("0.00001",
// not "1e-05"), and never "-0".
std::string gcodeNumber(double value);
// Fixed form: printf's "%.<decimals>f" as the classic locale prints it (2.500, -0.000, nan),
// whatever the process locale, which start-up takes from the user. decimals 0 to 17.
std::string fixedNumber(double value, int decimals);
// The fixed form with the fraction's trailing zeros cut, then a bare point: 2.5, 3, -0.
std::string trimmedNumber(double value, int decimals);
// Words of the lines a controller is sent by hand (jog, go-to, probing): the letter, then the
// fixed or the trimmed form of the value ("F300.000", "X2.5").
std::string fixedWord(char letter, double value, int decimals);
std::string trimmedWord(char letter, double value, int decimals);
// Fixed-scale form: scale x value with six decimals, cut (not rounded) after the second.
std::string formatCoordinate(double value, unsigned scale);
// Decimal digits of n, 0 to 9999.
std::string formatSmallInteger(unsigned n);

// The leading number of text as std::stod reads it (blanks skipped, rest ignored), but always
// with a decimal point. Throws std::invalid_argument("invalid stod argument") or
// std::out_of_range("stod argument out of range").
double textToDouble(const std::string &text);

// The value of a hexadecimal digit of either case, -1 for any other character.
int hexDigit(char c);

// The value of the first separator-delimited piece of line that contains key, with every key
// removed; 0 and found false when no piece has it. Conversion errors as textToDouble.
double readWordValue(const std::string &line, char separator, const std::string &key,
                     bool &found);
double readWordValueOr(const std::string &line, char separator, const std::string &key,
                       double fallback);

} // namespace gcode
