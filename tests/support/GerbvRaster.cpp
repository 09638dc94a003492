/*
 * Compares filled outlines with the picture gerbv draws of the same window. gerbvPicture runs the
 * external program and loads its PNG; compareWithPicture takes the pixel size from that image, has
 * fillSets rasterise the segment sets on the same grid, and counts the pixels where the two
 * disagree. Both rasters run from the top, with row 0 at maxY, and window coordinates are in
 * millimetres.
 */
#include "support/GerbvRaster.h"

#include <support/Wait.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace fenrik::test {

// Bytes, not bits: a bit vector cost most of a comparison.
std::vector<unsigned char> fillSets(const std::vector<SegmentSet> &sets, const RasterWindow &window,
                                    double pixel, int width, int height)
{
    std::vector<unsigned char> filled(std::size_t(width) * std::size_t(height), 0);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(height));
    // Each set is filled by the even-odd rule on its own and then added to the shared raster, so a
    // hole works within its set and overlapping sets stay filled.
    for (const SegmentSet &set : sets) {
        for (std::vector<double> &row : rows)
            row.clear();
        // Each segment adds its crossing to the rows whose centre line it spans.
        for (std::size_t k = 0; k + 1 < set.size(); k += 2) {
            const glm::vec2 &a = set[k];
            const glm::vec2 &b = set[k + 1];
            // A horizontal segment crosses no centre line, and b.y - a.y, the divisor below, would
            // be zero.
            if (a.y == b.y)
                continue;
            const double low = std::min(a.y, b.y);
            const double high = std::max(a.y, b.y);
            // Row r's centre: maxY - (r + 0.5) * pixel, crossed when low < y <= high.
            const int first = std::max(0, int(std::ceil((window.maxY - high) / pixel - 0.5)));
            const int last =
                std::min(height - 1, int(std::floor((window.maxY - low) / pixel - 0.5)));
            // The rounded range lists candidates: with maxY 10 and pixel 1, a segment from y 7.2
            // to 9 gives rows 1 and 2, centres 8.5 and 7.5. The test inside decides. An end
            // exactly on the centre line counts as below it, so where an outline passes through
            // the line at a vertex, its two segments add one crossing, not two.
            for (int r = first; r <= last; ++r) {
                const double y = window.maxY - (r + 0.5) * pixel;
                if ((a.y > y) != (b.y > y))
                    rows[std::size_t(r)].push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        for (int row = 0; row < height; ++row) {
            std::vector<double> &crossings = rows[std::size_t(row)];
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                // Fills the pixels whose centres lie between the pair of crossings: 2.3 and 5.6
                // with minX 0 and pixel 1 give columns 2 to 5. A span that holds no centre gives
                // from > to and fills nothing.
                const int from =
                    std::max(0, int(std::ceil((crossings[k] - window.minX) / pixel - 0.5)));
                const int to = std::min(
                    width - 1, int(std::floor((crossings[k + 1] - window.minX) / pixel - 0.5)));
                if (from <= to)
                    std::fill_n(filled.data() + std::size_t(row) * std::size_t(width) + std::size_t(from),
                                to - from + 1, static_cast<unsigned char>(1));
            }
        }
    }
    return filled;
}

// gerbv's picture of the file over the window, white on black; none when gerbv is missing or
// fails (why in *error).
std::optional<QImage> gerbvPicture(const QString &file, const RasterWindow &window, int dpi,
                                   QString *error)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    if (gerbv.isEmpty()) {
        *error = QStringLiteral("gerbv is not installed");
        return std::nullopt;
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("layer.png"));
    const double inch = 25.4;
    QProcess process;
    // gerbv takes inches, the window is in millimetres: 25.4 mm at 600 dpi comes to 600 pixels.
    process.start(gerbv,
                  {QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("--dpi=%1").arg(dpi),
                   QStringLiteral("--origin=%1x%2")
                       .arg(window.minX / inch, 0, 'f', 6)
                       .arg(window.minY / inch, 0, 'f', 6),
                   QStringLiteral("--window_inch=%1x%2")
                       .arg((window.maxX - window.minX) / inch, 0, 'f', 6)
                       .arg((window.maxY - window.minY) / inch, 0, 'f', 6),
                   QStringLiteral("--border=0"), QStringLiteral("--background=#000000"),
                   QStringLiteral("--foreground=#FFFFFFFF"), QStringLiteral("-o"), png, file});
    if (!process.waitForFinished(guardMs(120000)) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return std::nullopt;
    }
    // Loaded into memory here, since dir removes the PNG on return.
    QImage image(png);
    if (image.isNull()) {
        *error = QStringLiteral("gerbv wrote no picture");
        return std::nullopt;
    }
    return image;
}

// Our sets against gerbv's picture of the same window, shifted by (dx, dy) mm (0 for the
// comparison itself; a shift shows the comparison sees a misplaced drawing).
RasterDifference compareWithPicture(const QImage &image, const std::vector<SegmentSet> &sets,
                                    const RasterWindow &window, double dx, double dy)
{
    const double pixel = (window.maxX - window.minX) / image.width();
    // Moving the window by -dx, -dy moves the drawing by +dx, +dy within the picture.
    const RasterWindow shifted{window.minX - dx, window.minY - dy, window.maxX - dx,
                               window.maxY - dy};
    const std::vector<unsigned char> ours =
        fillSets(sets, shifted, pixel, image.width(), image.height());
    // Makes a pixel one QRgb, as the cast of the scan line requires.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    RasterDifference result;
    result.pixels = static_cast<long long>(image.width()) * image.height();
    for (int row = 0; row < argb.height(); ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(row));
        const unsigned char *mine = ours.data() + std::size_t(row) * std::size_t(argb.width());
        for (int column = 0; column < argb.width(); ++column) {
            // Grey 128 and up counts as drawn, which settles any half-tone edge pixels.
            const int theirs = qGray(line[column]) > 127 ? 1 : 0;
            result.theirs += theirs;
            result.ours += mine[column];
            result.differing += theirs != mine[column] ? 1 : 0;
        }
    }
    return result;
}

} // namespace fenrik::test
