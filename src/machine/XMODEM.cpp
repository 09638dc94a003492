/*
 * Holds the groundwork a transfer stands on: building and writing frames, picking a frame out of a
 * byte stream, converting integers, and handling time and cancellation. sendPacket hands a built
 * frame to the write function. recvPacket runs a four-state receiver over readLink and leaves its
 * result in m_lastCommand and m_lastPayload, which a caller uses before the next call. readLink
 * calls the read function and keeps m_linkLost and m_emptyReads, by which the callers above tell a
 * dead link from a quiet one. Apart from the atomic cancel flag this state has no lock, so it
 * belongs to the thread that runs the transfer.
 */
#include "XMODEM.h"

#include "internal/Bytes.h"
#include "internal/Log.h"
#include "internal/RepeatLog.h"

#include <QDebug>

#include <algorithm>
#include <cstdio>
#include <istream>
#include <limits>
#include <thread>
#include <utility>

using Machine::Internal::byteAt;
using Machine::Internal::isLoggedRepeat;

namespace {

// A packet size must fit in 16 bits, because calcViewData sends it in two bytes.
constexpr int kWifiPacketSize = 8192;
constexpr int kUsbPacketSize = 8192;
constexpr int kSerialPacketSize = 128;
// Only this much of an MD5 payload goes into the log.
constexpr int kMd5LogBytes = 16;
// The longest wait after a read that gave up early on a standing link.
constexpr std::chrono::milliseconds kEmptyReadPause{50};

const char kMsgMd5Hex[] = "MD5 data (hex): ";
const char kMsgRecvCanceled[] = "recvPacket: canceled";
const char kMsgRecvTimeout[] = "recvPacket: timeout after %1s";
const char kMsgRecvNoTimeLeft[] = "recvPacket: remaining timeout <= 0 -> timeout";
const char kMsgRecvEmpty[] = "recvPacket: getc returned empty";
const char kMsgBadLength[] = "READ_LENGTH: invalid expectedLength, resetting";
const char kMsgDataTimeout[] = "READ_DATA: timeout, remaining bytes: ";
const char kMsgDataEmpty[] = "READ_DATA: m_getc returned empty";
const char kMsgInARow[] = " (%1 in a row)";
const char kMsgParsed[] = "[recvPacket parsed]";
const char kMsgBadFooter[] = "CHECK_FOOTER: invalid frame end, expected 0x55AA, got 0x";
const char kMsgSeekEndFailed[] = "calcViewData: seekg to end failed";
const char kMsgSeekBegFailed[] = "calcViewData: seekg to beg failed";
const char kMsgFileEmpty[] = "calcViewData: file is empty";
const char kMsgBadPacketCount[] = "calcViewData: invalid packet count ";
const char kMsgCanceledByUser[] = "Transmission canceled by user.";

// Shifts byte into a two-byte window.
void shiftIn(QByteArray &window, char byte)
{
    window.append(byte);
    // Sliding the window instead of emptying it on a mismatch still finds a marker whose first
    // byte came twice: after A A B the window holds A B.
    if (window.size() > 2)
        window.remove(0, window.size() - 2);
}

} // namespace

// read and write are called later without a check, so both must hold a target; an empty
// std::function throws when called.
XMODEM::XMODEM(ReadFunction read, WriteFunction write, QString mode)
    : m_read(std::move(read))
    , m_write(std::move(write))
    , m_mode(std::move(mode))
    , m_clock{[] { return std::chrono::steady_clock::now(); },
              [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }}
{
    // Lets TransState travel through queued signal connections; registering the same type again
    // does no harm.
    qRegisterMetaType<TransState>("TransState");
}

// Only raises the flag. The transfer looks at it between reads, so a read already waiting ends
// first; recv clears the flag on entry, so a request counts only once the transfer runs.
void XMODEM::requestCancel()
{
    m_cancel.store(true);
}

QString XMODEM::machineResponse() const
{
    return m_machineResponse;
}

void XMODEM::setTiming(const Timing &timing)
{
    m_timing = timing;
}

XMODEM::Timing XMODEM::timing() const
{
    return m_timing;
}

// Both functions of the clock must be set, as now and pause call them unchecked.
void XMODEM::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// An empty function is allowed here, since readLink tests it before the call.
void XMODEM::setLinkState(LinkStateFunction isOpen)
{
    m_linkOpen = std::move(isOpen);
}

// The text must match exactly, case included.
int XMODEM::packetSizeForMode(const QString &mode)
{
    if (mode == QLatin1String(MODE_WIFI))
        return kWifiPacketSize;
    if (mode == QLatin1String(MODE_USB))
        return kUsbPacketSize;
    if (mode == QLatin1String(MODE_SERIAL))
        return kSerialPacketSize;
    return 0;
}

