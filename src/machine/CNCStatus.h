#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// Machine state as named by the first word of a status report.
enum class CNCState : qint32
{
    Unknown = 0,
    Idle = 1,
    Run = 2,
    Sleep = 3,
    Pause = 4,
    Wait = 5,
    Tool = 6,
    Alarm = 7,
    Home = 8,
    Hold = 9,
    Disable = 10,
    Jog = 11,
};

// Codes held in CNCStatus::MachineInfo::modelCode. The field stays a plain
// integer because the machine may report codes outside this list.
enum class MachineModel : qint32
{
    NotReported = -1,
    Q5 = 0,
    QV5 = 1,
    Q7 = 2,
    Q7Pro = 3,
    Q5Option8 = 4, // Q5 family, option bit 3 set
    V3KATC = 5,
    V3K = 6,
    Unrecognised = 7,
};

// Tool numbers with a meaning of their own in ToolInfo.
namespace SpecialTool {
constexpr qint32 Empty = -1;
constexpr qint32 Probe = 0;
constexpr qint32 LaserModule = 8888;
constexpr qint32 WiredProbe = 9999;
} // namespace SpecialTool

struct SpindleState
{
    bool diagFlag = false;
    double speed = 0.0;
    double speed2 = 0.0;
    qint32 overridePercent = 100;
    double temperature = 0.0;
};

struct LaserState
{
    bool flag0 = false;
    bool flag1 = true;
    bool flag2 = false;
    double value3 = 0.0;
    double scalePercent = 100.0;
};

struct ToolInfo
{
    qint32 toolNumber = SpecialTool::Empty;
    double toolLengthOffset = 0.0;
    // The tool the machine asks to be changed to, or -1.
    qint32 targetTool = SpecialTool::Empty;
    // Tool-rack slot of an automatic change and its action (1 install, 0 release), or -1.
    qint32 toolSlot = -1;
    qint32 toolSlotAction = -1;
    double wValue = 0.0;
    bool toolChangePending = false;
};

struct FeedState
{
    double feedRate = 0.0;
    double feedRate2 = 0.0;
    qint32 overridePercent = 100;
};

// The controller's configuration: typed values of the keys the status model
// reads, plus every key and value of the last configuration text.
// Lengths in millimetres.
struct MachineGeometry
{
    double anchor1X = -360.158;
    double anchor1Y = -234.568;
    double anchor2OffsetX = 90.0;
    double anchor2OffsetY = 45.0;
    double anchorWidth = 15.0;
    double anchorLength = 100.0;
    double worksizeX = 340.0;
    double worksizeY = 240.0;
    double rotationOffsetX = -8.0;
    double rotationOffsetY = 37.5;
    double rotationOffsetZ = 22.5;
    // Set from the machine model, not from the configuration text.
    double modelValueA = 330.0;
    double extra12 = 102.5;
    double modelValueB = 7.0;
    double extra14 = 102.5;
    double extra15 = 50.0;
    double extra16 = 4.0;
    double extra17 = 40.0;
    double extra18 = 70.0;
    double extra19 = 30.0;
    double toolrackOffsetX = 0.0;
    double toolrackOffsetY = 0.0;
    double toolrackZ = 0.0;
    double clearanceX = -75.0;
    double clearanceY = -3.0;
    double clearanceZ = -3.0;
    double laserModuleOffsetX = -37.3;
    double laserModuleOffsetY = 4.8;
    double laserModuleOffsetZ = 0.0;
    double probeHeight = 2.0;

    bool stopOnCoverOpen = false;
    // Absent until a configuration names a finite limit.
    std::optional<double> spindleMaxTemp;
    QMap<QString, QString> configMap;
};

// Machine status record: everything known about the connected machine at one
// moment. A value type; copies are independent of the status model's current
// record. Lengths in mm, angles in degrees; feeds, spindle values and
// temperatures in the machine's own units.
struct CNCStatus
{
    struct AxisPosition
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double a = 0.0;
    };

    // Identity of the connected machine. Nested so that it does not collide
    // with the project model's machine-type record of the same name.
    struct MachineInfo
    {
        QByteArray modelName;
        QByteArray firmwareVersion;
        QString modelItem3;
        QString modelItem4;
        qint32 modelCode = static_cast<qint32>(MachineModel::NotReported);
        qint32 modelOptions = 0;
        // Positions arrive in inches.
        bool inchReport = false;
        bool cFlag3 = true;
        bool optionBit2 = false;
    };

    // Index of the interrupt flag in diagFlags.
    static constexpr int interruptFlag = 11;

    CNCState state = CNCState::Unknown;
    QByteArray stateText;
    AxisPosition machinePos;
    AxisPosition workPos;
    // machinePos - workPos.
    AxisPosition workOffset;
    bool diagF0 = false;
    qint32 diagF1 = 0;
    SpindleState spindle;
    LaserState laser;
    bool vacuumAuto = false;
    qint32 diagV1 = 0;
    ToolInfo tool;
    FeedState feed;
    MachineInfo info;
    bool playing = false;
    qint32 playLine = 0;
    qint32 playTotalLines = 0;
    qint32 playValue1 = 0;
    qint32 playValue2 = 0;
    qint32 aValue = 0;
    bool diagA0 = false;
    bool diagA1 = false;
    MachineGeometry geometry;
    std::array<bool, 12> diagFlags{};
    quint8 reportE0 = 0;
    quint8 delayRecordAuto = 0;
    quint8 reportE2 = 0;
    qint32 reportE3 = 0;
    qint32 reportE4 = 0;
    // 0 idle, 1 updating main board, 2 updating motion board, 3 failed, 4 succeeded.
    qint8 otaStatus = -1;
    // Percent.
    qint8 otaProgress = -1;
    bool diagG0 = false;
    bool diagR0 = false;
    bool diagC0 = false;
    bool extOutAuto = false;
    bool diagT0 = false;
    bool airBlowAuto = false;
    bool bedCleanAuto = false;
    bool antiStaticAuto = false;
    bool diagP0 = false;
    bool diagP1 = false;
    bool diagG2 = false;
    qint32 diagG4 = 0;
    qint32 wifiRssi = 0;
    double s5Value = 0.0;
    double zMaxDelta = 0.0;
    // SD-card space in MB; a total of 0 means the machine has not reported it.
    quint32 sdUsedMb = 0;
    quint32 sdTotalMb = 0;
    qint32 haltReason = 0;
    // Steady-clock reading of the last update, in nanoseconds.
    qint64 updateTime = 0;
};

Q_DECLARE_METATYPE(CNCState)
Q_DECLARE_METATYPE(SpindleState)
Q_DECLARE_METATYPE(LaserState)
Q_DECLARE_METATYPE(ToolInfo)
Q_DECLARE_METATYPE(FeedState)
Q_DECLARE_METATYPE(CNCStatus)
