#pragma once

#include "ModuleBase.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <string>

class QTimer;

// Kind of probe cycle the module tracks.
enum class ProbeType : int
{
    ZProbe = 0,
    XYZProbe = 1,
    Probe3D = 2,
    ToolProbe = 3,
};

// Outcome of one probe cycle: three positions and a measured value in mm.
struct ProbeResult
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double value = 0.0;
    bool success = false;
    QString message;
};

// Points per axis and the probing height (mm) of an automatic levelling run.
struct LevelingGrid
{
    int xPoints = 0;
    int yPoints = 0;
    double height = 0.0;
};

// Heights measured by a levelling run, one row per Y line, with their range.
struct LevelingResult
{
    QVector<QVector<double>> heights;
    double minHeight = 0.0;
    double maxHeight = 0.0;
    bool success = false;
    QString message;
};

// Machine-side reference positions of the M496 family.
enum class ReferencePosition : int
{
    Position1 = 0,
    Position2 = 1,
    Position3 = 2,
    Position4 = 3,
    WorkOrigin = 4,
};

// Builds and sends the firmware's probing, automatic levelling, reference
// position, A-axis and coordinate-system command lines through the installed
// command executor, and checks levelling grids against the limits in
// "cnc_controller.ini". The cancel operations send the real-time cancel byte
// through the installed real-time sender instead, so the firmware acts on it
// at once rather than queueing it as a console line. GUI thread only.
class AdvancedProcessingManager : public ModuleBase
{
    Q_OBJECT

public:
    // Sends one real-time character (for example 0x18) outside the command line.
    using RealtimeSender = std::function<void(quint8 character)>;

    static constexpr quint8 CANCEL_CHARACTER = 0x18;

    // Runs initialize(), which logs to the global log: no sink is installed yet.
    explicit AdvancedProcessingManager(QObject *parent = nullptr);
    ~AdvancedProcessingManager() override;

    void initialize() override;
    void cleanup() override;

    void setRealtimeSender(RealtimeSender sender);

    // M495 with the chosen option words; positions in mm. Nothing happens when
    // the origin lies beyond the machine's work size.
    void executeAutoCommand(bool withCorner, bool withZProbe, bool atOrigin, bool withLeveling,
                            bool withP1, double cornerX, double cornerY, double originX,
                            double originY, double zProbeO, double zProbeF, int gridXPoints,
                            int gridYPoints, double gridHeight, bool buffered);
    // The same in fixed two-decimal form; zProbeMode is written after R.
    void executeAutoCommandFormatted(bool withCorner, double cornerX, double cornerY,
                                     double originX, double originY, bool withZProbe,
                                     double zProbeO, double zProbeF, int zProbeMode,
                                     bool withLeveling, int gridXPoints, int gridYPoints,
                                     double gridHeight, bool buffered);

    void startAutoLeveling(int xPoints, int yPoints, bool buffered);
    void executeAutoProbe(int xPoints, int yPoints, bool buffered);
    void executeProbeLevel(int xPoints, int yPoints, bool buffered);
    void startZProbe(double c, double d, bool buffered);
    void startXYZProbe(double height, double diameter, bool buffered);
    // mode 0 outside corner, 1 inside corner (choice 1-4 each), 2 centre
    // (choice 1-3 bore or pocket, 4-6 boss or block).
    void start3DProbe(int mode, int choice, double x, double y, double z, double diameter);
    void moveToReferencePosition(int position, bool buffered);
    void calibrateProbeSystem();
    void calibrateToolProbe();
    void pairWorkpieceCoordinates();
    void sendM370();

    // Angles in degrees; NaN means "leave this axis".
    void moveAAxisRapid(double a);
    void setAAxis(double a);
    void shrinkAAxis();
    void setWorkCoordinates(double x, double y, double z, double a);
    void setMachineCoordinates(double x, double y, double z, double a);

    // Send the cancel byte while the cycle runs. False when nothing runs or no
    // real-time sender is installed; the cycle then stays marked as running.
    bool cancelLeveling();
    bool cancelProbing();

    void setProbeOffsets(double x, double y, double z);
    // mm/min.
    void setProbeSpeeds(double approach, double touch);
    void setLevelingGrid(const LevelingGrid &grid);
    bool validateLevelingGrid(const LevelingGrid &grid);

    LevelingGrid levelingGrid() const;
    LevelingResult levelingResult() const;
    ProbeResult probeResult(ProbeType type) const;
    bool isLevelingInProgress() const;
    bool isProbing() const;
    // Probe positions in percent of the levelling area, X-major. A single
    // point along an axis sits at 0 percent.
    QList<QPair<double, double>> levelingGridPoints() const;

    // Last values sent by setWorkCoordinates / setMachineCoordinates: x, y, z, a.
    QVector<double> lastWorkOffsets() const;
    QVector<double> lastMachineOffsets() const;
    int currentLevelingPoint() const { return currentPoint; }
    int totalLevelingPoints() const { return totalPoints; }

signals:
    void probeStarted(ProbeType type);
    void probeCompleted(ProbeType type, ProbeResult result);
    void levelingStarted();
    void levelingProgress(int current_point, int total_points);
    void levelingCompleted(LevelingResult result);
    void positionReached(ReferencePosition position);

private slots:
    void onProbeTimeout();
    void onLevelingTimeout();

private:
    void send(const std::string &text);
    void stopTimers();
    std::string gridCommand(const char *word, int xPoints, int yPoints, bool buffered) const;
    std::string axisWords(double x, double y, double z, double a, double *stored) const;
    bool sendCancel();

    bool probing = false;
    ProbeType currentProbeType = ProbeType::ZProbe;
    ProbeResult probe;
    double probeOffsetX = 0.0;
    double probeOffsetY = 0.0;
    double probeOffsetZ = 0.0;
    double approachSpeed = 100.0;
    double touchSpeed = 10.0;
    bool levelingRunning = false;
    LevelingGrid grid;
    LevelingResult leveling;
    int currentPoint = 0;
    int totalPoints = 0;
    double workOffsets[4] = {0.0, 0.0, 0.0, 0.0};
    double machineOffsets[4] = {0.0, 0.0, 0.0, 0.0};
    QTimer *probeTimer = nullptr;
    QTimer *levelingTimer = nullptr;
    RealtimeSender realtimeSender;
};

Q_DECLARE_METATYPE(ProbeType)
Q_DECLARE_METATYPE(ProbeResult)
Q_DECLARE_METATYPE(ReferencePosition)
Q_DECLARE_METATYPE(LevelingResult)
