/*
 * Turns fault specs of the form NAME or NAME=VALUE into the settings of a FakeMachineFaults, one
 * spec per call. A plain fault sets one member, so a later spec of the same name replaces the
 * earlier value, while each transfer spec appends another rule to a list. Two name tables drive
 * both the parsing of transfer specs and the help text. Parsing helpers return false on bad input
 * and leave their target as it was, with the reason going to the caller's error string.
 */
#include "FakeMachineFaults.h"

namespace {

using Fault = FakeTransferPeer::Fault;

struct Named
{
    const char *name;
    Fault fault;
};

// The lookup in addTransfer and the list in help() both read this table, so a new row is accepted
// and documented at once. Names match case-sensitively and must be unique: the lookup does not
// stop at a match, so the last duplicate would win.
constexpr Named kTransferFaults[] = {
    {"drop-frame", Fault::DropFrame},     {"corrupt-crc", Fault::CorruptCrc},
    {"go-silent", Fault::GoSilent},       {"disconnect", Fault::Disconnect},
    {"ask-resend", Fault::AskResend},     {"bad-md5", Fault::BadMd5},
    {"alarm", Fault::Alarm},              {"machine-cancel", Fault::MachineCancel},
    {"noise-before", Fault::NoiseBefore}, {"status-before", Fault::StatusBefore},
};

struct Packet
{
    const char *name;
    MachinePacketType type;
};

constexpr Packet kPackets[] = {
    {"md5", MachinePacketType::FILE_MD5},       {"view", MachinePacketType::FILE_VIEW},
    {"data", MachinePacketType::FILE_DATA},     {"end", MachinePacketType::FILE_END},
    {"cancel", MachinePacketType::FILE_CANCEL}, {"retry", MachinePacketType::FILE_RETRY},
    {"query", MachinePacketType::FILE_QUERY},
};

// Bounds keep a typing slip from making a machine that answers after a day.
constexpr int kMaxDelayMs = 60000;
constexpr int kMaxCount = 1000000;

// Returns false in every case, so callers can write "return fail(...)" or "parse || fail(...)". A
// null error only loses the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Both bounds are inclusive. The result goes through a local, so value keeps its old content when
// the text is empty, not a number or out of range.
bool readNumber(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Example: "drop-frame:data:3:2" gives DropFrame on FILE_DATA with sequence 3 and times 2. The
// rule is appended only after every part has parsed, so a bad spec adds nothing.
bool addTransfer(const QString &value, QList<FakeTransferPeer::FaultRule> &rules,
                 QString *error)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4)
        return fail(error, QStringLiteral("transfer needs FAULT:PACKET[:SEQUENCE[:TIMES]]"));
    // The fault and packet here are placeholders; an unknown name returns before they could be
    // used.
    FakeTransferPeer::FaultRule rule{Fault::DropFrame, MachinePacketType::FILE_DATA};
    bool known = false;
    for (const Named &named : kTransferFaults) {
        if (parts.at(0) == QLatin1String(named.name)) {
            rule.fault = named.fault;
            known = true;
        }
    }
    if (!known)
        return fail(error, QStringLiteral("unknown transfer fault: %1").arg(parts.at(0)));
    // Must be reset, or the fault matched above would let an unknown packet name through.
    known = false;
    for (const Packet &packet : kPackets) {
        if (parts.at(1) == QLatin1String(packet.name)) {
            rule.command = packet.type;
            known = true;
        }
    }
    if (!known)
        return fail(error, QStringLiteral("unknown transfer packet: %1").arg(parts.at(1)));
    int number = 0;
    // An empty sequence keeps the rule's default, so "ask-resend:data::2" sets only the count. An
    // empty count, as in "ask-resend:data:3:", is an error.
    if (parts.size() > 2 && !parts.at(2).isEmpty()) {
        if (!readNumber(parts.at(2), 1, kMaxCount, number))
            return fail(error, QStringLiteral("bad sequence number: %1").arg(parts.at(2)));
        rule.sequence = number;
    }
    if (parts.size() > 3) {
        if (!readNumber(parts.at(3), 1, kMaxCount, number))
            return fail(error, QStringLiteral("bad count: %1").arg(parts.at(3)));
        rule.times = number;
    }
    if (rule.fault == Fault::MachineCancel)
        rule.text = "Error: cancelled by the machine";
    rules.append(rule);
    return true;
}

} // namespace

