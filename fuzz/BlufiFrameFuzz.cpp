// libFuzzer target for what a Bluetooth LE peer notifies during Wi-Fi provisioning: the input
// is split into notifications (a length byte before each) and fed to one frame reader, the
// first byte choosing plain or secured. Nothing may crash, the reassembly stays bounded, and
// the messages and Wi-Fi lists that come out respect the limits.

#include "FuzzInvariant.h"

#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>

#include <cstdint>

namespace {

const FuzzInvariant require{"blufi frame"};

BlufiCryptoContext &keyed()
{
    static BlufiCryptoContext crypto;
    static const bool once = [] {
        crypto.setKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
        return true;
    }();
    (void)once;
    return crypto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    BlufiFrameReader reader;
    reader.setSecured(data[0] & 1);
    size_t at = 1;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        const QByteArray notification(reinterpret_cast<const char *>(data + at), int(take));
        at += take;
        BlufiMessage message;
        const auto result = reader.feed(notification, keyed(), message);
        require(reader.pendingBytes() <= Blufi::kMaxMessageBytes, "reassembly bound");
        if (result != BlufiFrameReader::Result::Message)
            continue;
        require(message.data.size() <= Blufi::kMaxMessageBytes, "message bound");
        require(message.kind >= 0 && message.kind <= 3, "kind");
        const QList<BlufiWifiItem> items = parseBlufiWifiList(message.data);
        require(items.size() <= message.data.size() / 2, "list bound");
        for (const BlufiWifiItem &item : items)
            require(!item.ssid.isEmpty() && item.rssi >= -128 && item.rssi <= 127, "item");
    }
    return 0;
}
