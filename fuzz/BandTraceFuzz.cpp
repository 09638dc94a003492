// The picture trace on any small grey picture and any band: the tracer walks every boundary
// a picture can have, and what it returns must stay on the picture.

#include "FuzzInvariant.h"

#include <import/trace/BandTrace.h>
#include <platform/Job.h>

#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 6)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    BandTraceSettings settings;
    settings.cutOff = data[2];
    settings.threshold = data[3];
    settings.smoothness = data[4] / 192.0;
    QImage picture(width, height, QImage::Format_Grayscale8);
    const std::size_t pixels = size - 5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = data[5 + (std::size_t(y) * width + x) % pixels];
    InlineJobContext context;
    const BandTraceLines lines = traceBandLines(picture, settings, context);
    const FuzzInvariant check{"band trace"};
    // Curves may bulge a little past the pixel edges they round.
    const float halfWidth = width * 0.05f + 0.1f, halfHeight = height * 0.05f + 0.1f;
    for (const std::vector<glm::vec3> &chain : lines.chains) {
        check(chain.size() % 2 == 0 && !chain.empty(), "segments come in pairs");
        for (const glm::vec3 &p : chain) {
            check(std::isfinite(p.x) && std::isfinite(p.y) && p.z == 0.0f, "finite points");
            check(std::abs(p.x) <= halfWidth && std::abs(p.y) <= halfHeight,
                  "points on the picture");
        }
    }
    return 0;
}
