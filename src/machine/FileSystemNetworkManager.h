#pragma once

#include "ModuleBase.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LinkClock;

// One network as the machine reports it.
struct WiFiNetwork
{
    std::string ssid;
    std::string bssid; // empty when the answer gives none
    int rssi = 0;      // dBm; 0 when not reported
    bool encrypted = false;
    bool connected = false;
};

// One "key = value # comment" line of a configuration dump; type is "int", "float", "bool"
// or "string".
struct ConfigItem
{
    std::string key;
    std::string value;
    std::string comment;
    std::string type;
};

// The machine's text console for its SD card, configuration, system and Wi-Fi commands. Builds
// each command line (arguments in console escaping), remembers the one operation that waits
// for an answer, and turns the answer frames into signals. Answer frames carry no identifier:
// every finished or failed frame answers the current operation.
//
// Lives on the thread that created it; isOperationPending may also be called from the
// controller's I/O thread. A Wi-Fi password goes only into the command sent, never into the
// module's state or log.
class FileSystemNetworkManager : public ModuleBase
{
    Q_OBJECT

public:
    enum Operation : int
    {
        OP_LIST = 0,
        OP_MKDIR = 1,
        OP_RENAME = 2,
        OP_DELETE = 3,
        OP_UPLOAD = 4,
        OP_RESET = 5,
        OP_WIFI_SCAN = 6,
        OP_WIFI_CONNECT = 7,
        OP_WIFI_DISCONNECT = 8,
        OP_NONE = 9,
    };

    // Time-outs of the operations that wait for an answer, in ms.
    static constexpr int kFileOperationTimeoutMs = 8000;
    static constexpr int kWifiOperationTimeoutMs = 30000;

    // Pending operations time out by the system clock.
    explicit FileSystemNetworkManager(QObject *parent = nullptr);
    // Pending operations time out by clock (only its nowMs is used, from any thread).
    explicit FileSystemNetworkManager(std::unique_ptr<LinkClock> clock, QObject *parent = nullptr);
    ~FileSystemNetworkManager() override;

    void initialize() override;
    void cleanup() override;

    static std::string escapeArgument(const std::string &argument);
    static std::string unescapeArgument(const std::string &argument);
    static std::string buildCommand(const std::string &word, const std::string &argument);
    static std::string buildListCommand(const std::string &path, bool longFormat);
    static std::string buildConfigCommand(const std::string &name, const std::string &a = {},
                                          const std::string &b = {});
    static std::string buildWlanCommand(const std::string &word, const std::string &a = {},
                                        const std::string &b = {});
    static std::string normalizePath(const std::string &path);

    // SD card.
    void listDirectory(const std::string &path, bool longFormat = false);
    void createDirectory(const std::string &path);
    void deleteDirectory(const std::string &path);
    void deleteFile(const std::string &path);
    void moveFile(const std::string &source, const std::string &destination);
    void playFile(const std::string &path);
    void viewFile(const std::string &path);
    void calculateMd5(const std::string &path);
    void downloadFile(const std::string &remotePath, const std::string &localPath);
    void uploadFile(const std::string &localPath, const std::string &remotePath);
    void cancelTransfer();
    void suspendTransfer();
    void resumeTransfer();
    void abortOperation();

    // System.
    void echoTest();
    void querySystemTime();
    void syncSystemTime();
    void queryVersion();
    void queryModel();
    void queryFilesystemType();
    void resetMachine();

    // Wi-Fi.
    void queryNetworkStatus();
    void scanWifi();
    void connectWifi(const std::string &ssid, const std::string &password);
    void disconnectWifi();

    // Configuration.
    void loadAllConfigurations();
    void setConfiguration(const std::string &key, const std::string &value);
    void restoreDefaultConfiguration();
    void factoryReset();
    void backupConfigurations();
    void restoreConfigurationsFromBackup();

