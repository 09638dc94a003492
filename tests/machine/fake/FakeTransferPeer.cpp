/*
 * Plays the machine's end of a packet file transfer, so that tests can run the exchange and
 * disturb it. feed() gathers bytes and cuts them into frames, handlePacket() acts on each by its
 * command and m_state, and replies leave through send(), where fault rules may alter or withhold
 * them. m_lastFrame holds the latest reply as it was built; a FILE_RETRY or machineTimeout()
 * writes it again without consulting the rules. An upload gathers in m_upload and reaches the card
 * only once its MD5 matches, while a download is served from m_download, a copy read when it
 * starts.
 */
#include "FakeTransferPeer.h"

#include "MachineTestSupport.h"

#include <lzpack/QlzDecoder.h>

#include <QCryptographicHash>

#include <cstdint>
#include <utility>
#include <vector>

using fenrik::test::kIdleStatus;
using fenrik::test::seq;
using fenrik::test::seqAt;

namespace {

const char kOpenFailed[] = "Error: failed to open file [%1]";
const char kInvalidRequest[] = "Error: invalid packet request";
const char kMd5Mismatch[] = "Error: MD5 mismatch";
const char kBadContainer[] = "Error: bad compressed file";
const char kPeerNoSpace[] = "Error: no space left";
// The bytes 0x86 and 0x68 both occur but never side by side, so a reader looking for that pair
// finds no frame start inside the noise.
const char kNoise[] = "\x13\x37\x86noise\x68\x55";
bool is(quint8 command, MachinePacketType type)
{
    return command == static_cast<quint8>(type);
}

} // namespace

FakeTransferPeer::FakeTransferPeer(Output output)
    : m_output(std::move(output))
{
}

// Puts the file straight on the card: refused uploads do not matter here and the callback for
// stored uploads is not called.
void FakeTransferPeer::addFile(const QString &path, const QByteArray &content)
{
    m_card.write(path, content);
}

bool FakeTransferPeer::hasFile(const QString &path) const
{
    return m_card.hasFile(path);
}

QByteArray FakeTransferPeer::file(const QString &path) const
{
    return m_card.read(path);
}

void FakeTransferPeer::setRefuseUploads(const QByteArray &text)
{
    m_refuseUploads = text;
}

void FakeTransferPeer::setRecording(bool recording)
{
    m_recording = recording;
    // Switching off also drops what was kept, so receivedCount() and requestedSequences() fall to
    // nothing; completedDownloads() and programCancels() have counters of their own and go on.
    if (!recording) {
        m_received.clear();
        m_sent.clear();
    }
}

void FakeTransferPeer::setOnUploadStored(std::function<void(const QString &)> onStored)
{
    m_onStored = std::move(onStored);
}

// The size must be above zero, as the packet count is divided by it, and at most 65535, as the
// view carries it in two bytes. Set it between downloads: the offset of each packet is worked out
// from the current value.
void FakeTransferPeer::setPacketSize(int size)
{
    m_packetSize = size;
}

void FakeTransferPeer::setEchoMd5(bool echo)
{
    m_echoMd5 = echo;
}

void FakeTransferPeer::setAcknowledgeCancel(bool acknowledge)
{
    m_acknowledgeCancel = acknowledge;
}

void FakeTransferPeer::addFault(const FaultRule &rule)
{
    m_faults.append(rule);
}

void FakeTransferPeer::setOnDisconnect(std::function<void()> onDisconnect)
{
    m_onDisconnect = std::move(onDisconnect);
}

bool FakeTransferPeer::isDisconnected() const
{
    return m_disconnected;
}

bool FakeTransferPeer::isSilent() const
{
    return m_silent;
}

const QList<FakeTransferPeer::Packet> &FakeTransferPeer::receivedPackets() const
{
    return m_received;
}

const QList<FakeTransferPeer::Packet> &FakeTransferPeer::sentPackets() const
{
    return m_sent;
}

int FakeTransferPeer::receivedCount(MachinePacketType command) const
{
    int count = 0;
    for (const Packet &packet : m_received)
        count += is(packet.command, command) ? 1 : 0;
    return count;
}

