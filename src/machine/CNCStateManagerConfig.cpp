// Controller configuration text, halt reason texts and model names.

#include "CNCStateManager.h"

#include "internal/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace {

// Turns configuration text into a key and value map, copies the keys the program uses into the
// geometry of the status record, and answers later lookups from the same map. A file is first read
// whole and then handed to parseConfigText, so both ways of loading share one path: parse, restore
// defaults, store the map, apply values, signal. The lookup helpers take a map and no lock; the
// methods around them hold m_mutex while they run. The halt reason and model name tables are
// constant and need no lock.
constexpr char kConfigCodec[] = "UTF-8";
constexpr char kSpindleMaxTempKey[] = "temperature_control.spindle.max_temp";
constexpr char kStopOnCoverOpenKey[] = "stop_on_cover_open";
constexpr char kUnknownModel[] = "Unknown";

// Numeric keys read into the geometry, in the order they are applied.
// Unrestored members keep their last value when a new text lacks the key.
struct GeometryKey
{
    const char *key;
    double MachineGeometry::*member;
    bool restored;
};

// Both the reset and the apply step loop over this table through the member pointers, so a new
// numeric key needs just one row here.
constexpr GeometryKey kGeometryKeys[] = {
    {"coordinate.anchor1_x", &MachineGeometry::anchor1X, true},
    {"coordinate.anchor1_y", &MachineGeometry::anchor1Y, true},
    {"coordinate.anchor2_offset_x", &MachineGeometry::anchor2OffsetX, true},
    {"coordinate.anchor2_offset_y", &MachineGeometry::anchor2OffsetY, true},
    {"coordinate.anchor_width", &MachineGeometry::anchorWidth, true},
    {"coordinate.anchor_length", &MachineGeometry::anchorLength, true},
    {"coordinate.worksize_x", &MachineGeometry::worksizeX, true},
    {"coordinate.worksize_y", &MachineGeometry::worksizeY, true},
    {"coordinate.rotation_offset_x", &MachineGeometry::rotationOffsetX, true},
    {"coordinate.rotation_offset_y", &MachineGeometry::rotationOffsetY, true},
    {"coordinate.rotation_offset_z", &MachineGeometry::rotationOffsetZ, true},
    {"coordinate.toolrack_offset_x", &MachineGeometry::toolrackOffsetX, false},
    {"coordinate.toolrack_offset_y", &MachineGeometry::toolrackOffsetY, false},
    {"coordinate.toolrack_z", &MachineGeometry::toolrackZ, false},
    {"coordinate.clearance_x", &MachineGeometry::clearanceX, true},
    {"coordinate.clearance_y", &MachineGeometry::clearanceY, true},
    {"coordinate.clearance_z", &MachineGeometry::clearanceZ, true},
    {"laser_module_offset_x", &MachineGeometry::laserModuleOffsetX, true},
    {"laser_module_offset_y", &MachineGeometry::laserModuleOffsetY, true},
    {"laser_module_offset_z", &MachineGeometry::laserModuleOffsetZ, false},
    {"zprobe.probe_height", &MachineGeometry::probeHeight, false},
};

struct HaltReason
{
    int code;
    // QT_TRANSLATE_NOOP only marks the literal for extraction and leaves it in English. The lookup
    // happens in translatedHaltReason, which must use the same context string.
    const char *text;
};

