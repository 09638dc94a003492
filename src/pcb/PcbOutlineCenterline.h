#pragma once

// The board outline midway between two nested closed lines drawn a cut's width apart: their
// spacing measured along both, checked for evenness, the outer line offset inward by half of
// it and the result checked to run midway. Plain values in world millimetres; any thread.

#include "PcbOutlineContour.h"

#include <project/PcbProjectState.h>

#include <QString>
#include <QStringList>

#include <vector>

double contourPerimeter(const std::vector<PcbContourPoint> &points);
// max(64, min(512, ceil(2 x perimeter))) points spaced evenly along the closed contour from
// its first point; none for a contour without length.
std::vector<PcbContourPoint> sampleContour(const std::vector<PcbContourPoint> &points);
double distanceToSegment(const PcbContourPoint &p, const PcbContourPoint &a,
                         const PcbContourPoint &b);
// The largest finite double for no contour.
double distanceToContour(const PcbContourPoint &p, const std::vector<PcbContourPoint> &contour);
// Even-odd crossing rule.
bool isPointInContour(const PcbContourPoint &p, const std::vector<PcbContourPoint> &contour);
std::vector<double> contourSpacingSamples(const std::vector<PcbContourPoint> &from,
                                          const std::vector<PcbContourPoint> &to);
// The middle value, the mean of the two middle ones for an even count; 0 for none.
double medianOf(std::vector<double> values);
bool pointsCoincide(const PcbContourPoint &a, const PcbContourPoint &b);

struct PcbCenterline
{
    // Runs the way the outer contour does; not closed by a repeated point.
    std::vector<PcbContourPoint> points;
    double spacing = 0.0;
    // Which of the two was the outer one (0 or 1).
    int outer = 0;
};

// The centreline of the two contours; on false message holds the user's text of the check
// that failed.
bool pcbCenterlineBetween(const PcbSelectedContour &first, const PcbSelectedContour &second,
                          PcbCenterline &centre, QString *message);

// Whether two contours are the two lines of one double-line outline: nested, and spaced
// evenly by at least 0.01 and at most 5 % of the outer box's smaller side.
bool isParallelContourPair(const PcbOutlineContour &a, const PcbOutlineContour &b);

struct PcbNamedContour
{
    PcbOutlineContour contour;
    QString meshUuid;
};

struct PcbOutlineDetection
{
    bool found = false;
    PcbContourMode contourMode = PcbContourMode::SingleLine;
    // The outer contour's mesh, then its partner's for a double line.
    QStringList meshUuids;
};

// The outline among the lone contours of a layer's meshes: the largest, single, or double
// with its one parallel partner; nothing when it has two partners.
PcbOutlineDetection pcbDetectOutline(std::vector<PcbNamedContour> contours);

// "A centerline was generated between the two selected contours (spacing %1 mm)."
QString pcbCenterlineMadeText(double spacing);
