#pragma once

// The copper isolation of a board side before its pocket is made: the strategy's tools found
// in the library in the order they cut (widest first), and whether the strategy can be
// generated at all (side, tools, depth, copper geometry and a board outline). GUI thread only.

#include "../PcbOperationRecords.h"

#include <project/Tool.h>

#include <QList>
#include <QString>

struct PcbLayerStrategy;

// Copies of the library tools of the strategy's "copperToolIds" (or its toolId alone),
// ordered by cutting diameter from the widest, tools of equal diameter in the order of their
// ids; blank ids after the first are passed over. False, with the user's text in message, when
// the first id is blank (tools untouched) or an id names no library tool (the tools found
// before it stay in the list).
bool resolveCopperTools(const PcbToolLibrary &library, const PcbLayerStrategy &strategy,
                        QList<Tool> &tools, QString *message = nullptr);

// The strategy's side and tools, its copper depth (greater than 0 and at most the board's
// thickness) and, when collectGeometry, its copper meshes and its side's board outline. The
// first failure's text goes to message. The geometry is asked for only when collecting.
bool checkCopperStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                         QString *message = nullptr, bool collectGeometry = true);
