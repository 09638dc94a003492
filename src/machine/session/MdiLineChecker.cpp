#include "MdiLineChecker.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

// A named namespace: unity builds join this file with others of the area.
namespace mdiline {

using Verdict = MdiLineChecker::Verdict;
using Result = MdiLineChecker::Result;
using State = MdiLineChecker::State;
using Axes = MdiLineChecker::Axes;

// No length, feed or speed the console needs is larger; bigger numbers overflow the arc
// geometry long before they mean anything to the machine.
constexpr double kMaxNumber = 1e6;
constexpr std::size_t kMaxNumberText = 24;
// Slack for positions rounded on their way through units and offsets.
constexpr double kSlack = 1e-6;
constexpr double kInch = 25.4;
constexpr double kPi = 3.14159265358979323846;
// The machine's arc radius tolerance between start and end.
constexpr double kArcRadiusSlack = 0.005;
constexpr double kArcRadiusRatio = 0.001;

constexpr int kAxisIndex[26] = {
    // A  B   C   D   E   F   G   H   I   J   K   L   M   N   O   P   Q   R   S   T   U   V   W
    3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    // X Y  Z
    0, 1, 2};

Result fail(Verdict verdict, std::string word = std::string(), char axis = 0)
{
    Result r;
    r.verdict = verdict;
    r.word = std::move(word);
    r.axis = axis;
    return r;
}

struct Word
{
    char letter = 0;
    double value = 0;
    std::string text;
};

enum class Kind
{
    Empty,
    Gcode,
    Jog,
    Home,
    Query,
    Text,
};

struct Block
{
    Kind kind = Kind::Empty;
    std::vector<Word> words;
};

// Upper case, comments and blanks out; false for a comment left open or nested.
bool normalise(const std::string &line, std::string &out)
{
    out.clear();
    bool inComment = false;
    for (const char raw : line) {
        const char c = char(std::toupper(static_cast<unsigned char>(raw)));
        if (inComment) {
            if (c == '(')
                return false;
            if (c == ')')
                inComment = false;
            continue;
        }
        if (c == '(') {
            inComment = true;
            continue;
        }
        if (c == ')')
            return false;
        if (c == ';')
            break;
        if (c == ' ')
            continue;
        out.push_back(c);
    }
    return !inComment;
}

Result readWords(const std::string &text, std::vector<Word> &words)
{
    static const std::string kLetters = "GMXYZAIJKRFSTPLN";
    // Parameters, expressions, O-word subroutines and block deletes.
    const std::size_t programming = text.find_first_of("#[]=*/O%<>");
    if (programming != std::string::npos)
        return fail(Verdict::Programming, std::string(1, text[programming]));
    std::size_t at = 0;
    while (at < text.size()) {
        const char letter = text[at];
        if (letter < 'A' || letter > 'Z')
            return fail(Verdict::Malformed, std::string(1, letter));
        std::size_t end = at + 1;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        std::size_t digits = 0;
        bool point = false;
        while (end < text.size()) {
            const char c = text[end];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++end;
        }
        const std::string wordText = text.substr(at, end - at);
        if (kLetters.find(letter) == std::string::npos)
            return fail(Verdict::UnknownWord, wordText);
        if (digits == 0)
            return fail(Verdict::Malformed, wordText);
        if (end - at - 1 > kMaxNumberText)
            return fail(Verdict::NumberOutOfRange, wordText);
        const char *first = text.data() + at + 1;
        if (*first == '+')
            ++first;
        double value = 0;
        const auto parsed = std::from_chars(first, text.data() + end, value);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + end || !std::isfinite(value)
            || std::abs(value) > kMaxNumber)
            return fail(Verdict::NumberOutOfRange, wordText);
        words.push_back({letter, value, wordText});
        at = end;
    }
    return Result{};
}

// The machine's own text commands (suspend, ls, play ...) start with a word of letters; a
// G-code word has its number right behind its letter.
bool isTextCommand(const std::string &line, std::string &verb, std::string &rest)
{
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos)
        return false;
    const std::size_t end = std::min(line.find(' ', begin), line.size());
    verb = line.substr(begin, end - begin);
    rest = end < line.size() ? line.substr(end + 1) : std::string();
    return verb.size() >= 2 && std::isalpha(static_cast<unsigned char>(verb[0]))
           && std::isalpha(static_cast<unsigned char>(verb[1]));
}

