/*
 * Builds the bytes of a grey picture in memory and, as a separate step, writes bytes to disk for
 * the owner alone.
 */
#include "DexelFiles.h"

#include <platform/FileUtil.h>

#include <QtEndian>

#include <cstdint>

namespace DexelNS::internal {

bool writeOwnerFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileWhole(path, bytes, error, kOwnerOnly);
}

QByteArray greyTga(int width, int height, const std::vector<float> &values, float lo, float hi)
{
    // Equal bounds would divide by zero below; once widened, a value equal to them gives 100 / 200
    // x 255, cut to grey 127.
    if (lo == hi) {
        lo -= 100.0f;
        hi += 100.0f;
    }
    QByteArray out(18, '\0');
    out[2] = 2;
    qToLittleEndian(std::uint16_t(width), out.data() + 12);
    qToLittleEndian(std::uint16_t(height), out.data() + 14);
    out[16] = 32;
    out[17] = 0x28;
    out.reserve(18 + int(values.size()) * 4);
    for (float v : values) {
        const char grey = char(std::uint8_t(int((v - lo) / (hi - lo) * 255.0f)));
        out.append(grey).append(grey).append(grey).append(char(255));
    }
    return out;
}

} // namespace DexelNS::internal
