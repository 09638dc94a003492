#pragma once

#include <QList>
#include <QPolygonF>

#include <functional>
#include <vector>

class QImage;

// One traced outline and its holes, in image pixels: x along the columns, y
// down the rows, pixel (x, y) covering the unit square from its index. The
// first point is not repeated at the end.
struct TracedShape
{
    QPolygonF outline;
    QList<QPolygonF> holes;
};

// A one-bit picture in potrace's layout: wordsPerLine machine words per line,
// the leftmost pixel of a word in its most significant bit, line y being
// image row y.
struct TraceBitmap
{
    int width = 0;
    int height = 0;
    int wordsPerLine = 0;
    std::vector<unsigned long> words;

    bool pixel(int x, int y) const;
};

// Pixels whose mean of red, green and blue (integer division) is at most
// threshold are set. Any image format; alpha is ignored.
TraceBitmap toPotraceBitmap(const QImage &image, int threshold);

// Fraction done, 0..1; it may throw (a job's cancel) to stop the tracing.
using TraceProgress = std::function<void(double)>;

// Traces dark areas of a picture into outlines with holes, potrace's way (fewest straight
// segments within half a pixel, corners rounded by Béziers) but in time linear in the
// picture's size. A short-lived value: configure, trace, read the shapes. Any thread.
class BitmapTracer
{
public:
    BitmapTracer() = default;

    void setThreshold(int value) { threshold = value; }
    void setAlphaMax(double value) { alphaMax = value; }
    // Potrace's tolerance for merging curves; curves are not merged here, so it changes
    // nothing. Kept for callers that pass potrace's settings.
    void setOptTolerance(double) {}

    // Replaces the shapes and returns true; an exception from progress stops the tracing and
    // leaves the previous shapes. Positive areas inside holes are shapes of their own.
    bool trace(const QImage &image, const TraceProgress &progress = TraceProgress());
    QList<TracedShape> shapes() const { return tracedShapes; }
    // Every outline and hole as one polygon: a shape's outline, then its holes, then the next
    // shape.
    QList<QPolygonF> contours() const;

private:
    double alphaMax = 1.0;
    int turdSize = 2;
    int threshold = 64;
    int samplesPerSegment = 4;
    QList<TracedShape> tracedShapes;
};

// Every outline and hole of the traced picture as one polygon: a shape's
// outline, then its holes, then the next shape. Empty when tracing failed.
QList<QPolygonF> traceImageContours(const QImage &image, float threshold, float alphaMax,
                                    float optTolerance);
