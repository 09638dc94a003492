/*
 * Cuts the machine's byte stream into frames and hands each payload to the state manager and to
 * signals, by packet type. feedData appends bytes and runs processNextFrame until more input is
 * needed. A header that claims more than MAX_FRAME_LENGTH is set aside while the scan goes on
 * behind it, and is judged once all its bytes are there. Such headers are kept as stream
 * positions, bufferStart plus buffer offset, so they stay valid when compactBuffer drops consumed
 * bytes.
 */
#include "internal/StateMachineManager.h"

#include "CNCStateManager.h"
#include "MachineFrame.h"

#include "internal/Bytes.h"
#include "internal/Log.h"

#include <logging/LogRedaction.h>

#include <cstring>

using Machine::Internal::byteAt;

namespace {

const char kMsgReset[] = "State machine reset";
const char kMsgInitialized[] = "StateMachineManager initialized";
const char kMsgCleanedUp[] = "StateMachineManager cleaned up";
const char kMsgInvalidFooter[] = "Invalid footer, dropping packet";
const char kMsgFrameError[] = "Packet checksum or format error, dropping header byte.";
const char kMsgFrameTooLong[] = "Frame length %1 exceeds %2, dropping header";
const char kMsgLongFrame[] = "Frame length %1 exceeds %2, taking the complete frame";
const char kMsgLoadFinished[] = "Load finished packet received : ";
const char kMsgLoadError[] = "Load error packet received : ";
const char kMsgNormalInfo[] = "Normal info: ";
const char kMsgAlarmInfo[] = "Alarm info received: ";
const char kMsgMaxClients[] = "Max client connections reached, suppressing auto reconnect";
const char kMsgFileQuery[] = "File query response received";
const char kMsgUnknownPacket[] = "Unknown packet type: ";

// The machine's reply when it refuses another client.
const char kMaxClientsAlarm[] =
    "The maximum number of client connections has been reached. Please close other client first.";

// Compact once this many consumed bytes sit in front of the unread ones.
constexpr int kCompactThreshold = 64 * 1024;

} // namespace

StateMachineManager::StateMachineManager(QObject *parent)
    : ModuleBase(parent)
{
    // Has to be at least 4, because processNextFrame reads the length bytes at offsets 2 and 3 as
    // soon as this many bytes are buffered.
    minFrameSize = MachineFrame::OVERHEAD;
    initialize();
}

StateMachineManager::~StateMachineManager()
{
    qCInfo(lcMachine).noquote() << kMsgCleanedUp;
}

void StateMachineManager::initialize()
{
    qCInfo(lcMachine).noquote() << kMsgReset;
    qCInfo(lcMachine).noquote() << kMsgInitialized;
}

void StateMachineManager::reset()
{
    qCInfo(lcMachine).noquote() << kMsgReset;
}

void StateMachineManager::cleanup()
{
    qCInfo(lcMachine).noquote() << kMsgCleanedUp;
}

// The offsets and the held headers go together with the bytes, since a held position would point
// at the wrong data once counting restarts at 0. A slot may call this during routing: the frame
// loop then finds an empty buffer and stops.
void StateMachineManager::clearReceiveBuffer()
{
    receiveBuffer.clear();
    readOffset = 0;
    bufferStart = 0;
    longHeaders.clear();
    longHeaderStarts.clear();
}

// Counts from the first byte still needed, including bytes the scan has passed but a held header
// may yet claim. With 100 bytes, readOffset 60 and a held header at offset 20, the result is 80.
int StateMachineManager::bufferedSize() const
{
    return receiveBuffer.size() - heldFrom();
}

void StateMachineManager::feedData(const QByteArray &bytes)
{
    receiveBuffer.append(bytes);
    // Every true result has either moved readOffset on or settled a held header, so the loop ends.
    // All progress is kept in members, which lets a slot call feedData again from inside it.
    while (processNextFrame()) {
    }
    compactBuffer();
}

int StateMachineManager::heldFrom() const
{
    if (longHeaderStarts.empty())
        return readOffset;
    // Turns the earliest held start into a buffer offset. With bufferStart 1000, a header held at
    // 1020 and readOffset 60, bytes from offset 20 on must stay.
    return qMin(readOffset, static_cast<int>(*longHeaderStarts.begin() - bufferStart));
}