const HaltReason kHaltReasons[] = {
    {1, QT_TRANSLATE_NOOP("CNCStateManager", "Halt Manually")},
    {2, QT_TRANSLATE_NOOP("CNCStateManager", "Home Fail")},
    {3, QT_TRANSLATE_NOOP("CNCStateManager", "Probe Fail")},
    {4, QT_TRANSLATE_NOOP("CNCStateManager", "Calibrate Fail")},
    {5, QT_TRANSLATE_NOOP("CNCStateManager", "ATC Home Fail")},
    {6, QT_TRANSLATE_NOOP("CNCStateManager", "ATC Invalid Tool Number")},
    {7, QT_TRANSLATE_NOOP("CNCStateManager", "ATC Drop Tool Fail")},
    {8, QT_TRANSLATE_NOOP("CNCStateManager", "ATC Position Occupied")},
    {9, QT_TRANSLATE_NOOP("CNCStateManager", "Spindle Overheated")},
    {10, QT_TRANSLATE_NOOP("CNCStateManager", "Soft Limit Triggered")},
    {11, QT_TRANSLATE_NOOP("CNCStateManager", "Cover opened when playing")},
    {12, QT_TRANSLATE_NOOP("CNCStateManager", "Probe dead or not set")},
    {13, QT_TRANSLATE_NOOP("CNCStateManager", "Emergency stop button pressed")},
    {14, QT_TRANSLATE_NOOP("CNCStateManager", "Power Overheated")},
    {15, QT_TRANSLATE_NOOP("CNCStateManager", "Machine has not been homed,Please home first!")},
    {21, QT_TRANSLATE_NOOP("CNCStateManager", "Hard Limit Triggered, reset needed")},
    {22, QT_TRANSLATE_NOOP("CNCStateManager", "X Axis Motor Error, reset needed")},
    {23, QT_TRANSLATE_NOOP("CNCStateManager", "Y Axis Motor Error, reset needed")},
    {24, QT_TRANSLATE_NOOP("CNCStateManager", "Z Axis Motor Error, reset needed")},
    {25, QT_TRANSLATE_NOOP("CNCStateManager", "Spindle Stall, reset needed")},
    {26, QT_TRANSLATE_NOOP("CNCStateManager", "SD card read fail, reset needed")},
    {41, QT_TRANSLATE_NOOP("CNCStateManager", "Spindle Alarm, power off/on needed")},
};

using ConfigMap = QMap<QString, QString>;

// One "key = value" or "key value" per line; '#' starts a comment.
ConfigMap parseConfigLines(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    ConfigMap map;
    // The pieces are references into text, so nothing is copied until a pair is stored; text has
    // to outlive them.
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &rawLine : lines) {
        QStringRef line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A '#' ends the line wherever it stands, also inside a value: "key = a#b" stores "a".
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line = line.left(hash).trimmed();

        QStringRef key;
        QStringRef value;
        const int equals = line.indexOf(QLatin1Char('='));
        // An equals sign wins over blanks, and only the first one splits: "a b = c=d" gives key "a
        // b" and value "c=d". With nothing after the sign the key is stored with an empty value.
        if (equals >= 0) {
            key = line.left(equals).trimmed();
            value = line.mid(equals + 1).trimmed();
        } else {
            const QString lineText = line.toString();
            // The offsets found in the copy also fit line, since both hold the same characters.
            // "stop_on_cover_open true" splits at the first run of blanks; a lone word has none
            // and is dropped.
            const QRegularExpressionMatch gap = whitespace.match(lineText);
            if (!gap.hasMatch())
                continue;
            key = line.left(gap.capturedStart()).trimmed();
            value = line.mid(gap.capturedEnd()).trimmed();
        }
        if (key.isEmpty())
            continue;
        // When a key appears twice, the later line replaces the earlier one.
        map.insert(key.toString(), value.toString());
    }
    return map;
}

// Non-finite numbers are refused: work-area bounds compared against NaN or
// infinity would let any coordinate through.
double numberFrom(const ConfigMap &map, const QString &key, double defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    bool ok = false;
    // The whole value has to be a number, so "12.5" is read while "12.5mm" yields the default.
    const double value = it.value().toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

// The default is for a missing key only. A key that is present with another word, such as "on",
// gives false even when the default is true.
bool flagFrom(const ConfigMap &map, const QString &key, bool defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    const QString value = it.value().toLower();
    return value == QLatin1String("true") || value == QLatin1String("1") ||
           value == QLatin1String("yes");
}

// Reads the map stored in geometry, so the caller must put the new map there first.
void applyConfigValues(MachineGeometry &geometry)
{
    const ConfigMap &map = geometry.configMap;
    for (const GeometryKey &entry : kGeometryKeys) {
        double &member = geometry.*entry.member;
        // The current value serves as the default, so a missing or unreadable key leaves the
        // member as the caller prepared it.
        member = numberFrom(map, QLatin1String(entry.key), member);
    }
    // NaN marks "no usable value" here, because numberFrom never returns it from the text itself.
    // The optional then stays empty as parseConfigText left it.
    const double maxTemp = numberFrom(map, QLatin1String(kSpindleMaxTempKey), std::nan(""));
    if (std::isfinite(maxTemp))
        geometry.spindleMaxTemp = maxTemp;
    // Unlike the numbers, this flag does not keep its old value: without the key it becomes false.
    geometry.stopOnCoverOpen = flagFrom(map, QLatin1String(kStopOnCoverOpenKey), false);
}

} // namespace

