// The program reader: G-code text into the straight moves of a CNC record.

#include "CNC.h"

#include "../text/GcodeError.h"
#include "../header/GcodeHeader.h"
#include "../header/internal/HeaderFields.h"
#include "internal/CncPieces.h"
#include "internal/CncReader.h"
#include "internal/CncSteps.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/Log.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <string>

namespace gcode {

namespace {

constexpr std::size_t kMaxSkipNotes = 100;

// An arc kept whole takes a record of its own beside its last piece, and its pieces are made
// again each time the moves are walked (twice in a viewer's load), sines and cosines and all.
// A small text keeps every arc whose pieces take more memory than its record; in a large
// one, where the walks take time one notices (a tenth of a load of 20 MB kept from 8 pieces
// on) and the moves' memory beside the text is small already, only arcs of a few dozen
// pieces, each of which saves more than a kilobyte.
constexpr std::int64_t kSmallText = std::int64_t(4) << 20;
constexpr std::size_t kWholeArcPiecesLarge = 32;
// The record's room in moves is rounded up: one a little smaller than a move saves a few
// bytes on an arc of two pieces, not worth a walk.
constexpr std::size_t kWholeArcPiecesSmall =
    (sizeof(CncArc) + sizeof(CncMove) - 1) / sizeof(CncMove) + 2;
// The same for the pieces of a rotary pair.
constexpr std::size_t kWholeTurnPiecesSmall =
    (sizeof(CncTurn) + sizeof(CncMove) - 1) / sizeof(CncMove) + 2;

// Move lists smaller than this grow as they are read; larger ones take room projected from
// the share of the text read, so that the moves waiting to be made and the finished list are
// not held side by side at the end.
constexpr std::size_t kSmallestRoom = std::size_t(1) << 20;
// A viewer read of a text smaller than this counts its moves and arcs first, in a read that
// keeps none of them, and gives both lists their final room before the moves come: the
// moves waiting for room took a third of the list beside it at the read's end, the peak of a
// short program's load. The count costs a read of the text, a few milliseconds at most; a
// text that turns A is read once more for the rotary split's lengths, which need its moves.
constexpr std::int64_t kCountedText = std::int64_t(1) << 20;
// The room so given is held beside the line blocks and the scan's room while the text is
// read, some two fifths of a short text: where the moves waiting would take less, they wait.
constexpr double kCountedWaitingShare = 0.4;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Integer of a run of digits; "stoi argument out of range" beyond int.
int digitsValue(std::string_view digits, std::int64_t line)
{
    return digits.empty() ? 0 : GcodeText::intOrThrow(digits, line);
}

// Header integers: missing or empty is 0, anything else must start with a number.
int headerInt(const GcodeHeaderRecord &record, std::string_view key, std::int64_t line)
{
    const std::string *value = record.field(key);
    if (!value || value->empty())
        return 0;
    return GcodeText::intOrThrow(*value, line);
}

// Header floats never fail: what does not give a usable number gives the default.
float headerFloat(const GcodeHeaderRecord &record, std::string_view key, float fallback)
{
    const std::string *value = record.field(key);
    float result = 0;
    if (!value || GcodeText::toFloat(*value, result) != GcodeText::Conversion::Ok ||
        !std::isfinite(result) || std::fabs(result) > GcodeText::kMaxCoordinate)
        return fallback;
    return result;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "NAME|key=value|..." of a header line whose record prefix is `prefixLength` long; a trailing
// "\r" of a CR-LF file is no part of the last value.
std::string_view recordText(std::string_view line, std::size_t prefixLength)
{
    std::string_view rest = line.substr(prefixLength);
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

// The value after the first " KEY=" that has one; false when none has.
bool commentValue(std::string_view text, std::string_view key, std::int64_t line, float &value)
{
    const std::string pattern = " " + std::string(key) + "=";
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at + 1)) {
        const std::string_view run = GcodeText::numberRun(text, at + pattern.size());
        if (run.empty())
            continue;
        value = GcodeText::floatOrThrow(run, line);
        return true;
    }
    return false;
}

// Empties the record for a read, options kept.
void resetForRead(CNC &cnc, const std::string &name)
{
    cnc.sourceName = name;
    cnc.tools.clear();
    cnc.toolIndex.clear();
    cnc.moves.clear();
    cnc.runs.clear();
    cnc.angles.clear();
    cnc.arcs.clear();
    cnc.arcAngles.clear();
    cnc.arcSplits.clear();
    cnc.turns.clear();
    cnc.readPoints.clear();
    cnc.placement = Placement();
    cnc.bounds = BoundingBox();
    cnc.axisExtent = BoundingBox();
    cnc.stockBox = BoundingBox();
    cnc.hasStock = false;
    cnc.hasOrigin = false;
    cnc.hasRotaryWords = false;
    cnc.skippedLines = 0;
    cnc.skipped.clear();
    cnc.inverseTimeLine = 0;
    cnc.otherRotaryLine = 0;
    cnc.isCylinder = cnc.cylinderStock;
    cnc.origin = {0, 0, 0};
}

} // namespace

void CncReader::prepare(std::int64_t textBytes)
{
    m_textBytes = textBytes;
    const bool smallText = textBytes >= 0 && textBytes < kSmallText;
    if (m_mode == 1 && m_cnc.keepWhole) {
        m_wholeArcPieces = smallText ? kWholeArcPiecesSmall : kWholeArcPiecesLarge;
        m_wholeTurnPieces = smallText ? kWholeTurnPiecesSmall : kWholeArcPiecesLarge;
    }
}

bool CncReader::readScratch(std::istream &in, std::int64_t textBytes, CNC &scratch, bool countOnly,
                            Counts &counts) const
{
    const std::istream::pos_type start = in.tellg();
    scratch.yUp = m_cnc.yUp;
    scratch.cylinderStock = m_cnc.cylinderStock;
    scratch.rotary = m_cnc.rotary;
    scratch.flipped = m_cnc.flipped;
    scratch.keepWhole = m_cnc.keepWhole;
    scratch.sourceName = m_cnc.sourceName;
    CncReader counter(scratch, m_mode, nullptr);
    counter.m_countOnly = countOnly;
    counter.m_lengthsOnly = !countOnly;
    bool read = true;
    try {
        if (countOnly) {
            counter.prepare(textBytes);
            counter.readLines(in, textBytes);
        } else {
            counter.read(in);
        }
    } catch (...) {
        // The read proper refuses the text as it should; the count only gives no room.
        read = false;
    }
    // A stream that failed fails the read proper too, where it reads.
    if (in.bad())
        return false;
    in.clear();
    in.seekg(start);
    if (!read || !in)
        return false;
    counts = counter.m_counts;
    return true;
}

std::optional<CncReader::Counts> CncReader::countMoves(std::istream &in, std::int64_t textBytes)
{
    if (in.tellg() == std::istream::pos_type(-1))
        return std::nullopt;
    Counts counts;
    bool rotary = false;
    {
        CNC scratch;
        if (!readScratch(in, textBytes, scratch, true, counts))
            return std::nullopt;
        rotary = scratch.rotary;
    }
    if (!rotary)
        return counts;
    // The split makes moves of its own, counted on the moves read (the count stopped at the
    // first A word): read once more keeping them, so that the read proper makes its moves
    // into their final room as they come, and the moves waiting never stand beside it whole.
    CNC scratch;
    Counts split;
    if (!readScratch(in, textBytes, scratch, false, split) || !split.split)
        return std::nullopt;
    return split;
}

void CncReader::read(std::istream &in)
{
    const std::int64_t textBytes = GcodeText::remainingBytes(in);
    prepare(textBytes);
    std::optional<Counts> counts;
    if (m_mode == 1 && !m_lengthsOnly && textBytes > 0 && textBytes < kCountedText)
        counts = countMoves(in, textBytes);
    if (counts && double(counts->moves * PendingMoves::waitingBytes()) <
                      kCountedWaitingShare * double(textBytes))
        counts.reset();
    // Counted moves take no room projected from the text.
    m_ahead.emplace(m_cnc.moves, counts ? 0 : textBytes, kSmallestRoom);
    if (counts) {
        try {
            LargePages::reserve(
                m_cnc.moves,
                counts->split ? std::max(counts->moves, counts->lengths.moves) : counts->moves);
            m_cnc.arcs.reserve(counts->arcs);
            m_moves.makeAsTheyFill();
            m_makeNow = true;
        } catch (const std::bad_alloc &) {
            // The moves wait, and the lists take their room as the read finds them.
            std::vector<CncMove>().swap(m_cnc.moves);
            std::vector<CncArc>().swap(m_cnc.arcs);
        }
    }
    try {
        readLines(in, textBytes);
    } catch (...) {
        // A refused program keeps what was read before the line that refused it.
        m_ahead->settle(m_moves.size());
        m_moves.moveInto(m_cnc, nullptr);
        // Unplaced moves keep no arc whole: the pieces could not be made again as they were.
        expandArcs(m_cnc);
        throw;
    }
    m_ahead->settle(m_moves.size());
    if (m_follower)
        m_follower->linesEnded();
    finish();
}

void CncReader::readLines(std::istream &in, std::int64_t textBytes)
{
    GcodeText::LinePipeline lines(in, m_follower, textBytes);
    GcodeText::LinePipeline::Line line;
    while (lines.next(line)) {
        ++m_line;
        if (!m_countOnly)
            m_ahead->progress(line.start, m_moves.size());
        m_piped = &line;
        // A count of a text that turns A is read again keeping the moves: the rest of this
        // read would count nothing of use.
        if (readLine(line) && !(m_countOnly && m_cnc.rotary))
            continue;
        // The follower reads on to the end of the text.
        if (m_follower)
            while (lines.next(line))
                ;
        break;
    }
}

bool CncReader::readLine(const GcodeText::LinePipeline::Line &piped)
{
    const std::string_view line = piped.text;
    if (line.empty())
        return true;
    if (piped.truncated) {
        if (m_countOnly)
            return true;
        qCWarning(lcGcodeReader).nospace()
            << "line " << m_line << " of " << m_cnc.sourceName.c_str()
            << " is longer than the reader takes; skipped";
        return true;
    }
    // Records, the thumbnail and tool comments start with one of these (comments after
    // blanks); any other line is a program line.
    const char first = line.front();
    if (first != ';' && first != '@' && first != '(' && first != ' ' && first != '\t' &&
        first != '\r' && first != '\n') {
        programLineOrSkip();
        return true;
    }
    if (GcodeText::startsWith(line, GcodeKeys::kThumbnailBegin))
        return false;
    const std::size_t semicolonPrefix = GcodeKeys::kRecordPrefix.size();
    if (GcodeText::startsWith(line, GcodeKeys::kOriginLine))
        headerOrigin(recordText(line, semicolonPrefix));
    else if (GcodeText::startsWith(line, GcodeKeys::kOriginLine.substr(1)))
        headerOrigin(recordText(line, semicolonPrefix - 1));
    else if (GcodeText::startsWith(line, GcodeKeys::kStockLine))
        headerStock(recordText(line, semicolonPrefix));
    else if (GcodeText::startsWith(line, GcodeKeys::kStockLine.substr(1)))
        headerStock(recordText(line, semicolonPrefix - 1));
    else if (GcodeText::startsWith(line, GcodeKeys::kToolLine))
        headerTool(recordText(line, semicolonPrefix));
    else if (toolComment(line))
        return true;
    else if (GcodeText::startsWith(line, GcodeKeys::kToolpathStartLine))
        headerToolpathStart(recordText(line, semicolonPrefix));
    else
        programLineOrSkip();
    return true;
}

void CncReader::headerOrigin(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_cnc.origin = {headerFloat(m_record, GcodeKeys::kFieldX, 0),
                    headerFloat(m_record, GcodeKeys::kFieldY, 0),
                    headerFloat(m_record, GcodeKeys::kFieldZ, 0)};
    m_cnc.hasOrigin = true;
}

void CncReader::headerStock(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    const float length = headerFloat(m_record, GcodeKeys::kFieldLength, 0);
    float width = headerFloat(m_record, GcodeKeys::kFieldWidth, 0);
    float height = headerFloat(m_record, GcodeKeys::kFieldHeight, 0);
    const float diameter = headerFloat(m_record, GcodeKeys::kFieldDiameter, 0);
    const std::string *id = m_record.field(GcodeKeys::kFieldId);
    const bool cylinder = m_cnc.cylinderStock || (id && lowered(*id) == GcodeKeys::kStockCylinder);
    m_cnc.isCylinder = cylinder;
    if (cylinder && diameter > 0) {
        width = diameter;
        height = diameter;
    }
    m_cnc.stockBox.valid = true;
    m_cnc.stockBox.min = {0, 0, 0};
    m_cnc.stockBox.max = m_cnc.yUp ? Point{length, height, width} : Point{length, width, height};
    m_cnc.hasStock = true;
}

void CncReader::headerTool(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    CncTool tool;
    tool.number = headerInt(m_record, GcodeKeys::kFieldNumber, m_line);
    if (const std::string *id = m_record.field(GcodeKeys::kFieldId))
        tool.id = *id;
    if (const std::string *name = m_record.field(GcodeKeys::kFieldName))
        tool.name = *name;
    if (const std::string *type = m_record.field(GcodeKeys::kFieldType))
        tool.type = lowered(*type);
    tool.handleDiameter = headerFloat(m_record, GcodeKeys::kFieldHandleDiameter, 0);
    tool.stickLength = headerFloat(m_record, GcodeKeys::kFieldStickLength, 0);
    tool.shoulderLength = headerFloat(m_record, GcodeKeys::kFieldShoulderLength, 0);
    tool.fluteLength = headerFloat(m_record, GcodeKeys::kFieldFluteLength, 0);
    tool.diameter = headerFloat(m_record, GcodeKeys::kFieldDiameter, 0);
    tool.tipDiameter = headerFloat(m_record, GcodeKeys::kFieldTipDiameter, tool.diameter);
    tool.cornerRadius = headerFloat(m_record, GcodeKeys::kFieldCornerRadius, 0);
    tool.angle = headerFloat(m_record, GcodeKeys::kFieldAngle, 0);
    tool.halfAngle = headerFloat(m_record, GcodeKeys::kFieldHalfAngle, 0);
    tool.buildToolProfile();
    m_cnc.toolIndex[tool.number] = m_cnc.tools.size();
    m_cnc.tools.push_back(std::move(tool));
}

void CncReader::headerToolpathStart(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_toolpath = headerInt(m_record, GcodeKeys::kFieldToolpathNumber, m_line);
    m_toolpathFirstState = m_moves.startRun();
    m_toolpathFirstMove = m_moves.size();
    m_toolpathRotary = false;
}

bool CncReader::toolComment(std::string_view raw)
{
    const std::string_view text = GcodeText::trimBlanks(raw);
    if (text.size() <= 3 || text[0] != '(')
        return false;
    std::size_t at = 1;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at + 1 >= text.size() || text[at] != 'T' || !isDigit(text[at + 1]))
        return false;
    std::size_t end = at + 1;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    float diameter = 0;
    if (!commentValue(text, "D", m_line, diameter) || !(diameter > 0))
        return false;
    const int number = digitsValue(text.substr(at + 1, end - at - 1), m_line);