void StateMachineManager::compactBuffer()
{
    const int from = heldFrom();
    if (from == 0)
        return;
    // No header can be held here, as a held start lies inside the buffer, so restarting the
    // positions at 0 loses nothing.
    if (from >= receiveBuffer.size()) {
        clearReceiveBuffer();
        return;
    }
    // Moving the unread tail costs no more than the bytes consumed meanwhile.
    if (from >= kCompactThreshold || from >= receiveBuffer.size() / 2) {
        // The two positions shift by the same amount so that their sum, the stream position of the
        // scan, is unchanged. With 300 bytes, from 150 and readOffset 200, readOffset becomes 50
        // and bufferStart grows by 150.
        receiveBuffer.remove(0, from);
        readOffset -= from;
        bufferStart += from;
    }
}

void StateMachineManager::skipToHeader()
{
    // Without a header, keep the last byte, which may be the first half of a
    // header still on its way.
    const char *data = receiveBuffer.constData();
    const int size = receiveBuffer.size();
    int pos = readOffset;
    while (pos + 1 < size) {
        // The last byte is left out of the search so that the byte after a hit can be read without
        // running past the end.
        const void *hit = std::memchr(data + pos, MachineFrame::HEADER_1,
                                      static_cast<std::size_t>(size - 1 - pos));
        if (!hit) {
            pos = size - 1;
            break;
        }
        pos = static_cast<int>(static_cast<const char *>(hit) - data);
        if (static_cast<quint8>(data[pos + 1]) == MachineFrame::HEADER_2)
            break;
        ++pos;
    }
    readOffset = pos;
}

bool StateMachineManager::processNextFrame()
{
    skipToHeader();

    // The buffer size the scan's next step waits for: the shortest frame to
    // read a header, the whole frame to judge one of at most MAX_FRAME_LENGTH.
    const int size = receiveBuffer.size();
    int len = 0;
    int needed = readOffset + minFrameSize;
    if (needed <= size) {
        // The length is big-endian and leaves out 6 bytes of the frame: bytes 0x01 0x2C mean 300,
        // a frame of 306 bytes. For an oversized length, needed stays at the shortest frame, so
        // the header is set aside at once.
        len = (byteAt(receiveBuffer, readOffset + 2) << 8) | byteAt(receiveBuffer, readOffset + 3);
        if (len <= MAX_FRAME_LENGTH)
            needed = readOffset + qMax(minFrameSize, len + 6);
    }

    // Events go in the order of the bytes they wait for, so that how the
    // stream was split into reads never changes the outcome: a held frame
    // complete no later than the scan's next step is judged first.
    if (!longHeaders.empty()
        && longHeaders.begin()->first <= bufferStart + qMin(needed, size))
        return takeLongFrame();
    if (needed > size)
        return false;

    if (len > MAX_FRAME_LENGTH) {
        // Stored as end, then start: a header at stream position 10 with an oversized length of
        // 20000 is held as 20016 and 10. The length has 16 bits, so one header keeps at most 65541
        // bytes from being compacted away.
        longHeaders.emplace(bufferStart + readOffset + len + 6, bufferStart + readOffset);
        longHeaderStarts.insert(bufferStart + readOffset);
        readOffset += 2;
        return true;
    }

    const int total = len + 6;
    // Checks the last two bytes before the full parse. For a length of 3 the frame has 9 bytes and
    // the footer sits at offsets 7 and 8.
    if (byteAt(receiveBuffer, readOffset + total - 2) != MachineFrame::FOOTER_1
        || byteAt(receiveBuffer, readOffset + total - 1) != MachineFrame::FOOTER_2) {
        qCCritical(lcMachine).noquote() << kMsgInvalidFooter;
        // Skips just the header pair and not the claimed length, so a genuine frame that begins
        // inside the rejected bytes is still found.
        readOffset += 2;
        return true;
    }

    quint8 command = 0;
    QByteArray payload;
    // A view without a copy, valid only while receiveBuffer is unchanged; parsing therefore comes
    // before anything that may alter the buffer.
    const QByteArray frame = QByteArray::fromRawData(receiveBuffer.constData() + readOffset, total);
    if (!MachineFrame::parse(frame, command, payload)) {
        qCWarning(lcMachine).noquote() << kMsgFrameError;
        readOffset += 1;
        return true;
    }
    // Consume before routing: a slot may feed more data or clear the buffer.
    // Every held header starts before this frame and ends after it.
    readOffset += total;
    dropLongHeaders();
    handlePacket(command, payload);
    return true;
}

