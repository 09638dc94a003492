#pragma once

// The repairs the pages make to a board's machining plan before it is generated: the manual
// outline selection checked against the project's layers, and the copper tool choices dropped
// when the outline they were chosen for changed. Plain values; GUI thread (the document
// carries no lock).

#include <project/PcbProjectState.h>

#include <QString>

class ProjectData;

// The driver's refusal of a plan without any enabled process.
QString pcbNoEnabledProcessText();

// Every copper strategy forgets its tools: they were chosen for an outline that is gone.
// True when a strategy changed.
bool pcbResetCopperToolChoices(PcbProjectState &state);

// The outline references of a writable board against the project's layers: those that still
// name a layer are trusted again, those that name none are dropped. True when a reference
// was dropped (the document changed); a read-only or non-board project is left alone.
bool pcbRepairOutlineSelection(ProjectData &project);