QList<qint32> FakeTransferPeer::requestedSequences() const
{
    QList<qint32> sequences;
    for (const Packet &packet : m_sent) {
        // A request in an upload is the 4-byte sequence number alone, while a download's FILE_DATA
        // has at least one file byte after it. Requests dropped by a fault are listed too, since
        // send() records them first; repeats of the last frame are not.
        if (is(packet.command, MachinePacketType::FILE_DATA) && packet.payload.size() == 4)
            sequences.append(seqAt(packet.payload));
    }
    return sequences;
}

int FakeTransferPeer::completedDownloads() const
{
    return m_completedDownloads;
}

int FakeTransferPeer::programCancels() const
{
    return m_programCancels;
}

QByteArray FakeTransferPeer::md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QByteArray FakeTransferPeer::fileCommand(const QString &verb, const QString &path)
{
    return MachineFrame::build(MachinePacketType::FILE_COMMAND, (verb + QLatin1Char(' ') + path).toUtf8());
}

void FakeTransferPeer::feed(const QByteArray &bytes)
{
    if (m_disconnected || m_silent)
        return;
    m_inbox.append(bytes);
    // Frames from the program: resync on the header, let the codec judge the rest.
    for (;;) {
        const int start = m_inbox.indexOf(QByteArray("\x86\x68", 2));
        if (start < 0) {
            // No header yet: the last byte stays, as it may be the 0x86 whose 0x68 comes with the
            // next call.
            m_inbox = m_inbox.right(1);
            return;
        }
        m_inbox.remove(0, start);
        if (m_inbox.size() < 4)
            return;
        const int length = (static_cast<quint8>(m_inbox.at(2)) << 8) | static_cast<quint8>(m_inbox.at(3));
        // The length leaves out six bytes: the header, the length itself and two at the end.
        // Length bytes 0x01 0x04 give 260, so the frame takes 266 bytes, and until all are there
        // it waits for the next call.
        const int frameSize = length + 6;
        if (m_inbox.size() < frameSize)
            return;
        Packet packet;
        if (!MachineFrame::parse(m_inbox.left(frameSize), packet.command, packet.payload)) {
            // Dropping just one byte, not the whole stretch, lets the search find a real frame
            // that begins within the bytes just tried.
            m_inbox.remove(0, 1);
            continue;
        }
        // Taken out before it is handled, so an output function that calls feed() again from
        // inside does not meet the same frame twice.
        m_inbox.remove(0, frameSize);
        if (m_recording)
            m_received.append(packet);
        handlePacket(packet);
        if (m_disconnected || m_silent)
            return;
    }
}

void FakeTransferPeer::machineTimeout()
{
    // Outside a transfer nothing is awaited, so the last frame of a finished one is not repeated.
    if (m_disconnected || m_silent || m_lastFrame.isEmpty() || m_state == State::Idle)
        return;
    write(m_lastFrame);
}

// Goes around send(): an injected frame uses up no fault, is not listed in sentPackets() and does
// not become the frame that a FILE_RETRY repeats.
void FakeTransferPeer::inject(MachinePacketType command, const QByteArray &payload)
{
    write(MachineFrame::build(command, payload));
}

void FakeTransferPeer::handlePacket(const Packet &packet)
{
    // Comes before the packet has any effect, so the state stays put and the program's repeat is
    // handled like a first arrival.
    if (takeFault(Fault::AskResend, packet.command, packet.payload, nullptr)) {
        send(MachinePacketType::FILE_RETRY, {});
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_COMMAND)) {
        startTransfer(packet.payload);
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_RETRY)) {
        if (!m_lastFrame.isEmpty())
            write(m_lastFrame);
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_CANCEL)) {
        ++m_programCancels;
        // Noted before the state is reset, as only a cancelled download is acknowledged.
        const bool downloading =
            m_state == State::DownloadWaitView || m_state == State::DownloadSending;
        m_state = State::Idle;
        if (downloading && m_acknowledgeCancel)
            send(MachinePacketType::FILE_CANCEL, {});
        return;
    }
    switch (m_state) {
    case State::UploadWaitMd5:
    case State::UploadWaitView:
    case State::UploadReceiving:
        handleUpload(packet);
        break;
    case State::DownloadWaitView:
    case State::DownloadSending:
        handleDownload(packet);
        break;
    case State::Idle:
        break;
    }
}

