#pragma once

// Whether a board's machining plan may be generated, and the repairs the pages make to the
// plan before it is: the manual outline selection checked against the project's layers, and
// the copper tool choices dropped when the outline they were chosen for changed. Plain
// values; GUI thread (the document carries no lock).

#include <project/PcbProjectState.h>

#include <QString>

class ProjectData;
struct PcbOutlineSideStatus;

// The effective outline side's status, when there is one, is passed in: a double-line outline
// whose centre cannot be built stops the plan before any process. side and process name
// where the plan failed (0 when nothing names them); 4 is the drill process.
bool pcbValidateGenerationPlan(const PcbProjectState &state,
                               const PcbOutlineSideStatus *outlineStatus, QString *message,
                               int *side = nullptr, int *process = nullptr);
// The processes the plan would machine: a ready layer switched on, an enabled layer strategy
// or an outline switched on to be cut.
bool pcbPlanHasEnabledProcess(const PcbProjectState &state);
QString pcbNoEnabledProcessText();

// Every copper strategy forgets its tools: they were chosen for an outline that is gone.
// True when a strategy changed.
bool pcbResetCopperToolChoices(PcbProjectState &state);

// The outline references of a writable board against the project's layers: those that still
// name a layer are trusted again, those that name none are dropped. True when a reference
// was dropped (the document changed); a read-only or non-board project is left alone.
bool pcbRepairOutlineSelection(ProjectData &project);
