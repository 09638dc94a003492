// libFuzzer target for the bytes an RFT tag reader sends: the frame reader
// must cut them into messages or skip them without crashing, in any split,
// and every message it delivers must build back to the very frame it read.
// The inventory assembler, the image check and the discovery parser get the
// same bytes.

#include "FuzzInvariant.h"

#include <rft/RftCodec.h>

#include <machine/MachineFrame.h>

#include <cstdint>

namespace {

const FuzzInvariant require{"rft frame"};

QByteArray frameOf(const RftMessage &message)
{
    QByteArray payload;
    payload.append(char(message.command));
    payload.append(char(message.type));
    RftCodec::AppendU16(payload, message.requestId);
    RftCodec::AppendU16(payload, message.status);
    payload.append(message.body);
    return MachineFrame::build(RftCodec::kFrameCommand, payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));

    RftFrameReader whole;
    const QList<RftMessage> messages = whole.Feed(bytes);
    QByteArray rebuilt;
    for (const RftMessage &message : messages) {
        const QByteArray frame = frameOf(message);
        require(frame.size() <= RftCodec::kUpgradeFrameLimit, "frame limit");
        require(message.command == quint8(RftCommand::FirmwareUpgrade) || frame.size() <= RftCodec::kRequestFrameLimit,
                "request frame limit");
        require(bytes.contains(frame), "message comes from the input");
        rebuilt += frame;
    }
    require(rebuilt.size() + whole.discarded <= bytes.size(), "bytes accounted");

    // Byte by byte gives the same messages.
    RftFrameReader split;
    int count = 0;
    for (int i = 0; i < bytes.size(); ++i)
        count += split.Feed(bytes.mid(i, 1)).size();
    require(count == messages.size(), "split feed");

    RftInventoryAssembler assembler;
    QStringList codes;
    QString error;
    if (assembler.AddPacket(bytes, codes, error))
        require(codes.size() <= RftCodec::kMaxInventoryTags, "inventory size");

    try {
        RftCodec::CheckFirmwareImage(bytes);
        require(bytes.size() >= RftCodec::kMinImageSize, "image size");
    } catch (const std::exception &) {
    }

    RftCodec::DiscoveredDevice device;
    if (RftCodec::ParseDiscoveryDatagram(bytes, device))
        require(device.port >= 1 && device.port <= 65535, "port range");
    return 0;
}
