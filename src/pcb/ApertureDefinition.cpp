#include "ApertureDefinition.h"

#include "PcbFabricationFile.h"
#include "internal/TextRuns.h"

#include <cmath>

using namespace PcbText;

std::vector<std::string> tokenizeApertureDefinition(std::string_view statement)
{
    std::vector<std::string> tokens;
    std::string_view rest = statement;
    tokens.emplace_back(takeLetterRun(rest));
    tokens.emplace_back(takeNumberRun(rest));
    const std::string type(takeUntilComma(rest));
    tokens.push_back(type);
    if (type == "C" || type == "c") {
        tokens.emplace_back(takeNumberRun(rest));
    } else if (type == "R" || type == "r" || type == "O" || type == "o") {
        tokens.emplace_back(takeNumberRun(rest));
        takeLetterRun(rest);
        tokens.emplace_back(takeNumberRun(rest));
    } else {
        std::size_t start = 0;
        while (start <= rest.size()) {
            const std::size_t x = rest.find('X', start);
            const std::size_t end = x == std::string_view::npos ? rest.size() : x;
            tokens.emplace_back(rest.substr(start, end - start));
            if (x == std::string_view::npos)
                break;
            start = x + 1;
        }
    }
    return tokens;
}

namespace {

// Leading integer of a variable reference; nullopt when it names no token.
std::optional<double> variableValue(std::string_view number, const std::vector<std::string> &tokens)
{
    const int n = parseInt(number);
    if (n < 1 || static_cast<std::size_t>(n) + 2 >= tokens.size())
        return std::nullopt;
    return parseDouble(tokens[static_cast<std::size_t>(n) + 2]);
}

} // namespace

std::optional<double> evaluateMacroParameter(std::string_view text,
                                             const std::vector<std::string> &tokens)
{
    const std::size_t p = text.find('$');
    if (p == std::string_view::npos)
        return parseDouble(text);
    double sign = 1.0;
    double result = 0.0;
    if (p >= 1 && text[p - 1] == '-')
        sign = -1.0;
    if (p >= 2)
        result = parseDouble(text.substr(0, p - 1));

    std::vector<std::string_view> parts;
    std::string_view rest = text.substr(p + 1);
    for (;;) {
        const std::size_t next = rest.find('$');
        parts.push_back(rest.substr(0, next));
        if (next == std::string_view::npos)
            break;
        rest.remove_prefix(next + 1);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        std::string_view part = parts[k];
        const bool last = k + 1 == parts.size();
        char op = 0;
        if (!last && !part.empty()) {
            op = part.back();
            part.remove_suffix(1);
        }
        const std::optional<double> value = variableValue(part, tokens);
        if (!value)
            return std::nullopt;
        result += sign * *value;
        if (op == '+')
            sign = 1.0;
        else if (op == '-')
            sign = -1.0;
    }
    return result;
}

namespace {

// Values a primitive needs beyond its code, and whether the shapes draw it.
bool primitiveShapeOk(const std::vector<double> &values, FabricationLayer &layer)
{
    const int code = static_cast<int>(values.front() + 0.5);
    std::size_t needed = 0;
    switch (code) {
    case 1:
        needed = 5;
        break;
    case 20:
        needed = 7;
        break;
    case 21:
        needed = 6;
        break;
    case 4: {
        if (values.size() < 3 || !(values[2] >= 1.0) || values[2] > 100000.0) {
            layer.noteUnsupported("malformed macro primitive 4");
            return false;
        }
        needed = 3 + 2 * static_cast<std::size_t>(values[2]);
        break;
    }
    default:
        layer.noteUnsupported("macro primitive " + std::to_string(code));
        return true;
    }
    if (values.size() < needed) {
        layer.noteUnsupported("malformed macro primitive " + std::to_string(code));
        return false;
    }
    // Clear exposure cuts into the flash; the shapes draw every primitive dark.
    if (values[1] < 0.5)
        layer.noteUnsupported("macro exposure off");
    return true;
}

} // namespace

void defineAperture(FabricationLayer &layer, std::string_view statement)
{
    const std::vector<std::string> tokens = tokenizeApertureDefinition(statement);
    const int code = parseInt(tokens[1]);
    if (code < 10) {
        layer.noteUnsupported("aperture code below D10");
        return;
    }
    const std::int32_t index = code - 10;
    if (layer.apertures.count(index) == 0 && layer.apertures.size() >= kMaxApertures) {
        layer.noteUnsupported("too many apertures");
        return;
    }

    Aperture aperture;
    const auto macro = layer.macros.find(tokens[2]);
    if (macro != layer.macros.end()) {
        bool first = true;
        for (const std::string &statementText : macro->second) {
            if (statementText.empty() || statementText[0] == '0')
                continue;
            if (statementText.find('=') != std::string::npos) {
                layer.noteUnsupported("macro variable definition");
                continue;
            }
            std::vector<double> values;
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = statementText.find(',', start);
                const std::string_view field =
                    std::string_view(statementText)
                        .substr(start,
                                comma == std::string::npos ? std::string::npos : comma - start);
                if (field.find_first_of("xX/()") != std::string_view::npos)
                    layer.noteUnsupported("macro arithmetic");
                const std::optional<double> value = evaluateMacroParameter(field, tokens);
                if (!value) {
                    layer.noteUnsupported("macro parameter beyond the definition");
                    return;
                }
                values.push_back(*value);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            if (!std::isfinite(values.front()) || !primitiveShapeOk(values, layer))
                continue;
            if (first) {
                aperture.name = "M";
                aperture.params = std::move(values);
                first = false;
            } else {
                aperture.primitiveNames.emplace_back("M");
                aperture.primitiveParams.push_back(std::move(values));
            }
        }
    } else {
        aperture.name = tokens[2];
        for (std::size_t k = 3; k < tokens.size(); ++k)
            if (!tokens[k].empty())
                aperture.params.push_back(parseDouble(tokens[k]));
    }
    layer.apertures[index] = std::move(aperture);
    if (index < layer.currentAperture)
        layer.currentAperture = -1;
}
