#pragma once

#include "CNCStatus.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QTimer;

// Process-wide machine status model: the current CNCStatus, the records it
// replaced and the texts learned from console replies. Any thread may call it:
// reports come on the machine link's I/O thread, whose commits therefore
// signal from there; the update timer runs on the thread of the first
// instance() call (the GUI thread). One lock guards the model, signals are
// emitted outside it, and every getter returns a copy.
class CNCStateManager : public QObject
{
    Q_OBJECT

public:
    // Log sink levels: 0 debug, 1 info, as the machine modules count them.
    using LogCallback = std::function<void(int level, const QByteArray &message)>;
    static constexpr int LogDebug = 0;
    static constexpr int LogInfo = 1;

    static constexpr int STATUS_HISTORY_LIMIT = 100;
    static constexpr int STATUS_UPDATE_INTERVAL_MS = 100;

    // Created on the first call, never destroyed.
    static CNCStateManager &instance();

    CNCStatus machineStatus() const;
    CNCStatus::MachineInfo machineInfo() const;
    // Millimetres per unit of the positions and offsets the machine reports: 25.4 once a
    // report has said it reports in inches, else 1.
    double reportScale() const;
    QByteArray stateText() const;
    // The records replaced by the last commits, oldest first.
    std::vector<CNCStatus> statusHistorySnapshot() const;

    // Machine-side path of the job file chosen for running.
    QByteArray jobFilePath() const;
    void setJobFilePath(const QByteArray &path);

    // Learned from console replies.
    QString ftype() const;
    QString machineSerialNumber() const;
    QStringList sysTimeList() const;
    QString macAddress() const;

    // Configuration of the controller, from the last configuration text.
    QString configValue(const QString &key, const QString &defaultValue = QString()) const;
    // True when the value, lower-cased, is "true", "1" or "yes".
    bool configFlag(const QString &key, bool defaultValue) const;
    // The whole value as a finite number in the C locale, else defaultValue.
    double configNumber(const QString &key, double defaultValue) const;

    // Status report payload of a STATUS packet.
    void onStatusPacket(const QByteArray &text);
    // Diagnose report payload of a DIAGNOSE packet: "{K:n,n,...|K:n|...}".
    // Updates the switch and sensor fields it names and commits the record.
    void onDiagnosePacket(const QByteArray &text);
    // Console reply payload of a NORMAL_INFO packet: picks out calibration and
    // special tool results, identity texts and the probe pairing message.
    void onNormalInfo(const QByteArray &text);
    // Reads a configuration file (UTF-8); false when it cannot be opened, in
    // which case the previous configuration stays.
    bool loadConfigFile(const QString &path);
    // Replaces the configuration with the one in text and emits sigConfigLoaded.
    void parseConfigText(const QString &text);

    // Returns the record to its defaults (configuration included) and clears
    // the job file path and the history.
    void resetStatus();

    void setLogCallback(LogCallback callback);
    void logMessage(int level, const QByteArray &message);

    // Report grammar helpers; free of model state.
    static QMap<QByteArray, QVector<double>> splitStatusFields(const QByteArray &body);
    static CNCState stateFromName(const QByteArray &word);
    static qint32 modelFromReport(qint32 word, qint32 bits);
    // Diagnose body by key; items that are no 32-bit integer are left out.
    static QMap<QByteArray, QVector<qint32>> splitDiagnoseFields(const QByteArray &text);
    // Model name and further items of a "model = name, type, options" reply;
    // an empty name when the reply holds none.
    static std::pair<QString, QStringList> parseModelReply(const QString &text);

    // English halt reason texts by code; pages translate them in the context
    // "CNCStateManager". Codes without an entry have no text.
    static const QMap<int, QString> &haltReasonText();
    // The text of the code in the user's language; empty for a code without one.
    static QString translatedHaltReason(int code);
    static QString machineModelName(int code);

signals:
    void sigStatusUpdated(const CNCStatus &status);
    void sigSpindleOverheated(qlonglong heartbeatTimeUs);
    void sigStateChanged(CNCState old_state, CNCState new_state);
    void positionChanged(double x, double y, double z, double a);
    void toolChanged(int old_tool, int new_tool);
    void spindleStateChanged(const SpindleState &state);
    void laserStateChanged(const LaserState &state);
    void alarmTriggered(const std::string &alarm_message);
    void machineHomed();
    void playbackProgress(int percent, int current_line, int total_lines);
    void sendMachineType(int modelCode);
    void sigConfigLoaded();
    void sigWpPairingSuccess();
    void sigVisionCalibrationFinished(bool succeeded, const QString &message);
    void sigSpecialToolAction(int tool, bool installing);
    void sigSpecialToolConfirmation(int tool);
    void sigModelInfo(const QStringList &modelList);
    void sigGetFTypeFinished();

private slots:
    void onUpdateTimeout();

private:
    // What a commit has to announce once the lock is released.
    struct CommitSignals
    {
        bool stateChanged = false;
        CNCState oldState = CNCState::Unknown;
        CNCState newState = CNCState::Unknown;
        bool modelChanged = false;
        CNCStatus status;
    };

    CNCStateManager();

    static qint64 steadyClockNs();

    // Throws only what allocation throws; the record is then unchanged.
    void parseStatusReport(const QByteArray &text);
    // Emits toolChanged and logs it; the record side of a tool change is the caller's.
    void announceToolChange(int oldTool, int newTool);

    // Callers hold m_mutex.
    CommitSignals commitStatusLocked(CNCStatus status);
    CommitSignals resetStatusLocked();
    void emitCommitSignals(const CommitSignals &commit);

    mutable std::mutex m_mutex;
    CNCStatus m_status;
    CNCState m_previousState = CNCState::Unknown;
    std::deque<CNCStatus> statusHistory;
    double positionScale = 1.0;
    QByteArray m_jobFilePath;
    QString m_ftype;
    QString m_serialNumber;
    QStringList m_sysTimeList;
    QString m_macAddress;
    LogCallback m_logCallback;

    QTimer *m_updateTimer = nullptr;
    // Last values seen by the update timer; touched only on the timer's thread.
    bool m_lastPlaying = false;
    double m_lastSpindleSpeed = 0.0;
};