Result parse(const std::string &line, Block &block, bool buffered = false)
{
    std::string verb, rest;
    if (isTextCommand(line, verb, rest)) {
        std::transform(verb.begin(), verb.end(), verb.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The machine queues what follows as a program line.
        if (verb == "buffer" && !buffered)
            return parse(rest, block, true);
        if (!buffered) {
            block.kind = Kind::Text;
            return Result{};
        }
    }
    std::string text;
    if (!normalise(line, text))
        return fail(Verdict::Malformed, "(");
    if (text.empty()) {
        block.kind = Kind::Empty;
        return Result{};
    }
    if (text[0] == '$') {
        if (text.rfind("$J=", 0) == 0) {
            block.kind = Kind::Jog;
            return readWords(text.substr(3), block.words);
        }
        if (text == "$H") {
            block.kind = Kind::Home;
            return Result{};
        }
        for (const char *query : {"$", "$$", "$#", "$G", "$I", "$N", "$X"}) {
            if (text == query) {
                block.kind = Kind::Query;
                return Result{};
            }
        }
        return fail(Verdict::SettingChange, text.substr(0, std::min<std::size_t>(text.size(), 16)));
    }
    block.kind = Kind::Gcode;
    return readWords(text, block.words);
}

// The G or M code times ten, -1 when it is no such number.
int codeOf(double value)
{
    const double tens = value * 10.0;
    const double rounded = std::round(tens);
    if (value < 0 || std::abs(tens - rounded) > 1e-6)
        return -1;
    return int(rounded);
}

enum Group
{
    GMotion,
    GNonModal,
    GPlane,
    GUnits,
    GDistance,
    GSystem,
    GToolLength,
    GCutterComp,
    GPath,
    GFeedMode,
    GroupCount
};

int groupOf(int g)
{
    switch (g) {
    case 0: case 10: case 20: case 30: case 382: case 383: case 384: case 385: case 800:
        return GMotion;
    case 40: case 100: case 280: case 281: case 300: case 301: case 530: case 920: case 921:
        return GNonModal;
    case 170: case 180: case 190:
        return GPlane;
    case 200: case 210:
        return GUnits;
    case 900: case 910:
        return GDistance;
    case 540: case 550: case 560: case 570: case 580: case 590:
        return GSystem;
    case 431: case 490:
        return GToolLength;
    case 400:
        return GCutterComp;
    case 610:
        return GPath;
    case 940:
        return GFeedMode;
    default:
        return -1;
    }
}

enum MGroup
{
    MStop,
    MSpindle,
    MCoolant,
    MToolChange,
    MGroupCount
};

int mGroupOf(int m)
{
    switch (m) {
    case 0: case 10: case 20: case 300:
        return MStop;
    case 30: case 40: case 50:
        return MSpindle;
    case 70: case 80: case 90:
        return MCoolant;
    case 60:
        return MToolChange;
    default:
        return -1;
    }
}

char axisLetter(std::size_t k)
{
    return "XYZA"[k];
}

// The state nothing is known of but the limits: after lines this check did not follow.
void forgetState(State &s)
{
    s = State{};
}

template <typename T>
void mergeInto(std::optional<T> &into, const std::optional<T> &other)
{
    if (into != other)
        into.reset();
}

void mergeAxes(MdiLineChecker::MaybeAxes &into, const MdiLineChecker::MaybeAxes &other)
{
    for (std::size_t k = 0; k < 4; ++k)
        mergeInto(into[k], other[k]);
}

void merge(State &into, const State &other)
{
    MdiLineChecker::Modal &a = into.modal;
    const MdiLineChecker::Modal &b = other.modal;
    mergeInto(a.absolute, b.absolute);
    mergeInto(a.inch, b.inch);
    mergeInto(a.plane, b.plane);
    mergeInto(a.motion, b.motion);
    mergeInto(a.system, b.system);
    for (std::size_t n = 0; n < a.systems.size(); ++n)
        mergeAxes(a.systems[n], b.systems[n]);
    mergeAxes(a.g92, b.g92);
    mergeInto(a.toolLength, b.toolLength);
    mergeInto(a.g28, b.g28);
    mergeInto(a.g30, b.g30);
    mergeInto(into.machine, other.machine);
    mergeAxes(into.offset, other.offset);
}

// Points a move passes through, per axis, in machine coordinates.
struct Sweep
{
    std::vector<std::pair<std::size_t, double>> values;
    void add(std::size_t axis, double value) { values.push_back({axis, value}); }
    void addPoint(const Axes &p)
    {
        for (std::size_t k = 0; k < 4; ++k)
            add(k, p[k]);
    }
};

Result checkSweep(const Sweep &sweep, const Axes &start, const MdiLineChecker::Limits &limits)
{
    for (const auto &[k, value] : sweep.values) {
        // An axis the line leaves alone keeps its value exactly.
        if (value == start[k])
            continue;
        if (!limits.travel[k])
            return fail(Verdict::NoTravel, std::string(), axisLetter(k));
        if (!std::isfinite(value) || value < limits.travel[k]->min - kSlack
            || value > limits.travel[k]->max + kSlack)
            return fail(Verdict::OutsideTravel, std::string(), axisLetter(k));
    }
    return Result{};
}

double normalisedTurn(double angle)
{
    double a = std::fmod(angle, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// Adds the arc's extent in its plane: the end and every axis extreme its sweep passes.
Result arcSweep(int motion, int plane, const Axes &start, const Axes &end,
                const std::optional<double> offsets[3], const std::optional<double> &radius,
                Sweep &sweep)
{
    // Plane axes as a right-handed pair, and the offset word of each.
    std::size_t a = 0, b = 1, oa = 0, ob = 1, normalOffset = 2;
    if (plane == 180) {
        a = 2; b = 0; oa = 2; ob = 0; normalOffset = 1;
    } else if (plane == 190) {
        a = 1; b = 2; oa = 1; ob = 2; normalOffset = 0;
    }
    if (offsets[normalOffset])
        return fail(Verdict::Malformed, std::string(1, "IJK"[normalOffset]));
    const bool ccw = motion == 30;
    const double sa = start[a], sb = start[b], ea = end[a], eb = end[b];
    double ca = 0, cb = 0;
    bool full = false;
    if (radius) {
        if (offsets[oa] || offsets[ob])
            return fail(Verdict::ModalConflict, "R");
        const double dx = ea - sa, dy = eb - sb;
        const double chord = std::hypot(dx, dy);
        const double r = std::abs(*radius);
        if (chord < 1e-9 || r < 1e-9)
            return fail(Verdict::ArcInvalid, "R");
        const double h2 = r * r - chord * chord / 4;
        if (h2 < -kArcRadiusSlack * kArcRadiusSlack)
            return fail(Verdict::ArcInvalid, "R");
        const double h = std::sqrt(std::max(0.0, h2));
        // The centre of the shorter arc lies right of the chord for a clockwise arc; a
        // negative radius asks for the longer one.
        double side = ccw ? 1.0 : -1.0;
        if (*radius < 0)
            side = -side;
        const double nx = -dy / chord, ny = dx / chord;
        ca = (sa + ea) / 2 + side * h * nx;
        cb = (sb + eb) / 2 + side * h * ny;
    } else {
        if (!offsets[oa] && !offsets[ob])
            return fail(Verdict::ArcInvalid, std::string());
        ca = sa + offsets[oa].value_or(0.0);
        cb = sb + offsets[ob].value_or(0.0);
        full = std::hypot(ea - sa, eb - sb) < 1e-9;
    }
    const double r0 = std::hypot(sa - ca, sb - cb);
    const double r1 = std::hypot(ea - ca, eb - cb);
    if (!std::isfinite(r0) || !std::isfinite(r1) || r0 < 1e-9)
        return fail(Verdict::ArcInvalid, std::string());
    if (!radius && std::abs(r1 - r0) > kArcRadiusSlack && std::abs(r1 - r0) > kArcRadiusRatio * r0)
        return fail(Verdict::ArcInvalid, std::string());
    const double rmax = std::max(r0, r1);
    const double ts = std::atan2(sb - cb, sa - ca);
    const double te = std::atan2(eb - cb, ea - ca);
    double turn = full ? 2 * kPi : normalisedTurn(ccw ? te - ts : ts - te);
    if (!full && turn == 0)
        turn = 2 * kPi;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double phi = quarter * kPi / 2;
        const double along = normalisedTurn(ccw ? phi - ts : ts - phi);
        if (along > turn + 1e-12)
            continue;
        sweep.add(a, ca + rmax * std::cos(phi));
        sweep.add(b, cb + rmax * std::sin(phi));
    }
    sweep.addPoint(end);
    return Result{};
}

struct Reading
{
    bool absolute = true;
    bool inch = false;
};

class BlockRun
{
public:
    BlockRun(const Block &block, const MdiLineChecker::Limits &limits, const State &in,
             const Reading &reading)
        : m_block(block), m_limits(limits), m_out(in), m_reading(reading)
    {
    }

    Result run();
    const State &out() const { return m_out; }

private:
    Result collect();
    Result checkNumbers();
    Result offsets();
    Result motion();
    Result jog();
    Result moveTo(const Axes &target, Sweep &sweep);
    std::optional<double> workTarget(std::size_t k, double value, bool absolute, bool machineFrame,
                                     Result &error) const;
    double length(double value) const { return value * (m_inch ? kInch : 1.0); }
    double axisValue(std::size_t k, double value) const { return k == 3 ? value : length(value); }

    const Block &m_block;
    const MdiLineChecker::Limits &m_limits;
    State m_out;
    Reading m_reading;
    bool m_inch = false;
    bool m_absolute = true;

    int m_groups[GroupCount];
    int m_mGroups[MGroupCount];
    std::vector<int> m_otherM;
    std::optional<double> m_axes[4];
    std::optional<double> m_ijk[3];
    std::optional<double> m_r, m_f, m_s, m_t, m_p, m_l;
    bool m_anyAxis = false;
};

Result BlockRun::collect()
{
    std::fill(std::begin(m_groups), std::end(m_groups), -1);
    std::fill(std::begin(m_mGroups), std::end(m_mGroups), -1);
    bool lineNumber = false;
    for (const Word &w : m_block.words) {
        std::optional<double> *slot = nullptr;
        switch (w.letter) {
        case 'G': {
            const int g = codeOf(w.value);
            const int group = g < 0 ? -1 : groupOf(g);
            if (group < 0)
                return fail(Verdict::UnknownWord, w.text);
            if (m_groups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_groups[group] = g;
            continue;
        }
        case 'M': {
            const int m = codeOf(w.value);
            if (m < 0)
                return fail(Verdict::UnknownWord, w.text);
            const int group = mGroupOf(m);
            if (group < 0) {
                m_otherM.push_back(m);
                continue;
            }
            if (m_mGroups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_mGroups[group] = m;
            continue;
        }
        case 'N':
            if (lineNumber || w.value < 0 || w.value != std::floor(w.value))
                return fail(Verdict::Malformed, w.text);
            lineNumber = true;
            continue;
        case 'I': slot = &m_ijk[0]; break;
        case 'J': slot = &m_ijk[1]; break;
        case 'K': slot = &m_ijk[2]; break;
        case 'R': slot = &m_r; break;
        case 'F': slot = &m_f; break;
        case 'S': slot = &m_s; break;
        case 'T': slot = &m_t; break;
        case 'P': slot = &m_p; break;
        case 'L': slot = &m_l; break;
        default:
            slot = &m_axes[kAxisIndex[w.letter - 'A']];
            m_anyAxis = true;
            break;
        }
        if (*slot)
            return fail(Verdict::DuplicateWord, w.text);
        *slot = w.value;
    }
    return Result{};
}

Result BlockRun::checkNumbers()
{
    if (m_f) {
        const double feed = length(*m_f);
        if (!(feed > 0) || feed > m_limits.maxFeed)
            return fail(Verdict::FeedOutOfRange, "F");
    }
    if (m_s && (*m_s < 0 || *m_s > m_limits.maxSpindle))
        return fail(Verdict::SpindleOutOfRange, "S");
    if (m_t && (*m_t < 0 || *m_t != std::floor(*m_t) || *m_t > m_limits.maxTool))
        return fail(Verdict::ToolOutOfRange, "T");
    return Result{};
}

std::optional<double> BlockRun::workTarget(std::size_t k, double value, bool absolute,
                                           bool machineFrame, Result &error) const
{
    const Axes &start = *m_out.machine;
    if (machineFrame)
        return value;
    if (!absolute)
        return start[k] + value;
    if (!m_out.offset[k]) {
        error = fail(Verdict::OffsetUnknown, std::string(), axisLetter(k));
        return std::nullopt;
    }
    return value + *m_out.offset[k];
}

Result BlockRun::moveTo(const Axes &target, Sweep &sweep)
{
    const Result r = checkSweep(sweep, *m_out.machine, m_limits);
    if (!r.accepted())
        return r;
    m_out.machine = target;
    return Result{};
}

Result BlockRun::jog()
{
    std::fill(std::begin(m_groups), std::end(m_groups), -1);
    for (const Word &w : m_block.words) {
        if (w.letter == 'G') {
            const int g = codeOf(w.value);
            const int group = g < 0 ? -1 : groupOf(g);
            if (g != 200 && g != 210 && g != 900 && g != 910 && g != 530)
                return fail(Verdict::UnknownWord, w.text);
            if (m_groups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_groups[group] = g;
            continue;
        }
        std::optional<double> *slot = nullptr;
        if (w.letter == 'F') {
            slot = &m_f;
        } else if (kAxisIndex[w.letter - 'A'] >= 0) {
            slot = &m_axes[kAxisIndex[w.letter - 'A']];
            m_anyAxis = true;
        } else {
            return fail(Verdict::UnknownWord, w.text);
        }
        if (*slot)
            return fail(Verdict::DuplicateWord, w.text);
        *slot = w.value;
    }
    // A jog's modes hold for the jog alone.
    m_inch = m_groups[GUnits] >= 0 ? m_groups[GUnits] == 200 : m_reading.inch;
    m_absolute = m_groups[GDistance] >= 0 ? m_groups[GDistance] == 900 : m_reading.absolute;
    if (!m_f)
        return fail(Verdict::FeedMissing, "F");
    if (!m_anyAxis)
        return fail(Verdict::Malformed, "$J");
    Result numbers = checkNumbers();
    if (!numbers.accepted())
        return numbers;
    if (!m_limits.motionAllowed)
        return fail(Verdict::EmergencyStop);
    if (!m_out.machine)
        return fail(Verdict::PositionUnknown);
    Axes target = *m_out.machine;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!m_axes[k])
            continue;
        Result error;
        const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, m_groups[GNonModal] == 530, error);
        if (!t)
            return error;
        target[k] = *t;
    }
    Sweep sweep;
    sweep.addPoint(target);
    return moveTo(target, sweep);
}

Result BlockRun::offsets()
{
    MdiLineChecker::Modal &m = m_out.modal;
    auto &offset = m_out.offset;
    const int tool = m_groups[GToolLength];
    if (tool >= 0) {
        double length = 0;
        if (tool == 431) {
            for (std::size_t k = 0; k < 4; ++k) {
                if (m_axes[k] && k != 2)
                    return fail(Verdict::Malformed, std::string(1, axisLetter(k)));
            }
            if (!m_axes[2])
                return fail(Verdict::Malformed, "G43.1");
            length = this->length(*m_axes[2]);
        }
        if (m.toolLength && offset[2])
            offset[2] = *offset[2] + length - *m.toolLength;
        else
            offset[2].reset();
        m.toolLength = length;
    }
    const int system = m_groups[GSystem];
    if (system >= 0) {
        const int n = (system - 540) / 10;
        if (m.system != n) {
            for (std::size_t k = 0; k < 4; ++k) {
                const auto &from = m.system ? m.systems[*m.system][k] : std::nullopt;
                const auto &to = m.systems[n][k];
                if (from && to && offset[k])
                    offset[k] = *offset[k] + *to - *from;
                else
                    offset[k].reset();
            }
            m.system = n;
        }
    }
    const int nonModal = m_groups[GNonModal];
    if (nonModal == 100) {
        if (!m_l || (*m_l != 2 && *m_l != 20))
            return fail(Verdict::UnknownWord, m_l ? "L" : "G10");
        if (!m_p || *m_p < 0 || *m_p > 6 || *m_p != std::floor(*m_p))
            return fail(Verdict::Malformed, "P");
        if (!m_anyAxis)
            return fail(Verdict::Malformed, "G10");
        const int p = int(*m_p);
        const bool active = p == 0 || (m.system && *m.system == p - 1);
        const bool maybeActive = !active && !m.system;
        const std::optional<int> index = p > 0 ? std::optional<int>(p - 1) : m.system;
        if (*m_l == 20 && !m_out.machine)
            return fail(Verdict::PositionUnknown);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!m_axes[k])
                continue;
            const double v = axisValue(k, *m_axes[k]);
            std::optional<double> stored;
            std::optional<double> total = offset[k];
            if (*m_l == 2) {
                stored = v;
                const auto old = index ? m.systems[*index][k] : std::nullopt;
                if (active)
                    total = (old && offset[k]) ? std::optional<double>(*offset[k] + v - *old) : std::nullopt;
            } else {
                const double wanted = (*m_out.machine)[k] - v;
                const std::optional<double> length = k == 2 ? m.toolLength : std::optional<double>(0.0);
                if (m.g92[k] && length)
                    stored = wanted - *m.g92[k] - *length;
                if (active)
                    total = wanted;
            }
            if (maybeActive)
                total.reset();
            offset[k] = total;
            if (index)
                m.systems[*index][k] = stored;
        }
    } else if (nonModal == 920) {
        if (!m_anyAxis)
            return fail(Verdict::Malformed, "G92");
        if (!m_out.machine)
            return fail(Verdict::PositionUnknown);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!m_axes[k])
                continue;
            const double wanted = (*m_out.machine)[k] - axisValue(k, *m_axes[k]);
            if (m.g92[k] && offset[k])
                m.g92[k] = *m.g92[k] + wanted - *offset[k];
            else
                m.g92[k].reset();
            offset[k] = wanted;
        }
    } else if (nonModal == 921) {
        if (m_anyAxis)
            return fail(Verdict::Malformed, "G92.1");
        for (std::size_t k = 0; k < 4; ++k) {
            if (m.g92[k] && offset[k])
                offset[k] = *offset[k] - *m.g92[k];
            else
                offset[k].reset();
            m.g92[k] = 0.0;
        }
    } else if (nonModal == 281 || nonModal == 301) {
        if (m_anyAxis)
            return fail(Verdict::Malformed, nonModal == 281 ? "G28.1" : "G30.1");
        (nonModal == 281 ? m.g28 : m.g30) = m_out.machine;
    } else if (nonModal == 40) {
        if (!m_p || *m_p < 0)
            return fail(Verdict::Malformed, "P");
    }
    return Result{};
}

