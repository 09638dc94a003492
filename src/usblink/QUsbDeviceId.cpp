/*
 * Builds and parses the text ids that name a USB interface, and gives Id and Config their
 * comparison and debug output. buildDeviceId writes the "USB_" form. parseDeviceId accepts that
 * form as well as colon-separated text, the "USBDEV-" form and a bare serial, trying them in that
 * order and taking the first that fits. What a form does not carry stays zero or empty in the
 * outputs. The shorter overloads of both functions forward to the ones that take a port path.
 */
#include "QUsb.h"

#include "internal/DeviceText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Has to stay the beginning of kIdFormat, because parseDeviceId tries the built form only on text
// that starts with it.
const char kIdPrefix[] = "USB_";
const char kOldPrefix[] = "USBDEV-";
const char kNoSerial[] = "NOSERIAL";
const char kIdFormat[] = "USB_%1_%2_%3_%4_%5";

// Decimal digits of any length; only the low 8 bits are kept, as the fields are.
quint8 lowByteOfDecimal(const QString &digits)
{
    unsigned value = 0;
    // Masking after each digit rules out overflow and still gives the value modulo 256: "260" goes
    // 2, 26, then 260 & 0xFF = 4. Empty text gives 0.
    for (QChar c : digits)
        value = (value * 10 + static_cast<unsigned>(c.unicode() - u'0')) & 0xFFu;
    return static_cast<quint8>(value);
}

// Writes the outputs only after a match, so a false return leaves them as they were.
// "USB_1A2B_3C4D_1_1.4.2_0_AB_12" gives bus 1, port path "1.4.2", port 2, interface 0 and serial
// "AB_12"; the last group takes the rest of the text, underscores included.
bool parseUsbForm(const QString &text, quint16 &vid, quint16 &pid, quint8 &bus, quint8 &port,
                  quint8 &interfaceNumber, QString &serial, QString &portPath)
{
    static const QRegularExpression withSerial(QStringLiteral(
        "USB_([0-9a-fA-F]{4})_([0-9a-fA-F]{4})_(\\d+)_([0-9.]+)_(\\d+)_(.+)"));
    static const QRegularExpression withoutSerial(
        QStringLiteral("USB_([0-9a-fA-F]{4})_([0-9a-fA-F]{4})_(\\d+)_([0-9.]+)_(\\d+)"));

    // The longer pattern goes first: neither pattern is anchored, so the shorter one would also
    // match an id with a serial and the serial would be lost.
    QRegularExpressionMatch match = withSerial.match(text);
    const bool hasSerial = match.hasMatch();
    if (!hasSerial) {
        match = withoutSerial.match(text);
        if (!match.hasMatch())
            return false;
    }
    vid = static_cast<quint16>(match.captured(1).toUInt(nullptr, 16));
    pid = static_cast<quint16>(match.captured(2).toUInt(nullptr, 16));
    bus = lowByteOfDecimal(match.captured(3));
    portPath = match.captured(4);
    // The port is the last number of the path. Without a dot lastIndexOf gives -1, so mid starts
    // at 0 and takes the whole text.
    port = lowByteOfDecimal(portPath.mid(portPath.lastIndexOf(QLatin1Char('.')) + 1));
    interfaceNumber = lowByteOfDecimal(match.captured(5));
    serial = hasSerial ? match.captured(6) : QString();
    // The placeholder that buildDeviceId writes for a missing serial is read back as an empty one.
    if (serial == QLatin1String(kNoSerial))
        serial.clear();
    return true;
}

} // namespace

QUsb::Id::Id(quint16 pid_, quint16 vid_, quint8 bus_, quint8 port_, quint8 dClass_,
             quint8 dSubClass_)
    : pid(pid_)
    , vid(vid_)
    , bus(bus_)
    , port(port_)
    , dClass(dClass_)
    , dSubClass(dSubClass_)
{
}

bool QUsb::Id::operator==(const Id &other) const
{
    return pid == other.pid && vid == other.vid && bus == other.bus && port == other.port
           && dClass == other.dClass && dSubClass == other.dSubClass;
}

bool QUsb::Id::operator!=(const Id &other) const
{
    return !(*this == other);
}

QUsb::Config::Config(quint8 config_, quint8 interface_, quint8 alternate_)
    : config(config_)
    , interface(interface_)
    , alternate(alternate_)
{
}

bool QUsb::Config::operator==(const Config &other) const
{
    return config == other.config && interface == other.interface && alternate == other.alternate;
}

bool QUsb::Config::operator!=(const Config &other) const
{
    return !(*this == other);
}

