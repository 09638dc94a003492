// libFuzzer target for the stills a machine's camera sends, live and time-lapse alike: any
// bytes decode to nothing or to a JPEG or PNG picture within the pixel bound, judged before
// the pixels are decoded.
// Seeds: tests/data/fuzz/camera_frame/.

#include "FuzzQtApplication.h"

#include <camera/internal/FrameDecoder.h>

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
    const QImage image = camera::internal::decodeFrame(bytes);
    if (!image.isNull() && qint64(image.width()) * image.height() > camera::internal::kMaxFramePixels) {
        std::fprintf(stderr, "decoded %dx%d\n", image.width(), image.height());
        std::abort();
    }
    return 0;
}