Result BlockRun::motion()
{
    MdiLineChecker::Modal &m = m_out.modal;
    const int nonModal = m_groups[GNonModal];
    const bool claimed = nonModal == 100 || nonModal == 920 || nonModal == 280 || nonModal == 300
                         || m_groups[GToolLength] == 431;
    if (m_groups[GMotion] >= 0 && claimed && m_anyAxis)
        return fail(Verdict::ModalConflict, "G");
    std::optional<int> mode = m_groups[GMotion] >= 0 ? std::optional<int>(m_groups[GMotion]) : m.motion;
    if (m_groups[GMotion] >= 0)
        m.motion = m_groups[GMotion];
    const bool arcWords = m_ijk[0] || m_ijk[1] || m_ijk[2] || m_r;
    const bool moves = (m_anyAxis && !claimed) || nonModal == 280 || nonModal == 300;
    const bool machineFrame = nonModal == 530;
    if (!moves) {
        if (arcWords)
            return fail(Verdict::Malformed, m_r ? "R" : "IJK");
        if (machineFrame)
            return fail(Verdict::Malformed, "G53");
        if (m_groups[GMotion] == 20 || m_groups[GMotion] == 30)
            return fail(Verdict::ArcInvalid, std::string());
        return Result{};
    }
    if (!m_limits.motionAllowed)
        return fail(Verdict::EmergencyStop);
    if (!m_out.machine)
        return fail(Verdict::PositionUnknown);
    const Axes start = *m_out.machine;
    Sweep sweep;
    if (nonModal == 280 || nonModal == 300) {
        if (arcWords)
            return fail(Verdict::Malformed, m_r ? "R" : "IJK");
        const std::optional<Axes> &stored = nonModal == 280 ? m.g28 : m.g30;
        if (!stored)
            return fail(Verdict::StoredPositionUnknown, nonModal == 280 ? "G28" : "G30");
        Axes via = start;
        Axes target = start;
        for (std::size_t k = 0; k < 4; ++k) {
            if (m_anyAxis && !m_axes[k])
                continue;
            if (m_axes[k]) {
                Result error;
                const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, false, error);
                if (!t)
                    return error;
                via[k] = *t;
            }
            target[k] = (*stored)[k];
        }
        sweep.addPoint(via);
        sweep.addPoint(target);
        return moveTo(target, sweep);
    }
    if (!mode)
        return fail(Verdict::MotionModeUnknown);
    if (*mode == 800)
        return fail(Verdict::Malformed, "G80");
    if (machineFrame && *mode != 0 && *mode != 10)
        return fail(Verdict::ModalConflict, "G53");
    const bool arc = *mode == 20 || *mode == 30;
    if (arcWords && !arc)
        return fail(Verdict::Malformed, m_r ? "R" : "IJK");
    Axes target = start;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!m_axes[k])
            continue;
        Result error;
        const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, machineFrame, error);
        if (!t)
            return error;
        target[k] = *t;
    }
    if (arc) {
        if (!m.plane)
            return fail(Verdict::PlaneUnknown);
        std::optional<double> offsets[3];
        for (std::size_t k = 0; k < 3; ++k) {
            if (m_ijk[k])
                offsets[k] = length(*m_ijk[k]);
        }
        std::optional<double> radius;
        if (m_r)
            radius = length(*m_r);
        const Result r = arcSweep(*mode, *m.plane, start, target, offsets, radius, sweep);
        if (!r.accepted())
            return r;
    } else {
        sweep.addPoint(target);
    }
    const Result r = moveTo(target, sweep);
    // A probe stops where it touches.
    if (r.accepted() && *mode >= 382 && *mode <= 385)
        m_out.machine.reset();
    return r;
}

