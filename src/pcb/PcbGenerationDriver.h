#pragma once

// A board's whole machining plan turned into operations in one run: copper isolation pockets,
// laser silkscreen, solder-mask openings, drilling and dowel pins, and the board outline, for
// both sides, each named by the machine setup it belongs to. Either every enabled process
// gives its operations or the run gives none. The readiness check the workflow runs before
// it. Plain values; GUI thread (the document has no lock).

#include "PcbOperationRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class Paths;
class Pocket2DPath;

// The process of each operation of a run, by layer type code: 1 copper, 2 solder mask,
// 3 silkscreen, 4 drilling (holes, pockets, dowel pins), 6 board outline.
using PcbOperationCategories = QHash<const Paths *, int>;

struct PcbGenerationTables
{
    PcbOperationSides sides;
    PcbOperationCategories categories;

    void clear();
};

// Whether the plan can be generated. With geometry the scene is asked as well and the failing
// side and process are reported (1 copper, 2 mask, 3 silkscreen, 4 drilling, 6 outline, 0
// none); a double-line outline whose centre cannot be built stops it first.
bool validatePcbGeneration(const PcbOperationInputs &in, QString *message, int *side,
                           int *process, bool geometry);

// Copper, silkscreen, solder mask, then the mechanical operations, named by step; the caller
// owns them. Empty, with the failing check's text in message and nothing left behind (tables
// cleared), when anything fails. The inputs' geometry must be set.
QList<Paths *> buildPcbOperations(const PcbOperationInputs &in, PcbGenerationTables &tables,
                                  QString *message);

// What the isolation keeps between the tool's edge and the copper, mm: programs are written to
// 0.01 mm, and a point rounded both ways moves up to 0.0071 mm toward the copper.
inline constexpr double kPcbIsolationMarginMm = 0.01;

// The copper strategy's isolation pocket: inside the board outline, around the side's copper
// (outline segments taken out), with the strategy's tools widest first, to its copper depth,
// kPcbIsolationMarginMm off the copper.
std::unique_ptr<Pocket2DPath> createCopperPocketOperation(const PcbOperationInputs &in,
                                                          const PcbLayerStrategy &strategy,
                                                          QString *message);

// "[T1] STEP1_Copper": copper is a side's first setup, silkscreen its own next one, and mask,
// drilling and outline share the last (or the copper's, when the side has neither mask nor
// silkscreen); steps count on across Top, then Bottom.
void assignPcbStepNames(const QList<Paths *> &operations, const PcbOperationSides &sides,
                        const PcbOperationCategories &categories);
