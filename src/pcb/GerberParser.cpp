#include "GerberParser.h"

#include "ApertureDefinition.h"
#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/TextRuns.h"

#include <string>
#include <vector>

using namespace PcbText;

double decodeGerberCoordinate(std::string_view text, const FabricationLayer &layer)
{
    const double sign = takeSigns(text);
    if (text == "0")
        return 0.0;
    std::string padded = padDigits(text, layer.totalDigits, layer.leadingZerosOmitted);
    if (layer.decimalDigits > 0 && padded.find('.') == std::string::npos) {
        const std::size_t decimals = static_cast<std::size_t>(layer.decimalDigits);
        if (padded.size() >= decimals)
            padded.insert(padded.size() - decimals, 1, '.');
        else
            padded = "." + std::string(decimals - padded.size(), '0') + padded;
    }
    return sign * parseDouble(padded);
}

namespace {

// The numeric fields of OF, MI, SF, IR and the like: letters become separators.
std::vector<std::string_view> gerberFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && isLetter(text[p]))
            ++p;
        const std::size_t start = p;
        while (p < text.size() && !isLetter(text[p]))
            ++p;
        if (p > start)
            fields.push_back(text.substr(start, p - start));
    }
    return fields;
}

class GerberStatementParser
{
public:
    explicit GerberStatementParser(FabricationLayer &layer) : layer_(layer) {}