    CncTool tool;
    tool.number = number;
    tool.id = "T" + std::to_string(number);
    const std::size_t close = text.rfind(')');
    tool.name = std::string(GcodeText::trimBlanks(text.substr(
        1, close == std::string_view::npos || close == 0 ? std::string_view::npos : close - 1)));
    tool.diameter = diameter;
    commentValue(text, "SD", m_line, tool.handleDiameter);
    // TD0 is a sharp bit, not a missing tip.
    if (!commentValue(text, "TD", m_line, tool.tipDiameter) || !(tool.tipDiameter >= 0))
        tool.tipDiameter = diameter;
    commentValue(text, "FL", m_line, tool.fluteLength);
    commentValue(text, "SL", m_line, tool.shoulderLength);
    commentValue(text, "BL", m_line, tool.stickLength);
    if (!(tool.stickLength > 0))
        tool.stickLength = tool.shoulderLength > 0 ? tool.shoulderLength : tool.fluteLength;
    tool.type = parseToolKind(text);
    tool.buildToolProfile();
    if (!m_cnc.toolIndex.count(number)) {
        m_cnc.toolIndex[number] = m_cnc.tools.size();
        m_cnc.tools.push_back(std::move(tool));
    }
    return true;
}

void CncReader::programLineOrSkip()
{
    try {
        programLine();
    } catch (const BadWord &bad) {
        // The read proper notes and logs it.
        if (m_countOnly)
            return;
        ++m_cnc.skippedLines;
        const CncSkippedLine skipped{m_line, bad.letter, bad.outOfRange};
        if (m_cnc.skipped.size() < kMaxSkipNotes)
            m_cnc.skipped.push_back(skipped);
        qCWarning(lcGcodeReader).nospace()
            << "line " << m_line << " of " << m_cnc.sourceName.c_str() << ": "
            << skipped.why().c_str() << "; skipped";
    }
}