void FakeTransferPeer::startTransfer(const QByteArray &commandText)
{
    const QString text = QString::fromUtf8(commandText);
    // Split at the first space only, so a path may hold spaces: "upload /sd/a b.nc" gives "/sd/a
    // b.nc". Without a space, left(-1) returns the whole text as the verb and the path is empty.
    const int space = text.indexOf(QLatin1Char(' '));
    const QString verb = text.left(space);
    m_path = space < 0 ? QString() : text.mid(space + 1);
    if (verb == QLatin1String("upload")) {
        if (!m_refuseUploads.isEmpty()) {
            m_state = State::Idle;
            send(MachinePacketType::FILE_CANCEL, m_refuseUploads);
            return;
        }
        m_state = State::UploadWaitMd5;
        m_upload.clear();
        m_expectedMd5.clear();
        m_echoed = false;
        return;
    }
    if (verb != QLatin1String("download"))
        return;
    if (!m_card.hasFile(m_path)) {
        m_state = State::Idle;
        send(MachinePacketType::FILE_CANCEL, QString::fromLatin1(kOpenFailed).arg(m_path).toUtf8());
        return;
    }
    m_download = m_card.read(m_path);
    // Rounded up, so a short rest gets a packet of its own: 20000 bytes in packets of 8192 make
    // 28191 / 8192 = 3. An empty file has 0 packets.
    m_totalPackets = (m_download.size() + m_packetSize - 1) / m_packetSize;
    m_state = State::DownloadWaitView;
    send(MachinePacketType::FILE_MD5, md5Hex(m_download));
}

void FakeTransferPeer::handleUpload(const Packet &packet)
{
    if (is(packet.command, MachinePacketType::FILE_MD5)) {
        if (m_state != State::UploadWaitMd5)
            return; // the program repeats its MD5 after an echo; the view was asked already
        m_expectedMd5 = packet.payload;
        if (m_echoMd5 && !m_echoed) {
            m_echoed = true;
            send(MachinePacketType::FILE_MD5, packet.payload);
        }
        m_state = State::UploadWaitView;
        send(MachinePacketType::FILE_VIEW, {});
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_VIEW) && packet.payload.size() == 6) {
        // The count is held in 64 bits, so its product with the packet size cannot overflow. With
        // the default limit, 8192 packets of 8192 bytes make exactly 67108864 and pass; one packet
        // more is refused.
        m_totalPackets = seqAt(packet.payload);
        const int packetSize =
            (quint8(packet.payload.at(4)) << 8) | quint8(packet.payload.at(5));
        // The view tells the size before a byte of the file arrives.
        if (m_totalPackets < 0 || m_totalPackets * packetSize > m_card.limits().maxFileBytes) {
            m_state = State::Idle;
            send(MachinePacketType::FILE_CANCEL, kPeerNoSpace);
            return;
        }
        // A repeated view starts the data over from packet 1 with an empty buffer.
        m_expectedSequence = 1;
        m_upload.clear();
        m_state = State::UploadReceiving;
        send(MachinePacketType::FILE_DATA, seq(m_expectedSequence));
        return;
    }
    if (!is(packet.command, MachinePacketType::FILE_DATA) || m_state != State::UploadReceiving
        || packet.payload.size() < 4)
        return;
    const qint32 sequence = seqAt(packet.payload);
    // A repeated or skipped packet is not stored; the one still due is asked for again, so
    // m_upload grows strictly in order.
    if (sequence != m_expectedSequence) {
        send(MachinePacketType::FILE_DATA, seq(m_expectedSequence));
        return;
    }
    m_upload.append(packet.payload.mid(4));
    // The view is only an announcement and its packet size is not kept, so the bytes that really
    // came are measured as well.
    if (m_upload.size() > m_card.limits().maxFileBytes) {
        m_state = State::Idle;
        send(MachinePacketType::FILE_CANCEL, kPeerNoSpace);
        return;
    }
    // With a count of 0 the first packet is already the last, so an empty file ends after one
    // exchange of data.
    if (sequence < m_totalPackets) {
        ++m_expectedSequence;
        send(MachinePacketType::FILE_DATA, seq(m_expectedSequence));
        return;
    }
    m_state = State::Idle;
    // A ".lz" upload is a container; the program's MD5 is that of the unpacked file.
    QByteArray content = m_upload;
    const bool packed = m_path.endsWith(QStringLiteral(".lz"));
    if (packed && !unpackContainer(m_upload, content, m_card.limits().maxFileBytes)) {
        send(MachinePacketType::FILE_CANCEL, kBadContainer);
        return;
    }
    // Compared before the card is touched, so a mismatch leaves an older file of that name as it
    // was. md5Hex() gives lowercase, hence toLower() on the program's digest.
    if (md5Hex(content) != m_expectedMd5.toLower()) {
        send(MachinePacketType::FILE_CANCEL, kMd5Mismatch);
        return;
    }
    // A controller keeps the program it unpacked, not the container it came in.
    QString reason;
    if (!m_card.write(packed ? m_path.chopped(3) : m_path, content, &reason)) {
        send(MachinePacketType::FILE_CANCEL, "Error: " + reason.toUtf8());
        return;
    }
    send(MachinePacketType::FILE_END, {});
    // Reached even when a fault held back the FILE_END, since the file is on the card by then.
    if (m_onStored)
        m_onStored(m_path);
}

