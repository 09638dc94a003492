// Status report parser: "<State|Key:n,n,...|...>" into a new record.

#include "CNCStateManager.h"

#include "internal/ReportNumber.h"

#include <cmath>
#include <exception>
#include <optional>

using Machine::Internal::isCSpace;
using Machine::Internal::low32OfTrunc64;
using Machine::Internal::lowByteOfTrunc;
using Machine::Internal::scanLeadingDouble;
using Machine::Internal::ScannedNumber;
using Machine::Internal::truncToInt32;

namespace {

constexpr char kStatusParseError[] = "Status parse error: ";

constexpr char kKeyMachinePos[] = "MPos";
constexpr char kKeyWorkPos[] = "WPos";
constexpr char kKeyFeed[] = "F";
constexpr char kKeySpindle[] = "S";
constexpr char kKeyTool[] = "T";
constexpr char kKeyIdentity[] = "C";
constexpr char kKeyPlayback[] = "P";
constexpr char kKeyLaser[] = "L";
constexpr char kKeyA[] = "A";
constexpr char kKeyW[] = "W";
constexpr char kKeyZMaxDelta[] = "O";
constexpr char kKeyHaltReason[] = "H";
constexpr char kKeyE[] = "E";
constexpr char kKeyOta[] = "OTA";

constexpr double kMillimetresPerInch = 25.4;
// Overheat is reported this many degrees below the configured limit.
constexpr double kOverheatMargin = 5.0;

struct StateWord
{
    const char *word;
    CNCState state;
};

constexpr StateWord kStateWords[] = {
    {"Idle", CNCState::Idle},       {"Run", CNCState::Run},   {"Sleep", CNCState::Sleep},
    {"Pause", CNCState::Pause},     {"Wait", CNCState::Wait}, {"Tool", CNCState::Tool},
    {"Alarm", CNCState::Alarm},     {"Home", CNCState::Home}, {"Hold", CNCState::Hold},
    {"Disable", CNCState::Disable}, {"Jog", CNCState::Jog},
};

using Fields = QMap<QByteArray, QVector<double>>;

// Non-finite values never reach the record; the field keeps what it had.
void setFinite(double &target, double value)
{
    if (std::isfinite(value))
        target = value;
}

// When truncToInt32 gives no result the old value stays, so callers need no check of their own.
void setTrunc(qint32 &target, double value)
{
    if (const std::optional<qint32> t = truncToInt32(value))
        target = *t;
}

void setLowByte(quint8 &target, double value)
{
    if (const std::optional<quint8> b = lowByteOfTrunc(value))
        target = *b;
}

// Maps the byte to a signed value by hand: 100 stays 100, while 255 becomes 255 - 256 = -1, the
// value both OTA fields also take when a report has no OTA field.
void setLowByte(qint8 &target, double value)
{
    if (const std::optional<quint8> b = lowByteOfTrunc(value))
        target = static_cast<qint8>(*b <= 127 ? int(*b) : int(*b) - 256);
}

void setLow32(qint32 &target, double value)
{
    if (const std::optional<qint32> t = low32OfTrunc64(value))
        target = *t;
}

void setPosition(CNCStatus::AxisPosition &pos, const QVector<double> &items, double scale)
{
    setFinite(pos.x, scale * items[0]);
    setFinite(pos.y, scale * items[1]);
    setFinite(pos.z, scale * items[2]);
    if (items.size() >= 4)
        setFinite(pos.a, items[3]);
}

// The pointer refers into fields and is valid only while that map lives unchanged.
// splitStatusFields stores no empty list, so a non-null result can be indexed at 0 without a size
// check; higher indexes need one.
const QVector<double> *findField(const Fields &fields, const char *key)
{
    const auto it = fields.constFind(QByteArray(key));
    return it == fields.constEnd() ? nullptr : &it.value();
}

// Spindle items end at the first one that is not a clean finite number.
bool acceptSpindleItem(const ScannedNumber &number, const char *end)
{
    if (!std::isfinite(number.value))
        return false;
    // Trailing whitespace is tolerated but other text is not: "12 " passes and "12rpm" fails, even
    // though a number was scanned from it.
    for (const char *p = number.end; p != end; ++p) {
        if (!isCSpace(*p))
            return false;
    }
    return true;
}

// Carries what the field handlers find out under the lock to the code that raises signals after it
// is released.
struct ReportOutcome
{
    bool toolChanged = false;
    int oldTool = SpecialTool::Empty;
    int newTool = SpecialTool::Empty;
    bool overheated = false;
    double positionScale = 1.0;
};

void applySpindle(CNCStatus &next, const QVector<double> &s, ReportOutcome &outcome)
{
    setFinite(next.spindle.speed, s[0]);
    setFinite(next.spindle.speed2, s[1]);
    if (s.size() >= 3)
        setTrunc(next.spindle.overridePercent, s[2]);
    if (s.size() >= 4) {
        // The vacuum switch is the only one tested after truncation.
        if (const std::optional<qint32> vacuum = truncToInt32(s[3]))
            next.vacuumAuto = *vacuum != 0;
    }
    if (s.size() >= 5) {
        setFinite(next.spindle.temperature, s[4]);
        // Relies on next.state having been set from the same report first. With a limit of 60 the
        // threshold is 55: during Run, 55.0 does not count as overheated and 55.1 does. Without a
        // configured limit the flag stays false.
        const std::optional<double> &limit = next.geometry.spindleMaxTemp;
        outcome.overheated = next.state == CNCState::Run && limit && std::isfinite(s[4]) &&
                             s[4] > *limit - kOverheatMargin;
    }
    if (s.size() >= 6)
        setFinite(next.s5Value, s[5]);
    // Compared untruncated, like the three flags below: 0.5 switches them on, whereas a vacuum
    // item of 0.5 truncates to 0 and switches it off.
    if (s.size() >= 7)
        next.airBlowAuto = s[6] != 0.0;
    if (s.size() >= 8)
        next.bedCleanAuto = s[7] != 0.0;
    if (s.size() >= 9)
        next.extOutAuto = s[8] != 0.0;
    if (s.size() >= 10)
        next.antiStaticAuto = s[9] != 0.0;
}

// The list length selects the layout: one or two items give tool and offset, three add a target
// tool, four or more carry a rack slot and action instead. A null t clears the tool data and
// records no tool change.
void applyTool(CNCStatus &next, const QVector<double> *t, ReportOutcome &outcome)
{
    ToolInfo &tool = next.tool;
    // Slot and action hold for one report only, so each report has to restate them.
    tool.toolSlot = -1;
    tool.toolSlotAction = -1;
    if (!t) {
        tool.toolNumber = SpecialTool::Empty;
        tool.toolLengthOffset = 0.0;
        tool.targetTool = SpecialTool::Empty;
        tool.wValue = 0.0;
        tool.toolChangePending = false;
        return;
    }

    // Taken before the update so that the comparison at the end can see a change. If the number
    // cannot be converted, toolNumber stays as it was and no change is recorded.
    const int oldTool = tool.toolNumber;
    setTrunc(tool.toolNumber, (*t)[0]);
    if (t->size() >= 2)
        setFinite(tool.toolLengthOffset, (*t)[1]);
    if (t->size() >= 4) {
        tool.targetTool = SpecialTool::Empty;
        tool.toolChangePending = false;
        const double slot = (*t)[2];
        const double action = (*t)[3];
        // Slot and action are accepted together or not at all. The range test must precede the
        // casts, because converting an out-of-range double to an integer is undefined; NaN fails
        // it too. "T:3,0,5,1" gives slot 5 and action 1, while "T:3,0,5.5,1" leaves both at -1.
        if (slot >= 0.0 && slot <= 2147483647.0 && slot == std::trunc(slot) &&
            (action == 0.0 || action == 1.0)) {
            tool.toolSlot = static_cast<qint32>(slot);
            tool.toolSlotAction = static_cast<qint32>(action);
        }
    } else if (t->size() == 3) {
        setTrunc(tool.targetTool, (*t)[2]);
        tool.toolChangePending = tool.toolNumber != tool.targetTool;
    }
    if (oldTool != tool.toolNumber) {
        outcome.toolChanged = true;
        outcome.oldTool = oldTool;
        outcome.newTool = tool.toolNumber;
    }
}

void applyIdentity(CNCStatus &next, const QVector<double> &c, ReportOutcome &outcome)
{
    CNCStatus::MachineInfo &info = next.info;
    const std::optional<qint32> word = truncToInt32(c[0]);
    const std::optional<qint32> bits = truncToInt32(c[1]);
    // A model word or option bits beyond any integer name no model: keep the last one.
    if (word && bits) {
        info.modelCode = CNCStateManager::modelFromReport(*word, *bits);
        info.modelOptions = *bits;
        info.modelName = CNCStateManager::machineModelName(info.modelCode).toUtf8();
    }
    info.inchReport = c[2] != 0.0;
    info.cFlag3 = c[3] != 0.0;
    outcome.positionScale = info.inchReport ? kMillimetresPerInch : 1.0;
}

// Three or more values mean playing. A shorter list stops playing and resets the line but keeps
// playValue1 and playValue2; a missing field zeroes those as well.
void applyPlayback(CNCStatus &next, const QVector<double> *p)
{
    if (p && p->size() >= 3) {
        next.playing = true;
        setTrunc(next.playLine, (*p)[0]);
        setTrunc(next.playValue1, (*p)[1]);
        setTrunc(next.playValue2, (*p)[2]);
        return;
    }
    next.playing = false;
    next.playLine = 0;
    if (!p) {
        next.playValue1 = 0;
        next.playValue2 = 0;
    }
}

// Must run after applyTool, which zeroes tool.wValue when the report has no tool field and would
// wipe the value set here. Lists shorter than a field needs are ignored and the old values stay.
void applyRemaining(CNCStatus &next, const Fields &fields)
{
    if (const QVector<double> *l = findField(fields, kKeyLaser); l && l->size() >= 5) {
        next.laser.flag0 = (*l)[0] != 0.0;
        next.laser.flag1 = (*l)[1] != 0.0;
        next.laser.flag2 = (*l)[2] != 0.0;
        setFinite(next.laser.value3, (*l)[3]);
        setFinite(next.laser.scalePercent, (*l)[4]);
    }
    if (const QVector<double> *a = findField(fields, kKeyA))
        setTrunc(next.aValue, (*a)[0]);
    if (const QVector<double> *w = findField(fields, kKeyW))
        setFinite(next.tool.wValue, (*w)[0]);
    if (const QVector<double> *o = findField(fields, kKeyZMaxDelta))
        setFinite(next.zMaxDelta, (*o)[0]);
    if (const QVector<double> *h = findField(fields, kKeyHaltReason))
        setTrunc(next.haltReason, (*h)[0]);
    if (const QVector<double> *e = findField(fields, kKeyE); e && e->size() >= 5) {
        setLowByte(next.reportE0, (*e)[0]);
        setLowByte(next.delayRecordAuto, (*e)[1]);
        setLowByte(next.reportE2, (*e)[2]);
        setLow32(next.reportE3, (*e)[3]);
        setLow32(next.reportE4, (*e)[4]);
    }
    if (const QVector<double> *ota = findField(fields, kKeyOta)) {
        if (ota->size() >= 2) {
            setLowByte(next.otaStatus, (*ota)[0]);
            setLowByte(next.otaProgress, (*ota)[1]);
        }
    } else {
        next.otaStatus = -1;
        next.otaProgress = -1;
    }
}

} // namespace

