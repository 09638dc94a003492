#include "HeaderFields.h"

#include "../../text/GcodeNumbers.h"

#include <vector>

namespace HeaderFields {

namespace {

using gcode::hexDigit;

// Bytes that would end a comment line, or that some editors take for one, and so go out as
// "\xHH": C0 controls and DEL, and the bytes of the UTF-8 C1 controls (NEL among them) and of
// the line and paragraph separators.
std::size_t lineBreakingBytes(std::string_view value, std::size_t i)
{
    const auto c = static_cast<unsigned char>(value[i]);
    const auto at = [&](std::size_t k) {
        return i + k < value.size() ? static_cast<unsigned char>(value[i + k]) : 0u;
    };
    if (c < 0x20 || c == 0x7f)
        return 1;
    if (c == 0xc2 && at(1) >= 0x80 && at(1) <= 0x9f)
        return 2;
    if (c == 0xe2 && at(1) == 0x80 && (at(2) == 0xa8 || at(2) == 0xa9))
        return 3;
    return 0;
}

} // namespace

void splitRecord(std::string_view afterPrefix, GcodeHeaderRecord &record)
{
    record.name.clear();
    record.fields.clear();
    // Pieces between unescaped bars, escapes taken out; the first piece is the name.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < afterPrefix.size(); ++i) {
        const char c = afterPrefix[i];
        if (c == '\\' && i + 1 < afterPrefix.size() &&
            (afterPrefix[i + 1] == '|' || afterPrefix[i + 1] == '\\')) {
            pieces.back() += afterPrefix[++i];
        } else if (c == '\\' && i + 3 < afterPrefix.size() && afterPrefix[i + 1] == 'x' &&
                   hexDigit(afterPrefix[i + 2]) >= 0 && hexDigit(afterPrefix[i + 3]) >= 0) {
            pieces.back() +=
                static_cast<char>(hexDigit(afterPrefix[i + 2]) * 16 + hexDigit(afterPrefix[i + 3]));
            i += 3;
        } else if (c == '|') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    record.name = std::move(pieces.front());
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        const std::size_t equals = pieces[k].find('=');
        if (equals == std::string::npos)
            continue;
        record.fields[pieces[k].substr(0, equals)] = pieces[k].substr(equals + 1);
    }
}

std::string escapeValue(std::string_view value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (const std::size_t n = lineBreakingBytes(value, i)) {
            for (std::size_t k = 0; k < n; ++k) {
                const auto b = static_cast<unsigned char>(value[i + k]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xf];
            }
            i += n - 1;
            continue;
        }
        if (c == '|' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace HeaderFields
