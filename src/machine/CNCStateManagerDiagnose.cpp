// Diagnose reports ("{K:n,n|...}") and console replies of the machine.

#include "CNCStateManager.h"

#include "internal/Log.h"
#include "internal/ReportNumber.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <exception>
#include <limits>
#include <mutex>
#include <optional>

using Machine::Internal::isCSpace;

namespace {

// Turns two kinds of machine text into model changes and signals. A diagnose report is split into
// integer lists by key, written into the record under the lock and committed, and the resulting
// signals go out after the lock is released. A console reply is searched for known phrases in a
// fixed order: a calibration result ends the search, while the other finds may occur together.
// Each console find that is kept is stored under its own short lock and then logged or signalled,
// without a commit of the record.
constexpr char kDiagnoseParseError[] = "Diagnose parse error: ";

constexpr char kCalibrationFailed[] = "VCAL failed";
constexpr char kCalibrationSucceeded[] = "VCAL succeeded";
constexpr char kSerialNumberMark[] = "sn = ";
constexpr char kSysTimeMark[] = "sys-time-data = ";
constexpr char kMacMark[] = "STA param[4]:";
constexpr char kProbePaired[] = "WP PAIR SUCCESS";
constexpr char kClamped[] = "clamped";

constexpr char kLogTime[] = "Parsed Time:";
constexpr char kLogVersion[] = "Parsed Version:";
constexpr char kLogFtype[] = "Parsed Ftype:";
constexpr char kLogFtypeStored[] = "CNCStatusManager m_ftype : ";
constexpr char kLogSerialNumber[] = "# machine_SN : ";
constexpr char kLogSysTime[] = "# sys-time list : ";
constexpr char kLogMac[] = "# mac: ";
constexpr char kLogProbePaired[] = "Parsed Wireless Probe Pairing Success Message: ";

// Compiled once; matching a const expression is safe from any thread.
const QRegularExpression &specialToolPattern()
{
    // For "T12 has been successfully clamped" the groups are "12" and "clamped". The word boundary
    // keeps a T inside a longer word from matching.
    static const QRegularExpression re(
        QStringLiteral("\\bT(\\d+)\\s+has\\s+(?:been\\s+)?successfully\\s+(clamped|released)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &timePattern()
{
    static const QRegularExpression re(QStringLiteral("time = ([0-9]+)"));
    return re;
}

const QRegularExpression &versionPattern()
{
    // At least one dot is required: "version = 1.0.5" captures "1.0.5", while "version = 7" does
    // not match.
    static const QRegularExpression re(QStringLiteral("version = ([0-9]+(\\.[0-9]+)+)"));
    return re;
}

const QRegularExpression &modelPattern()
{
    // The dot does not cross a line break and the dollar sign stands for the end of the text, so
    // the capture is the rest of the reply's last line.
    static const QRegularExpression re(QStringLiteral("(?:del|model)\\s*=\\s*(.*)$"));
    return re;
}

const QRegularExpression &modelItemSeparator()
{
    static const QRegularExpression re(QStringLiteral("\\s*,\\s*"));
    return re;
}

const QRegularExpression &ftypePattern()
{
    static const QRegularExpression re(QStringLiteral("ftype = ([a-zA-Z0-9]+)"));
    return re;
}

// A decimal integer the way strtol reads one (leading blanks, a sign,
// trailing characters ignored), refused when it has no digits or does not
// fit 32 bits. Overflow is detected before it happens.
std::optional<qint32> scanInt32(const QString &item)
{
    int i = 0;
    const int n = item.size();
    while (i < n && isCSpace(item.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (item.at(i) == QLatin1Char('+') || item.at(i) == QLatin1Char('-'))) {
        negative = item.at(i) == QLatin1Char('-');
        ++i;
    }
    // The negative range is one larger: "-2147483648" is accepted and "2147483648" is refused.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 value = 0;
    bool digits = false;
    bool tooLarge = false;
    for (; i < n; ++i) {
        // Only the ASCII digits count; another character ends the number, so "12abc" reads as 12.
        const ushort u = item.at(i).unicode();
        if (u < '0' || u > '9')
            break;
        digits = true;
        // Adding stops at the first value beyond the limit, so it never exceeds about ten times
        // the limit, which fits 64 bits however many digits follow.
        if (!tooLarge) {
            value = value * 10 + (u - '0');
            tooLarge = value > limit;
        }
    }
    if (!digits || tooLarge)
        return std::nullopt;
    // The sign is applied in 64 bits, because 2147483648 has no positive 32-bit form.
    return static_cast<qint32>(negative ? -value : value);
}

using DiagFields = QMap<QByteArray, QVector<qint32>>;

// Returns null for a missing key and for a list shorter than needed, so callers may index below
// needed unchecked. Items past that need their own size test. The pointer leads into fields and
// holds only while that map is unchanged.
const QVector<qint32> *findItems(const DiagFields &fields, const char *key, int needed)
{
    const auto it = fields.constFind(QByteArray(key));
    if (it == fields.constEnd() || it.value().size() < needed)
        return nullptr;
    return &it.value();
}

// Applied in this key order; a field with too few items changes nothing.
void applyDiagnoseFields(CNCStatus &s, const DiagFields &fields)
{
    // "S:1,12000" sets the flag and stores 12000, whereas "S:1" is too short and leaves both
    // members as they were.
    if (const QVector<qint32> *v = findItems(fields, "S", 2)) {
        s.spindle.diagFlag = (*v)[0] != 0;
        s.spindle.speed2 = (*v)[1];
    }
    if (const QVector<qint32> *v = findItems(fields, "L", 1)) {
        s.laser.flag0 = (*v)[0] != 0;
        if (v->size() >= 2)
            s.laser.value3 = (*v)[1];
    }
    // Both items must be present although only the second is kept.
    if (const QVector<qint32> *v = findItems(fields, "V", 2))
        s.diagV1 = (*v)[1];
    if (const QVector<qint32> *v = findItems(fields, "F", 2)) {
        s.diagF0 = (*v)[0] != 0;
        s.diagF1 = (*v)[1];
    }
    if (const QVector<qint32> *v = findItems(fields, "G", 5)) {
        // Item 1 carries nothing the model keeps.
        s.diagG0 = (*v)[0] != 0;
        s.diagG2 = (*v)[2] != 0;
        s.extOutAuto = (*v)[3] != 0;
        s.diagG4 = (*v)[4];
    }
    if (const QVector<qint32> *v = findItems(fields, "T", 1))
        s.diagT0 = (*v)[0] != 0;
    if (const QVector<qint32> *v = findItems(fields, "R", 1))
        s.diagR0 = (*v)[0] != 0;
    if (const QVector<qint32> *v = findItems(fields, "C", 1))
        s.diagC0 = (*v)[0] != 0;
    // The first four items go to the slots of the same number, the rest are scattered: item 4 to
    // slot 5, 5 to 10, 6 to 7 and 7 to 9. Items 6 and 7 are optional, so with "E:0,0,0,0,1,0,1"
    // slots 5 and 7 become true and slot 9 keeps its value.
    if (const QVector<qint32> *v = findItems(fields, "E", 6)) {
        for (int i = 0; i < 4; ++i)
            s.diagFlags[std::size_t(i)] = (*v)[i] != 0;
        s.diagFlags[5] = (*v)[4] != 0;
        s.diagFlags[10] = (*v)[5] != 0;
        if (v->size() >= 7)
            s.diagFlags[7] = (*v)[6] != 0;
        if (v->size() >= 8)
            s.diagFlags[9] = (*v)[7] != 0;
    }
    if (const QVector<qint32> *v = findItems(fields, "P", 2)) {
        s.diagP0 = (*v)[0] != 0;
        s.diagP1 = (*v)[1] != 0;
    }
    if (const QVector<qint32> *v = findItems(fields, "A", 2)) {
        s.diagA0 = (*v)[0] != 0;
        s.diagA1 = (*v)[1] != 0;
    }
    // Shares the flag array with the E field but has its own slot index. Being applied later, it
    // would win if the two ever met.
    if (const QVector<qint32> *v = findItems(fields, "I", 1))
        s.diagFlags[CNCStatus::interruptFlag] = (*v)[0] != 0;
    if (const QVector<qint32> *v = findItems(fields, "RSSI", 1))
        s.wifiRssi = (*v)[0];
}

// Machine type of a model reply: the model code and the model's fixed
// values. Unknown types only change the code.
void applyMachineType(CNCStatus &s, int machineType)
{
    CNCStatus::MachineInfo &info = s.info;
    MachineGeometry &g = s.geometry;
    // The options come from the record, so the caller has to store those of the current reply
    // before calling. The unsigned copy is for the bit tests.
    const quint32 options = static_cast<quint32>(info.modelOptions);
    switch (machineType) {
    case 1:
        // With options 9 (bits 8 and 1) the code becomes Q5Option8, optionBit2 is false and
        // modelValueB is 18.5. With options 0 they are Q5, false and 7.0.
        info.modelCode = static_cast<qint32>((options & 0x8u) ? MachineModel::Q5Option8
                                                              : MachineModel::Q5);
        info.optionBit2 = (options & 0x4u) != 0;
        g.modelValueA = 330.0;
        g.modelValueB = (options & 0x1u) ? 18.5 : 7.0;
        break;
    case 2:
        info.modelCode = static_cast<qint32>(MachineModel::QV5);
        g.modelValueA = 300.0;
        g.modelValueB = 56.5;
        break;
    case 3:
        info.modelCode = static_cast<qint32>(MachineModel::Q7);
        g.modelValueA = 200.0;
        g.modelValueB = 7.5;
        break;
    case 4:
        info.modelCode = static_cast<qint32>(MachineModel::Q7Pro);
        g.modelValueA = 200.0;
        g.modelValueB = 7.5;
        break;
    case 5:
        info.modelCode = static_cast<qint32>(MachineModel::V3KATC);
        g.modelValueA = 300.0;
        g.modelValueB = 56.5;
        break;
    case 6:
        info.modelCode = static_cast<qint32>(MachineModel::V3K);
        g.modelValueA = 300.0;
        g.modelValueB = 56.5;
        break;
    default:
        // The model values in the geometry stay those of the last recognised type.
        info.modelCode = static_cast<qint32>(MachineModel::Unrecognised);
        break;
    }
}

// The text between the first and the second separator (to the end when
// there is no second one), trimmed.
QString afterFirst(const QString &text, QChar separator)
{
    // Gives an empty text when the separator does not occur.
    return text.section(separator, 1, 1).trimmed();
}

} // namespace

void CNCStateManager::onDiagnosePacket(const QByteArray &text)
{
    // The brace must be the very first byte; anything else is ignored without a log entry.
    if (text.isEmpty() || text.at(0) != '{')
        return;
    try {
        // Split before locking: if an allocation throws here, the record has not been touched.
        const DiagFields fields = splitDiagnoseFields(text);
        CommitSignals commit;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            applyDiagnoseFields(m_status, fields);
            // Even a report without usable fields, such as "{}", renews the time and is committed.
            m_status.updateTime = steadyClockNs();
            // commitStatusLocked expects m_mutex to be held, and takes its own copy of the record.
            commit = commitStatusLocked(m_status);
        }
        // Runs outside the lock because slots connected directly may call the getters, which lock
        // m_mutex again. The signals leave on the calling thread.
        emitCommitSignals(commit);
    } catch (const std::exception &e) {
        logMessage(LogInfo, kDiagnoseParseError + QByteArray(e.what()));
    }
}

QMap<QByteArray, QVector<qint32>> CNCStateManager::splitDiagnoseFields(const QByteArray &text)
{
    // Trimming comes first so that a trailing line break does not hide the closing brace. Both
    // braces are optional here, although onDiagnosePacket insists on the opening one.
    QString body = QString::fromUtf8(text).trimmed();
    if (body.startsWith(QLatin1Char('{')))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char('}')))
        body.chop(1);

    DiagFields fields;
    // "{S:1,12000|RSSI:-61}" becomes S with 1 and 12000, and RSSI with -61.
    const QStringList segments = body.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        const int colon = segment.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        QVector<qint32> values;
        const QStringList items = segment.mid(colon + 1).split(QLatin1Char(','));
        for (const QString &item : items) {
            // A refused item leaves no gap and later ones move up. "S:x,5" yields the single value
            // 5, which is then too short for S.
            if (const std::optional<qint32> value = scanInt32(item))
                values.append(*value);
        }
        // A key without any valid integer is absent from the result, and a repeated key keeps its
        // last list. Keys are not trimmed, so " S" is not "S".
        if (!values.isEmpty())
            fields.insert(segment.left(colon).toUtf8(), values);
    }
    return fields;
}