// The range test relies on the FILE_ commands having consecutive values from FILE_MD5 to
// FILE_RETRY; a new command placed between them would count as well.
bool XMODEM::isTransferFrame(quint8 command)
{
    return command == quint8(MachinePacketType::ALARM_INFO)
           || (command >= quint8(MachinePacketType::FILE_MD5)
               && command <= quint8(MachinePacketType::FILE_RETRY));
}

bool XMODEM::isWifi() const
{
    return m_mode == QLatin1String(MODE_WIFI);
}

bool XMODEM::cancelRequested() const
{
    return m_cancel.load();
}

// Zero or less skips the clock altogether, so a timing of 0 switches that pause off.
void XMODEM::pause(std::chrono::milliseconds duration) const
{
    if (duration.count() > 0)
        m_clock.sleep(duration);
}

// Most significant byte first: 258 becomes 00 00 01 02. The shifts work on the unsigned value, so
// negative numbers keep their bit pattern.
QByteArray XMODEM::int32Bytes(qint32 value)
{
    const auto v = static_cast<quint32>(value);
    QByteArray bytes(4, '\0');
    bytes[0] = static_cast<char>((v >> 24) & 0xFF);
    bytes[1] = static_cast<char>((v >> 16) & 0xFF);
    bytes[2] = static_cast<char>((v >> 8) & 0xFF);
    bytes[3] = static_cast<char>(v & 0xFF);
    return bytes;
}

// Inverse of int32Bytes: FF FF FF FF gives -1. Each byte is widened to quint32 first, because
// shifting 0x80 or more by 24 would not fit an int. The caller makes sure that four bytes follow
// offset, as recv does by testing the payload size.
qint32 XMODEM::int32At(const QByteArray &bytes, int offset)
{
    const quint32 v = (quint32{byteAt(bytes, offset)} << 24)
                      | (quint32{byteAt(bytes, offset + 1)} << 16)
                      | (quint32{byteAt(bytes, offset + 2)} << 8) | quint32{byteAt(bytes, offset + 3)};
    return static_cast<qint32>(v);
}

// A sequence of -1 prints as 4294967295.
QString XMODEM::seqText(qint64 sequence)
{
    return QString::number(static_cast<quint32>(sequence));
}

std::chrono::steady_clock::time_point XMODEM::now() const
{
    return m_clock.now();
}

double XMODEM::secondsSince(std::chrono::steady_clock::time_point start) const
{
    return std::chrono::duration<double>(now() - start).count();
}

// The write function returns nothing, so a failed write does not show here; a dead link comes to
// light in the next readLink.
void XMODEM::sendPacket(MachinePacketType command, const QByteArray &payload)
{
    if (command == MachinePacketType::FILE_MD5 && !payload.isEmpty()) {
        qCInfo(lcMachineTransfer).noquote()
            << kMsgMd5Hex + QString::fromLatin1(payload.left(kMd5LogBytes).toHex());
    }
    m_write(MachineFrame::build(command, payload));
    if (!isWifi())
        pause(m_timing.packetPause);
}

QByteArray XMODEM::readLink(int count, double timeoutSeconds)
{
    const auto start = now();
    const QByteArray bytes = m_read(count, timeoutSeconds);
    if (!bytes.isEmpty()) {
        // Any byte ends the run of empty reads, so the count in the log covers only reads in a
        // row.
        m_emptyReads = 0;
        return bytes;
    }
    ++m_emptyReads;
    // A closed stream answers every read at once: asking again until the
    // time-outs run out would only spin.
    if (m_linkOpen && !m_linkOpen()) {
        // Stays set until a new transfer resets it, so that a caller can still tell a lost link
        // from a time-out after recvPacket has returned false.
        m_linkLost = true;
        return bytes;
    }
    // A stream that gives up before the time-out would be asked again at
    // once; a short wait turns that into polling.
    const std::chrono::duration<double> left(timeoutSeconds - secondsSince(start));
    // With a time-out of 2 s and a read that gave up after 10 ms, 1990 ms are left and the wait is
    // 50 ms; with 20 ms left it is 20 ms. It never runs past the caller's time-out.
    if (left.count() > 0)
        pause(
            std::min(std::chrono::duration_cast<std::chrono::milliseconds>(left), kEmptyReadPause));
    return bytes;
}

