#pragma once

// One closed board-outline contour from the segments of a picked line object: the segment
// ends welded within 0.01 mm, one unbranched loop walked in order, its height and signed
// area. Plain values in world millimetres; any thread.

#include "PcbAutoAlignment.h"

#include <QString>

#include <cstddef>
#include <cstdint>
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

// One closed polygon of a line mesh with its measures; segmentIndices are the first vertex
// indices of the mesh's segments that form it, in the order they were gathered.
struct PcbOutlineContour
{
    std::vector<PcbContourPoint> points;
    std::vector<std::uint64_t> segmentIndices;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double signedArea = 0.0;
    double perimeter = 0.0;

    // The same closed line within 0.01 mm, by box, length, area and every point. Symmetric.
    static bool matches(const PcbOutlineContour &a, const PcbOutlineContour &b);
};

// Box, area and perimeter from the points; nothing for none.
void computeContourMetrics(PcbOutlineContour &contour);

// Every simple closed loop of the segments (ends welded within 0.01 on a grid), in the order
// of their first segments; empty for fewer than 6 vertices or an odd count.
std::vector<PcbOutlineContour> pcbClosedContours(const std::vector<float> &xyz,
                                                 const PcbPlacementMatrix &world);

// The user's text for an object that is not drawn as separate line segments.
QString pcbContourNotLinesText();