bool FakeMachineFaults::add(const QString &spec, QString *error)
{
    // Splits at the first '=' only, so a refuse-upload text may itself contain '='.
    const int equals = spec.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? spec : spec.left(equals);
    const bool hasValue = equals >= 0;
    const QString value = hasValue ? spec.mid(equals + 1) : QString();
    // Tests for the '=' rather than for text behind it, so "silent=" is refused too.
    const auto needsNoValue = [&] {
        return !hasValue || fail(error, QStringLiteral("%1 takes no value").arg(name));
    };
    // The assignment is intended: it runs only when no value was given, and its result, true, is
    // the return value.
    if (name == QLatin1String("drop-status"))
        return needsNoValue() && (dropStatus = true);
    if (name == QLatin1String("silent"))
        return needsNoValue() && (silent = true);
    if (name == QLatin1String("noise"))
        return needsNoValue() && (noise = true);
    if (name == QLatin1String("slow-reply")) {
        return readNumber(value, 1, kMaxDelayMs, slowReplyMs)
               || fail(error, QStringLiteral("slow-reply needs a delay of 1 to %1 ms")
                                  .arg(kMaxDelayMs));
    }
    if (name == QLatin1String("corrupt-frame")) {
        // The default applies only without '='; "corrupt-frame=" has an empty value and fails in
        // readNumber.
        if (!hasValue) {
            corruptEvery = 10;
            return true;
        }
        return readNumber(value, 1, kMaxCount, corruptEvery)
               || fail(error, QStringLiteral("corrupt-frame needs a count of 1 or more"));
    }
    if (name == QLatin1String("refuse-upload")) {
        // Unlike corrupt-frame, an empty value is accepted here and gets the default text.
        refuseUpload = hasValue && !value.isEmpty() ? value.toUtf8()
                                                    : QByteArrayLiteral("Error: upload refused");
        return true;
    }
    if (name == QLatin1String("alarm-at")) {
        return readNumber(value, 1, kMaxCount, alarmAtLine)
               || fail(error, QStringLiteral("alarm-at needs a line number"));
    }
    if (name == QLatin1String("drop-after")) {
        return readNumber(value, 1, kMaxCount, dropAfterFrames)
               || fail(error, QStringLiteral("drop-after needs a frame count"));
    }
    if (name == QLatin1String("transfer"))
        return addTransfer(value, transfer, error);
    return fail(error, QStringLiteral("unknown fault: %1").arg(name));
}

QStringList FakeMachineFaults::help()
{
    QStringList faults;
    for (const Named &named : kTransferFaults)
        faults << QLatin1String(named.name);
    QStringList packets;
    for (const Packet &packet : kPackets)
        packets << QLatin1String(packet.name);
    return {
        QStringLiteral("drop-status          status queries go unanswered"),
        QStringLiteral("slow-reply=MS        every frame leaves MS ms late"),
        QStringLiteral("corrupt-frame[=N]    every Nth frame out has a bad CRC (default 10)"),
        QStringLiteral("refuse-upload[=TEXT] uploads are cancelled by the machine"),
        QStringLiteral("alarm-at=LINE        a running program stops in alarm at LINE"),
        QStringLiteral("silent               frames are taken, nothing is answered"),
        QStringLiteral("drop-after=N         the link drops after N frames in"),
        QStringLiteral("noise                garbage bytes before every reply"),
        QStringLiteral("transfer=FAULT:PACKET[:SEQUENCE[:TIMES]]"),
        QStringLiteral("                     a file transfer fault; FAULT: %1").arg(faults.join(QLatin1String(", "))),
        QStringLiteral("                     PACKET: %1").arg(packets.join(QLatin1String(", "))),
    };
}
