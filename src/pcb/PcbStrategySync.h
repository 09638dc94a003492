#pragma once

// Brings a board side's strategies in step with what is mapped, before its strategy page is
// shown: one layer strategy per process with ready layers (those whose layers went are
// switched off), the solder mask taken from mask layers or else from copper pads, missing
// tools filled from the recommendations, the side's drill groups rebuilt from the drill
// objects and the dowel pins, and copper tools chosen for an outline that is no longer usable
// dropped. A read-only document is left exactly as it is. GUI thread.

#include "PcbDrillToolEntries.h"
#include "PcbHoleGroups.h"

#include <QString>

class PcbOutlineServices;
class ProjectData;
struct PcbOutlineSideStatus;
struct PcbToolLibrary;

struct PcbStrategySyncResult
{
    // The document changed: the project is to be marked modified.
    bool changed = false;
    // Hole meshes dropped as copies of holes seen before.
    int duplicateRoundHoles = 0;
    int duplicateSlots = 0;
};

// side 1 Top or 2 Bottom; 0 does nothing. holeMeshes finds the line meshes of a hole for
// the duplicate test (unset: no hole is compared). invalidate is told of the operations whose
// holes the rebuilt groups changed.
PcbStrategySyncResult pcbSynchronizeStrategies(ProjectData &project, int side,
                                               PcbOutlineServices &outline,
                                               const PcbToolLibrary &library,
                                               const PcbHoleMeshResolver &holeMeshes,
                                               const PcbDrillInvalidation &invalidate = {});

// The side's drill groups, built from the drill layers and pins as the page would; other
// sides' groups are not touched. Read-only or without a drill strategy: false, unchanged.
// Groups equal to the stored ones but for their references' trust state are no change and
// the stored ones stay, so a board reopened (its references not trusted yet) is not changed
// by showing its page.
bool pcbStoreSideDrillGroups(PcbProjectState &state, int side, QList<PcbDrillGroup> groups);

// The copper analysis may run: the outline is a mapped single line, or set and not guessed.
bool pcbCopperOutlineUsable(const PcbProjectState &state, PcbOutlineServices &outline);
// The same rule on the status of the effective outline side, already read.
bool pcbCopperOutlineUsable(const PcbOutlineSideStatus &effectiveSide);

// The copper analysis of a side is due: a writable board whose copper strategy is switched
// on, has files and no tools yet, with a usable outline.
bool pcbCopperAnalysisDue(const PcbProjectState &state, int side, PcbOutlineServices &outline);
// Stores the recommended tools when nothing the analysis started from changed meanwhile:
// the same strategy, still on, with the same files and parameters, still without tools, and
// the outline still usable. The analysis's warning, when given, is kept with the tools (see
// pcbSetCopperToolNote). True when stored.
bool pcbStoreCopperAnalysis(PcbProjectState &state, int side, const PcbLayerStrategy &snapshot,
                            const QStringList &toolIds, PcbOutlineServices &outline,
                            const QString &warning = QString());
