// libFuzzer target for the replies of a machine's time-lapse preview channel: the input is a
// run of replies separated by NUL bytes, fed to the client one after the other. No reply may
// crash it or carry a frame count, frame index or duration out of range into its state.
// Seeds: tests/data/fuzz/preview_reply/.

#include "FuzzQtApplication.h"

#include <camera/VideoPreviewManager.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    VideoPreviewManager manager;
    QObject::connect(&manager, &VideoPreviewManager::durationChanged, [](int ms) {
        if (ms < 0) {
            std::fprintf(stderr, "duration %d\n", ms);
            std::abort();
        }
    });
    for (const QByteArray &reply : bytes.split('\0')) {
        // The handler takes a reply only from the manager's own socket; with none yet, a call
        // without a sender is that socket's.
        QMetaObject::invokeMethod(&manager, "onTextMessageReceived", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromUtf8(reply)));
        if (manager.totalFrames() < 0 || manager.totalFrames() > 100000000 || manager.currentFrame() < 0) {
            std::fprintf(stderr, "frames %d, current %d\n", manager.totalFrames(), manager.currentFrame());
            std::abort();
        }
    }
    return 0;
}