Result BlockRun::run()
{
    if (m_block.kind == Kind::Jog)
        return jog();
    Result r = collect();
    if (!r.accepted())
        return r;
    MdiLineChecker::Modal &m = m_out.modal;
    if (m_groups[GUnits] >= 0)
        m.inch = m_groups[GUnits] == 200;
    else
        m.inch = m_reading.inch;
    if (m_groups[GDistance] >= 0)
        m.absolute = m_groups[GDistance] == 900;
    else
        m.absolute = m_reading.absolute;
    m_inch = *m.inch;
    m_absolute = *m.absolute;
    if (m_groups[GPlane] >= 0)
        m.plane = m_groups[GPlane];
    if ((m_p && m_groups[GNonModal] != 40 && m_groups[GNonModal] != 100)
        || (m_l && m_groups[GNonModal] != 100))
        return fail(Verdict::Malformed, m_p ? "P" : "L");
    const bool otherCodes = !m_otherM.empty();
    if (otherCodes) {
        // The machine's own M codes run routines of its own: nothing else may share the line.
        for (int g : m_groups) {
            if (g >= 0)
                return fail(Verdict::ModalConflict, "M");
        }
        if (m_anyAxis || m_ijk[0] || m_ijk[1] || m_ijk[2] || m_r || m_f)
            return fail(Verdict::ModalConflict, "M");
    }
    r = checkNumbers();
    if (!r.accepted())
        return r;
    r = offsets();
    if (!r.accepted())
        return r;
    r = motion();
    if (!r.accepted())
        return r;
    const int stop = m_mGroups[MStop];
    if (stop == 20 || stop == 300 || otherCodes) {
        // A program end resets modes; the machine's own routines may move and measure.
        const std::optional<Axes> machine = stop == 20 || stop == 300 ? m_out.machine : std::nullopt;
        forgetState(m_out);
        m_out.machine = machine;
    } else if (m_mGroups[MToolChange] == 60) {
        // The tool changer moves the machine and measures the new tool.
        m_out.machine.reset();
        m_out.offset[2].reset();
        m_out.modal.toolLength.reset();
    }
    return Result{};
}

} // namespace mdiline

