#include "HeaderFields.h"

#include <vector>

namespace HeaderFields {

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
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '|' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace HeaderFields
