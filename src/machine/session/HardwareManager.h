#pragma once

#include "../ModuleBase.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <functional>
#include <string>

enum class HardwareType : int
{
    Spindle = 0,
    Laser = 1,
    Vacuum = 2,
    Light = 3,
    ToolSensor = 4,
    AirAssist = 5,
    SpindleFan = 6,
    PowerCharge = 7,
    ExternalOutput = 8,
};

// Last switched state of one output.
struct HardwareStatus
{
    bool enabled = false;
    qint32 reserved = 0;
    // Power in percent; 1 or 0 for the spindle switch.
    qint32 value = 0;
    qint64 reservedTime = 0;
    bool reservedFlag = false;
    QString reservedText;
};
Q_DECLARE_METATYPE(HardwareStatus)
Q_DECLARE_METATYPE(HardwareType)

// Turns hardware actions (spindle, laser, vacuum, fans, outputs, scales, tool
// commands) into machine command lines through the module's command
// executor. An emergency stop sends the real-time stop character first and
// then blocks spindle, laser and vacuum until reset. Tool texts are only the
// tool-kind letters or a tool number. GUI thread; never waits for a reply.
class HardwareManager : public ModuleBase
{
    Q_OBJECT

public:
    using RealtimeSender = std::function<void(quint8 character)>;
    static constexpr quint8 STOP_CHARACTER = 0x18;
    // Highest tool number a tool text may name.
    static constexpr int MAX_TOOL_NUMBER = 9999;

    explicit HardwareManager(QObject *parent = nullptr);
    ~HardwareManager() override;

    void initialize() override;
    void cleanup() override;

    // Sends the real-time stop; installed by the machine controller.
    void setRealtimeSender(RealtimeSender sender);

    void startSpindle(bool on, int rpm);
    void startLaser(bool on, int power);
    void startVacuum(bool on, int power);
    void startSpindleFan(bool on, int power);
    void startExternalOutput(bool on, int power);
    void setLight(bool on);
    void setToolSensor(bool on);
    void setPowerCharge(bool on);
    void setAirAssist(bool on);
    void setLaserTestMode(bool on);
    void setExtOutAutoMode(bool on);
    // Stored only: the machine has no command of its own for these modes.
    void setLaserMode(int mode);
    void setVacuumMode(int mode);
    void setFeedScale(int scale);
    void setSpindleScale(int scale);
    void setLaserScale(int scale);
    // tool: "e" probe, "r" laser module, "d" 3D probe, "y" empty spindle, or
    // a tool number 0..MAX_TOOL_NUMBER; anything else is refused.
    void changeTool(const std::string &tool);
    void setToolNumber(const std::string &tool);
    void dropTool();
    void calibrateTool();
    void bufferToolChange(const std::string &tool);
    void pairWirelessProbe();
    void emergencyStop();
    // Lifts the block emergencyStop() left, once the machine was told to leave the stop.
    void clearEmergencyStop();
    void reset();

    HardwareStatus getHardwareStatus(HardwareType type) const;
    bool isReady() const { return !emergencyStopActive; }
    bool isEmergencyStopActive() const { return emergencyStopActive; }
    int currentToolNumber() const { return currentTool; }
    bool isToolChangePending() const { return toolChangePending; }
    int laserModeValue() const { return laserMode; }
    int vacuumModeValue() const { return vacuumMode; }
    bool isLaserTestMode() const { return laserTestMode; }
    bool validatePower(int value, int min, int max, const std::string &name);
    bool validateRpm(int rpm, const std::string &name);

signals:
    void emergencyStopTriggered();
    void hardwareStatusChanged(HardwareType type, HardwareStatus status);

private slots:
    void onStatusUpdateTimeout();

private:
    HardwareStatus &status(HardwareType type);
    void clearStatuses();
    void switched(HardwareType type, bool on, int value);
    void startLevelled(HardwareType type, bool on, int power, const char *onWord,
                       const char *offWord, const char *name, const char *minKey,
                       int minDefault, const char *maxKey, int maxDefault);
    // The tool word after "T", or empty when the text names no tool.
    std::string toolWord(const std::string &tool, bool forSet);

    std::array<HardwareStatus, 9> statuses{};
    bool emergencyStopActive = false;
    int currentTool = -1;
    bool toolChangePending = false;
    int laserMode = 0;
    int vacuumMode = 0;
    bool laserTestMode = false;
    RealtimeSender realtimeSender;
};