// Judges the held header whose frame ends first. The caller makes sure that this end lies within
// the buffer, which keeps the raw view in bounds. Any frame accepted meanwhile would have dropped
// the header, so no byte of a long frame taken here has been delivered before.
bool StateMachineManager::takeLongFrame()
{
    // The pair is copied, so both values outlive the erase. The two containers must change
    // together, because heldFrom relies on the starts to decide what compactBuffer may remove.
    const auto [end, start] = *longHeaders.begin();
    longHeaders.erase(longHeaders.begin());
    longHeaderStarts.erase(start);
    const int offset = static_cast<int>(start - bufferStart);
    const int total = static_cast<int>(end - start);

    quint8 command = 0;
    QByteArray payload;
    const QByteArray frame = QByteArray::fromRawData(receiveBuffer.constData() + offset, total);
    if (!MachineFrame::parse(frame, command, payload)) {
        qCWarning(lcMachine).noquote()
            << QString::fromLatin1(kMsgFrameTooLong).arg(total - 6).arg(MAX_FRAME_LENGTH);
        // readOffset stays where it is: the scan moved past this header when it was set aside.
        return true;
    }
    qCDebug(lcMachine).noquote()
        << QString::fromLatin1(kMsgLongFrame).arg(total - 6).arg(MAX_FRAME_LENGTH);
    // The scan goes on behind the frame; every other held header overlaps it,
    // as none starts past a frame end not yet judged.
    readOffset = offset + total;
    dropLongHeaders();
    handlePacket(command, payload);
    return true;
}

// Gives up all held headers once an accepted frame overlaps them. The logged length is worked back
// from the positions: 20016 - 10 - 6 = 20000.
void StateMachineManager::dropLongHeaders()
{
    for (const auto &header : longHeaders) {
        qCWarning(lcMachine).noquote() << QString::fromLatin1(kMsgFrameTooLong)
                                              .arg(header.first - header.second - 6)
                                              .arg(MAX_FRAME_LENGTH);
    }
    longHeaders.clear();
    longHeaderStarts.clear();
}

void StateMachineManager::handlePacket(quint8 command, const QByteArray &payload)
{
    switch (static_cast<MachinePacketType>(command)) {
    case MachinePacketType::STATUS:
        // The state manager is updated before the signal goes out, so a directly connected slot
        // already sees the new state.
        CNCStateManager::instance().onStatusPacket(payload);
        emit statusPacketReceived(payload);
        return;
    case MachinePacketType::DIAGNOSE:
        CNCStateManager::instance().onDiagnosePacket(payload);
        emit diagnosePacketReceived(payload);
        return;
    case MachinePacketType::LOAD_INFO:
        emit loadInfoReceived(payload);
        return;
    case MachinePacketType::LOAD_FINISHED:
        // Masking applies to the log line only; the signal carries the payload as received.
        qCInfo(lcMachine).noquote() << kMsgLoadFinished
            + LogRedaction::withWifiPasswordMasked(QString::fromUtf8(payload));
        emit loadFinished(payload);
        return;
    case MachinePacketType::LOAD_ERROR:
        qCCritical(lcMachine).noquote() << kMsgLoadError
            + LogRedaction::withWifiPasswordMasked(QString::fromUtf8(payload));
        emit loadError(payload);
        return;
    case MachinePacketType::NORMAL_INFO:
        CNCStateManager::instance().onNormalInfo(payload);
        qCInfo(lcMachine).noquote() << kMsgNormalInfo
            + LogRedaction::withWifiPasswordMasked(QString::fromUtf8(payload));
        emit normalInfoReceived(payload);
        return;
    case MachinePacketType::ALARM_INFO: {
        const QString text = QString::fromUtf8(payload);
        qCWarning(lcMachine).noquote() << kMsgAlarmInfo + text;
        // Needs an exact match, down to the punctuation. The suppress signal is emitted ahead of
        // the alarm text, so directly connected slots handle it first.
        if (text == QLatin1String(kMaxClientsAlarm)) {
            qCWarning(lcMachine).noquote() << kMsgMaxClients;
            emit sigSuppressAutoReconnect();
        }
        emit sigAlarmInfo(text);
        return;
    }
    case MachinePacketType::FILE_QUERY:
        qCInfo(lcMachine).noquote() << kMsgFileQuery;
        emit sigQueryInfo(QString::fromUtf8(payload));
        return;
    default:
        break;
    }
    // Every command without a case above ends here and goes out as file data. The signal has no
    // command number; that appears only in the debug log.
    qCDebug(lcMachine).noquote() << kMsgUnknownPacket + QString::number(command);
    emit fileDataReceived(payload);
}