    // Operation and transfer records.
    void markUploadOperation();
    void clearCurrentOperation();
    int currentOperation() const { return m_currentOperation; }
    void beginOperation(int operation, int timeoutMs);
    int clearPendingOperation();
    // True while an operation waits for its answer; ends one whose time-out has passed.
    // Any thread.
    bool isOperationPending();
    void beginTransfer(const std::string &operation, const std::string &fileName);
    void setTransferProgress(int percent);
    void finishTransfer(bool success);
    void resetFileSystemState();
    void clearConfiguration();
    int currentTransferProgress() const { return m_transferProgress; }
    bool isTransferInProgress() const { return m_transferInProgress; }
    bool isListingInProgress() const { return m_listingInProgress; }
    std::string currentDirectory() const { return m_currentDirectory; }
    std::string replyBuffer() const { return m_replyBuffer; }

    QString currentSsid() const;
    bool isWifiConnected() const;
    std::vector<WiFiNetwork> lastScanList() const { return m_scanList; }
    bool isScanning() const { return m_scanning; }
    bool isConnectingWifi() const { return m_connecting; }
    bool isDisconnectingWifi() const { return m_disconnecting; }
    std::map<std::string, ConfigItem> configuration() const { return m_configuration; }
    bool isConfigurationLoading() const { return m_configLoading; }

    // Answer texts.
    void parseFileContent(const std::string &text);
    void parseConfiguration(const std::string &text);
    static ConfigItem parseConfigLine(const std::string &line);
    void parseTransferProgress(const std::string &text);
    void handleSystemInfoResponse(const std::string &text);
    void handleFileSystemResponse(const std::string &text);
    void processResponse(const std::string &text);
    void handleWifiResponse(const std::string &text);
    void parseWifiScanResult(const std::string &text);
    static WiFiNetwork parseWifiNetworkLine(const std::string &line);
    // The comma-separated list a scan ends with: "name,encrypted,rssi[,connected]" lines.
    static QList<WiFiNetwork> parseWifiCsvList(const std::string &text);

public slots:
    void onLoadInfo(const QByteArray &data);
    void onLoadFinish(const QByteArray &data);
    void onLoadError(const QByteArray &data);
    void onNormalInfoReceived(const QByteArray &data);

signals:
    void fileContentReceived(QString filename, QString content);
    void fileOperationCompleted(QString operation, bool success);
    void transferStarted(QString operation, QString filename);
    void transferProgress(QString operation, int progress);
    void transferCompleted(QString operation, bool success);
    void wifiConnectionChanged(bool connected, QString ssid);
    void configUpdated(QString key, QString value);
    void systemInfoReceived(QString type, QString info);
    void sigResponseGCodes(std::string response);
    void sigResponseGCodesMkdir(bool success, std::string response);
    void sigResponseGCodesReNameInfo(bool success, std::string response);
    void sigResponseGCodesUpLoadFileInfo(std::string response);
    void sigResponseGCodesDeleteFile(bool success, std::string response);
    void wifiNetworksScanned(QList<WiFiNetwork> networks);
    void wifiConfigResult(int type, bool success, QString message);

private:
    // Fills the pending record and makes operation the current one.
    void track(int operation, int timeoutMs);
    void onOperationTimeout(int operation);
    // Lowers the in-progress flag of a listing or Wi-Fi operation, if it has one.
    void clearBusyFlag(int operation);
    // The answer to a Wi-Fi join (1) or leave (2), once the machine has replied.
    void finishWifiConfig(int operation, bool success);
    void refuse(bool isError, const char *message);

    std::unique_ptr<LinkClock> m_clock;

    std::string m_currentDirectory = "/";
    bool m_listingInProgress = false;
    bool m_transferInProgress = false;
    int m_transferProgress = 0;
    std::string m_transferOperation;
    std::string m_transferFileName;

    WiFiNetwork m_currentNetwork;
    // Name given to the last join request: what a later "connected" answer refers to.
    std::string m_requestedSsid;
    std::vector<WiFiNetwork> m_scanList;
    // Cleared from the I/O thread when their operation times out.
    std::atomic<bool> m_scanning{false};
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_disconnecting{false};

    std::map<std::string, ConfigItem> m_configuration;
    bool m_configLoading = false;

    std::atomic<bool> m_pending{false};
    std::atomic<int> m_pendingType{OP_NONE};
    std::atomic<int> m_pendingTimeoutMs{kFileOperationTimeoutMs};
    std::atomic<qint64> m_pendingStart{0};

    std::string m_replyBuffer;
    int m_currentOperation = OP_NONE;
};

Q_DECLARE_METATYPE(WiFiNetwork)
