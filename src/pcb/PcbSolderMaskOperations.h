#pragma once

// The solder mask of a board side opened over its pads with a mask-removal tool, milled as a
// shallow pocket over the mapped solder-mask layer or, without one, the copper pads. The
// checks of the enabled Soldermask strategies and one pocket operation per strategy. GUI
// thread only.

#include "PcbOperationRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class Paths;
class Pocket2DPath;
struct PcbLayerStrategy;

// The default depth of a mask opening, mm.
inline constexpr double kPcbSolderMaskDepthMm = 0.2;

// "endDepthMm" of a Soldermask strategy: kPcbSolderMaskDepthMm when absent or not a number;
// a number must lie in (0, stock thickness]. False with the user's text in message (when
// given) for anything else: 0 opens nothing, a depth past the board cuts the bed.
bool readPcbSolderMaskDepth(const QJsonObject &parameters, double stockThickness, double &depth,
                            QString *message = nullptr);

// Side, tool, depth and, when collectGeometry, the side's mask (or pad) meshes.
bool checkSolderMaskStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                             QString *message = nullptr, bool collectGeometry = true);
// Every enabled solder-mask strategy, Top first; the first that fails gives its text and its
// side (side is 0 otherwise). The message is cleared when all pass.
bool checkSolderMaskStrategies(const PcbOperationInputs &inputs, QString *message = nullptr,
                               int *side = nullptr, bool collectGeometry = true);

// The strategy's pocket (a copy of its library tool, named with the tool number and
// "Solder Mask"); null, with the check's text in message, when it cannot be made.
std::unique_ptr<Pocket2DPath> createSolderMaskOperation(const PcbOperationInputs &inputs,
                                                        const PcbLayerStrategy &strategy,
                                                        QString *message = nullptr);
// One pocket per enabled solder-mask strategy, Top first, each entered in sides with its side
// and counted in counter. All or nothing: on a failure nothing made here is left, the list is
// empty and message holds the reason. The caller owns the records.
QList<Paths *> createSolderMaskOperations(const PcbOperationInputs &inputs, int *counter = nullptr,
                                          PcbOperationSides *sides = nullptr,
                                          QString *message = nullptr);