void CNCStateManager::onStatusPacket(const QByteArray &text)
{
    // parseStatusReport relies on this check: with '<' at index 0, the closing bracket is at index
    // 1 or later, and the length passed to mid cannot be negative.
    if (text.isEmpty() || text.at(0) != '<')
        return;
    try {
        parseStatusReport(text);
    } catch (const std::exception &e) {
        logMessage(LogInfo, kStatusParseError + QByteArray(e.what()));
    }
}

void CNCStateManager::parseStatusReport(const QByteArray &text)
{
    // For "<Idle>" the bracket is at 5 and the body is the 4 characters after '<'. Text behind the
    // first '>' is dropped, and a report with no '>' changes nothing.
    const int close = text.indexOf('>');
    if (close < 0)
        return;
    const QByteArray body = text.mid(1, close - 1);
    const Fields fields = splitStatusFields(body);

    ReportOutcome outcome;
    CommitSignals commit;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // All changes go into a copy, so an exception before the commit leaves m_status as it was.
        // Values the report does not mention carry over unless a handler resets them.
        CNCStatus next = m_status;
        // Starts from the current factor, so a report without identity data does not fall back to
        // 1.0.
        outcome.positionScale = positionScale;

        // An empty body, as in "<>", keeps the last state but still runs the handlers below, so
        // tool, playback and OTA data are reset.
        if (!body.isEmpty()) {
            const int bar = body.indexOf('|');
            const QByteArray word = bar < 0 ? body : body.left(bar);
            next.state = stateFromName(word);
            next.stateText = word;
        }

        if (const QVector<double> *m = findField(fields, kKeyMachinePos); m && m->size() >= 3)
            setPosition(next.machinePos, *m, positionScale);
        if (const QVector<double> *w = findField(fields, kKeyWorkPos); w && w->size() >= 3)
            setPosition(next.workPos, *w, positionScale);
        // Recomputed on every report from the merged positions, so it stays consistent even if the
        // report carried only one of them.
        next.workOffset.x = next.machinePos.x - next.workPos.x;
        next.workOffset.y = next.machinePos.y - next.workPos.y;
        next.workOffset.z = next.machinePos.z - next.workPos.z;
        next.workOffset.a = next.machinePos.a - next.workPos.a;

        if (const QVector<double> *f = findField(fields, kKeyFeed); f && f->size() >= 2) {
            setFinite(next.feed.feedRate, (*f)[0]);
            setFinite(next.feed.feedRate2, (*f)[1]);
            if (f->size() >= 3)
                setTrunc(next.feed.overridePercent, (*f)[2]);
        }
        if (const QVector<double> *s = findField(fields, kKeySpindle); s && s->size() >= 2)
            applySpindle(next, *s, outcome);

        applyTool(next, findField(fields, kKeyTool), outcome);
        if (const QVector<double> *c = findField(fields, kKeyIdentity); c && c->size() >= 4)
            applyIdentity(next, *c, outcome);
        applyPlayback(next, findField(fields, kKeyPlayback));
        applyRemaining(next, fields);
        next.updateTime = steadyClockNs();

        commit = commitStatusLocked(std::move(next));
        // An inch flag scales the next report's positions, not this one's.
        positionScale = outcome.positionScale;
    }

    // The tool change is announced before the report's own signals. Its side
    // effects on the record would be overwritten by this commit anyway.
    if (outcome.toolChanged)
        announceToolChange(outcome.oldTool, outcome.newTool);
    // Emitted without m_mutex held: the mutex is not recursive, so a directly connected slot that
    // locked it again on this thread would deadlock.
    emitCommitSignals(commit);
    // The division turns nanoseconds into microseconds: 5,000,000 becomes 5,000.
    if (outcome.overheated)
        emit sigSpindleOverheated(commit.status.updateTime / 1000);
}

