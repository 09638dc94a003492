#pragma once

// The narrowest copper isolation gap of a board side: the shortest distance, measured through
// the area to be milled, from a copper edge to another copper feature or to the board
// outline. Gaps wider than a maximum relevant width are not searched. Per-contour mode keeps
// each copper contour's narrowest gap; trigger mode stops at the first gap below the trigger.
// Plain values in millimetres; any thread.

#include "PcbCopperNesting.h"

#include <geometry/ClipTypes.h>

#include <QString>

#include <atomic>
#include <cstdint>

class JobContext;

struct PcbClearanceResult
{
    bool ok = false;
    double minimumWidth = 0.0;
    double widestContourMinimum = 0.0;
    double maximumRelevantWidth = 0.0;
    double triggerWidth = 0.0;
    bool noGapBelowMaximum = false;
    bool someContourClear = false;
    bool triggerHit = false;
    Clip::PointD minimumLocation;
    Clip::PointD widestContourLocation;
    std::int32_t copperContourCount = 0;
    std::int32_t outlineContourCount = 0;
    QString message;
};

// How candidate edges are found: the plain sweep over the edges sorted by minX from the
// first one, with every chord sample asked of every region contour; or only the edges passing
// through a cell of a grid over the edges within the width of the measured edge, taken in
// list order, each per-contour scan starting at its contour's narrowest gap so far, and the
// chord samples asked of a containment index. Both accept the same candidates in the same
// order and give the same answers; the sweep is kept as the reference.
enum class PcbGapSearch
{
    Sweep,
    Indexed,
};

// Checks side (1 or 2), the maximum (finite, above 0.001) and the trigger (finite, not
// negative, below the maximum); false with the user's text in message.
bool validateClearanceRequest(int side, double maximumRelevantWidth, double triggerWidth,
                              QString &message);

// The search over read contours: copper (the side's copper region) and outline (the board).
// Fills the result's widths, locations and flags; ok false with the user's text when there is
// no clearance region or nothing could be measured. Counts are the caller's.
PcbClearanceResult measureCopperClearance(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                          int side, double maximumRelevantWidth,
                                          double triggerWidth,
                                          PcbGapSearch search = PcbGapSearch::Indexed);
// The same with progress and Stop through job: a stop ends the search with JobCancelled
// within a few hundred edges.
PcbClearanceResult measureCopperClearance(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                          int side, double maximumRelevantWidth,
                                          double triggerWidth, JobContext &job,
                                          PcbGapSearch search = PcbGapSearch::Indexed);
// The same over a side's copper region, whose nets come from the nesting its merge found
// when it has one.
PcbClearanceResult measureCopperRegionClearance(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                double maximumRelevantWidth,
                                                double triggerWidth,
                                                PcbGapSearch search = PcbGapSearch::Indexed);
// With a trigger, the search's runs of edges go on the shared workers, or, while sideBySide
// (when given) is false, one after another on the calling thread: a search begun beside
// other work leaves the workers to it until its answer is awaited.
PcbClearanceResult measureCopperRegionClearance(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                double maximumRelevantWidth, double triggerWidth,
                                                JobContext &job,
                                                PcbGapSearch search = PcbGapSearch::Indexed,
                                                const std::atomic<bool> *sideBySide = nullptr);

// Per-contour mode over copper C, outline O and the clearance region R = O - C.
bool measureContourClearances(const Clip::PathsD &copper, const Clip::PathsD &outline,
                              const Clip::PathsD &region, double maximumRelevantWidth,
                              double &minimumWidth, Clip::PointD &minimumLocation,
                              double &widestContourMinimum, Clip::PointD &widestContourLocation,
                              bool &noGapBelowMaximum, bool &someContourClear,
                              PcbGapSearch search = PcbGapSearch::Indexed);
bool measureContourClearances(const Clip::PathsD &copper, const Clip::PathsD &outline,
                              const Clip::PathsD &region, double maximumRelevantWidth,
                              double &minimumWidth, Clip::PointD &minimumLocation,
                              double &widestContourMinimum, Clip::PointD &widestContourLocation,
                              bool &noGapBelowMaximum, bool &someContourClear, JobContext &job,
                              PcbGapSearch search = PcbGapSearch::Indexed);

// The user's texts of the analyses that name a side or a width.
QString pcbClearanceNoSideText();
QString pcbClearanceNoCopperText(int side);
QString pcbClearanceNoOutlineText(int side);
QString pcbNoClearanceRegionText(int side);
