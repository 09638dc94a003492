/*
 * Writes a height map as an 8-bit greyscale BMP, with low heights dark, high heights light and
 * cells without data white. The input is checked before any bytes are built, then the headers,
 * palette and pixel rows go in file order into one memory buffer that is written in a single call.
 * Each failure goes through refuse, which logs the reason and gives the caller false.
 */
#include "meshkernels/internal/HeightMapBmp.h"

#include "internal/Log.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace simulation {

namespace {

// Start of the pixels: 14 bytes of file header, 40 of info header and 256 palette entries of 4
// bytes make 1078. It must change with anything written before the pixels.
constexpr std::uint32_t kPixelOffset = 1078;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr float kNoDataTolerance = 0.001f;
constexpr float kSmallestRange = 1e-8f;

// BMP fields are little-endian; writing byte by byte makes the result independent of the host's
// byte order.
void put16(QByteArray &out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray &out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xff));
}

bool refuse(const std::string &path, const char *why)
{
    qCWarning(lcSimulation).noquote()
        << "height map BMP" << QString::fromStdString(path) << "not written:" << why;
    return false;
}

} // namespace

bool writeHeightMapBmp(const std::string &path, const std::vector<float> &heights, int rows,
                       int cols, float noData)
{
    if (rows <= 0 || cols <= 0)
        return refuse(path, "the map is empty");
    const std::uint64_t r = static_cast<std::uint64_t>(rows);
    const std::uint64_t c = static_cast<std::uint64_t>(cols);
    if (r * c != heights.size())
        return refuse(path, "rows x cols is not the number of heights");
    // BMP rows are padded to a multiple of four bytes: 5 columns give a stride of 8, so 3 padding
    // bytes.
    const std::uint64_t stride = (c + 3) / 4 * 4;
    const std::uint64_t fileSize = stride * r + kPixelOffset;
    // The size fields are 32 bits; QByteArray holds less than 2 GiB.
    if (fileSize > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return refuse(path, "the map is too large for a BMP file");

    const auto isNoData = [noData](float h) {
        return !std::isfinite(h) || std::abs(h - noData) < kNoDataTolerance;
    };
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    for (float h : heights) {
        if (isNoData(h))
            continue;
        lo = any ? std::min(lo, h) : h;
        hi = any ? std::max(hi, h) : h;
        any = true;
    }
    // A flat map has hi equal to lo; the floor avoids dividing by zero and gives its heights grey
    // 0.
    const float range = std::max(hi - lo, kSmallestRange);

    QByteArray out;
    out.reserve(static_cast<int>(fileSize));
    out.append("BM");
    put32(out, static_cast<std::uint32_t>(fileSize));
    put32(out, 0);
    put32(out, kPixelOffset);
    put32(out, kInfoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(cols));
    put32(out, static_cast<std::uint32_t>(rows));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(stride * r));
    put32(out, 0);
    put32(out, 0);
    put32(out, 256);
    put32(out, 256);
    // Palette entries are blue, green, red and a reserved byte; equal colours make index i the
    // grey level i.
    for (int i = 0; i < 256; ++i) {
        const char grey = static_cast<char>(i);
        out.append(grey);
        out.append(grey);
        out.append(grey);
        out.append('\0');
    }
    const QByteArray padding(static_cast<int>(stride - c), '\0');
    // A positive BMP height means rows are stored bottom up, so the last row goes first and row 0
    // appears at the top.
    for (std::uint64_t row = r; row-- > 0;) {
        for (std::uint64_t col = 0; col < c; ++col) {
            const float h = heights[static_cast<std::size_t>(row * c + col)];
            int value = 255;
            // Heights use 0 to 254 and leave 255 for no data. With lo = 1 and hi = 3, a height of
            // 2 gives 0.5 * 254 = 127.
            if (!isNoData(h))
                value = static_cast<int>(std::clamp((h - lo) / range, 0.0f, 1.0f) * 254.0f);
            out.append(static_cast<char>(value));
        }
        out.append(padding);
    }
    QString why;
    if (!writeFileWhole(QString::fromStdString(path), out, &why, kOwnerOnly))
        return refuse(path, why.toUtf8().constData());
    return true;
}

} // namespace simulation
