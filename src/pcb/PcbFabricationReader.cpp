#include "PcbFabricationReader.h"

#include "ExcellonReader.h"
#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/TextRuns.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace PcbText;

namespace {

constexpr std::size_t kHeadBytes = 65536;

std::string_view headOf(std::string_view text)
{
    return text.substr(0, kHeadBytes);
}

bool looksLikeGerberHead(std::string_view text)
{
    const std::string head = upper(headOf(text));
    return head.find("%FS") != std::string::npos &&
           (head.find("%MO") != std::string::npos || head.find("G70*") != std::string::npos ||
            head.find("G71*") != std::string::npos);
}

bool startsWithM48(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == '%' || isSpace(text[p])))
        ++p;
    return text.substr(p, 3) == "M48";
}

} // namespace

std::vector<std::string> gerberFileFunction(std::string_view text)
{
    const std::string head = upper(headOf(text));
    static const std::string kKey = "TF.FILEFUNCTION";
    std::size_t p = head.find(kKey);
    for (; p != std::string::npos; p = head.find(kKey, p + 1)) {
        bool introduced = p > 0 && head[p - 1] == '%';
        if (!introduced) {
            // G04 #@! TF.FileFunction: the X2 attribute written as a comment.
            std::size_t q = p;
            while (q > 0 && isSpace(head[q - 1]))
                --q;
            if (q >= 3 && head.compare(q - 3, 3, "#@!") == 0) {
                std::size_t r = q - 3;
                std::size_t spaces = 0;
                while (r > 0 && isSpace(head[r - 1])) {
                    --r;
                    ++spaces;
                }
                introduced = spaces > 0 && r >= 3 && head.compare(r - 3, 3, "G04") == 0;
            }
        }
        if (!introduced)
            continue;
        std::size_t q = p + kKey.size();
        while (q < head.size() && isSpace(head[q]))
            ++q;
        if (q >= head.size() || head[q] != ',')
            continue;
        const std::size_t star = head.find('*', q + 1);
        if (star == std::string::npos)
            continue;
        std::vector<std::string> fields;
        const std::string_view value = std::string_view(text).substr(q + 1, star - q - 1);
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            fields.push_back(lower(trimmed(value.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start))));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        return fields;
    }
    return {};
}

bool isValidPlatedDrillLayer(const FabricationLayer &layer)
{
    for (const FabricationCommand &command : layer.commands) {
        if (command.kind == CommandKind::RegionMode)
            return false;
        if (command.kind != CommandKind::Operation || command.dCode == 2)
            continue;
        if (command.dCode != 1 && command.dCode != 3)
            return false;
        const Aperture *aperture = layer.aperture(command.aperture);
        if (command.value != 0 || !aperture || aperture->name != "C" ||
            aperture->params.size() != 1 || !std::isfinite(aperture->params[0]) ||
            aperture->params[0] <= 0.0)
            return false;
    }
    return true;
}

bool readPcbFabricationText(PcbFabricationFile &file, std::string text,
                            const std::string &extension, const PcbReadProgress &progress)
{
    file.layers.clear();
    file.currentLayer = -1;
    file.isExcellon = false;
    file.isPlatedDrill = false;
    file.isOutlineFile = extension == ".gko";

    // Text mode on every platform: CR LF and lone CR end lines, and a byte-order mark is
    // not part of the data.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::string::size_type out = 0;
    for (std::string::size_type in = 0; in < text.size(); ++in) {
        if (text[in] == '\r') {
            if (in + 1 < text.size() && text[in + 1] == '\n')
                continue;
            text[out++] = '\n';
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
    if (text.empty())
        return false;

    if (extension == ".txt" && !startsWithM48(text) && !looksLikeGerberHead(text))
        return false;
    if (progress)
        progress(1);

    try {
        if (findExcellonHeader(text) != std::string::npos) {
            file.isExcellon = true;
            return readExcellonFile(file, text);
        }
        const std::vector<std::string> function = gerberFileFunction(text);
        if (!function.empty() && (function[0] == "plated" || function[0] == "nonplated")) {
            for (const std::string &field : function)
                if (field == "drill")
                    file.isPlatedDrill = true;
        }
        parseGerberText(file, text, progress);
    } catch (const std::exception &error) {
        if (FabricationLayer *layer = file.layer())
            layer->parserError = error.what();
        throw;
    }
    if (file.isPlatedDrill) {
        for (const FabricationLayer &layer : file.layers)
            if (!isValidPlatedDrillLayer(layer))
                return false;
    }
    if (progress)
        progress(5);
    return true;
}

bool readPcbFabricationFile(PcbFabricationFile &file, const QString &path,
                            const PcbReadProgress &progress)
{
    file.layers.clear();
    file.currentLayer = -1;
    file.isExcellon = false;
    file.isPlatedDrill = false;
    file.isOutlineFile = false;

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const std::string extension = dot < 0 ? std::string() : path.mid(dot).toLower().toStdString();

    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    if (input.size() > kMaxFabricationFileBytes)
        throw PcbReadError("file larger than 64 MiB");
    // Read at most one byte past the cap, so a file that grows meanwhile cannot slip past.
    const QByteArray bytes = input.read(kMaxFabricationFileBytes + 1);
    if (bytes.size() > kMaxFabricationFileBytes)
        throw PcbReadError("file larger than 64 MiB");
    return readPcbFabricationText(file, bytes.toStdString(), extension, progress);
}
