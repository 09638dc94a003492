#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>

class JobContext;

// The picture operations before a laser engraves a picture line by line:
// one pixel per engraving step, then black and white for a two-level laser,
// and the negative for a reversed burn. Each leaves the picture in RGBA8888;
// a null picture passes unchanged.

namespace cam {

// The largest raster a pitch may ask for, in pixels.
inline constexpr std::int64_t kMaxRasterPixels = std::int64_t{1} << 26;

// Resamples the picture (smoothly, aspect ignored) to round(width / pitch) x
// round(height / pitch) pixels, all three in one unit. False, the picture
// unchanged, for a null picture, values that are not finite and above zero,
// or a raster below one pixel or above kMaxRasterPixels.
bool scaleImageToPitch(QImage &picture, float pitch, float width, float height);

// Black or white for every pixel by Floyd-Steinberg error diffusion; alpha
// is kept. With a job, Stop is read before each line (JobCancelled) and the
// lines done are its progress.
void ditherImage(QImage &picture, JobContext *job = nullptr);

// 255 - c for R, G and B of every pixel; alpha is kept.
QImage invertedCopy(const QImage &picture);
inline void invertImage(QImage &picture)
{
    picture = invertedCopy(picture);
}

// The diffusion over packed R, G, B bytes in place: raster order, errors
// 7/16 right, 3/16 down-left, 5/16 down, 1/16 down-right, each share
// truncated towards zero and the neighbour clamped to 0..255. White exactly
// when R + G + B >= 383. Nothing for sizes that do not fit the row length.
// The job as ditherImage's.
void floydSteinbergDither(unsigned char *pixels, int width, int height, int bytesPerLine,
                          JobContext *job = nullptr);

// Nearest-colour lookup in a palette: leaves at depth 8 along the colours'
// bits, most significant first.
struct PaletteOctreeNode
{
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    // -1 for an inner node.
    std::int32_t index = -1;
    std::array<std::unique_ptr<PaletteOctreeNode>, 8> children;
};

// The tree of count entries of 3 bytes (R, G, B); count is bounded to
// 0..256. A later entry of the same colour replaces an earlier one.
std::unique_ptr<PaletteOctreeNode> buildPaletteOctree(const unsigned char *palette, int count);
// The palette index nearest to (r, g, b) in squared distance, the first
// leaf in child order on ties; -1 for a tree without leaves.
int nearestPaletteIndex(const PaletteOctreeNode &root, int r, int g, int b);

} // namespace cam
