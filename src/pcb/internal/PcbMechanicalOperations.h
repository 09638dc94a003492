#pragma once

// The mechanical processes of a board: its holes drilled, milled out as hole pockets or cut
// for dowel pins, group by group, and its outline cut out through the board with holding
// tabs. The check that runs before generation, and the creation of the records, which is all
// or nothing. Plain values; GUI thread (the document has no lock).

#include "PcbDrillPlan.h"
#include "../PcbOperationRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

class Paths;

// Process codes of the failing card: 4 drilling, 6 board outline, 0 neither.
inline constexpr int kPcbDrillProcess = 4;
inline constexpr int kPcbOutlineProcess = 6;

// True, message cleared, when nothing mechanical is enabled or everything enabled can be
// made; else false with the user's text and the failing side and process. One outline per
// side: a side taken by an Outline strategy, or by an earlier manual outline, is not cut a
// second time. With collect the geometry of the inputs must be set.
bool checkMechanicalProcesses(const PcbOperationInputs &in, QString *message, int *side,
                              int *process, bool collect);
bool checkOutlineStrategy(const PcbOperationInputs &in, const PcbLayerStrategy &strategy, int side,
                          QString *message, bool collect);
bool checkOutlineFallback(const PcbOperationInputs &in, const PcbOutlineFallback &fallback,
                          int side, QString *message, bool collect);

// Per active group its drill, hole pocket and dowel pin records, then one outline per side;
// each record entered in sides (when given) and counted. Empty, nothing left behind, with the
// user's text in message, when anything fails.
QList<Paths *> createMechanicalOperations(const PcbOperationInputs &in, int *counter,
                                          PcbOperationSides *sides, QString *message);

// A contour along the outline meshes, through the board; null with the tool's message.
std::unique_ptr<Paths> createBoardOutlineOperation(const PcbOperationInputs &in,
                                                   const QStringList &ids, const QString &toolId,
                                                   int side, double endDepth, bool tabs,
                                                   QString *message);
std::unique_ptr<Paths> createDrillOperation(const PcbDrillGroup &group, const Tool &tool,
                                            const QStringList &ids, double endDepth, bool dowel);
std::unique_ptr<Paths> createHolePocketOperation(const PcbDrillGroup &group, const Tool &tool,
                                                 const QStringList &ids, double endDepth);
// One pass along each centre line (open line meshes) of slots as wide as the tool.
std::unique_ptr<Paths> createSlotOperation(const PcbOperationInputs &in, const PcbDrillGroup &group,
                                           const Tool &tool, const QStringList &ids,
                                           double endDepth);
