#include "ExcellonReader.h"

#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/TextRuns.h"

#include <string>
#include <vector>

using namespace PcbText;

namespace {

bool isHeaderFiller(char c)
{
    return isSpace(c) || c == '%';
}

// Where the match of a header "M48" at position p starts: the first line start within the
// white space and '%' before it, or npos when no line start lies there.
std::size_t headerMatchStart(std::string_view text, std::size_t p)
{
    std::size_t s = p;
    while (s > 0 && isHeaderFiller(text[s - 1]))
        --s;
    if (s == 0)
        return 0;
    const std::size_t newline = text.substr(s, p - s).find('\n');
    if (newline == std::string_view::npos)
        return std::string_view::npos;
    return s + newline + 1;
}

} // namespace

std::size_t findExcellonHeader(std::string_view text)
{
    std::size_t p = text.find("M48");
    while (p != std::string_view::npos) {
        if (headerMatchStart(text, p) != std::string_view::npos)
            return p;
        p = text.find("M48", p + 1);
    }
    return std::string_view::npos;
}

double decodeExcellonCoordinate(std::string_view text, const FabricationLayer &layer)
{
    const double sign = takeSigns(text);
    if (text == "0")
        return 0.0;
    std::string padded = padDigits(text, layer.totalDigits, layer.leadingZerosOmitted);
    if (layer.integerDigits == 0 || padded.find('.') != std::string::npos)
        return sign * parseDouble(padded);
    const std::size_t digits = static_cast<std::size_t>(layer.integerDigits);
    if (padded.size() > digits)
        padded.insert(digits, 1, '.');
    return sign * parseDouble(padded);
}

namespace {

class ExcellonLineReader
{
public:
    explicit ExcellonLineReader(FabricationLayer &layer) : layer_(layer) {}

    void line(std::string_view line)
    {
        if (layer_.excellonBodyStarted)
            body(line);
        else
            header(line);
    }

private:
    void setUnits(double scale, bool leadingOmitted, int integerDigits)
    {
        layer_.unitScale = scale;
        layer_.leadingZerosOmitted = leadingOmitted;
        if (!formatGiven_) {
            layer_.integerDigits = integerDigits;
            layer_.decimalDigits = scale == 1.0 ? 3 : 4;
            layer_.totalDigits = layer_.integerDigits + layer_.decimalDigits;
        }
    }

    void header(std::string_view line)
    {
        // A tool is T and its number; other T lines (TYPE=PLATED) are comments of some writers.
        if (line.size() > 1 && line[0] == 'T' && isDigit(line[1])) {
            std::string_view rest = line;
            const int tool = parseInt(takeNumberRun(rest));
            const std::size_t c = rest.find('C');
            if (c == std::string_view::npos)
                throw InvalidDrillError();
            rest.remove_prefix(c + 1);
            const double diameter = parseDouble(takeNumberRun(rest));
            if (tool < 0 ||
                (layer_.apertures.count(tool) == 0 && layer_.apertures.size() >= kMaxDrillTools)) {
                layer_.noteUnsupported("tool number out of range");
                return;
            }
            Aperture aperture;
            aperture.name = "C";
            aperture.params = {diameter};
            layer_.apertures[tool] = aperture;
            return;
        }
        if (startsWith(line, "METRIC,LZ")) {
            setUnits(1.0, false, 3);
            if (line.size() > 10) {
                const std::string_view digits = line.substr(10);
                const std::size_t dot = digits.find('.');
                if (dot != std::string_view::npos) {
                    const int integer = static_cast<int>(dot);
                    const int decimal = static_cast<int>(digits.size() - dot - 1);
                    if (integer > 0 && decimal > 0 && integer < 10 && decimal < 10) {
                        layer_.integerDigits = integer;
                        layer_.decimalDigits = decimal;
                        layer_.totalDigits = integer + decimal;
                        formatGiven_ = true;
                    }
                }
            }
            return;
        }
        // "METRIC" alone means the default zero mode, leading zeros suppressed, as
        // METRIC,TZ does; reading its digits as whole millimetres would scale the board.
        if (startsWith(line, "METRIC") || line == "M71") {
            setUnits(1.0, true, 3);
            return;
        }
        if (startsWith(line, "INCH,LZ")) {
            setUnits(25.4, false, 2);
            return;
        }
        if (startsWith(line, "INCH") || line == "M72") {
            setUnits(25.4, true, 2);
            return;
        }
        if (startsWith(line, ";FILE_FORMAT=")) {
            std::string_view rest = line.size() > 7 ? line.substr(line.size() - 7) : line;
            const std::string_view integer = takeNumberRun(rest);
            const std::string_view decimal = takeNumberRun(rest);
            if (!integer.empty() && !decimal.empty()) {
                const int i = parseInt(integer);
                const int d = parseInt(decimal);
                if (i >= 0 && d >= 0 && i < 10 && d < 10) {
                    formatGiven_ = true;
                    layer_.integerDigits = i;
                    layer_.decimalDigits = d;
                    layer_.totalDigits = i + d;
                }
            }
            return;
        }
        // M95 ends a header as well as "%": writers use either.
        if (line == "%" || line == "M95")
            layer_.excellonBodyStarted = true;
    }

