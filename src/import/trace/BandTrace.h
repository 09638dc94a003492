#pragma once

// Tracing the pixels of a grey band of a picture into line segments in model millimetres: the
// heavy part of the picture trace, away from the view. Any thread.

#include <QImage>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class JobContext;
class QPolygonF;

// The largest picture a trace takes, in pixels.
inline constexpr std::int64_t kMaxTracePixels = std::int64_t{1} << 26;

// A trace request: the band [cutOff, threshold] of grey levels (inclusive, 0..255 each; an
// empty band when cutOff > threshold), the tracer's corner smoothness (0 keeps every corner,
// 4/3 rounds all) and its curve optimisation tolerance in pixels.
struct BandTraceSettings
{
    double cutOff = 0.0;
    double threshold = 128.0;
    double smoothness = 1.0;
    double optimize = 0.0;
};

// Every traced outline as its segments, points 2k and 2k + 1 being the ends of segment k, with
// z = 0; outlines in the tracer's order (a shape's outer outline, then its holes).
struct BandTraceLines
{
    std::vector<std::vector<glm::vec3>> chains;

    bool empty() const { return chains.empty(); }
};

// Throws std::invalid_argument with an English text naming the value when a setting is not a
// finite number in its range.
void checkBandTraceSettings(const BandTraceSettings &settings);

// The tracer's input for the band: black where cutOff <= grey <= threshold, white elsewhere,
// as Format_Grayscale8 of the picture's size. Grey is luma, trunc(0.299 R + 0.587 G + 0.114 B).
QImage bandMask(const QImage &picture, int cutOff, int threshold);

// A point of the picture (x along the columns, y down the rows, pixel corners at whole
// numbers) in model millimetres: 0.1 mm per pixel about the picture's centre, y up, as the
// image mesh's rectangle shows the picture.
glm::vec2 tracePointToModel(double x, double y, int columns, int rows);

// The segments of one traced outline appended to out at height z: one per pair of neighbours
// and a closing one unless the first and last points are equal. Nothing for fewer than two
// points.
void appendOutlineSegments(std::vector<glm::vec3> &out, const QPolygonF &outline, int columns,
                           int rows, float z);

// The band of the picture (top row first) traced into outlines. Throws std::invalid_argument
// for settings out of range or a picture above kMaxTracePixels, and JobCancelled when the
// context is cancelled; progress goes to the context. A null picture gives no outlines.
BandTraceLines traceBandLines(const QImage &picture, const BandTraceSettings &settings,
                              JobContext &context);
