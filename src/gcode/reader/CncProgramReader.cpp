// The program reader: G-code text into the straight moves of a CNC record.

#include "CNC.h"

#include "../text/GcodeError.h"
#include "../header/GcodeHeader.h"
#include "../header/internal/HeaderFields.h"
#include "internal/CncSteps.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace stocksim {

namespace {

constexpr float kDegToRad = float(kPi / 180.0);

using Point = std::array<float, 3>;

constexpr std::size_t kMaxSkipNotes = 100;
constexpr float kMmPerInch = 25.4f;

// A word whose number does not convert: the line is skipped, the program read on.
struct BadWord
{
    std::string why;
};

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

// The words of one program line (comments removed, trimmed).
class ProgramLine
{
public:
    // `gWords` is storage the reader keeps between lines, so a line costs no allocation.
    ProgramLine(std::string_view text, std::int64_t line, std::vector<int> &gWords)
        : m_text(text), m_line(line), m_gWords(gWords)
    {
        m_gWords.clear();
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            if (m_text[i] != 'G' || (i > 0 && m_text[i - 1] != ' '))
                continue;
            std::size_t end = i + 1;
            while (end < m_text.size() && isDigit(m_text[end]))
                ++end;
            if (end > i + 1)
                m_gWords.push_back(digitsValue(m_text.substr(i + 1, end - i - 1), m_line));
        }
    }

    bool hasG(int number) const
    {
        return std::find(m_gWords.begin(), m_gWords.end(), number) != m_gWords.end();
    }
    const std::vector<int> &gWords() const { return m_gWords; }

    // M3, M321 and the like as whole words.
    bool hasWord(std::string_view word) const
    {
        for (std::size_t at = m_text.find(word); at != std::string_view::npos;
             at = m_text.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if ((at == 0 || m_text[at - 1] == ' ') &&
                (end == m_text.size() || m_text[end] == ' ' || m_text[end] == ';'))
                return true;
        }
        return false;
    }

    // The value after the first occurrence of `letter`; false when it has none.
    bool value(char letter, float &result) const
    {
        const std::size_t at = m_text.find(letter);
        if (at == std::string_view::npos || at + 1 >= m_text.size() ||
            !GcodeText::isNumberChar(m_text[at + 1]))
            return false;
        switch (GcodeText::toFloat(GcodeText::numberRun(m_text, at + 1), result)) {
        case GcodeText::Conversion::Ok:
            return true;
        case GcodeText::Conversion::Invalid:
            throw BadWord{std::string(GcodeKeys::kInvalidFloat) + " (" + letter + ")"};
        case GcodeText::Conversion::OutOfRange:
            break;
        }
        throw BadWord{std::string(GcodeKeys::kFloatOutOfRange) + " (" + letter + ")"};
    }
    bool has(char letter) const
    {
        const std::size_t at = m_text.find(letter);
        return at != std::string_view::npos && at + 1 < m_text.size() &&
               GcodeText::isNumberChar(m_text[at + 1]);
    }
    // A coordinate: as value(), refusing what lies beyond every machine.
    bool coordinate(char letter, float &result) const
    {
        if (!value(letter, result))
            return false;
        if (std::fabs(result) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange) + " (" + letter + ")",
                             m_line);
        return true;
    }

    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
    std::int64_t m_line;
    std::vector<int> &m_gWords;
};

// Turns a program point into the stock's frame: about X by -A, about Y by B, about Z by C.
Point turned(const Point &p, float a, float b, float c)
{
    // Most programs never turn: skip the six trigonometric calls, which give the same point.
    if (a == 0 && b == 0 && c == 0)
        return p;
    const float ra = a * kDegToRad;
    const float rb = b * kDegToRad;
    const float rc = c * kDegToRad;
    const float y1 = p[1] * std::cos(ra) + p[2] * std::sin(ra);
    const float z1 = -p[1] * std::sin(ra) + p[2] * std::cos(ra);
    const float x2 = p[0] * std::cos(rb) + z1 * std::sin(rb);
    const float z2 = -p[0] * std::sin(rb) + z1 * std::cos(rb);
    const float x3 = x2 * std::cos(rc) - y1 * std::sin(rc);
    const float y3 = x2 * std::sin(rc) + y1 * std::cos(rc);
    return {x3, y3, z2};
}

class Reader
{
public:
    Reader(CNC &cnc, int mode) : m_cnc(cnc), m_mode(mode) {}

    void read(std::istream &in);

private:
    void headerOrigin(std::string_view afterPrefix);
    void headerStock(std::string_view afterPrefix);
    void headerTool(std::string_view afterPrefix);
    void headerToolpathStart(std::string_view afterPrefix);
    bool toolComment(std::string_view raw);
    void programLineOrSkip(std::string_view raw);
    void programLine(std::string_view raw);
    void setCoordinateShift(const ProgramLine &words);
    void makeMoves(const ProgramLine &words, const std::string &motion);
    bool arcPoints(const ProgramLine &words, const std::string &motion, const Point &target,
                   std::vector<Point> &points) const;
    void finish();