QString QUsb::buildDeviceId(quint16 vid, quint16 pid, quint8 bus, const QString &portPath,
                            quint8 interfaceNumber, const QString &serial)
{
    // One arg call with all five strings fills the markers in a single pass, so a '%' inside an
    // argument is not taken for another marker.
    QString id = QString::fromLatin1(kIdFormat).arg(
        usblink::detail::hex4(vid), usblink::detail::hex4(pid), QString::number(bus), portPath,
        QString::number(interfaceNumber));
    if (serial.isEmpty())
        return id + QLatin1Char('_') + QLatin1String(kNoSerial);
    // The id is split at '_' and kept in settings: keep the serial to safe characters.
    QString safe = serial;
    // The replacement is one way: "AB:1" is written as "AB_1", and parsing the id returns "AB_1".
    for (QChar &c : safe) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return id + QLatin1Char('_') + safe;
}

QString QUsb::buildDeviceId(quint16 vid, quint16 pid, quint8 bus, quint8 port,
                            quint8 interfaceNumber, const QString &serial)
{
    return buildDeviceId(vid, pid, bus, QString::number(port), interfaceNumber, serial);
}

bool QUsb::parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid, quint8 &bus,
                         quint8 &port, quint8 &interfaceNumber, QString &serial)
{
    QString portPath;
    return parseDeviceId(deviceId, vid, pid, bus, port, interfaceNumber, serial, portPath);
}

bool QUsb::parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid, quint8 &bus,
                         quint8 &port, quint8 &interfaceNumber, QString &serial,
                         QString &portPath)
{
    // Outputs are reset before the text is read, so a false return leaves them zero and empty. For
    // the same reason deviceId must not refer to the string passed as serial or portPath.
    portPath.clear();
    vid = 0;
    pid = 0;
    bus = 0;
    port = 0;
    interfaceNumber = 0;
    serial.clear();

    const QString text = deviceId.trimmed();

    // Text with the prefix that does not fit the pattern is not rejected here but goes on to the
    // other forms; "USB_abc" ends up as a bare serial.
    if (text.startsWith(QLatin1String(kIdPrefix))
        && parseUsbForm(text, vid, pid, bus, port, interfaceNumber, serial, portPath)) {
        return true;
    }

    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() >= 2) {
        bool vidOk = false;
        bool pidOk = false;
        const qulonglong vidValue = parts.at(0).toULongLong(&vidOk, 16);
        const qulonglong pidValue = parts.at(1).toULongLong(&pidOk, 16);
        if (vidOk && pidOk) {
            // Larger numbers are cut to the width of the field: "12345" in hexadecimal becomes
            // 0x2345, and a fourth part of "258" becomes interface 2. A fourth part that is not a
            // number counts as interface 0.
            vid = static_cast<quint16>(vidValue & 0xFFFFu);
            pid = static_cast<quint16>(pidValue & 0xFFFFu);
            if (parts.size() >= 3)
                serial = parts.at(2);
            if (parts.size() >= 4) {
                bool ok = false;
                const qulonglong value = parts.at(3).toULongLong(&ok, 10);
                interfaceNumber = ok ? static_cast<quint8>(value & 0xFFu) : 0;
            }
            return true;
        }
    }

    // Has to come before the bare serial test, whose pattern allows letters, digits and '-' and
    // would take "USBDEV-AB-3-0" whole as a serial. Here it gives serial "AB", port 3 and
    // interface 0.
    if (text.startsWith(QLatin1String(kOldPrefix))) {
        static const QRegularExpression oldForm(QStringLiteral("USBDEV-([^-]+)-(\\d+)-(\\d+)"));
        const QRegularExpressionMatch match = oldForm.match(text);
        if (match.hasMatch()) {
            serial = match.captured(1);
            port = lowByteOfDecimal(match.captured(2));
            interfaceNumber = lowByteOfDecimal(match.captured(3));
            return true;
        }
    }

    // Last resort, since it accepts nearly any single word. Empty text and text with spaces or
    // colons fail here, and the parse returns false.
    static const QRegularExpression bareSerial(QStringLiteral("^[a-zA-Z0-9._-]+$"));
    if (bareSerial.match(text).hasMatch()) {
        serial = text;
        return true;
    }
    return false;
}

QDebug operator<<(QDebug debug, const QUsb::Id &id)
{
    QDebugStateSaver saver(debug);
    // The saver restores the stream's quoting and spacing on return. Each chained arg fills the
    // lowest marker left, so the order of the calls must follow the numbering.
    debug.noquote().nospace()
        << QStringLiteral("Id(Vid: %1, Pid: %2, Bus: %3, Port: %4, Class: %5, Subclass: %6)")
               .arg(usblink::detail::hex4(id.vid), usblink::detail::hex4(id.pid))
               .arg(id.bus)
               .arg(id.port)
               .arg(id.dClass)
               .arg(id.dSubClass);
    return debug;
}

QDebug operator<<(QDebug debug, const QUsb::Config &config)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << QStringLiteral("Config(Config: %1, Interface: %2, Alternate: %3)")
                                     .arg(config.config)
                                     .arg(config.interface)
                                     .arg(config.alternate);
    return debug;
}
