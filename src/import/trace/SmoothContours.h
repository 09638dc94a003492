#pragma once

// Smooth, statistically meaningful contours of a picture as sub-pixel
// polylines: edge chains of the smoothed image are fitted with lines and
// circular arcs, and a run is kept when the image on one side of its
// primitive is significantly brighter than on the other (rank-sum test
// against a number-of-false-alarms bound). Any thread; errors throw
// EdgeDetectionError.

#include "EdgeChains.h"

#include <QList>
#include <QPolygonF>

#include <vector>

class QImage;
class QSize;

struct EdgePrimitive
{
    enum class Kind { Line, Arc };
    Kind kind = Kind::Line;
    // Line: unit normal (a, b), offset c, longitudinal offset c2, length.
    double a = 0.0, b = 0.0, c = 0.0, c2 = 0.0;
    // Arc: centre, radius, start angle, span in [0, 2 pi], orientation +1/-1.
    double cx = 0.0, cy = 0.0, radius = 0.0, startAngle = 0.0, span = 0.0;
    int orientation = 1;
    double length = 0.0;
    // Pixel box: x0, y0 inclusive, x1, y1 exclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct RegionSample
{
    double value = 0.0;
    double distance = 0.0;
    int side = 1;
};

// sqrt(1 - exp(-x^2 (4/pi + a x^2) / (1 + a x^2))), odd in x.
double erfApprox(double x);

// Fits a line or, when the middle point is off the chord, the arc through
// the first, middle and last points of chain points i..j; false when the
// ends coincide or a point is farther than tolerance from the primitive.
bool fitChainPrimitive(EdgePrimitive &primitive, const double *x, const double *y, int i, int j,
                       double tolerance, double margin, int X, int Y);

// Pixels of the primitive's box within halfWidth of it, side 1 or 2, with the
// difference image's value (side 1 raised by shift * 0.616793), sorted.
std::vector<RegionSample> collectRegionSamples(const EdgePrimitive &primitive, double halfWidth,
                                               double shift, const double *difference, int X,
                                               int Y);

// log10 of the number of false alarms of the band of width w (inner
// diameter q excluded) around the primitive.
double logNfa(int X, int Y, const EdgePrimitive &primitive, double width,
              const std::vector<RegionSample> &samples, int testCount, int innerDiameter);

// The detector on an X * Y grey image: the accepted runs of every chain.
EdgeChainList detectSmoothContours(const double *image, int X, int Y, double shift,
                                   double sigmaRatio, double sigma, double widthRatio,
                                   double baseWidth);

// The detector on a picture (grey by luminance): one polygon per curve,
// x = column, y = row.
QList<QPolygonF> smoothContoursOfImage(const QImage &image, double shift, double sigmaRatio,
                                       double sigma, double widthRatio, double baseWidth);

// A grey picture of the input's size with the contours drawn white and
// anti-aliased on black; close joins the ends of curves less than 50 pixels
// apart.
QImage drawSmoothContours(const QImage &input, bool close, double shift);
// The drawing of drawSmoothContours for given curves.
QImage drawContourCurves(const QSize &size, const QList<QPolygonF> &curves, bool close);