MdiLineChecker::Result MdiLineChecker::check(const std::string &line, State *next) const
{
    using namespace mdiline;
    Block block;
    Result parsed = parse(line, block);
    if (!parsed.accepted())
        return parsed;
    State after = m_state;
    switch (block.kind) {
    case Kind::Empty:
    case Kind::Query:
        break;
    case Kind::Home:
        if (!m_limits.motionAllowed)
            return fail(Verdict::EmergencyStop);
        after.machine.reset();
        break;
    case Kind::Text:
        forgetState(after);
        break;
    case Kind::Gcode:
    case Kind::Jog: {
        // Each modal item not known is read both ways; every reading must pass.
        std::vector<Reading> readings;
        const Modal &m = m_state.modal;
        for (const bool absolute : {true, false}) {
            if (m.absolute && *m.absolute != absolute)
                continue;
            for (const bool inch : {false, true}) {
                if (m.inch && *m.inch != inch)
                    continue;
                readings.push_back({absolute, inch});
            }
        }
        std::optional<State> merged;
        std::vector<std::pair<Reading, Result>> failures;
        std::vector<Reading> passed;
        for (const Reading &reading : readings) {
            BlockRun run(block, m_limits, m_state, reading);
            const Result r = run.run();
            if (!r.accepted()) {
                failures.push_back({reading, r});
                continue;
            }
            passed.push_back(reading);
            if (!merged)
                merged = run.out();
            else
                merge(*merged, run.out());
        }
        if (!failures.empty()) {
            Result r = failures.front().second;
            if (!passed.empty()) {
                // Name only the modes whose reading decides: a failing reading whose twin in
                // that mode alone passes.
                for (const auto &[f, result] : failures) {
                    for (const Reading &p : passed) {
                        if (p.absolute == f.absolute && p.inch != f.inch) {
                            if (!r.unitsUnknown)
                                r.failsInInch = f.inch;
                            r.unitsUnknown = true;
                        }
                        if (p.inch == f.inch && p.absolute != f.absolute) {
                            if (!r.distanceUnknown)
                                r.failsRelative = !f.absolute;
                            r.distanceUnknown = true;
                        }
                    }
                }
                if (!r.unitsUnknown && !r.distanceUnknown) {
                    r.unitsUnknown = !m.inch.has_value();
                    r.distanceUnknown = !m.absolute.has_value();
                }
                if (r.verdict == Verdict::OutsideTravel)
                    r.verdict = Verdict::OutsideTravelInSomeReading;
            }
            return r;
        }
        after = *merged;
        break;
    }
    }
    if (next)
        *next = after;
    return Result{};
}