    void block(std::string_view block)
    {
        // Text after the last terminator (padding, a cut-off statement) is dropped, not the
        // whole block with it.
        const std::size_t last = block.rfind('*');
        if (last == std::string_view::npos)
            return;
        block = block.substr(0, last);
        std::vector<std::string_view> statements;
        std::size_t start = 0;
        for (;;) {
            const std::size_t star = block.find('*', start);
            statements.push_back(block.substr(
                start, star == std::string_view::npos ? std::string_view::npos : star - start));
            if (star == std::string_view::npos)
                break;
            start = star + 1;
        }
        for (std::size_t k = 0; k < statements.size(); ++k) {
            const std::string_view s = statements[k];
            if (startsWith(s, "AM")) {
                std::vector<std::string> &body = layer_.macros[std::string(s.substr(2))];
                body.clear();
                for (++k; k < statements.size(); ++k)
                    body.emplace_back(statements[k]);
                return;
            }
            statement(s);
        }
    }

private:
    void statement(std::string_view s)
    {
        if (startsWith(s, "G04"))
            return;
        if (startsWith(s, "FS")) {
            formatStatement(s.substr(2));
            return;
        }
        if (startsWith(s, "MO")) {
            if (s == "MOIN")
                layer_.unitScale = 25.4;
            else if (s == "MOMM")
                layer_.unitScale = 1.0;
            return;
        }
        if (startsWith(s, "IR")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 0.0)
                layer_.noteUnsupported("image rotation");
            return;
        }
        if (startsWith(s, "IP")) {
            if (s == "IPNEG")
                throw PcbReadError("neg image isnot supported");
            return;
        }
        if (startsWith(s, "OF")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseDouble(f) != 0.0)
                    layer_.noteUnsupported("image offset");
            return;
        }
        if (startsWith(s, "MI")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseInt(f) != 0)
                    layer_.noteUnsupported("mirroring");
            return;
        }
        if (startsWith(s, "SF")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseDouble(f) != 1.0)
                    layer_.noteUnsupported("scaling");
            return;
        }
        if (startsWith(s, "SR")) {
            const auto f = gerberFields(s.substr(2));
            if ((f.size() >= 1 && parseDouble(f[0]) > 1.0) ||
                (f.size() >= 2 && parseDouble(f[1]) > 1.0))
                layer_.noteUnsupported("step and repeat");
            return;
        }
        if (startsWith(s, "AB")) {
            if (s.size() > 2)
                layer_.noteUnsupported("block aperture");
            return;
        }
        if (startsWith(s, "LM")) {
            if (s != "LMN")
                layer_.noteUnsupported("mirroring");
            return;
        }
        if (startsWith(s, "LR")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 0.0)
                layer_.noteUnsupported("rotation");
            return;
        }
        if (startsWith(s, "LS")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 1.0)
                layer_.noteUnsupported("scaling");
            return;
        }
        if (startsWith(s, "ADD")) {
            defineAperture(layer_, s);
            return;
        }
        if (s == "G75" || s == "G74") {
            quadrant(s == "G75");
            return;
        }
        if (startsWith(s, "LP")) {
            if (s.size() >= 3 && (s[2] == 'C' || s[2] == 'D')) {
                layer_.clearPolarity = s[2] == 'C';
                FabricationCommand command;
                command.kind = CommandKind::PolarityChange;
                command.value = layer_.clearPolarity ? 1 : 0;
                layer_.commands.push_back(command);
            }
            // The selected aperture stays: polarity does not change the pen.
            return;
        }
        if (startsWith(s, "G54")) {
            functionCode(s.substr(3));
            return;
        }
        if (startsWith(s, "G70")) {
            layer_.unitScale = 25.4;
            return;
        }
        if (startsWith(s, "G71")) {
            layer_.unitScale = 1.0;
            return;
        }
        if (startsWith(s, "G91")) {
            layer_.noteUnsupported("incremental coordinates");
            return;
        }
        if (startsWith(s, "G75") || startsWith(s, "G74")) {
            quadrant(startsWith(s, "G75"));
            return;
        }
        if (startsWith(s, "G36") || startsWith(s, "G37")) {
            FabricationCommand command;
            command.kind = CommandKind::RegionMode;
            command.value = startsWith(s, "G36") ? 1 : 0;
            layer_.commands.push_back(command);
            return;
        }
        functionCode(s);
    }

    void quadrant(bool multi)
    {
        FabricationCommand command;
        command.kind = CommandKind::QuadrantMode;
        command.value = multi ? 1 : 0;
        layer_.commands.push_back(command);
    }

    void formatStatement(std::string_view rest)
    {
        std::string text;
        for (char c : rest)
            if (c != 'X' && c != 'Y')
                text.push_back(c);
        if (text.size() < 4)
            return;
        layer_.leadingZerosOmitted = text[0] == 'L';
        if (text[1] != 'A')
            throw PcbReadError("relative coordinate isnot supported");
        // Old writers put sequence and code digit counts (N2, G2, D2, M2) before X: the
        // format is the digit pair after the X.
        const std::size_t x = rest.find('X');
        char integer = text[2];
        char decimal = text[3];
        if (x != std::string_view::npos && x + 2 < rest.size() && isDigit(rest[x + 1]) &&
            isDigit(rest[x + 2])) {
            integer = rest[x + 1];
            decimal = rest[x + 2];
        }
        if (!isDigit(integer) || !isDigit(decimal))
            return;
        layer_.integerDigits = integer - '0';
        layer_.decimalDigits = decimal - '0';
        layer_.totalDigits = layer_.integerDigits + layer_.decimalDigits;
    }

    void functionCode(std::string_view s)
    {
        if (!s.empty() && s[0] == 'G') {
            std::size_t p = 1;
            while (p < s.size() && isDigit(s[p]))
                ++p;
            if (p > 1) {
                const int mode = parseInt(s.substr(1, p - 1));
                // Only the interpolation codes change the mode (G55 and the like do not).
                if (mode >= 1 && mode <= 3)
                    layer_.interpolationMode = mode;
            }
            s.remove_prefix(p);
        }
        double x = layer_.currentX;
        double y = layer_.currentY;
        double i = 0.0;
        double j = 0.0;
        bool movedX = false;
        bool movedY = false;
        if (!s.empty() && s[0] == 'X') {
            x = coordinate(s);
            movedX = x != layer_.currentX;
        }
        if (!s.empty() && s[0] == 'Y') {
            y = coordinate(s);
            movedY = y != layer_.currentY;
        }
        if (!s.empty() && s[0] == 'I')
            i = coordinate(s);
        if (!s.empty() && s[0] == 'J')
            j = coordinate(s);

        int dCode = 0;
        if (!s.empty() && s[0] == 'D') {
            const int code = parseInt(s.substr(1));
            if (code >= 10) {
                layer_.currentAperture = code - 10;
                if (layer_.apertures.count(layer_.currentAperture) == 0)
                    layer_.noteUnsupported("undefined aperture");
            } else {
                dCode = code;
            }
        } else if (movedX || movedY) {
            dCode = 1;
        }
        if (dCode != 0) {
            FabricationCommand command;
            command.kind = CommandKind::Operation;
            command.value = layer_.clearPolarity ? 1 : 0;
            command.x = x;
            command.y = y;
            command.i = i;
            command.j = j;
            command.aperture = layer_.currentAperture;
            command.dCode = dCode;
            command.interpolation = layer_.interpolationMode;
            layer_.commands.push_back(command);
        }
        layer_.currentX = x;
        layer_.currentY = y;
    }

    double coordinate(std::string_view &s)
    {
        return takeCoordinate(s, layer_, decodeGerberCoordinate);
    }

    FabricationLayer &layer_;
};

} // namespace

void parseGerberText(PcbFabricationFile &file, std::string_view text,
                     const PcbReadProgress &progress)
{
    file.layers.emplace_back();
    file.currentLayer = static_cast<std::int32_t>(file.layers.size()) - 1;
    FabricationLayer &layer = file.layers.back();

    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!isSpace(c))
            compact.push_back(c);

    GerberStatementParser parser(layer);
    std::size_t start = 0;
    while (start < compact.size()) {
        std::size_t end = compact.find('%', start);
        if (end == std::string::npos)
            end = compact.size();
        if (end > start) {
            if (progress)
                progress(4);
            parser.block(std::string_view(compact).substr(start, end - start));
        }
        start = end + 1;
    }
}
