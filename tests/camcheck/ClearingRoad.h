#pragma once

// An offset pocket on a DXF drawing, taken along the window's road: the drawing imported, the
// operation calculated on its job and exported, the program read back by rs274 (else by the
// tests' own interpreter). What the crescent and the corner checks hold against Boost.Geometry.

#include "DrawingCase.h"
#include "SweptCheck.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace camcheck {

// Below the writer's rounding twice over.
constexpr double kTinyFeed = 0.01;

// The widest uncovered piece allowed. Its measure, twice the area over the perimeter, reads
// a thin cusp at about half its height: a cusp kTolerance high reads half of that.
constexpr double kWidestCusp = kTolerance / 2.0;

// The cutting moves at the final depth, each run of moves one line: Boost buffers a few long
// lines far faster than their thousands of segments apart.
bgref::Lines finalRuns(const Program &program, double lowest);

// The program's lines whose feed runs less than kTinyFeed across (arcs by their chords), but
// does run: plunges and lifts straight down or up are not counted.
std::string tinyFeeds(const Program &program);

// What the discs of that radius along the final depth's runs leave of the fill's reach.
Region uncoveredReach(const Program &program, const Region &fill, double radius, double lowest);

struct Clearing
{
    const char *name;
    double tool;     // diameter of the end mill
    double stepOver; // percent of it
    bool arcFitting = false;
    void (*strategy)(Paths &) = pocketOffset;
};

class ClearingCheck : public DrawingCheck
{
protected:
    // Writes the DXF into the case's directory and returns its path.
    QString writeDrawing(const QByteArray &dxf);
    // The offset pocket of all the shapes imported from the drawing at path, as exported and
    // read back. A copy of the program goes to $CAMCHECK_KEEP when set. With answer given, the
    // job's answer goes there and a refusal exports nothing; without, the job must calculate.
    Program clearOnTheRoad(const QString &path, const Clearing &c,
                           std::int32_t *answer = nullptr);
};

} // namespace camcheck