void MdiLineChecker::accept(const State &next)
{
    m_state = next;
    m_idleStreak = 0;
    ++m_generation;
}

MdiLineChecker::Result MdiLineChecker::take(const std::string &line)
{
    State next;
    const Result r = check(line, &next);
    if (r.accepted())
        accept(next);
    return r;
}

void MdiLineChecker::onReport(const Report &report)
{
    for (std::size_t k = 0; k < 4; ++k) {
        if (!std::isfinite(report.machine[k]) || !std::isfinite(report.work[k])) {
            m_idleStreak = 0;
            return;
        }
    }
    if (!report.idle) {
        m_idleStreak = 0;
        return;
    }
    const bool same = m_idleStreak > 0 && report.machine == m_lastReport.machine
                      && report.work == m_lastReport.work;
    m_idleStreak = same ? std::min(m_idleStreak + 1, 2) : 1;
    m_lastReport = report;
    if (m_idleStreak < 2)
        return;
    m_state.machine = report.machine;
    for (std::size_t k = 0; k < 4; ++k)
        m_state.offset[k] = report.machine[k] - report.work[k];
}

void MdiLineChecker::forget()
{
    mdiline::forgetState(m_state);
    m_idleStreak = 0;
    ++m_generation;
}

void MdiLineChecker::reset()
{
    mdiline::forgetState(m_state);
    m_idleStreak = 0;
    m_lastReport = Report{};
    ++m_generation;
}