// Works on the count kept by readLink, so a run may span several recvPacket calls, and the suffix
// appears from the second empty read on.
void XMODEM::logEmptyRead(const char *message)
{
    if (!isLoggedRepeat(m_emptyReads))
        return;
    QString line = QString::fromLatin1(message);
    if (m_emptyReads > 1)
        line += QString::fromLatin1(kMsgInARow).arg(m_emptyReads);
    qCDebug(lcMachineTransfer).noquote() << line;
}

// Reads one frame; timeoutSeconds covers the whole frame, not each read. False stands for a
// time-out, an empty read, a cancel, a lost link or a damaged frame alike. m_lastCommand keeps its
// old value then, so look at it only after true.
bool XMODEM::recvPacket(double timeoutSeconds)
{
    // Every call starts from scratch: a frame cut short by an earlier call is dropped, not
    // continued.
    m_recvState = WAIT_HEADER;
    m_remaining = 2;
    m_frameBody.clear();
    m_lastPayload.clear();
    m_headerWindow.clear();
    m_footerWindow.clear();
    const auto start = now();

    if (cancelRequested()) {
        qCDebug(lcMachineTransfer).noquote() << kMsgRecvCanceled;
        return false;
    }

    for (;;) {
        const double elapsed = secondsSince(start);
        if (elapsed > timeoutSeconds) {
            qCDebug(lcMachineTransfer).noquote()
                << QString::fromLatin1(kMsgRecvTimeout).arg(elapsed, 0, 'f', 6);
            return false;
        }
        // Only an elapsed time exactly equal to the time-out gets here, so no read is issued with
        // zero time.
        if (timeoutSeconds - elapsed <= 0) {
            std::fputs(kMsgRecvNoTimeLeft, stdout);
            std::fflush(stdout);
            return false;
        }
        // Single bytes keep the header search in step and leave the bytes of a following frame in
        // the stream.
        const QByteArray one = readLink(1, timeoutSeconds - elapsed);
        // Outside the data part, an empty read ends the call even with time left; the loop in
        // READ_DATA asks again instead.
        if (one.isEmpty()) {
            if (!m_linkLost)
                logEmptyRead(kMsgRecvEmpty);
            return false;
        }
        const char byte = one.at(0);

        switch (m_recvState) {
        case WAIT_HEADER:
            shiftIn(m_headerWindow, byte);
            if (m_headerWindow.size() == 2 && byteAt(m_headerWindow, 0) == MachineFrame::HEADER_1
                && byteAt(m_headerWindow, 1) == MachineFrame::HEADER_2) {
                m_recvState = READ_LENGTH;
                m_remaining = 2;
                m_frameBody.clear();
                m_headerWindow.clear();
            }
            break;
        case READ_LENGTH:
            // The two length bytes stay at the front of the frame body, because the frame rebuilt
            // for the parser needs them.
            m_frameBody.append(byte);
            if (--m_remaining == 0) {
                m_expectedLength = static_cast<quint16>((byteAt(m_frameBody, 0) << 8)
                                                        | byteAt(m_frameBody, 1));
                // Zero has to be kept out: READ_DATA takes a byte before it counts down and would
                // go to -1. A length of 8201 or more is taken for noise, and the header search
                // goes on under the same time-out.
                if (m_expectedLength >= 1 && m_expectedLength <= MAX_FRAME_LENGTH) {
                    m_recvState = READ_DATA;
                    m_remaining = m_expectedLength;
                } else {
                    qCWarning(lcMachineTransfer).noquote() << kMsgBadLength;
                    m_recvState = WAIT_HEADER;
                    m_remaining = 2;
                }
            }
            break;
        case READ_DATA:
            m_frameBody.append(byte);
            --m_remaining;
            // The rest of the frame is asked for in one read.
            while (m_remaining > 0) {
                // Measured from the start of the call, so that many small chunks cannot stretch
                // the wait.
                const double left = timeoutSeconds - secondsSince(start);
                if (left <= 0) {
                    qCDebug(lcMachineTransfer).noquote() << kMsgDataTimeout << m_remaining;
                    return false;
                }
                const QByteArray chunk = readLink(m_remaining, left);
                // A gap inside a frame is no failure yet. The loop asks again until the time-out,
                // and readLink's pause keeps it from spinning.
                if (chunk.isEmpty()) {
                    if (m_linkLost)
                        return false;
                    logEmptyRead(kMsgDataEmpty);
                    if (cancelRequested()) {
                        qCDebug(lcMachineTransfer).noquote() << kMsgRecvCanceled;
                        return false;
                    }
                    continue;
                }
                // Should a read return more than was asked for, the surplus is ignored: with 3
                // bytes missing and a chunk of 5, 3 are taken.
                const int taken = std::min(chunk.size(), m_remaining);
                m_frameBody.append(chunk.constData(), taken);
                m_remaining -= taken;
            }
            m_recvState = CHECK_FOOTER;
            m_remaining = 2;
            m_footerWindow.clear();
            break;
        case CHECK_FOOTER:
            shiftIn(m_footerWindow, byte);
            if (--m_remaining == 0) {
                m_recvState = WAIT_HEADER;
                m_remaining = 2;
                if (byteAt(m_footerWindow, 0) == MachineFrame::FOOTER_1
                    && byteAt(m_footerWindow, 1) == MachineFrame::FOOTER_2) {
                    // Header and footer were consumed while scanning, so the complete frame is put
                    // together again for MachineFrame::parse; the 4 extra bytes reserved are those
                    // two markers.
                    QByteArray frame;
                    frame.reserve(m_frameBody.size() + 4);
                    frame.append(static_cast<char>(MachineFrame::HEADER_1));
                    frame.append(static_cast<char>(MachineFrame::HEADER_2));
                    frame.append(m_frameBody);
                    frame.append(static_cast<char>(MachineFrame::FOOTER_1));
                    frame.append(static_cast<char>(MachineFrame::FOOTER_2));
                    m_frameBody.clear();
                    quint8 command = 0;
                    QByteArray payload;
                    if (!MachineFrame::parse(frame, command, payload))
                        return false;
                    m_lastCommand = command;
                    m_lastPayload = payload;
                    qCDebug(lcMachineTransfer).noquote()
                        << kMsgParsed
                        << QStringLiteral("type=0x%1").arg(command, 2, 16, QLatin1Char('0'))
                        << QStringLiteral("payload.size=%1").arg(payload.size());
                    return true;
                }
                qCWarning(lcMachineTransfer).noquote()
                    << kMsgBadFooter + QString::fromLatin1(m_footerWindow.toHex());
                // Ends the call instead of searching on. The next call looks for a header from the
                // following byte, and recv answers the false with FILE_RETRY.
                return false;
            }
            break;
        }

        // A frame completed by this byte has already returned true above, so a cancel does not
        // throw it away.
        if (cancelRequested()) {
            qCDebug(lcMachineTransfer).noquote() << kMsgRecvCanceled;
            return false;
        }
    }
}