    CNC &m_cnc;
    int m_mode;
    std::int64_t m_line = 0;
    Point m_last{};
    Point m_angles{};
    std::string m_motion;
    bool m_absolute = true;
    // Millimetres per program unit: G20 programs are in inches.
    float m_unit = 1;
    // Added to absolute coordinates since the last G92.
    Point m_shift{};
    int m_plane = 0;
    std::int32_t m_tool = 0;
    std::int32_t m_savedTool = 0;
    bool m_laserMode = false;
    bool m_laserOn = false;
    std::int32_t m_toolpath = 0;
    std::size_t m_toolpathFirstMove = 0;
    bool m_toolpathRotary = false;
    GcodeHeaderRecord m_record;
    std::vector<Point> m_points;
    std::string m_buffer;
    std::vector<int> m_gWords;
};

// "NAME|key=value|..." of a header line whose record prefix is `prefixLength` long; a trailing
// "\r" of a CR-LF file is no part of the last value.
std::string_view recordText(std::string_view line, std::size_t prefixLength)
{
    std::string_view rest = line.substr(prefixLength);
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

void Reader::read(std::istream &in)
{
    GcodeText::LineReader lines(in);
    std::string_view line;
    while (lines.next(line)) {
        ++m_line;
        if (line.empty())
            continue;
        if (lines.truncated()) {
            qCWarning(lcGcodeReader).nospace()
                << "line " << m_line << " of " << m_cnc.sourceName.c_str()
                << " is longer than the reader takes; skipped";
            continue;
        }
        if (GcodeText::startsWith(line, GcodeKeys::kThumbnailBegin))
            break;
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
            continue;
        else if (GcodeText::startsWith(line, GcodeKeys::kToolpathStartLine))
            headerToolpathStart(recordText(line, semicolonPrefix));
        else
            programLineOrSkip(line);
    }
    finish();
}

void Reader::headerOrigin(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_cnc.origin = {headerFloat(m_record, GcodeKeys::kFieldX, 0), headerFloat(m_record, GcodeKeys::kFieldY, 0),
                    headerFloat(m_record, GcodeKeys::kFieldZ, 0)};
    m_cnc.hasOrigin = true;
}

void Reader::headerStock(std::string_view fields)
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

void Reader::headerTool(std::string_view fields)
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

void Reader::headerToolpathStart(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_toolpath = headerInt(m_record, GcodeKeys::kFieldToolpathNumber, m_line);
    m_toolpathFirstMove = m_cnc.moves.size();
    m_toolpathRotary = false;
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

bool Reader::toolComment(std::string_view raw)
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
    if (!commentValue(text, "TD", m_line, tool.tipDiameter) || !(tool.tipDiameter > 0))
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

// Comments out (";" to the end, "(" to the next ")"), letters upper-cased (a controller
// reads "g1 x10" as "G1 X10"), blanks after a letter dropped, blanks trimmed.
std::string_view stripComments(std::string_view raw, std::string &buffer)
{
    buffer.clear();
    bool inParen = false;
    for (const char c : raw) {
        if (inParen) {
            inParen = c != ')';
            continue;
        }
        if (c == ';')
            break;
        if (c == '(') {
            inParen = true;
            continue;
        }
        // Blanks between a word's letter and its number belong to neither: "X 10" is "X10".
        if ((c == ' ' || c == '\t') && !buffer.empty() && buffer.back() >= 'A' &&
            buffer.back() <= 'Z')
            continue;
        buffer.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    return GcodeText::trimBlanks(buffer);
}

void Reader::programLineOrSkip(std::string_view raw)
{
    try {
        programLine(raw);
    } catch (const BadWord &bad) {
        ++m_cnc.skippedLines;
        if (m_cnc.notes.size() < kMaxSkipNotes)
            m_cnc.notes.push_back("line " + std::to_string(m_line) + ": skipped: " + bad.why);
        qCWarning(lcGcodeReader).nospace() << "line " << m_line << " of "
                                           << m_cnc.sourceName.c_str() << ": " << bad.why.c_str()
                                           << "; skipped";
    }
}

void Reader::programLine(std::string_view raw)
{
    const std::string_view text = stripComments(raw, m_buffer);
    if (text.empty())
        return;
    const ProgramLine words(text, m_line, m_gWords);

    if (text[0] == 'T') {
        std::size_t end = 1;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        m_tool = digitsValue(text.substr(1, end - 1), m_line);
        m_laserMode = false;
        m_laserOn = false;
    }
    if (words.hasWord("M321")) {
        if (!m_laserMode)
            m_savedTool = m_tool;
        m_cnc.ensureLaserTool();
        m_tool = GcodeKeys::kLaserToolNumber;
        m_laserMode = true;
        m_laserOn = false;
    }
    if (m_laserMode) {
        if (words.hasWord("M3") || words.hasWord("M03"))
            m_laserOn = true;
        if (words.hasWord("M5") || words.hasWord("M05"))
            m_laserOn = false;
    }
    if (words.hasWord("M322")) {
        if (m_tool == GcodeKeys::kLaserToolNumber)
            m_tool = m_savedTool;
        m_laserMode = false;
        m_laserOn = false;
    }
    for (const int g : words.gWords()) {
        if (g == 90)
            m_absolute = true;
        else if (g == 91)
            m_absolute = false;
        else if (g == 20)
            m_unit = kMmPerInch;
        else if (g == 21)
            m_unit = 1;
    }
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
            for (std::size_t i = m_toolpathFirstMove; i < m_cnc.moves.size(); ++i)
                m_cnc.moves[i].rotaryToolpath = true;
        }
    }

    // Words that take axis words without being a motion: G92 shifts the coordinates, G10
    // sets offsets, G4 dwells. G28 and G30 run to their point at rapid and leave the motion
    // mode as it was; the home leg after it is unknown here.
    if (words.hasG(92)) {
        setCoordinateShift(words);
        return;
    }
    if (words.hasG(10) || words.hasG(4))
        return;
    if (words.hasG(28) || words.hasG(30)) {
        if (words.has('X') || words.has('Y') || words.has('Z'))
            makeMoves(words, "G0");
        return;
    }

    static const char *const kMotions[] = {"G0", "G1", "G2", "G3"};
    bool moves = false;
    for (int g = 0; g < 4 && !moves; ++g) {
        if (words.hasG(g)) {
            m_motion = kMotions[g];
            moves = true;
        }
    }
    if (!moves) {
        moves = !m_motion.empty() && (words.has('X') || words.has('Y') || words.has('Z') ||
                                      words.has('A') || words.has('B') || words.has('C'));
    }
    if (moves)
        makeMoves(words, m_motion);
}

// G92 X.. makes the current point read as the given value from now on; G92.1 and G92.2
// drop the shift.
void Reader::setCoordinateShift(const ProgramLine &words)
{
    if (words.hasWord("G92.1") || words.hasWord("G92.2")) {
        m_shift = {0, 0, 0};
        return;
    }
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v))
            m_shift[i] = m_last[i] - v * m_unit;
    }
}

