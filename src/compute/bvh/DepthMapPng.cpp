/*
 * Turns a depth map into an 8-bit PNG: it checks the size, finds the range of the valid depths,
 * maps each cell to a grey value, encodes into memory and then writes the file. Encoding ends
 * before the file is touched, so an encoder failure leaves the old file alone.
 */
#include "bvh/internal/DepthMapPng.h"

#include "internal/Log.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace simulation::BVHImp {

namespace {

// The encoder may hand over its output in several pieces, so each is appended to the QByteArray
// behind context.
void appendToByteArray(void *context, void *data, int size)
{
    static_cast<QByteArray *>(context)->append(static_cast<const char *>(data), size);
}

} // namespace

bool writeDepthMapPng(const std::string &path, const std::vector<float> &map, int width,
                      int height, int channels)
{
    if (channels != 1 && channels != 3 && channels != 4) {
        qCWarning(lcCompute) << "Unsupported number of channels:" << channels;
        return false;
    }
    // The encoder takes int sizes and strides.
    if (width <= 0 || height <= 0
        || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4
               > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
        || map.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        qCWarning(lcCompute) << "depth map of" << map.size() << "values is no" << width << "x"
                                << height << "image";
        return false;
    }

    float lo = 3.4028235e38f;
    float hi = 1.1754944e-38f;
    for (const float v : map) {
        // The test is false for NaN as well as for negative values, so neither can spoil the
        // range.
        if (v >= 0.0f) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (lo == hi) {
        const float centre = (lo + hi) / 2.0f;
        lo = centre - 1.0f;
        hi = centre + 1.0f;
    }
    // Depths from 2 to 6 give a scale of 63.75, so a depth of 3 becomes 63 after the cut to a
    // whole number. With no valid depth lo stays above hi, but then no cell uses the scale.
    const float scale = 255.0f / (hi - lo);
    const std::size_t cells = map.size();
    std::vector<unsigned char> pixels(cells * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < cells; ++i) {
        unsigned char grey = 255;
        // NaN counts as no depth.
        if (map[i] >= 0.0f)
            grey = static_cast<unsigned char>(std::clamp(scale * (map[i] - lo), 0.0f, 255.0f));
        unsigned char *pixel = pixels.data() + i * static_cast<std::size_t>(channels);
        for (int c = 0; c < std::min(channels, 3); ++c)
            pixel[c] = grey;
        if (channels == 4)
            pixel[3] = 255;
    }

    QByteArray png;
    // The last argument is the row stride: the rows follow one another without padding.
    if (stbi_write_png_to_func(appendToByteArray, &png, width, height, channels, pixels.data(),
                               width * channels)
        == 0) {
        qCWarning(lcCompute) << "depth map: PNG encoding failed for" << width << "x" << height;
        return false;
    }
    QString error;
    if (!writeFileWhole(QString::fromStdString(path), png, &error, kOwnerOnly)) {
        qCWarning(lcCompute).noquote()
            << "depth map not written to" << QString::fromStdString(path) << ":" << error;
        return false;
    }
    return true;
}

} // namespace simulation::BVHImp