// Segments without a colon, such as a plain state word, are skipped. If a key repeats, its last
// non-empty list wins, because insert replaces.
QMap<QByteArray, QVector<double>> CNCStateManager::splitStatusFields(const QByteArray &body)
{
    Fields fields;
    const QList<QByteArray> segments = body.split('|');
    for (const QByteArray &segment : segments) {
        const int colon = segment.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = segment.left(colon);
        const bool spindle = key == kKeySpindle;
        QVector<double> values;
        const QList<QByteArray> items = segment.mid(colon + 1).split(',');
        for (const QByteArray &item : items) {
            const char *end = item.constData() + item.size();
            const ScannedNumber number = scanLeadingDouble(item.constData(), end);
            // An unreadable item ends the spindle list, so later values cannot slide into the
            // wrong position. In other lists it is dropped and the rest move up: "1,x,3" yields
            // two values, too few for a position.
            if (number.status != ScannedNumber::Ok) {
                if (spindle)
                    break;
                continue;
            }
            if (spindle && !acceptSpindleItem(number, end))
                break;
            values.append(number.value);
        }
        if (!values.isEmpty())
            fields.insert(key, values);
    }
    return fields;
}

// The match is exact and case-sensitive, so "idle" gives Unknown; the caller keeps the raw word in
// stateText.
CNCState CNCStateManager::stateFromName(const QByteArray &word)
{
    for (const StateWord &entry : kStateWords) {
        if (word == entry.word)
            return entry.state;
    }
    return CNCState::Unknown;
}

// The reported word is not the model code: 3 maps to Q7, whose code is 2. For word 1, option bit 3
// decides, so bits of 8 or 9 give Q5Option8 and 7 gives Q5. Unlisted words, including 0 and
// negatives, give Unrecognised.
qint32 CNCStateManager::modelFromReport(qint32 word, qint32 bits)
{
    switch (word) {
    case 1:
        return static_cast<quint32>(bits) & 0x8u ? static_cast<qint32>(MachineModel::Q5Option8)
                                                 : static_cast<qint32>(MachineModel::Q5);
    case 2:
        return static_cast<qint32>(MachineModel::QV5);
    case 3:
        return static_cast<qint32>(MachineModel::Q7);
    case 4:
        return static_cast<qint32>(MachineModel::Q7Pro);
    case 5:
        return static_cast<qint32>(MachineModel::V3KATC);
    case 6:
        return static_cast<qint32>(MachineModel::V3K);
    default:
        return static_cast<qint32>(MachineModel::Unrecognised);
    }
}