void Reader::makeMoves(const ProgramLine &words, const std::string &motion)
{
    const bool machine = words.hasG(53);
    Point target = m_last;
    Point angles = m_angles;
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    static constexpr char kRotary[3] = {'A', 'B', 'C'};
    bool rotaryWord = false;
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v)) {
            v *= m_unit;
            target[i] = !m_absolute ? target[i] + v : machine ? v : v + m_shift[i];
        }
        if (words.coordinate(kRotary[i], v)) {
            angles[i] = m_absolute ? v : angles[i] + v;
            rotaryWord = true;
        }
    }
    // Incremental programs add up: keep the sums inside the same limit as single words.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::fabs(target[i]) > GcodeText::kMaxCoordinate ||
            std::fabs(angles[i]) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);
    if (rotaryWord)
        m_cnc.hasRotaryWords = true;
    if (words.has('A'))
        m_cnc.rotary = true;

    const std::string command = m_laserMode && !m_laserOn && motion == "G1" ? "G0" : motion;
    float power = 1;
    float s = 0;
    if (words.value('S', s))
        power = std::clamp(s, 0.0f, 1.0f);
    if (command == "G0")
        power = 0;

    m_points.clear();
    if (!(command == "G2" || command == "G3") || !arcPoints(words, command, target, m_points))
        m_points.assign(1, target);

    const std::size_t n = m_points.size();
    for (std::size_t i = 1; i <= n; ++i) {
        const float t = float(i) / float(n);
        CncMove move;
        move.command = command;
        move.a = m_angles[0] + (angles[0] - m_angles[0]) * t;
        move.b = m_angles[1] + (angles[1] - m_angles[1]) * t;
        move.c = m_angles[2] + (angles[2] - m_angles[2]) * t;
        move.position = turned(m_points[i - 1], move.a, move.b, move.c);
        move.toolNumber = m_tool;
        move.sourceLine = std::uint64_t(m_line);
        move.toolpathNumber = m_toolpath;
        move.laserMode = m_laserMode;
        move.laserOn = m_laserOn;
        move.rotaryToolpath = m_toolpathRotary;
        move.machineCoordinates = machine;
        move.power = power;
        m_cnc.bounds.extend(move.position);
        m_cnc.moves.push_back(std::move(move));
    }
    m_last = target;
    m_angles = angles;
}

