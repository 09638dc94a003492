#pragma once

// The PCB processes of a board side as the strategy pages keep them: the process name and
// parameter schema a layer strategy is made with, the side's strategy of a process, the
// drill side of a board mode, the dowel-pin test, and the laser silkscreen parameters with
// their defaults and accepted ranges. Plain values; GUI thread (the document has no lock).

#include <project/PcbProjectState.h>
#include <project/Tool.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// "CopperIsolation", "SoldermaskOpening", "LaserSilkscreen", "Drilling", "BoardOutline",
// else "Unspecified".
QString pcbProcessTypeFor(PcbLayerType type);
// The schema a new strategy of the type is made with; empty for an unknown type.
QString pcbParameterSchemaFor(PcbLayerType type);

// The first strategy of the side and type, or null.
PcbLayerStrategy *pcbFindLayerStrategy(PcbProjectState &state, int side, PcbLayerType type);
const PcbLayerStrategy *pcbFindLayerStrategy(const PcbProjectState &state, int side,
                                             PcbLayerType type);
PcbDrillGroup *pcbFindDrillGroup(PcbProjectState &state, int side, const QString &groupId);

// SingleTop: Top (1); SingleBottom and DoubleSided: Bottom (2); else 0.
int pcbDrillSideForBoardMode(PcbBoardMode mode);

// The Top side with registration pins switched on for Top and a pin whose reference is
// Valid and set.
bool pcbHasRegistrationPinHoles(const PcbProjectState &state, int side);

// The copper strategy's tools, one per slot: "copperToolIds", else toolId alone.
QStringList pcbCopperToolIds(const PcbLayerStrategy &strategy);
// The note the copper card shows under its tools (a recommendation's warning, or why a bit
// picked by hand does not isolate), kept in the strategy's "copperToolNote" beside the tools
// it speaks of, so it is saved and reopened with them. It holds while those are still the
// strategy's tools: changed or cleared tools leave it unsaid. An empty note removes it.
void pcbSetCopperToolNote(PcbLayerStrategy &strategy, const QString &note);
QString pcbCopperToolNote(const PcbLayerStrategy &strategy);
// The default end depths, mm.
inline constexpr double kPcbCopperEndDepthMm = 0.05;
inline constexpr double kPcbSoldermaskEndDepthMm = 0.2;
inline constexpr double kPcbDowelPinEndDepthMm = 8.0;
double pcbEndDepthMm(const PcbLayerStrategy &strategy);
// The dowel pins' end depth when the Drill strategy sets none: kPcbDowelPinEndDepthMm, or as
// deep as the drill's flutes reach when they are shorter (a drill run past its flutes packs
// its chips in the hole and breaks).
double pcbDefaultDowelPinDepthMm(const Tool &drill);

// The laser silkscreen parameters as stored, an absent key read as its default.
struct PcbSilkscreenParameters
{
    double speedMmPerMin = 1000.0;
    double powerPercent = 30.0;
    double lineIntervalMm = 0.15;
    bool bidirectional = true;
    int scanAngleDeg = 0;
    double zOffsetMm = 0.0;
    int passes = 1;
    QString mode = QStringLiteral("Line");

    static PcbSilkscreenParameters read(const QJsonObject &parameters);
};

// The accepted ranges, the same for the page's controls and for generation.
namespace PcbSilkscreenRange {
inline constexpr double kSpeedMin = 0.01;
inline constexpr double kSpeedMax = 99999.99;
inline constexpr double kPowerMin = 0.0;
inline constexpr double kPowerMax = 100.0;
inline constexpr double kLineIntervalMin = 0.01;
inline constexpr double kLineIntervalMax = 99.99;
inline constexpr int kScanAngleMin = -180;
inline constexpr int kScanAngleMax = 180;
inline constexpr double kZOffsetMin = 0.0;
inline constexpr double kZOffsetMax = 99.99;
inline constexpr int kPassesMin = 1;
inline constexpr int kPassesMax = 99;
} // namespace PcbSilkscreenRange

// Inserts each missing key with its default and makes "mode" "Line"; true when anything
// was inserted or changed.
bool pcbEnsureSilkscreenDefaults(QJsonObject &parameters);
// The first rule the stored values break, with its message (the side named) in message.
bool pcbValidateSilkscreenParameters(const QJsonObject &parameters, int side, QString *message);
// Fill lines per inch of a line interval, to the nearest whole line, 1 to 9999.
int pcbSilkscreenLinesPerInch(double lineIntervalMm);

// -- the strategy page's edits of the document; each refuses a read-only document and
// returns whether it changed anything --

// A process switched on or off with its files (the solder mask only with its mask files)
// and, for the drills, its groups. The outline without a strategy of its own switches the
// machining of the outline side's fallback.
bool pcbSetProcessEnabled(PcbProjectState &state, int side, PcbLayerType type, bool on);
bool pcbSetProcessParameter(PcbProjectState &state, int side, PcbLayerType type, const QString &key,
                            const QJsonValue &value);
// Tool of a slot (the copper has two); replaced is set when a copper slot that held a tool
// got another.
bool pcbSetProcessTool(PcbProjectState &state, int side, PcbLayerType type, const QString &toolId,
                       int slot, bool *replaced = nullptr);
bool pcbSetDrillGroupTool(PcbProjectState &state, int side, const QString &groupId,
                          const QString &toolId);
// A new copper isolation depth: the copper tools were chosen for the old one and are dropped,
// to be analysed again. The same depth (to 1e-12 relative) changes nothing.
bool pcbSetCopperEndDepth(PcbProjectState &state, int side, double depthMm);
// The outline's holding tabs on or off.
bool pcbSetOutlineSupportEnabled(PcbProjectState &state, bool on);

// Whether a side page shows the strategy's process card: a drill strategy as the Dowel Pins
// card when the side has pin holes (the drill files' card is the drill page's), any other
// with files.
bool pcbProcessCardShown(const PcbProjectState &state, int side, const PcbLayerStrategy &strategy);
// The page's "n processes · m enabled": the process cards the side page shows, and the manual
// outline where it is offered on this side.
struct PcbStrategySummary
{
    int processes = 0;
    int enabled = 0;
};
PcbStrategySummary pcbStrategySummary(const PcbProjectState &state, int side,
                                      bool manualOutlineOffered, bool manualOutlineOn);
