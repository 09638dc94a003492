// libFuzzer target for the machine link receiver: any bytes, however they are
// split into reads, must be cut into the same packets as the plain reference
// of tests/machine/FrameReference.h finds, every packet must be a well-formed
// frame's payload, and nothing may stay buffered beyond one largest frame.
//
// The first input byte picks the read size. Below 0x80 the rest is the
// stream itself; from 0x80 on it is a recipe for one (see buildStream), so
// that frames longer than the lengths the receiver waits for, false headers
// and frames inside frames come up from short inputs.

#include "FrameReference.h"
#include "FuzzInvariant.h"
#include "FuzzQtApplication.h"

#include <machine/CNCStateManager.h>
#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace {

using fenrik::test::AnnouncedPacket;

// Room for a few largest frames; keeps a run of the byte-by-byte reference short.
constexpr int kMaxStream = 3 * StateMachineManager::MAX_HELD_SIZE;

const FuzzInvariant require{"frame receiver"};

class Recipe
{
public:
    Recipe(const std::uint8_t *data, std::size_t size)
        : data(data)
        , size(size)
    {
    }

    bool atEnd() const { return pos >= size; }
    int byte() { return pos < size ? data[pos++] : 0; }
    int word()
    {
        const int high = byte();
        return (high << 8) | byte();
    }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
};

// Bytes from a small generator, dense in 0x86 and 0x68 when dense is set.
QByteArray fill(int size, int seed, bool dense)
{
    QByteArray bytes(size, '\0');
    quint32 state = 0x9E3779B9u ^ static_cast<quint32>(seed);
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        quint8 b = static_cast<quint8>(state >> 16);
        if (dense && (b & 0x07) == 0)
            b = (b & 0x08) ? 0x86 : 0x68;
        bytes[i] = static_cast<char>(b);
    }
    return bytes;
}

// Each step: raw bytes, a frame (whole, cut short or with a bit flipped), a
// false header, or a frame around the last bytes built so far. The step byte
// modulo 6 picks which; for a frame, bit 6 allows any length and bit 7 fills
// the payload densely with header bytes.
QByteArray buildStream(Recipe recipe)
{
    QByteArray stream;
    while (!recipe.atEnd() && stream.size() < kMaxStream) {
        const int step = recipe.byte();
        switch (step % 6) {
        case 0: {
            const int count = recipe.byte();
            for (int i = 0; i < count && !recipe.atEnd(); ++i)
                stream.append(static_cast<char>(recipe.byte()));
            break;
        }
        case 1:
        case 2:
        case 3: {
            const int command = recipe.byte();
            // Mostly short frames, which keep runs quick; long ones when bit 6 says so.
            const int limit = (step & 0x40) ? MachineFrame::MAX_PAYLOAD_SIZE + 1 : 1024;
            const int length = recipe.word() % limit;
            QByteArray frame = MachineFrame::build(static_cast<quint8>(command),
                                                   fill(length, recipe.byte(), (step & 0x80) != 0));
            if (step % 6 == 2)
                frame.truncate(recipe.word() % frame.size());
            if (step % 6 == 3) {
                const int at = recipe.word() % frame.size();
                frame[at] = static_cast<char>(frame.at(at) ^ (1 << (recipe.byte() % 8)));
            }
            stream.append(frame);
            break;
        }
        case 4:
            stream.append(static_cast<char>(MachineFrame::HEADER_1));
            stream.append(static_cast<char>(MachineFrame::HEADER_2));
            stream.append(static_cast<char>(recipe.byte()));
            stream.append(static_cast<char>(recipe.byte()));
            break;
        default: {
            const int length =
                qMin(stream.size(), recipe.word() % (MachineFrame::MAX_PAYLOAD_SIZE + 1));
            const int command = recipe.byte();
            stream.append(MachineFrame::build(static_cast<quint8>(command), stream.right(length)));
            break;
        }
        }
    }
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    CNCStateManager::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + (data[0] & 0x3F);
    const QByteArray stream =
        data[0] & 0x80 ? buildStream(Recipe(data + 1, size - 1))
                       : QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QObject context;
    StateMachineManager whole;
    StateMachineManager split;
    StateMachineManager uneven;
    std::vector<AnnouncedPacket> wholeLog;
    std::vector<AnnouncedPacket> splitLog;
    std::vector<AnnouncedPacket> unevenLog;
    fenrik::test::recordPackets(whole, context, wholeLog);
    fenrik::test::recordPackets(split, context, splitLog);
    fenrik::test::recordPackets(uneven, context, unevenLog);

    whole.feedData(stream);
    fenrik::test::feedInReads(split, stream, chunk);
    // Read sizes from 1 to 256 taken from the input, in turn.
    for (int pos = 0, i = 0; pos < stream.size(); ++i) {
        const int length = 1 + data[static_cast<std::size_t>(i) % size];
        uneven.feedData(stream.mid(pos, length));
        pos += length;
    }

    const std::vector<AnnouncedPacket> reference = fenrik::test::announced(
        fenrik::test::referenceFrames(stream, StateMachineManager::MAX_FRAME_LENGTH));
    require(wholeLog == reference, "packets differ from the reference");
    require(splitLog == wholeLog, "packets depend on how reads are split");
    require(unevenLog == wholeLog, "packets depend on how reads are split");
    for (const StateMachineManager *receiver : {&whole, &split, &uneven})
        require(receiver->bufferedSize() < StateMachineManager::MAX_HELD_SIZE,
                "more buffered than the longest frame");
    for (const AnnouncedPacket &packet : wholeLog) {
        // Alarm and query texts come back re-encoded, longer where bytes were not UTF-8.
        if (packet.signal != "alarm" && packet.signal != "query")
            require(packet.data.size() <= MachineFrame::MAX_PAYLOAD_SIZE, "packet too long");
    }

    // A good frame after the leftover must come out once the link is cleared.
    whole.clearReceiveBuffer();
    const std::size_t before = wholeLog.size();
    whole.feedData(MachineFrame::build(MachinePacketType::LOAD_INFO, "probe"));
    require(wholeLog.size() == before + 1 && wholeLog.back().data == "probe",
            "frame after clearing lost");
    return 0;
}