bool Reader::arcPoints(const ProgramLine &words, const std::string &motion, const Point &target,
                       std::vector<Point> &points) const
{
    // The two arc coordinates, their offset letters and the straight axis of each plane.
    static constexpr std::size_t kFirst[3] = {0, 0, 1};
    static constexpr std::size_t kSecond[3] = {1, 2, 2};
    static constexpr std::size_t kStraight[3] = {2, 1, 0};
    static constexpr char kFirstOffset[3] = {'I', 'I', 'J'};
    static constexpr char kSecondOffset[3] = {'J', 'K', 'K'};
    const int plane = m_plane;
    const std::size_t f = kFirst[plane];
    const std::size_t s = kSecond[plane];
    const std::size_t k = kStraight[plane];
    const bool positive = (motion == "G2" && plane == 1) || (motion == "G3" && plane != 1);
    float o1 = 0;
    float o2 = 0;
    const bool has1 = words.coordinate(kFirstOffset[plane], o1);
    const bool has2 = words.coordinate(kSecondOffset[plane], o2);
    double c1 = 0;
    double c2 = 0;
    float r = 0;
    if (has1 || has2) {
        c1 = double(m_last[f]) + double(o1 * m_unit);
        c2 = double(m_last[s]) + double(o2 * m_unit);
    } else if (words.coordinate('R', r)) {
        // The centre lies on the chord's bisector: left of the chord for a positive turn,
        // right for a negative one; a negative radius asks for the longer arc.
        const double radiusWord = double(r) * double(m_unit);
        const double d1 = double(target[f]) - double(m_last[f]);
        const double d2 = double(target[s]) - double(m_last[s]);
        const double chord = std::hypot(d1, d2);
        const double half = chord / 2;
        const double rr = std::fabs(radiusWord);
        if (!(chord > 1e-5) || rr < half - 1e-4)
            return false;
        const double rise = std::sqrt(std::max(0.0, rr * rr - half * half));
        const bool left = positive == (radiusWord > 0);
        const double side = left ? 1.0 : -1.0;
        c1 = double(m_last[f]) + d1 / 2 - side * rise * d2 / chord;
        c2 = double(m_last[s]) + d2 / 2 + side * rise * d1 / chord;
    } else {
        return false;
    }
    const double radius = std::hypot(double(m_last[f]) - c1, double(m_last[s]) - c2);
    if (!(radius > 1e-5))
        return false;
    const double startAngle = std::atan2(double(m_last[s]) - c2, double(m_last[f]) - c1);
    const double endAngle = std::atan2(double(target[s]) - c2, double(target[f]) - c1);
    double sweep = endAngle - startAngle;
    const bool closed = std::hypot(double(target[f]) - double(m_last[f]),
                                   double(target[s]) - double(m_last[s])) <= 1e-5;
    if (closed) {
        sweep = positive ? 2 * kPi : -2 * kPi;
    } else if (positive) {
        while (sweep <= 0)
            sweep += 2 * kPi;
    } else {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    }
    const double pieces = std::max(
        {std::ceil(std::fabs(sweep) / 0.08726647), std::ceil(std::fabs(sweep) * radius), 1.0});
    const std::size_t n = std::size_t(std::min(pieces, kMaxPieces));
    points.resize(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const double angle = startAngle + sweep * double(i) / double(n);
        Point &p = points[i - 1];
        p[f] = float(c1 + radius * std::cos(angle));
        p[s] = float(c2 + radius * std::sin(angle));
        p[k] = float(double(m_last[k]) +
                     (double(target[k]) - double(m_last[k])) * double(i) / double(n));
    }
    points.back() = target;
    return true;
}

void Reader::finish()
{
    if (m_cnc.rotary) {
        if (m_mode == 1)
            splitRotaryInPlace(m_cnc);
        else
            splitRotarySequential(m_cnc);
        m_cnc.bounds = BoundingBox();
        for (const CncMove &move : m_cnc.moves)
            m_cnc.bounds.extend(move.position);
    } else {
        setStartFlags(m_cnc);
    }
    for (CncMove &move : m_cnc.moves)
        move.localPosition = move.position;
    placeOnStock(m_cnc);
}

} // namespace

void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode)
{
    cnc.sourceName = name;
    cnc.tools.clear();
    cnc.toolIndex.clear();
    cnc.moves.clear();
    cnc.bounds = BoundingBox();
    cnc.stockBox = BoundingBox();
    cnc.hasStock = false;
    cnc.hasOrigin = false;
    cnc.hasRotaryWords = false;
    cnc.skippedLines = 0;
    cnc.notes.clear();
    cnc.isCylinder = cnc.cylinderStock;
    cnc.origin = {0, 0, 0};
    Reader(cnc, mode).read(in);
}

} // namespace stocksim
