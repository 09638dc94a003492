#pragma once

// Curve helpers of the picture module: a Catmull-Rom sampler and a closed-curve smoother for
// point lists, and the Canny edges of a picture as contours and as a painter path. Any thread.

#include <glm/vec2.hpp>

#include <QList>
#include <QPolygon>

#include <vector>

class QImage;
class QPainterPath;

// The chordal Catmull-Rom curve through points 1 .. n-2, segment by segment:
// ten or eleven samples from each inner point towards the next (knots at the chord lengths,
// the parameter stepped by a tenth of the segment's and accumulated), each floored to whole
// units. Fewer than four points give the single point (0, 0). A segment with a zero chord in
// its four points gives no samples.
std::vector<glm::dvec2> catmullRomSample(std::vector<glm::dvec2> points);

// A closed loop through the points, each span a cubic Bézier with control points a sixth of
// the neighbours' difference times the tension away from its ends (tension 1 is Catmull-Rom):
// 20 samples per span from t = 0 in steps of 0.05, so 20 n points passing through every input
// point. Points are lists of floats of one common length; empty when they differ or when
// there are none.
std::vector<std::vector<float>> smoothClosedCurve(std::vector<std::vector<float>> points,
                                                  float tension);

// One point of the cubic Bézier P0..P3 at t, per component in single precision; as many
// components as P0 (missing ones of the others count as 0).
std::vector<float> cubicBezierPoint(const std::vector<float> &p0, const std::vector<float> &p1,
                                    const std::vector<float> &p2, const std::vector<float> &p3,
                                    float t);

// The Canny edges of the picture's grey (aperture 3, L1 gradient, hysteresis between the
// thresholds) traced into contours of pixel positions (x column, y row from the top). None for
// a null picture or one above 2^26 pixels.
QList<QPolygon> cannyEdgeContours(const QImage &picture, double lowThreshold, double highThreshold);

// The edge contours as unclosed polygons in a path, each pixel (x, y) at
// ((x - C / 2) width / C, (y - R / 2) width / C) for C columns and R rows (whole halves): the
// picture scaled to the width about its centre. Empty without edges.
QPainterPath edgeContourPath(const QImage &picture, double lowThreshold, double highThreshold,
                             float width);
