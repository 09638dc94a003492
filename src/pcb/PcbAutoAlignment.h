#pragma once

// The Bottom datum of a two-sided board from where its layers lie, when no outline says
// where the board is: both sides' layers were drawn from one file set, so the Bottom board
// is the Top board moved as the Bottom placement differs from the Top one. Pure functions
// over plain values, any thread.

#include <project/PcbProjectState.h>

#include <QString>

#include <array>

// Where a side's board lies, in world millimetres.
struct PcbOutlineDatum
{
    bool valid = false;
    bool inferred = false;
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double height = 0.0;
    QString source;
    QString reason;
    PcbGraphicsReference reference;
};

struct PcbAutoAlignmentResult
{
    bool success = false;
    PcbOutlineDatum topDatum;
    PcbOutlineDatum bottomDatum;
    double dimensionDifferenceMm = 0.0;
    double allowedDifferenceMm = 0.0;
    qint32 topContourCount = 0;
    qint32 bottomContourCount = 0;
    QString message;
};

// A 4 x 4 world matrix in column-major order, as glm keeps it.
using PcbPlacementMatrix = std::array<float, 16>;

// Whether two layer placements of one side differ (an element off by more than 0.0001, or
// one not finite).
bool pcbPlacementsDiffer(const PcbPlacementMatrix &a, const PcbPlacementMatrix &b);

// From the Top board box (its centre z as centreZ) and the placements shared by each side's
// layers: the Bottom datum moved by the Top-to-Bottom displacement. Refuses with the user's
// message when the sides differ in rotation or scale; without a message for a singular Top
// placement or a result that is not finite.
PcbAutoAlignmentResult pcbAlignmentFromPlacements(const PcbOutlineDatum &top, double centreZ,
                                                  const PcbPlacementMatrix &topPlacement,
                                                  const PcbPlacementMatrix &bottomPlacement);

// The user's messages of the placement road.
QString pcbAlignmentNeedsBothSidesText();
QString pcbAlignmentNoOriginalText();
QString pcbAlignmentDifferentPlacementsText();