std::pair<QString, QStringList> CNCStateManager::parseModelReply(const QString &text)
{
    const QRegularExpressionMatch match = modelPattern().match(text);
    if (!match.hasMatch())
        return {};
    // The separator takes the blanks around each comma with it: "model = Q5, 1, 9" gives the name
    // "Q5" and the items "1" and "9".
    QStringList parts = match.captured(1).split(modelItemSeparator(), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString name = parts.takeFirst();
    return {name, parts};
}

void CNCStateManager::onNormalInfo(const QByteArray &text)
{
    const QString t = QString::fromUtf8(text);

    // Failure is tested first, so a reply holding both phrases counts as failed. The return skips
    // all the searches below.
    if (t.contains(QLatin1String(kCalibrationFailed), Qt::CaseInsensitive)) {
        emit sigVisionCalibrationFinished(false, t.trimmed());
        return;
    }
    if (t.contains(QLatin1String(kCalibrationSucceeded), Qt::CaseInsensitive)) {
        emit sigVisionCalibrationFinished(true, t.trimmed());
        return;
    }

    // One reply may carry several of the following; each is looked for.
    if (const QRegularExpressionMatch m = specialToolPattern().match(t); m.hasMatch()) {
        bool ok = false;
        const int tool = m.captured(1).toInt(&ok, 10);
        // A digit run too large for int matches the pattern but fails the conversion, and then
        // neither signal is sent.
        if (ok) {
            // The pattern admits only two words, so whatever is not "clamped" is "released". Case
            // is ignored here as it is in the pattern.
            const bool installing =
                m.captured(2).compare(QLatin1String(kClamped), Qt::CaseInsensitive) == 0;
            emit sigSpecialToolAction(tool, installing);
            emit sigSpecialToolConfirmation(tool);
        }
    }

    if (const QRegularExpressionMatch m = timePattern().match(t); m.hasMatch())
        qCDebug(lcMachineModule).noquote() << kLogTime << m.captured(1);

    if (const QRegularExpressionMatch m = versionPattern().match(t); m.hasMatch()) {
        // Converted before locking, so the lock covers just the assignment and the log line below
        // can use this copy.
        const QByteArray version = m.captured(1).toUtf8();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_status.info.firmwareVersion = version;
        }
        qCDebug(lcMachineModule).noquote() << kLogVersion << version;
    }

    const std::pair<QString, QStringList> model = parseModelReply(t);
    if (!model.first.isEmpty()) {
        const QStringList &items = model.second;
        // Neither value is an integer on a garbled reply; 0 then, which names no model.
        const int machineType = items.isEmpty() ? 0 : items.at(0).toInt(nullptr, 10);
        qint32 modelCode = 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The options have to be stored before applyMachineType reads them. For "model = Q5,
            // 1, 9" the type is 1 and the options 9, which selects Q5Option8. A reply with the
            // type alone works with the options already in the record.
            if (items.size() >= 2)
                m_status.info.modelOptions = items.at(1).trimmed().toInt(nullptr, 10);
            applyMachineType(m_status, machineType);
            // Copied under the lock so that the signal below can be sent without it.
            modelCode = m_status.info.modelCode;
        }
        emit sendMachineType(modelCode);

        // Split from the whole reply without trimming, so the indexes differ from those of items:
        // for "model = Q5, 1, 9" entry 0 is "model = Q5" and entry 2 is " 9", blank included.
        const QStringList entries = t.split(QLatin1Char(','), Qt::KeepEmptyParts);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_status.info.modelName = model.first.toUtf8();
            if (entries.size() > 2)
                m_status.info.modelItem3 = entries.at(2);
            if (entries.size() > 3)
                m_status.info.modelItem4 = entries.at(3);
        }
        // Sent after the name and further items are stored, so a slot that calls machineInfo finds
        // them in place.
        emit sigModelInfo(entries);
    }

    if (const QRegularExpressionMatch m = ftypePattern().match(t); m.hasMatch()) {
        QString stored;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ftype = m.captured(1);
            // The log line uses this copy, since m_ftype may only be read under the lock.
            stored = m_ftype;
        }
        qCDebug(lcMachineModule).noquote()
            << kLogFtype << m.captured(1) << kLogFtypeStored << stored;
        // Carries no value; receivers fetch it through ftype(), which locks m_mutex, so the lock
        // must be free by now.
        emit sigGetFTypeFinished();
    }

    if (t.contains(QLatin1String(kSerialNumberMark))) {
        const QString serial = afterFirst(t, QLatin1Char('='));
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_serialNumber = serial;
        }
        qCDebug(lcMachineModule).noquote() << kLogSerialNumber << serial;
    }

    if (t.contains(QLatin1String(kSysTimeMark))) {
        // Empty parts are kept so that each entry holds its position: "sys-time-data = 1,,3" gives
        // three entries, the second empty.
        const QStringList list =
            afterFirst(t, QLatin1Char('=')).split(QLatin1Char(','), Qt::KeepEmptyParts);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_sysTimeList = list;
        }
        qCDebug(lcMachineModule).noquote() << kLogSysTime << list;
    }

    if (t.contains(QLatin1String(kMacMark))) {
        const QString mac = afterFirst(t, QLatin1Char(':'));
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_macAddress = mac;
        }
        qCDebug(lcMachineModule).noquote() << kLogMac << mac;
    }

    // Searches the raw bytes, not the decoded text. sizeof counts the terminating zero, hence the
    // minus one.
    if (text.size() >= int(sizeof kProbePaired) - 1 && text.contains(kProbePaired)) {
        qCDebug(lcMachineModule).noquote() << kLogProbePaired << t;
        emit sigWpPairingSuccess();
    }
}