    double coordinate(std::string_view &rest)
    {
        return takeCoordinate(rest, layer_, decodeExcellonCoordinate);
    }

    void append(double x, double y, int dCode)
    {
        FabricationCommand command;
        command.kind = CommandKind::Operation;
        command.x = x;
        command.y = y;
        command.aperture = layer_.currentAperture;
        command.dCode = dCode;
        command.interpolation = layer_.interpolationMode;
        layer_.commands.push_back(command);
    }

    void body(std::string_view line)
    {
        if (line.empty())
            return;
        if (line[0] == 'T') {
            if (line.size() > 1 && isDigit(line[1]))
                layer_.currentAperture = parseInt(line.substr(1));
            return;
        }
        // Unit codes may follow the header too.
        if (line == "M71" || line == "M72") {
            setUnits(line == "M71" ? 1.0 : 25.4, true, line == "M71" ? 3 : 2);
            return;
        }
        if (line[0] == 'R') {
            std::string_view rest = line.substr(1);
            const std::string_view countText = takeNumberRun(rest);
            if (countText.empty())
                return;
            const int count = parseInt(countText);
            double dx = 0.0;
            double dy = 0.0;
            if (!rest.empty() && rest[0] == 'X')
                dx = coordinate(rest);
            if (!rest.empty() && rest[0] == 'Y')
                dy = coordinate(rest);
            if (count < 0 || static_cast<std::size_t>(count) > kMaxRepeatHits - repeatHits_) {
                layer_.noteUnsupported("repeat count over the limit");
                return;
            }
            repeatHits_ += static_cast<std::size_t>(count);
            for (int k = 0; k < count; ++k) {
                layer_.currentX += dx;
                layer_.currentY += dy;
                append(layer_.currentX, layer_.currentY, 3);
            }
            return;
        }
        std::string_view rest = line;
        int dCode = 3;
        if (rest[0] == 'G') {
            const char kind = rest.size() > 2 ? rest[2] : '\0';
            dCode = kind == '1' ? 1 : 2;
            if ((kind == '2' || kind == '3') && rest[1] == '0')
                layer_.noteUnsupported("routed arc");
            rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
        }
        double x = layer_.currentX;
        double y = layer_.currentY;
        bool any = false;
        if (!rest.empty() && rest[0] == 'X') {
            x = coordinate(rest);
            any = true;
        }
        if (!rest.empty() && rest[0] == 'Y') {
            y = coordinate(rest);
            any = true;
        }
        if (!any)
            return;
        rest = trimmed(rest);
        if (!rest.empty()) {
            // X..Y..G85X..Y..: a slot from the first point to the second.
            if (takeNumberRun(rest).empty() || rest.empty())
                return;
            const double ex = coordinate(rest);
            if (rest.empty())
                return;
            const double ey = coordinate(rest);
            append(x, y, 2);
            append(ex, ey, 1);
            layer_.currentX = ex;
            layer_.currentY = ey;
            return;
        }
        append(x, y, dCode);
        layer_.currentX = x;
        layer_.currentY = y;
    }

    FabricationLayer &layer_;
    bool formatGiven_ = false;
    std::size_t repeatHits_ = 0;
};

} // namespace

bool readExcellonFile(PcbFabricationFile &file, std::string_view text)
{
    // Drop the header's M48 with the white space and '%' before it on its line(s).
    std::string prepared;
    prepared.reserve(text.size());
    std::size_t copied = 0;
    std::size_t p = text.find("M48");
    while (p != std::string_view::npos) {
        const std::size_t start = headerMatchStart(text, p);
        if (start != std::string_view::npos && start >= copied) {
            prepared.append(text.substr(copied, start - copied));
            copied = p + 3;
        }
        p = text.find("M48", p + 3);
    }
    prepared.append(text.substr(copied));

    std::string compact;
    compact.reserve(prepared.size());
    for (char c : prepared)
        if (c == '\n' || !isSpace(c))
            compact.push_back(c);

    file.layers.emplace_back();
    file.currentLayer = static_cast<std::int32_t>(file.layers.size()) - 1;
    ExcellonLineReader reader(file.layers.back());
    std::size_t start = 0;
    while (start <= compact.size()) {
        std::size_t end = compact.find('\n', start);
        if (end == std::string::npos)
            end = compact.size();
        reader.line(std::string_view(compact).substr(start, end - start));
        start = end + 1;
    }
    return true;
}
