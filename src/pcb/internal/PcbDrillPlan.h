#pragma once

// One drill group tested against its tool before anything is made: its features split into
// holes plunged with the tool, holes and slots milled out as pockets, and dowel-pin holes.
// The check before generation and the creation itself plan with the same rules; only the
// latter collects each feature's scene meshes. Plain values; GUI thread (the document has no
// lock).

#include "../PcbOperationRecords.h"

#include <project/Tool.h>

#include <QJsonObject>
#include <QStringList>

struct PcbDrillPlan
{
    Tool tool;
    double cuttingDiameter = -1.0;
    QStringList drillIds;
    QStringList pocketIds;
    QStringList dowelIds;
    // Slots as wide as the mill: one pass along the centre line cuts them (a pocket leaves the
    // mill no room and cuts nothing).
    QStringList slotIds;
};

// How deep a dowel-pin hole may go below the board: into the spoil board, never further.
inline constexpr double kPcbDowelSpoilBoardMm = 10.0;

// How far a cut through the board goes below it, so that no skin stays under the outline and a
// hole leaves the underside at its full width: the strategy parameter "breakThroughMm" when it
// is a number from 0 to the most, else the default.
inline constexpr double kPcbDefaultBreakThroughMm = 0.2;
inline constexpr double kPcbMostBreakThroughMm = 2.0;
double pcbBreakThrough(const QJsonObject &strategyParameters);
// The side's Drill strategy's break-through (the default without one).
double pcbDrillBreakThrough(const PcbProjectState &state, int side);
// The end depth of a hole through the board drilled with the tool: a drill goes on by the
// length of its point (118 degrees unless its angle is a drill's, 90 to 150) before the
// break-through; a mill by the break-through alone.
double pcbThroughHoleDepth(const Tool &tool, double stockThickness, double breakThrough);

// The side's Drill strategy's "registrationPinEndDepthMm" (enabled or not): the default for
// the drill (pcbDefaultDowelPinDepthMm) when absent or without a strategy, the number when it
// is one, -1 (unusable) for anything else.
double registrationPinEndDepth(const PcbProjectState &state, int side, const Tool &drill);
// That depth, usable: greater than 0, at most the board and the spoil board below it, and no
// deeper than the drill's flutes reach. False with the user's text in message.
bool readPcbDowelPinDepth(const PcbProjectState &state, int side, double stockThickness,
                          const Tool &drill, double &depth, QString *message);

// Both name meshes: one shared; else the same graphics id (0 or more).
bool referenceMatchesPin(const PcbGraphicsReference &feature, const PcbGraphicsReference &pin);
// With the pins enabled, the feature is one of them. A pin counts when its reference is
// trusted, or when a reopened (not yet trusted) one still names layer graphics of the project.
bool isDowelFeature(const ProjectData &project, const PcbDrillFeature &feature);

// False with the user's text in message at the first thing that cannot be drilled as planned:
// an unassigned group, a group or feature without size or reference, a missing tool, a tool
// that does not fit a feature (a drill must match a round hole; a mill may be no wider than
// the hole, in either mode of the drill tool list), a slot in the small-hole drilling group,
// a dowel hole without a usable depth, and, with collect, a feature without scene meshes.
// With collect the geometry of the inputs must be set.
bool planDrillGroup(const PcbOperationInputs &in, const PcbDrillGroup &group, PcbDrillPlan &plan,
                    QString *message, bool collect);