void FakeTransferPeer::handleDownload(const Packet &packet)
{
    if (is(packet.command, MachinePacketType::FILE_MD5)) {
        send(MachinePacketType::FILE_MD5, md5Hex(m_download));
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_VIEW)) {
        QByteArray view = seq(m_totalPackets);
        view.append(static_cast<char>((m_packetSize >> 8) & 0xFF));
        view.append(static_cast<char>(m_packetSize & 0xFF));
        m_state = State::DownloadSending;
        send(MachinePacketType::FILE_VIEW, view);
        return;
    }
    if (is(packet.command, MachinePacketType::FILE_END)) {
        m_state = State::Idle;
        ++m_completedDownloads;
        return;
    }
    if (!is(packet.command, MachinePacketType::FILE_DATA) || packet.payload.size() < 4)
        return;
    const qint32 sequence = seqAt(packet.payload);
    // With 0 packets this refuses every number, packet 1 included.
    if (sequence < 1 || sequence > m_totalPackets) {
        m_state = State::Idle;
        send(MachinePacketType::FILE_CANCEL, kInvalidRequest);
        return;
    }
    QByteArray data = seq(sequence);
    // Sequence numbers count from 1. In a file of 20000 bytes with packets of 8192, packet 3
    // starts at 16384 and mid() cuts it to the 3616 bytes left.
    data.append(m_download.mid((sequence - 1) * m_packetSize, m_packetSize));
    send(MachinePacketType::FILE_DATA, data);
}

void FakeTransferPeer::send(MachinePacketType command, const QByteArray &payload)
{
    const auto code = static_cast<quint8>(command);
    QByteArray body = payload;
    FaultRule rule{Fault::DropFrame, command};
    // Swapped before the frame is built, so the frame itself is valid and only the digest is
    // wrong. A FILE_RETRY repeats the wrong digest, and one of the faults below may still strike
    // the same frame.
    if (takeFault(Fault::BadMd5, code, body, nullptr))
        body = md5Hex(payload + "other data");
    QByteArray frame = MachineFrame::build(command, body);
    if (m_recording)
        m_sent.append(Packet{code, body});
    // Kept before the faults below, so a frame that is dropped or damaged can be had whole through
    // a FILE_RETRY.
    m_lastFrame = frame;

    if (!takeAnyOutgoingFault(code, body, rule)) {
        write(frame);
        return;
    }
    switch (rule.fault) {
    case Fault::DropFrame:
        return;
    case Fault::CorruptCrc:
        // The third byte from the end is the last one the length field counts. Only this copy
        // changes, not m_lastFrame.
        frame[frame.size() - 3] = static_cast<char>(frame.at(frame.size() - 3) ^ 0x01);
        write(frame);
        return;
    case Fault::GoSilent:
        m_silent = true;
        return;
    case Fault::Disconnect:
        // Must come before the flag is set, as write() sends nothing once the link is gone.
        write(frame.left(frame.size() / 2));
        m_disconnected = true;
        if (m_onDisconnect)
            m_onDisconnect();
        return;
    case Fault::Alarm:
        write(MachineFrame::build(MachinePacketType::ALARM_INFO, "ALARM:1"));
        return;
    case Fault::MachineCancel:
        write(MachineFrame::build(MachinePacketType::FILE_CANCEL, rule.text));
        return;
    case Fault::NoiseBefore:
        write(QByteArray(kNoise, sizeof kNoise - 1) + frame);
        return;
    case Fault::StatusBefore:
        write(MachineFrame::build(MachinePacketType::STATUS, kIdleStatus) + frame);
        return;
    case Fault::AskResend:
    case Fault::BadMd5:
        write(frame);
        return;
    }
}