bool CNCStateManager::loadConfigFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcMachine) << "Cannot open controller configuration" << path << ":"
                             << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec(kConfigCodec);
    const QString text = stream.readAll();
    // readAll returns whatever it got without reporting a failure, so the error has to be asked
    // for before the text is used.
    if (file.error() != QFileDevice::NoError) {
        // A half-read file would silently reset every key it did not reach.
        qCWarning(lcMachine) << "Cannot read controller configuration" << path << ":"
                             << file.errorString();
        return false;
    }
    file.close();
    // Called without m_mutex held, since parseConfigText locks it itself. sigConfigLoaded has been
    // emitted by the time this returns.
    parseConfigText(text);
    return true;
}

void CNCStateManager::parseConfigText(const QString &text)
{
    // Parsing needs no model state and is done before locking, which keeps other threads waiting
    // only for the copying.
    const ConfigMap map = parseConfigLines(text);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        MachineGeometry &geometry = m_status.geometry;
        const MachineGeometry defaults;
        // Defaults go in before the new values. If the last text set coordinate.worksize_x and
        // this one lacks it, the default returns, whereas coordinate.toolrack_z keeps its last
        // value.
        for (const GeometryKey &entry : kGeometryKeys) {
            if (entry.restored)
                geometry.*entry.member = defaults.*entry.member;
        }
        geometry.spindleMaxTemp.reset();
        // Must come before applyConfigValues, which reads its keys from this map.
        geometry.configMap = map;
        applyConfigValues(geometry);
    }
    // Emitted after the lock is released: m_mutex is not recursive, so a directly connected slot
    // that calls configValue would otherwise deadlock.
    emit sigConfigLoaded();
}

QString CNCStateManager::configValue(const QString &key, const QString &defaultValue) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A key stored with an empty value returns that empty text, not the default.
    return m_status.geometry.configMap.value(key, defaultValue);
}

bool CNCStateManager::configFlag(const QString &key, bool defaultValue) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return flagFrom(m_status.geometry.configMap, key, defaultValue);
}

double CNCStateManager::configNumber(const QString &key, double defaultValue) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return numberFrom(m_status.geometry.configMap, key, defaultValue);
}

const QMap<int, QString> &CNCStateManager::haltReasonText()
{
    // Built once on first use and never changed afterwards, so the returned reference stays valid
    // and can be read from any thread.
    static const QMap<int, QString> texts = [] {
        QMap<int, QString> map;
        for (const HaltReason &reason : kHaltReasons)
            map.insert(reason.code, QString::fromLatin1(reason.text));
        return map;
    }();
    return texts;
}

QString CNCStateManager::translatedHaltReason(int code)
{
    const QString named = haltReasonText().value(code);
    // The temporary byte array lives until the call returns, which keeps the pointer valid.
    // Without a loaded translation the English text comes back.
    return named.isEmpty() ? QString() : QCoreApplication::translate("CNCStateManager", named.toUtf8().constData());
}

QString CNCStateManager::machineModelName(int code)
{
    switch (static_cast<MachineModel>(code)) {
    case MachineModel::Q5:
    // Two codes share this name, so a name cannot be turned back into a single code.
    case MachineModel::Q5Option8:
        return QStringLiteral("Q5");
    case MachineModel::QV5:
        return QStringLiteral("QV5");
    case MachineModel::Q7:
        return QStringLiteral("Q7");
    case MachineModel::Q7Pro:
        return QStringLiteral("Q7Pro");
    case MachineModel::V3KATC:
        return QStringLiteral("V3KATC");
    case MachineModel::V3K:
        return QStringLiteral("V3K");
    default:
        return QLatin1String(kUnknownModel);
    }
}