namespace mdiline {

// "x,y,z[,a]" as numbers; nothing when a field is no finite number or out of range.
std::optional<MdiLineChecker::MaybeAxes> replyAxes(const std::string &text)
{
    MdiLineChecker::MaybeAxes axes;
    std::size_t at = 0;
    for (std::size_t k = 0; k < 4 && at <= text.size(); ++k) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        double value = 0;
        const char *first = text.data() + at;
        if (at < end && *first == '+')
            ++first;
        const auto parsed = std::from_chars(first, text.data() + end, value);
        if (at == end || parsed.ec != std::errc() || parsed.ptr != text.data() + end
            || !std::isfinite(value) || std::abs(value) > kMaxNumber)
            return std::nullopt;
        axes[k] = value;
        at = end + 1;
        if (end == text.size())
            return k >= 2 ? std::optional<MdiLineChecker::MaybeAxes>(axes) : std::nullopt;
    }
    return std::nullopt;
}

bool applyModes(MdiLineChecker::Modal &m, const std::string &words)
{
    bool any = false;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        const std::string word = words.substr(at, end - at);
        at = end + 1;
        if (word.size() < 2 || word[0] != 'G')
            continue;
        double value = 0;
        const auto parsed = std::from_chars(word.data() + 1, word.data() + word.size(), value);
        if (parsed.ec != std::errc() || parsed.ptr != word.data() + word.size())
            continue;
        const int g = codeOf(value);
        switch (groupOf(g)) {
        case GMotion: m.motion = g; break;
        case GPlane: m.plane = g; break;
        case GUnits: m.inch = g == 200; break;
        case GDistance: m.absolute = g == 900; break;
        case GSystem: m.system = (g - 540) / 10; break;
        case GToolLength:
            // The length itself comes with "$#".
            if (g == 490)
                m.toolLength = 0.0;
            break;
        default: continue;
        }
        any = true;
    }
    return any;
}

