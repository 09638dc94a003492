#pragma once

// One closed board-outline contour from the segments of a picked line object: the segment
// ends welded within 0.01 mm, one unbranched loop walked in order, its height and signed
// area. Plain values in world millimetres; any thread.

#include <pcb/PcbAutoAlignment.h>

#include <QString>

#include <cstddef>
#include <vector>

struct PcbContourPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct PcbSelectedContour
{
    // Walk order; the polygon closes from the last point back to the first, not repeated.
    std::vector<PcbContourPoint> points;
    // The highest world Z of the loop's segment ends; 0 when not finite.
    double z = 0.0;
    // Positive for counter-clockwise order.
    double signedArea = 0.0;
};

// Two points are one vertex at a squared XY distance of at most this (0.01 mm).
inline constexpr double kPcbContourWeldSquared = 0.0001;

double squaredDistance(const PcbContourPoint &a, const PcbContourPoint &b);

// Half the shoelace sum; 0 for no points.
double contourSignedArea(const std::vector<PcbContourPoint> &points);

// The first listed point within the weld distance, else the point appended; its index.
std::size_t findOrAppendContourVertex(std::vector<PcbContourPoint> &vertices,
                                      const PcbContourPoint &point);

// The contour of separate line segments (every two consecutive x, y, z vertices in xyz form
// one) placed by the world matrix. On false the contour is empty and message, when given,
// holds the user's text of the first check that failed.
bool pcbClosedContourFromSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                                  PcbSelectedContour &contour, QString *message);

// The user's text for an object that is not drawn as separate line segments.
QString pcbContourNotLinesText();