void CncReader::programLine()
{
    if (!m_piped->split)
        throw BadWord{m_piped->fault.letter,
                      m_piped->fault.conversion != GcodeText::Conversion::Invalid};
    m_words.assign(m_piped->words, m_piped->words + m_piped->wordCount);
    if (m_words.empty())
        return;
    const ProgramLine words(m_words, m_line, m_codes);

    for (const GcodeWord &word : m_words) {
        if (word.letter == 'T') {
            m_tool = int(word.value);
            m_laserMode = false;
            m_laserOn = false;
            break;
        }
    }
    if (words.hasM(321)) {
        if (!m_laserMode)
            m_savedTool = m_tool;
        m_cnc.ensureLaserTool();
        m_tool = GcodeKeys::kLaserToolNumber;
        m_laserMode = true;
        m_laserOn = false;
    }
    if (m_laserMode) {
        if (words.hasM(3))
            m_laserOn = true;
        if (words.hasM(5))
            m_laserOn = false;
    }
    if (words.hasM(322)) {
        if (m_tool == GcodeKeys::kLaserToolNumber)
            m_tool = m_savedTool;
        m_laserMode = false;
        m_laserOn = false;
    }
    m_unit = float(GcodeText::unitScaleAfter(m_words, double(m_unit)));
    for (const int code : words.codes()) {
        if (code == 900)
            m_absolute = true;
        else if (code == 910)
            m_absolute = false;
        else if (code == 980 || code == 990)
            m_returnToInitial = code == 980;
        const int offset = GcodeText::workOffsetIndex(code);
        if (offset >= 0)
            m_workOffset = std::size_t(offset);
    }
    if (m_cnc.inverseTimeLine == 0 && words.hasG(93))
        m_cnc.inverseTimeLine = m_line;
    if (m_cnc.otherRotaryLine == 0 && (words.has('B') || words.has('C')))
        m_cnc.otherRotaryLine = m_line;
    if (words.hasG(17))
        m_plane = 0;
    else if (words.hasG(18))
        m_plane = 1;
    else if (words.hasG(19))
        m_plane = 2;

    if (words.has('A')) {
        m_cnc.rotary = true;
        if (!m_toolpathRotary) {
            m_toolpathRotary = true;
            m_moves.flagRotaryFrom(m_toolpathFirstState, m_toolpathFirstMove, m_cnc);
        }
    }

    // Words that take axis words without being a motion: G92 shifts the coordinates, G10
    // sets offsets, G4 dwells. G28 and G30 run to their point at rapid and leave the motion
    // mode as it was; the home leg after it is unknown here.
    if (words.hasG(92) || words.hasCode(921) || words.hasCode(922) || words.hasCode(923)) {
        setCoordinateShift(words);
        return;
    }
    if (words.hasG(10)) {
        setWorkOffset(words);
        return;
    }
    if (words.hasG(4))
        return;
    if (words.hasG(28) || words.hasG(30)) {
        if (words.has('X') || words.has('Y') || words.has('Z'))
            makeMoves(words, 0);
        return;
    }

    static constexpr int kMotions[] = {0, 1, 2, 3, 73, 81, 82, 83, 84, 85, 86, 87, 88, 89};
    bool given = false;
    // G80 ends a cycle; a motion on its line starts anew.
    if (words.hasG(80))
        m_motion = kNoMotion;
    for (const int motion : kMotions) {
        if (words.hasG(motion)) {
            m_motion = motion;
            given = true;
            break;
        }
    }
    if (m_motion == kNoMotion)
        return;
    if (CannedCycle::isCycleMode(m_motion)) {
        drillCycle(words);
        return;
    }
    if (given || words.anyAxis())
        makeMoves(words, m_motion);
}

