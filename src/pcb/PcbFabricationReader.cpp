/*
 * Turns the bytes of one file into a PcbFabricationFile by sniffing the content, choosing the
 * Excellon or the Gerber reader, and wording the outcome for the user. The file entry point checks
 * the size, loads the bytes and hands them to the text entry point, which normalises line ends,
 * refuses what is neither format, and then parses. A refusal returns false with report->declined
 * set, while a parse error is recorded and rethrown. Notes on assumptions can only be built after
 * parsing, because they come from what the readers left in the layers.
 */
#include "PcbFabricationReader.h"

#include "ExcellonReader.h"
#include "GerberParser.h"
#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/TextRuns.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

using namespace PcbText;

namespace {

// Bounds the sniffing searches, so that their cost does not grow with the file; the parsers still
// get the whole text.
constexpr std::size_t kHeadBytes = 65536;

std::string_view headOf(std::string_view text)
{
    return text.substr(0, kHeadBytes);
}

bool looksLikeGerberHead(std::string_view text)
{
    const std::string head = upper(headOf(text));
    // A format statement alone is not enough: a unit must be given as well, by %MO or by the older
    // G70 and G71 codes.
    return head.find("%FS") != std::string::npos &&
           (head.find("%MO") != std::string::npos || head.find("G70*") != std::string::npos ||
            head.find("G71*") != std::string::npos);
}

// Binary content: a NUL byte, or more than one byte in twenty that is a control character or
// not part of valid UTF-8 (Gerber and Excellon are ASCII, comments perhaps UTF-8).
bool looksBinary(std::string_view text)
{
    // Some writers pad the end with NULs.
    const std::size_t end = text.find_last_not_of('\0');
    // A text of nothing but NULs leaves an empty head. The final test is then 0 > 0, so it does
    // not count as binary here.
    const std::string_view head =
        headOf(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    std::size_t odd = 0;
    for (std::size_t k = 0; k < head.size(); ++k) {
        const auto c = static_cast<unsigned char>(head[k]);
        // The padding at the end is already cut off, so a NUL met here has data after it and
        // settles the matter.
        if (c == 0)
            return true;
        if (c < 0x20 && !isSpace(static_cast<char>(c))) {
            ++odd;
        } else if (c == 0x7F) {
            ++odd;
        } else if (c >= 0x80) {
            // The lead byte gives the length of the sequence. 0 marks bytes that cannot start one:
            // continuation bytes, and 0xC0 and 0xC1, which would only encode ASCII the long way.
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            std::size_t next = 1;
            while (length != 0 && next < length && k + next < head.size() &&
                   (static_cast<unsigned char>(head[k + next]) & 0xC0) == 0x80)
                ++next;
            // Only the lead byte is counted and skipped here. The continuation bytes after it are
            // then looked at on their own and each counts as odd, which also happens to a
            // character cut off by the end of the head.
            if (length == 0 || next != length || c > 0xF4) {
                ++odd;
            } else {
                // One less than the length, as the loop's own step passes the last byte.
                k += length - 1;
            }
        }
    }
    // One in twenty without a division: in 100 bytes, 5 odd ones give 100 > 100 and pass, while 6
    // give 120 and make the text binary.
    return odd * 20 > head.size();
}

// Drill reports list tools, sizes and counts for people to read.
bool looksLikeReport(std::string_view text, const std::string &extension)
{
    // The suffix decides without a look at the text. This is asked only to word a refusal, so a
    // .rep file whose text passes as drill data or Gerber is still read.
    if (extension == ".rep" || extension == ".drr" || extension == ".rpt")
        return true;
    const std::string head = lower(text.substr(0, 4096));
    return head.find("report") != std::string::npos &&
           (head.find("drill") != std::string::npos || head.find("hole") != std::string::npos);
}

// Whether the text holds a Gerber statement at all: a format, comment or end statement, or a
// D code closed by '*'.
bool hasGerberStatement(std::string_view text)
{
    const std::string_view head = headOf(text);
    if (head.find("%FS") != std::string_view::npos || head.find("G04") != std::string_view::npos ||
        head.find("M02*") != std::string_view::npos || head.find("M00*") != std::string_view::npos)
        return true;
    // From each star, walk back over the digits and look for the D before them. In "X100Y50D03*" p
    // passes 3 and 0 and stops behind the D; in "D*" p never leaves the star, so it does not
    // count.
    for (std::size_t star = head.find('*'); star != std::string_view::npos;
         star = head.find('*', star + 1)) {
        std::size_t p = star;
        while (p > 0 && isDigit(head[p - 1]))
            --p;
        if (p < star && p > 0 && head[p - 1] == 'D')
            return true;
    }
    return false;
}

// The order decides which reason the user sees when several fit: binary content first, then hits
// without tool sizes, then a report. The last text is the fallback when no test matches.
QString declinedText(std::string_view text, const std::string &extension)
{
    if (looksBinary(text))
        return QCoreApplication::translate(
            "PcbFabricationReader",
            "The file holds binary data, not the text of a Gerber or Excellon drill "
            "file. Export the drill data as Excellon text.");
    if (headerlessDrillBody(text) == HeaderlessDrillBody::WithoutToolSizes)
        return QCoreApplication::translate(
            "PcbFabricationReader",
            "The file holds drill hits but no tool sizes (no M48 header and no C values), so "
            "the holes have no diameter. Import the drill file that includes its tool table.");
    if (looksLikeReport(text, extension))
        return QCoreApplication::translate(
            "PcbFabricationReader",
            "The file is a drill report, not a drill file. Import the drill file "
            "it describes instead.");
    return QCoreApplication::translate("PcbFabricationReader",
                                       "The file holds neither Gerber nor Excellon drill data.");
}

void decline(PcbReadReport *report, const QString &reason)
{
    if (report)
        report->declined = reason;
}

void noteGerberAssumptions(PcbReadReport *report, const PcbFabricationFile &file)
{
    if (!report)
        return;
    // The one note known by its constant gets a translated text; the others are shown as they were
    // recorded.
    for (const FabricationLayer &layer : file.layers)
        for (const std::string &note : layer.readNotes)
            report->notes.append(
                note == kNoteFormatWithoutZeroSuppression
                    ? QCoreApplication::translate(
                          "PcbFabricationReader",
                          "The format statement gives no zero suppression: leading zeros "
                          "were taken as omitted. Check the positions.")
                    : QString::fromStdString(note));
    // One note per layer, however often the apertures are flashed.
    for (const FabricationLayer &layer : file.layers) {
        // An entry reads like "2 of D15 (macro RING)". The three values go into one arg call, so a
        // percent sign in a macro name is not taken for another placeholder.
        QStringList apertures;
        for (const FabricationLayer::DroppedPrimitives &dropped : layer.droppedMacroPrimitives)
            apertures.append(
                QCoreApplication::translate("PcbFabricationReader", "%1 of D%2 (macro %3)")
                    .arg(QString::number(dropped.count), QString::number(dropped.dCode),
                         QString::fromStdString(dropped.macro)));
        if (!apertures.isEmpty())
            report->notes.append(
                QCoreApplication::translate(
                    "PcbFabricationReader",
                    "Some aperture macro primitives work out to values beyond the range the "
                    "reader takes, or to no number, so they were left out and the layer lacks "
                    "their shapes. Left out: %1. Check the layer against its design.")
                    .arg(apertures.join(QCoreApplication::translate(
                        "PcbFabricationReader", ", ", "between the apertures of a list"))));
    }
}

void noteHeaderless(PcbReadReport *report, const ExcellonReadInfo &info,
                    const FabricationLayer &layer)
{
    // A file with a header raises no note here, since nothing about its units had to be assumed
    // for want of one.
    if (!report || !info.headerMissing)
        return;
    // With the units given, the user need not be asked to check positions, so the number format is
    // not mentioned.
    if (info.unitsGiven) {
        report->notes.append(QCoreApplication::translate(
            "PcbFabricationReader", "The drill file has no header (M48): its tools and units "
                                    "were read from the drill lines."));
        return;
    }
    // Integer digits before the dot, decimals after it: 2 and 4 are shown as "2.4".
    const QString format =
        QStringLiteral("%1.%2").arg(layer.integerDigits).arg(layer.decimalDigits);
    if (info.unitsFromToolSizes)
        report->notes.append(
            QCoreApplication::translate(
                "PcbFabricationReader",
                "The drill file has no header (M48) and does not give its units. Its tool "
                "sizes only make sense in millimetres, so it was read in millimetres, "
                "format %1 with leading zeros omitted. Check the hole positions.")
                .arg(format));
    else
        report->notes.append(
            QCoreApplication::translate(
                "PcbFabricationReader",
                "The drill file has no header (M48) and does not give its units. It was "
                "read in inches, format %1 with leading zeros omitted, the defaults of "
                "such files. Check the hole positions.")
                .arg(format));
}

} // namespace

QString pcbReadErrorText(const std::exception &error)
{
    // Tried first because it can name the line and the statement, which helps the user more than
    // the general text at the end.
    if (const auto *number = dynamic_cast<const PcbNumberContext *>(&error)) {
        // The statement is filled in last below, after the line number. A Gerber statement may
        // itself hold a percent sign, and this way it is not searched for placeholders.
        const QString statement = QString::fromStdString(number->statement());
        return number->outOfRange()
                   ? QCoreApplication::translate("PcbFabricationReader",
                                                 "Line %1 (%2): a number is out of range.")
                         .arg(number->line())
                         .arg(statement)
                   : QCoreApplication::translate("PcbFabricationReader",
                                                 "Line %1 (%2): a number is malformed.")
                         .arg(number->line())
                         .arg(statement);
    }
    if (dynamic_cast<const InvalidDrillError *>(&error))
        return QCoreApplication::translate(
            "PcbFabricationReader", "A tool of the drill header has no diameter (no C value).");
    // What remains shows the exception's own message, which is not translated; only the words
    // around it are.
    return QCoreApplication::translate("PcbFabricationReader", "The file cannot be read: %1")
        .arg(QString::fromStdString(error.what()));
}

std::vector<std::string> gerberFileFunction(std::string_view text)
{
    // Positions found in this upper-cased copy are used on the original text below, so both must
    // keep the same length.
    const std::string head = upper(headOf(text));
    static const std::string kKey = "TF.FILEFUNCTION";
    std::size_t p = head.find(kKey);
    // Goes on past a match that is no attribute, so the name in an ordinary comment does not hide
    // a real one further on.
    for (; p != std::string::npos; p = head.find(kKey, p + 1)) {
        bool introduced = p > 0 && head[p - 1] == '%';
        if (!introduced) {
            // G04 #@! TF.FileFunction: the X2 attribute written as a comment.
            std::size_t q = p;
            while (q > 0 && isSpace(head[q - 1]))
                --q;
            // Reads backwards from the name. For "G04 #@! TF.FileFunction,..." q stops behind
            // "#@!" and r behind "G04". At least one blank must stand between those two, while the
            // blanks before the name are optional.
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
        // The comma must follow the name, so a longer name that merely begins the same way is
        // passed over.
        if (q >= head.size() || head[q] != ',')
            continue;
        // The closing star must lie within the head too; an attribute cut off there is not used.
        const std::size_t star = head.find('*', q + 1);
        if (star == std::string::npos)
            continue;
        std::vector<std::string> fields;
        // "Plated,1,2,PTH,Drill" becomes plated, 1, 2, pth, drill. Empty fields are kept, so the
        // later ones do not shift. A result that is found has at least one field, which lets the
        // caller read the first after a mere empty check.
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
    // A dark field with clear hits is no drill list.
    if (layer.imageNegative)
        return false;
    for (const FabricationCommand &command : layer.commands) {
        // The end of a region refuses the layer just as the start does, since the value is not
        // looked at.
        if (command.kind == CommandKind::RegionMode)
            return false;
        // Commands other than operations, such as polarity changes and step and repeat, are passed
        // over, and so are moves, which need no valid aperture.
        if (command.kind != CommandKind::Operation || command.dCode == 2)
            continue;
        // Only draws and flashes may remain; an operation with another D code refuses the whole
        // layer.
        if (command.dCode != 1 && command.dCode != 3)
            return false;
        const Aperture *aperture = layer.aperture(command.aperture);
        // A value other than 0 is the clear flag, which would take material away from a hit. The
        // finite test is needed beside the last one, because infinity is greater than 0.
        if (command.value != 0 || !aperture || aperture->name != "C" ||
            aperture->params.size() != 1 || !std::isfinite(aperture->params[0]) ||
            aperture->params[0] <= 0.0)
            return false;
    }
    return true;
}

bool readPcbFabricationText(PcbFabricationFile &file, std::string_view text,
                            const std::string &extension, const PcbReadProgress &progress,
                            PcbReadReport *report)
{
    // Report and file are cleared first, so that a reused object shows nothing of an earlier read,
    // even when this one is declined.
    if (report)
        *report = PcbReadReport();
    file.layers.clear();
    file.currentLayer = -1;
    file.isExcellon = false;
    file.isPlatedDrill = false;
    // The suffix alone decides this flag; the content has no say in it.
    file.isOutlineFile = extension == ".gko";

    // Text mode on every platform: CR LF and lone CR end lines, and a byte-order mark is
    // not part of the data.
    if (startsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Only a text with CR is rewritten; the readers take the rest as it is.
    std::string lineFeeds;
    if (text.find('\r') != std::string_view::npos) {
        // The input size is always enough, since a CR either disappears or becomes one LF.
        // "a\r\nb\rc" takes 6 bytes and comes out as "a\nb\nc" with 5, and the resize after the
        // loop cuts the rest.
        lineFeeds.resize(text.size());
        // Copied a line at a time: CR LF files have a CR on every line.
        const char *p = text.data();
        const char *const end = p + text.size();
        char *out = lineFeeds.data();
        while (p < end) {
            const void *found = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
            const char *cr = found ? static_cast<const char *>(found) : end;
            std::memcpy(out, p, static_cast<std::size_t>(cr - p));
            out += cr - p;
            // No CR is left, and the tail has just been copied.
            if (cr == end)
                break;
            // A CR before LF goes; a lone CR becomes LF.
            if (cr + 1 == end || cr[1] != '\n')
                *out++ = '\n';
            // After CR LF, p now points at the LF, which the next copy takes along with the
            // following line.
            p = cr + 1;
        }
        lineFeeds.resize(static_cast<std::size_t>(out - lineFeeds.data()));
        // From here on text points into lineFeeds, which is therefore declared outside this block
        // and lives until the parsers are done.
        text = lineFeeds;
    }
    // Tested after the byte-order mark is gone, so a file holding only the mark counts as empty.
    if (text.empty()) {
        decline(report, QCoreApplication::translate("PcbFabricationReader", "The file is empty."));
        return false;
    }
    if (looksBinary(text)) {
        decline(report, declinedText(text, extension));
        return false;
    }

    // A ".txt" file is anything: only its content makes it Excellon or Gerber.
    const bool excellon =
        findExcellonHeader(text) != std::string::npos || looksLikeHeaderlessExcellon(text);
    // For ".txt" a header that findExcellonHeader meets somewhere is not enough: the text must
    // start with it, look like a headerless drill body, or have a Gerber format with units.
    if (extension == ".txt" && !startsWithExcellonHeader(text) && !looksLikeGerberHead(text) &&
        !looksLikeHeaderlessExcellon(text)) {
        decline(report, declinedText(text, extension));
        return false;
    }
    // The other suffixes get this milder test, where a single Gerber statement in the head is
    // enough to try the parser.
    if (!excellon && !hasGerberStatement(text)) {
        decline(report, declinedText(text, extension));
        return false;
    }
    if (progress)
        progress(1);

    try {
        if (excellon) {
            file.isExcellon = true;
            ExcellonReadInfo info;
            // The Excellon branch returns from here, so the check of plated drills and the
            // progress value 5 below concern Gerber only. The notes on a missing header are added
            // even when the read gives false.
            const bool read = readExcellonFile(file, text, &info);
            noteHeaderless(report, info, *file.layer());
            return read;
        }
        const std::vector<std::string> function = gerberFileFunction(text);
        // Despite its name the flag is set for nonplated holes too: "NonPlated,1,2,NPTH,Drill"
        // sets it, while a plated function without a drill field does not.
        if (!function.empty() && (function[0] == "plated" || function[0] == "nonplated")) {
            for (const std::string &field : function)
                if (field == "drill")
                    file.isPlatedDrill = true;
        }
        parseGerberText(file, text, progress);
        noteGerberAssumptions(report, file);
    } catch (const std::exception &error) {
        // The parser may fail before there is a current layer. The layer keeps the raw message,
        // the report gets the translated one.
        if (FabricationLayer *layer = file.layer())
            layer->parserError = error.what();
        decline(report, pcbReadErrorText(error));
        // A bare throw passes on the original exception with its full type, so a caller can still
        // give it to pcbReadErrorText.
        throw;
    }
    // This needs the finished layers, so it comes after parsing. When it refuses, the parsed
    // layers stay in the file although the result is false.
    if (file.isPlatedDrill) {
        for (const FabricationLayer &layer : file.layers) {
            if (!isValidPlatedDrillLayer(layer)) {
                decline(report, QCoreApplication::translate(
                                    "PcbFabricationReader",
                                    "The file is a drill file in Gerber form, but it holds "
                                    "more than round holes and slots, so it cannot be "
                                    "drilled."));
                return false;
            }
        }
    }
    if (progress)
        progress(5);
    return true;
}

bool readPcbFabricationFile(PcbFabricationFile &file, const QString &path,
                            const PcbReadProgress &progress, PcbReadReport *report)
{
    if (report)
        *report = PcbReadReport();
    // Cleared here as well as in the text reader, since a file that cannot be opened or is too
    // large never gets that far.
    file.layers.clear();
    file.currentLayer = -1;
    file.isExcellon = false;
    file.isPlatedDrill = false;
    file.isOutlineFile = false;

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const std::string extension = dot < 0 ? std::string() : path.mid(dot).toLower().toStdString();

    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        decline(report,
                QCoreApplication::translate("PcbFabricationReader", "The file cannot be opened."));
        return false;
    }
    // Fills in the report and builds the exception in one place, so that both size checks fail in
    // the same way.
    const auto tooLarge = [report]() {
        decline(report, QCoreApplication::translate("PcbFabricationReader",
                                                    "The file is larger than 64 MiB."));
        return PcbReadError("file larger than 64 MiB");
    };
    // Spares reading a file already known to be too large. Exactly 64 MiB is still accepted, by
    // this check and the next.
    if (input.size() > kMaxFabricationFileBytes)
        throw tooLarge();
    // Read at most one byte past the cap, so a file that grows meanwhile cannot slip past.
    const QByteArray bytes = input.read(kMaxFabricationFileBytes + 1);
    if (bytes.size() > kMaxFabricationFileBytes)
        throw tooLarge();
    // The view points into bytes, which stays alive until the call has returned.
    return readPcbFabricationText(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        extension, progress, report);
}
