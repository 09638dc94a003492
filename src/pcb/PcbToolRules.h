#pragma once

// The PCB reading of the ordinary tool library: six PCB tool kinds told apart by tool type
// and by group and name words, the tool recommended for a kind and a diameter, and how well
// a tool machines one hole or slot. Pure functions of a library snapshot; any thread.

#include <project/PcbProjectState.h>
#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QList>
#include <QString>
#include <QStringList>

// Tool type codes of the library's tools that the rules tell apart.
namespace PcbToolType {
inline constexpr int BallNose = 0;
inline constexpr int FlatEnd = 1;
inline constexpr int VBit = 2;
inline constexpr int Engraving = 3;
inline constexpr int BullNose = 4;
inline constexpr int Drill = 5;
inline constexpr int Thread = 6;
} // namespace PcbToolType

enum class PcbToolKind : int
{
    CopperEngraving = 0,
    HoleCorn = 1,
    SolderMask = 2,
    HoleDrill = 3,
    DowelPinDrill = 4,
    OutlineCorn = 5,
};

enum class PcbHoleToolMatch : int
{
    None = 0,
    RoundedDrill = 1,
    Mill = 2,
    ExactDrill = 3,
};

// Order classes of drill tools: drills, then corn mills, then other mills; unknown last.
enum class PcbDrillToolClass : int
{
    Drill = 0,
    Corn = 1,
    OtherMill = 2,
    Invalid = 3,
};

// A snapshot of the tool library: its official groups, then its custom ones, in library
// order. Lookups by id search the official groups first, as the library does.
struct PcbToolLibrary
{
    QList<ToolGroup> officialGroups;
    QList<ToolGroup> customGroups;

    QList<ToolGroup> groups() const;
    // False, `tool` untouched, when no group holds the id.
    bool findTool(const QString &toolId, Tool &tool) const;
};

// Words in both Chinese scripts and English, compared without regard to case.
const QStringList &pcbCornWords();
const QStringList &pcbSolderMaskWords();
bool isCornToolGroup(const QString &groupName);
bool isSolderMaskToolGroup(const QString &groupName);
bool namesCornTool(const QString &toolName);
bool namesSolderMaskTool(const QString &toolName);

bool pcbToolMatchesKind(const ToolGroup &group, const Tool &tool, PcbToolKind kind);
// Every tool of the kind, in group and tool order.
QList<Tool> collectPcbToolsOfKind(const QList<ToolGroup> &groups, PcbToolKind kind);
// The first tool of the kind for diameter <= 0, else the first whose kind diameter is within
// 0.0001 of it; an empty Tool (empty id) when none.
Tool findPcbToolOfKind(const QList<ToolGroup> &groups, PcbToolKind kind, double diameter);
// As findPcbToolOfKind, with 1.0 for the corn kinds and 2.0 for dowel drills when
// diameter <= 0; the tool's id, empty when none.
QString recommendedPcbToolId(const PcbToolLibrary &library, PcbToolKind kind, double diameter);
// The corn for a hole or slot of that width: 0.6 below 1.0, 1.0 below 1.5, else 1.5, and
// none when the corn would be wider than the width.
QString recommendedCornToolIdForWidth(const PcbToolLibrary &library, double size);

// A drill's drill diameter, else an engraving tool's tip, else the diameter.
double pcbCuttingDiameter(const Tool &tool);
// Drill kinds: the drill diameter when set; other kinds the diameter.
double pcbKindDiameter(const Tool &tool, PcbToolKind kind);

// 0 when not finite or not positive; else rounded to 0.01, halves away from zero.
double roundToHundredth(double x);

// A library tool prepared for hole matching.
struct PcbToolCandidate
{
    Tool tool;
    bool valid = false;
    bool isDrill = false;
    // Only flat end mills cut a hole or slot to their own diameter: an engraving, V-bit,
    // ball-nose or thread tool cuts narrower or tapered at depth and is no mill here.
    bool isMill = false;
    double cuttingDiameter = 0.0;

    static PcbToolCandidate fromTool(const Tool &tool);
    // An empty id gives an invalid candidate (its tool without id) without a lookup.
    static PcbToolCandidate fromToolId(const PcbToolLibrary &library, const QString &toolId);
    PcbHoleToolMatch match(const PcbDrillFeature &feature) const;
};

// RoundedDrill or better.
bool matchesDrillFeature(const Tool &tool, const PcbDrillFeature &feature);
PcbDrillToolClass drillToolClass(const PcbToolCandidate &candidate);

// The display and storage order of drill tools: Invalid last, then by cutting diameter
// rounded to 0.0001, then by class. A strict weak order over candidates resolved once, so
// the sort does not depend on the input order beyond equal keys.
struct PcbDrillToolKey
{
    PcbDrillToolClass toolClass = PcbDrillToolClass::Invalid;
    long long diameterTenThousandths = 0;

    static PcbDrillToolKey of(const PcbToolCandidate &candidate);
    friend bool operator<(const PcbDrillToolKey &a, const PcbDrillToolKey &b);
};
bool drillToolEntryLess(const PcbToolLibrary &library, const QString &a, const QString &b);
// The ids in that order, each looked up once; equal keys keep their order.
void sortDrillToolIds(const PcbToolLibrary &library, QStringList &toolIds);