void CncReader::finish()
{
    if (!m_cnc.rotary) {
        // Nothing moves after the read: the moves are finished as they are made.
        // The arcs are kept with the moves for as long as the program is shown: their room
        // is trimmed before the moves' room is taken.
        if (m_cnc.arcs.capacity() - m_cnc.arcs.size() > m_cnc.arcs.size() / 8)
            m_cnc.arcs.shrink_to_fit();
        m_cnc.placement = placementOf(m_cnc);
        m_moves.moveInto(m_cnc, &m_cnc.placement);
        placeBounds(m_cnc);
        return;
    }
    if (m_lengthsOnly) {
        // The moves as the split reads them, for its lengths alone.
        m_counts.moves = m_moves.size();
        m_counts.arcs = m_cnc.arcs.size();
        m_moves.moveInto(m_cnc, nullptr);
        m_counts.lengths = rotarySplitLengths(m_cnc, m_wholeTurnPieces);
        m_counts.split = true;
        return;
    }
    // The viewer's split keeps arcs whole through the turn; the other reads hold every piece.
    // The split keeps its arcs in their list: its room is trimmed before the moves' is taken.
    if (m_mode == 1 && m_cnc.arcs.capacity() > m_cnc.arcs.size())
        m_cnc.arcs.shrink_to_fit();
    // The room no move waits in goes first: it would stand beside the lists made below, and
    // it is not what the moves waiting take.
    m_moves.trimRoom();
    if (m_mode == 1 && m_moves.made() == 0 &&
        m_moves.heldBytes() < m_moves.size() * sizeof(CncMove)) {
        // The split makes more moves than were read: grown to its length, the list was held
        // twice. Where the moves waiting take less, the split's lengths are counted on a copy
        // of them, and the list is made once at its final length.
        m_moves.copyInto(m_cnc);
        const RotarySplitLengths lengths = rotarySplitLengths(m_cnc, m_wholeTurnPieces);
        std::vector<CncMove>().swap(m_cnc.moves);
        m_cnc.angles = CncAngles();
        m_cnc.runs.clear();
        LargePages::reserve(m_cnc.moves, lengths.moves);
        m_moves.moveInto(m_cnc, nullptr);
        splitRotaryInPlace(m_cnc, m_wholeTurnPieces, lengths);
    } else if (m_mode == 1) {
        m_moves.moveInto(m_cnc, nullptr);
        // The lengths are counted again on the moves read: the count gave the room only, and
        // a text changed since would send the fill past it.
        splitRotaryInPlace(m_cnc, m_wholeTurnPieces);
    } else {
        m_moves.moveInto(m_cnc, nullptr);
        expandArcs(m_cnc);
        splitRotarySequential(m_cnc);
    }
    m_cnc.bounds = BoundingBox();
    CncPieces pieces(m_cnc, false);
    for (std::size_t i = 0; i < m_cnc.moves.size(); ++i)
        for (std::size_t k = 0, n = pieces.take(i); k < n; ++k)
            m_cnc.bounds.extend(pieces.position(k));
    placeOnStock(m_cnc);
}

void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode)
{
    resetForRead(cnc, name);
    CncReader(cnc, mode, nullptr).read(in);
}

void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode,
                     LineFollower &follower)
{
    resetForRead(cnc, name);
    CncReader(cnc, mode, &follower).read(in);
}

} // namespace gcode