void FakeTransferPeer::write(const QByteArray &bytes)
{
    if (m_disconnected || m_silent || bytes.isEmpty())
        return;
    m_output(bytes);
}

bool FakeTransferPeer::takeFault(Fault fault, quint8 command, const QByteArray &payload,
                                 FaultRule *matched)
{
    for (FaultRule &rule : m_faults) {
        if (rule.fault != fault || rule.times <= 0 || !is(command, rule.command))
            continue;
        // A payload too short for a sequence number cannot match a rule that names one.
        if (rule.sequence != ANY_SEQUENCE
            && (payload.size() < 4 || seqAt(payload) != rule.sequence))
            continue;
        // A spent rule stays in the list with times at 0 and is passed over from then on.
        --rule.times;
        if (matched)
            *matched = rule;
        return true;
    }
    return false;
}

bool FakeTransferPeer::takeAnyOutgoingFault(quint8 command, const QByteArray &payload,
                                            FaultRule &matched)
{
    // When several rules match, this order decides, not the order they were added in. One fires
    // per frame; the others keep their count for later frames.
    for (Fault fault : {Fault::DropFrame, Fault::CorruptCrc, Fault::GoSilent, Fault::Disconnect,
                        Fault::Alarm, Fault::MachineCancel, Fault::NoiseBefore,
                        Fault::StatusBefore}) {
        if (takeFault(fault, command, payload, &matched))
            return true;
    }
    return false;
}

bool FakeTransferPeer::unpackContainer(const QByteArray &container, QByteArray &content,
                                       qint64 maxBytes)
{
    // The machine's own reading: 4-byte big-endian packet sizes, each packet one chunk of at
    // most 4096 bytes, and the 16-bit sum of all bytes at the very end.
    content.clear();
    if (container.size() < 2)
        return false;
    // Where the packets stop and the two checksum bytes begin. A container of just those two bytes
    // is valid when both are zero, and unpacks to nothing.
    const int end = container.size() - 2;
    int at = 0;
    quint16 sum = 0;
    std::vector<std::uint8_t> chunk(4096);
    while (at < end) {
        if (end - at < 4)
            return false;
        quint32 length = 0;
        for (int i = 0; i < 4; ++i)
            length = (length << 8) | quint8(container.at(at + i));
        at += 4;
        // Compared unsigned, before the cast to int below, so a huge length is refused and cannot
        // turn negative.
        if (length > quint32(end - at))
            return false;
        const std::size_t produced = lzpack::qlzDecompress(
            reinterpret_cast<const std::uint8_t *>(container.constData() + at), length,
            chunk.data(), chunk.size());
        if (produced == 0)
            return false;
        // Checked before the append, so content does not grow past maxBytes.
        if (content.size() + qint64(produced) > maxBytes)
            return false;
        // The sum runs over the unpacked bytes and wraps at 65536: 65535 + 2 becomes 1.
        for (std::size_t i = 0; i < produced; ++i)
            sum = quint16(sum + chunk[i]);
        content.append(reinterpret_cast<const char *>(chunk.data()), int(produced));
        at += int(length);
    }
    const quint16 stored =
        quint16((quint8(container.at(end)) << 8) | quint8(container.at(end + 1)));
    return at == end && stored == sum;
}
