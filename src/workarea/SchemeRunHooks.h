#pragma once

#include "TopClearancePlan.h"

#include <project/FaceSelection.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Paths;

// What a guided project's kind adds to the scheme run.
struct SchemeRunHooks
{
    // False: the record is refused as a failing item. Unset: every record is taken.
    std::function<bool(Paths *)> accept;
    // Takes the generated records (then owned by it) instead of the face; false fails
    // the run. Unset: they replace the current face's operations.
    std::function<bool(const QList<Paths *> &)> commit;
    // Shown instead of the plain failure when there are no records.
    QString emptyReason;
    // Told once the records are handed over; empty: nothing to tell.
    QString doneNotice;
    // A 3D milling run: its 3D contours cut along outlines made from their bodies, and the
    // hole contours of a Pocket Rough item are made once for its bodies.
    bool contoursFromBodies = false;
    // The scheme item a record came from; -1 when none.
    std::function<int(const Paths *)> itemIndex;
    // The contour meshes of the bodies' small through holes (hidden, owned by the caller
    // of the run); none when they cannot all be made. Unset: none.
    std::function<std::vector<std::string>(const std::vector<std::string> &)>
        smallHoleContours;
    // The step (operation type, variant) of the scheme that made a record; false when
    // none did. Unset: no record has one, so none is cleared above its models first.
    std::function<bool(const Paths *, int &, bool &)> stepOf;
    // The top-clearance plan of the bodies, limited to the faces when any are given.
    std::function<TopClearancePlan(const std::vector<std::string> &,
                                   const FaceSelectionMap &)>
        planTopClearance;
    // The plan's outer contours at the clearance height (owned by the caller of the run).
    std::function<std::vector<std::string>(const TopClearancePlan &)> topClearanceContours;
    // The library's tool for a clearance of the depth (mm) over the bodies.
    std::function<TopClearanceToolResult(const QString &, const std::vector<std::string> &,
                                         double)>
        topClearanceTool;
    // The bodies of the meshes; false when a mesh has none.
    std::function<bool(const std::vector<std::string> &, std::vector<std::string> &)>
        bodyIdsOfMeshes;
    // How deep below the work origin the bodies of the meshes reach, no deeper than the
    // stock's bottom; false when that is not known.
    std::function<bool(const std::vector<std::string> &, double &)> bodiesBottomDepth;
    // True for a record that may find nothing to machine: it is then left out and the
    // run goes on. Unset: every record must make its toolpath.
    std::function<bool(const Paths *)> mayFindNothing;
    // Numbers the records' tools once the run has given every record its tools.
    std::function<void(const QList<Paths *> &)> numberTools;
    // A failing item keeps the toolpaths made before it: the records are handed over all
    // the same, the failed one marked failed and those after it not calculated, so the
    // user can export what was made and mend the rest. Only for runs without `commit`.
    bool keepMadeOnFailure = false;
};

// How a scheme run ended.
struct SchemeRunResult
{
    // 0 or the failing answer.
    std::int32_t answer = 0;
    // The failing item's index among the records given; -1 when no item is to blame.
    int failedIndex = -1;
    // How many made toolpaths a failed run handed over (0 when it rolled back or succeeded).
    int keptToolpaths = 0;
};