// Returns six bytes, a four-byte packet count and a two-byte packet size, in the layout recv
// expects of a FILE_VIEW. Failure gives an empty array and may leave totalPackets untouched, so
// test the array. packetSize must be above zero; on success the stream stands at its start.
QByteArray XMODEM::calcViewData(std::istream &file, int &totalPackets, int packetSize)
{
    // A stream read to its end earlier may still carry failbit, and seekg does nothing while that
    // is set.
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.fail() ? -1 : std::streamoff(file.tellg());
    if (size < 0) {
        qCCritical(lcMachineTransfer).noquote() << kMsgSeekEndFailed;
        return {};
    }
    file.clear();
    file.seekg(0, std::ios::beg);
    if (file.fail()) {
        qCCritical(lcMachineTransfer).noquote() << kMsgSeekBegFailed;
        return {};
    }
    if (size <= 0) {
        qCCritical(lcMachineTransfer).noquote() << kMsgFileEmpty;
        return {};
    }
    // Integer ceiling: a double loses precision for huge sizes, and a count
    // beyond 32 bits cannot be sent at all.
    const qint64 count = (qint64{size} + packetSize - 1) / packetSize;
    // 20000 bytes in packets of 8192 give 28191 / 8192 = 3, the last one short; 16384 bytes give
    // exactly 2.
    if (count <= 0 || count > std::numeric_limits<qint32>::max()) {
        totalPackets = 0;
        qCCritical(lcMachineTransfer).noquote() << kMsgBadPacketCount << count;
        return {};
    }
    totalPackets = static_cast<int>(count);
    QByteArray view = int32Bytes(totalPackets);
    // For 3 packets of 8192 bytes the view is 00 00 00 03 20 00.
    view.append(static_cast<char>((packetSize >> 8) & 0xFF));
    view.append(static_cast<char>(packetSize & 0xFF));
    return view;
}

// Tells the machine without waiting for its answer and hands back the outcome given, so each
// direction can report its own.
TransState XMODEM::cancelTransfer(TransState outcome)
{
    sendPacket(MachinePacketType::FILE_CANCEL, {});
    qCInfo(lcMachineTransfer).noquote() << kMsgCanceledByUser;
    // The request is used up here and must not reach the next transfer.
    m_cancel.store(false);
    return outcome;
}
