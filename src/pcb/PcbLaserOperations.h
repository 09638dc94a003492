#pragma once

// The silkscreen of a board side marked by the laser module along its lines: the laser
// settings a Silkscreen strategy keeps (defaults, accepted ranges) and one laser vector
// operation per enabled strategy over its side's silkscreen geometry. GUI thread only.

#include "PcbOperationRecords.h"

#include <QList>
#include <QString>

#include <memory>

class LaserVectorPath;
class Paths;
struct PcbLayerStrategy;

// Inserts each missing laser setting of a strategy of the document with its default and makes
// "mode" "Line"; present values are kept even out of range. True when the parameters changed;
// a read-only document is left alone (false).
bool applySilkscreenDefaults(const PcbProjectState &state, PcbLayerStrategy &strategy);
// The stored settings (a missing or mistyped one read as its default) against their ranges:
// speed, power, line interval, scan angle, Z offset, passes and mode, the first one outside
// with its text (the side named) in message.
bool checkSilkscreenSettings(const PcbLayerStrategy &strategy, QString *message = nullptr);
// Side, settings and, when collectGeometry, the side's silkscreen meshes.
bool checkSilkscreenStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                             QString *message = nullptr, bool collectGeometry = true);
// Every enabled silkscreen strategy, Top first; the first that fails gives its text and its
// side (side is 0 otherwise). The message is cleared when all pass.
bool checkSilkscreenStrategies(const PcbOperationInputs &inputs, QString *message = nullptr,
                               int *side = nullptr, bool collectGeometry = true);

// The strategy's laser vector operation (no tool, named "Silkscreen"); null, with the
// check's text in message, when it cannot be made.
std::unique_ptr<LaserVectorPath> createSilkscreenOperation(const PcbOperationInputs &inputs,
                                                           const PcbLayerStrategy &strategy,
                                                           QString *message = nullptr);
// One operation per enabled silkscreen strategy, Top first, each entered in sides with its
// side and counted in counter. All or nothing: on a failure nothing made here is left, the
// list is empty and message holds the reason. The caller owns the records.
QList<Paths *> createSilkscreenOperations(const PcbOperationInputs &inputs, int *counter = nullptr,
                                          PcbOperationSides *sides = nullptr,
                                          QString *message = nullptr);