// Work = machine - (system + G92 + tool length on Z), where every part is known.
void offsetsFromModal(State &s)
{
    const MdiLineChecker::Modal &m = s.modal;
    if (!m.system)
        return;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto &system = m.systems[std::size_t(*m.system)][k];
        if (!system || !m.g92[k] || (k == 2 && !m.toolLength))
            continue;
        s.offset[k] = *system + *m.g92[k] + (k == 2 ? *m.toolLength : 0.0);
    }
}

} // namespace mdiline

bool MdiLineChecker::onModalReply(const std::string &raw, double scale)
{
    using namespace mdiline;
    if (!std::isfinite(scale) || !(scale > 0))
        return false;
    std::string text;
    for (const char c : raw) {
        if (c != '\r' && c != '\n')
            text.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return false;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string name = text.substr(1, colon - 1);
    const std::string body = text.substr(colon + 1, text.size() - colon - 2);
    Modal &m = m_state.modal;
    if (name == "GC") {
        if (!applyModes(m, body))
            return false;
    } else if (name == "TLO") {
        double value = 0;
        const auto parsed = std::from_chars(body.data(), body.data() + body.size(), value);
        if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size() || !std::isfinite(value)
            || std::abs(value) > kMaxNumber)
            return false;
        m.toolLength = value * scale;
    } else {
        std::optional<MaybeAxes> axes = replyAxes(body);
        if (!axes)
            return false;
        for (std::size_t k = 0; k < 3; ++k) {
            if ((*axes)[k])
                *(*axes)[k] *= scale;
        }
        // A controller that keeps no A axis names three; the fourth stays as tracked.
        const auto take = [&](MaybeAxes &into) {
            for (std::size_t k = 0; k < 4; ++k) {
                if ((*axes)[k])
                    into[k] = (*axes)[k];
            }
        };
        // A stored point without its A value cannot be followed here: it stays unknown.
        const auto stored = [&](std::optional<Axes> &into) {
            if ((*axes)[3])
                into = Axes{*(*axes)[0], *(*axes)[1], *(*axes)[2], *(*axes)[3]};
        };
        if (name.size() == 3 && name[0] == 'G' && name[1] == '5' && name[2] >= '4' && name[2] <= '9')
            take(m.systems[std::size_t(name[2] - '4')]);
        else if (name == "G92")
            take(m.g92);
        else if (name == "G28")
            stored(m.g28);
        else if (name == "G30")
            stored(m.g30);
        else
            return false;
    }
    offsetsFromModal(m_state);
    return true;
}

bool MdiLineChecker::anyUnknown() const
{
    const Modal &m = m_state.modal;
    if (!m.absolute || !m.inch || !m.plane || !m.motion || !m.system || !m.toolLength || !m_state.machine)
        return true;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!m_state.offset[k] || !m.g92[k])
            return true;
    }
    return false;
}
