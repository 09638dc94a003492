// libFuzzer target for the packet file transfer: any bytes from the machine,
// in reads of any size, must end an upload or a download with an outcome of
// that direction, never write more file data than the machine sent, and never
// hang. The first input byte picks direction, mode and read size.

#include "FuzzInvariant.h"
#include "FuzzQtApplication.h"

#include <machine/XMODEM.h>

#include <QByteArray>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

const FuzzInvariant require{"transfer"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const QByteArray replies(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    const bool upload = (control & 0x01) != 0;
    const QString mode = QString::fromLatin1((control & 0x02) != 0 ? XMODEM::MODE_SERIAL
                                                                    : XMODEM::MODE_WIFI);
    const int chunk = 1 + ((control >> 2) & 0x0F);

    int offset = 0;
    XMODEM *self = nullptr;
    auto read = [&](int count, double) {
        if (offset >= replies.size()) {
            // Out of input: the machine went away; end the transfer now
            // instead of waiting out its time-outs.
            self->requestCancel();
            return QByteArray();
        }
        const int take = std::min({count, chunk, replies.size() - offset});
        const QByteArray bytes = replies.mid(offset, take);
        offset += take;
        return bytes;
    };
    auto write = [](const QByteArray &frame) { require(!frame.isEmpty(), "empty frame written"); };

    XMODEM engine(read, write, mode);
    self = &engine;
    XMODEM::Timing timing;
    timing.packetPause = std::chrono::milliseconds(0);
    timing.firstRequestPause = std::chrono::milliseconds(0);
    timing.silenceLimitSeconds = 3600;
    engine.setTiming(timing);

    if (upload) {
        std::string content(1000, 'u');
        std::istringstream file(content, std::ios::binary);
        const TransState outcome =
            engine.send(file, QStringLiteral("0123456789abcdef0123456789abcdef"), 60);
        require(outcome >= UPLOAD_SUCCESS && outcome <= UPLOAD_CANCELED_BY_MACHINE,
                "upload ended with a download outcome");
    } else {
        std::ostringstream out(std::ios::binary);
        const TransState outcome = engine.recv(out, QStringLiteral("x"), 3, 60, 0);
        require(outcome <= DOWNLOAD_FAILED || outcome == DOWNLOAD_OPEN_FAILED,
                "download ended with an upload outcome");
        require(out.str().size() <= static_cast<size_t>(replies.size()),
                "more data written than received");
        if (outcome == DOWNLOAD_SUCCESS)
            require(!out.str().empty(), "success without data");
    }
    return 0;
}
