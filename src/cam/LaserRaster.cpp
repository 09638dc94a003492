/*
 * Resamples a picture to the engraving pitch, reduces it to black and white and makes negatives.
 * ditherImage sets the alpha aside, runs floydSteinbergDither over the RGB rows and puts the alpha
 * back. The dithering looks each pixel up in an octree of its two colours, following the colour's
 * bits down and searching the remaining subtree where the path breaks off. It works in place and
 * in raster order, since each pixel has to hold the shares of its earlier neighbours before it is
 * looked up.
 */
#include "LaserRaster.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace cam {

namespace {

// Depth 1 reads the highest bit of each channel and depth 8 the lowest. For (200, 100, 30) at
// depth 1 the bits are 1, 0, 0, which gives child 4.
int childIndex(int r, int g, int b, int depth)
{
    const int bit = 8 - depth;
    return ((r >> bit) & 1) * 4 + ((g >> bit) & 1) * 2 + ((b >> bit) & 1);
}

void nearestLeaf(const PaletteOctreeNode &node, int r, int g, int b, std::int64_t &best,
                 int &bestIndex)
{
    if (node.index >= 0) {
        const std::int64_t dr = r - node.r;
        const std::int64_t dg = g - node.g;
        const std::int64_t db = b - node.b;
        const std::int64_t d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the leaf met first when two are equally far.
        if (d < best) {
            best = d;
            bestIndex = node.index;
        }
        return;
    }
    for (const auto &child : node.children) {
        if (child)
            nearestLeaf(*child, r, g, b, best, bestIndex);
    }
}

void spread(unsigned char *channel, int error, int weight)
{
    // Integer division drops the remainder: an error of 100 is shared as 43, 18, 31 and 6 for the
    // weights 7, 3, 5 and 1, so 2 of it are lost.
    const int share = error * weight / 16;
    *channel = static_cast<unsigned char>(std::clamp(*channel + share, 0, 255));
}

} // namespace

std::unique_ptr<PaletteOctreeNode> buildPaletteOctree(const unsigned char *palette, int count)
{
    auto root = std::make_unique<PaletteOctreeNode>();
    if (!palette)
        return root;
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < count; ++i) {
        const int r = palette[3 * i];
        const int g = palette[3 * i + 1];
        const int b = palette[3 * i + 2];
        PaletteOctreeNode *node = root.get();
        for (int depth = 1; depth <= 8; ++depth) {
            auto &child = node->children[static_cast<size_t>(childIndex(r, g, b, depth))];
            if (!child)
                child = std::make_unique<PaletteOctreeNode>();
            node = child.get();
        }
        // Eight levels use up all bits of the colour, so a leaf stands for exactly one colour and
        // a repeated entry lands on the same leaf.
        node->r = r;
        node->g = g;
        node->b = b;
        node->index = i;
    }
    return root;
}

int nearestPaletteIndex(const PaletteOctreeNode &root, int r, int g, int b)
{
    const PaletteOctreeNode *node = &root;
    for (int depth = 1; depth <= 8; ++depth) {
        const auto &child = node->children[static_cast<size_t>(childIndex(r, g, b, depth))];
        if (!child)
            break;
        node = child.get();
    }
    // Only a path through all eight levels ends on a leaf, which means the colour itself is in the
    // palette. Otherwise the search covers just the leaves below the node reached; with black and
    // white, (200, 200, 0) already stops at the root and is compared with both.
    if (node->index >= 0)
        return node->index;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    int bestIndex = -1;
    nearestLeaf(*node, r, g, b, best, bestIndex);
    return bestIndex;
}

void floydSteinbergDither(unsigned char *pixels, int width, int height, int bytesPerLine,
                          JobContext *job)
{
    // The row length is compared in 64 bits so that three times a large width cannot overflow.
    if (!pixels || width <= 0 || height <= 0 || bytesPerLine < 3 * std::int64_t{width})
        return;
    static const unsigned char blackWhite[] = {0, 0, 0, 255, 255, 255};
    const std::unique_ptr<PaletteOctreeNode> palette = buildPaletteOctree(blackWhite, 2);
    for (int y = 0; y < height; ++y) {
        if (job) {
            job->throwIfCancelled();
            job->progress(double(y) / double(height));
        }
        unsigned char *row = pixels + static_cast<size_t>(y) * bytesPerLine;
        unsigned char *below = y + 1 < height ? row + bytesPerLine : nullptr;
        for (int x = 0; x < width; ++x) {
            unsigned char *p = row + 3 * x;
            const int index = nearestPaletteIndex(*palette, p[0], p[1], p[2]);
            // The index becomes a byte offset into blackWhite, 0 or 3; the bound keeps a lookup
            // without result from giving a negative offset.
            const int chosen = 3 * std::max(index, 0);
            for (int c = 0; c < 3; ++c) {
                // The error has to be taken before the channel is overwritten, and the channel
                // already includes shares from earlier pixels. In an even grey of 100 the first
                // pixel turns black with error 100, its right neighbour rises to 143 and turns
                // white with error -112.
                const int error = p[c] - blackWhite[chosen + c];
                p[c] = blackWhite[chosen + c];
                if (x + 1 < width)
                    spread(p + 3 + c, error, 7);
                if (!below)
                    continue;
                if (x > 0)
                    spread(below + 3 * (x - 1) + c, error, 3);
                spread(below + 3 * x + c, error, 5);
                if (x + 1 < width)
                    spread(below + 3 * (x + 1) + c, error, 1);
            }
        }
    }
}

bool scaleImageToPitch(QImage &picture, float pitch, float width, float height)
{
    if (picture.isNull() || !std::isfinite(pitch) || !std::isfinite(width) ||
        !std::isfinite(height) || pitch <= 0.0f || width <= 0.0f || height <= 0.0f)
        return false;
    const float columnsF = std::round(width / pitch);
    const float rowsF = std::round(height / pitch);
    // Checked as floats: the quotient may be past any integer.
    if (!(columnsF >= 1.0f && rowsF >= 1.0f) ||
        static_cast<double>(columnsF) * static_cast<double>(rowsF) >
            static_cast<double>(kMaxRasterPixels))
        return false;
    // Both counts are at least 1 and their product is at most kMaxRasterPixels, so each fits an
    // int.
    const int columns = static_cast<int>(columnsF);
    const int rows = static_cast<int>(rowsF);
    const QImage scaled =
        picture.scaled(columns, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    picture = scaled.convertToFormat(QImage::Format_RGBA8888);
    return true;
}

void ditherImage(QImage &picture, JobContext *job)
{
    if (picture.isNull())
        return;
    const QImage alpha = picture.convertToFormat(QImage::Format_RGBA8888);
    // RGB888 has no alpha, hence the separate copy. Its rows are padded to four bytes (3 pixels
    // take 12 bytes, not 9), so the dithering is given the real row length.
    QImage rgb = alpha.convertToFormat(QImage::Format_RGB888);
    floydSteinbergDither(rgb.bits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), job);
    QImage out = rgb.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        const uchar *a = alpha.constScanLine(y);
        uchar *p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            p[4 * x + 3] = a[4 * x + 3];
    }
    picture = out;
}

QImage invertedCopy(const QImage &picture)
{
    // The conversion may share its pixels with the picture; the non-const scanLine detaches the
    // copy first, so the argument stays unchanged.
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar *p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uchar>(255 - p[c]);
    }
    return out;
}

} // namespace cam
