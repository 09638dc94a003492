/*
 * Expands numbered placeholders in two ways: formatValues appends plain values straight to a
 * string, while printPlaceholder prints one held argument to a stream. For formatValues,
 * scanPlaceholders walks the text once and hands on the literal pieces and the inside of each
 * brace pair in order. Both read index and width with strtol.
 */
#include "Format.h"

#include "GcodeNumbers.h"

#include <charconv>
#include <cstdlib>

namespace gcode {

void Format::printPlaceholder(std::ostream &out, const std::string &placeholder,
                              const ArgList &args)
{
    const char *begin = placeholder.c_str();
    char *end = nullptr;
    // strtol gives 0 when it finds no digits, so an empty placeholder selects argument 0.
    const long index = std::strtol(begin, &end, 10);
    if (index < 0 || static_cast<unsigned long>(index) >= args.size())
        return;
    if (*end == ',') {
        char *widthEnd = nullptr;
        const long width = std::strtol(end + 1, &widthEnd, 10);
        end = widthEnd;
        if (width > 0) {
            out.setf(std::ios::right, std::ios::adjustfield);
            // The width holds for the next output only, but the adjustment flag stays set on the
            // stream.
            out.width(width);
        } else if (width < 0) {
            out.setf(std::ios::left, std::ios::adjustfield);
            out.width(-width);
        }
    }
    std::string options;
    if (*end == ':')
        options.assign(end + 1);
    args[static_cast<std::size_t>(index)]->print(out, options);
}

namespace {

// Scans text for placeholders: {{ is "{", {index}, {index,width} and {index:options} call
// print(index, width), an unclosed "{" is copied.
template <typename Out, typename Print>
void scanPlaceholders(const std::string &text, Out &&literal, Print &&print)
{
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string::npos) {
            literal(text.data() + pos, text.size() - pos);
            return;
        }
        literal(text.data() + pos, open - pos);
        // Only the opening brace has an escape: "{{0}" comes out as "{0}", because the scan
        // resumes after both braces and a lone "}" is literal text.
        if (open + 1 < text.size() && text[open + 1] == '{') {
            literal("{", 1);
            pos = open + 2;
            continue;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) {
            literal(text.data() + open, text.size() - open);
            return;
        }
        print(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
}

} // namespace

std::string Format::formatValues(const std::string &text, const Value *values, std::size_t count)
{
    std::string out;
    scanPlaceholders(
        text, [&](const char *piece, std::size_t length) { out.append(piece, length); },
        [&](const std::string &placeholder) {
            const char *begin = placeholder.c_str();
            char *end = nullptr;
            const long index = std::strtol(begin, &end, 10);
            if (index < 0 || static_cast<unsigned long>(index) >= count)
                return;
            long width = 0;
            if (*end == ',')
                width = std::strtol(end + 1, nullptr, 10);
            const Value &v = values[index];
            // Marks where this value begins, so that padding can go in front of it once its length
            // is known.
            const std::size_t start = out.size();
            if (v.kind == Value::Kind::Integer) {
                // A 32-bit int takes at most 11 characters with its sign, so to_chars has room.
                char digits[16];
                const char *last = std::to_chars(digits, digits + sizeof digits, v.integer).ptr;
                out.append(digits, static_cast<std::size_t>(last - digits));
            } else if (v.kind == Value::Kind::Real) {
                appendStreamNumber(out, v.real);
            } else {
                out.append(v.text, v.length);
            }
            const std::size_t printed = out.size() - start;
            const std::size_t field = static_cast<std::size_t>(width < 0 ? -width : width);
            // For "12", width 5 puts three spaces before it and width -5 three after; a value
            // longer than its field is never cut.
            if (printed < field) {
                if (width > 0)
                    out.insert(start, field - printed, ' ');
                else
                    out.append(field - printed, ' ');
            }
        });
    return out;
}

} // namespace gcode
