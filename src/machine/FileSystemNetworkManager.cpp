#include "FileSystemNetworkManager.h"

#include "LinkClock.h"
#include "internal/ConsoleArgument.h"

#include <logging/LogRedaction.h>

namespace {

constexpr char kLogInitialized[] = "FileSystemNetworkManager initialized";
constexpr char kLogCleanedUp[] = "FileSystemNetworkManager cleaned up";
constexpr char kErrDirectoryEmpty[] = "Directory path cannot be empty";
constexpr char kErrPathEmpty[] = "Path cannot be empty";
constexpr char kErrMoveEmpty[] = "Source and destination cannot be empty";
constexpr char kErrFilenameEmpty[] = "Filename cannot be empty";
constexpr char kErrRemoteEmpty[] = "Remote path cannot be empty";
constexpr char kErrUploadEmpty[] = "Local and remote paths cannot be empty";
constexpr char kErrTransferBusy[] = "Another transfer is in progress";
constexpr char kErrListingBusy[] = "Directory listing already in progress";
constexpr char kErrConfigBusy[] = "Configuration load already in progress";
constexpr char kErrConfigKeyEmpty[] = "Configuration key cannot be empty";
constexpr char kWarnDisconnectBusy[] = "Busy, cannot disconnect wifi.";
constexpr char kLogLoadFinish[] = "FileSystemNetworkManager::onLoadFinish : ";
constexpr char kLogLoadError[] = "FileSystemNetworkManager::onLoadError : ";

QString fsnmText(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

std::string fsnmBytes(const QByteArray &data)
{
    return std::string(data.constData(), std::size_t(data.size()));
}

// A console answer as it may be logged: an echoed Wi-Fi join keeps its password to itself.
std::string fsnmLoggable(const QByteArray &data)
{
    return LogRedaction::withWifiPasswordMasked(QString::fromUtf8(data)).toStdString();
}

} // namespace

FileSystemNetworkManager::FileSystemNetworkManager(QObject *parent)
    : FileSystemNetworkManager(LinkClock::system(), parent)
{
}

FileSystemNetworkManager::FileSystemNetworkManager(std::unique_ptr<LinkClock> clock,
                                                   QObject *parent)
    : ModuleBase(parent), m_clock(std::move(clock))
{
    qRegisterMetaType<WiFiNetwork>("WiFiNetwork");
    qRegisterMetaType<QList<WiFiNetwork>>("QList<WiFiNetwork>");
    initialize();
}

FileSystemNetworkManager::~FileSystemNetworkManager()
{
    logInfo(kLogCleanedUp);
}

void FileSystemNetworkManager::initialize()
{
    resetFileSystemState();
    m_currentNetwork = WiFiNetwork();
    m_requestedSsid.clear();
    m_scanList.clear();
    m_scanning = false;
    m_connecting = false;
    m_disconnecting = false;
    clearConfiguration();
    logInfo(kLogInitialized);
}

void FileSystemNetworkManager::cleanup()
{
    logInfo(kLogCleanedUp);
}

std::string FileSystemNetworkManager::escapeArgument(const std::string &argument)
{
    return Machine::Internal::escapeConsoleArgument(argument);
}

std::string FileSystemNetworkManager::unescapeArgument(const std::string &argument)
{
    return Machine::Internal::unescapeConsoleArgument(argument);
}

std::string FileSystemNetworkManager::buildCommand(const std::string &word,
                                                   const std::string &argument)
{
    return word + ' ' + escapeArgument(argument) + " -e";
}

std::string FileSystemNetworkManager::buildListCommand(const std::string &path, bool longFormat)
{
    return std::string("ls") + (longFormat ? " -l" : "") + " -e -s " + escapeArgument(path);
}

std::string FileSystemNetworkManager::buildConfigCommand(const std::string &name,
                                                         const std::string &a, const std::string &b)
{
    std::string command = "config-" + name;
    if (!a.empty())
        command += ' ' + a;
    if (!b.empty())
        command += ' ' + b;
    return command + " -e";
}

std::string FileSystemNetworkManager::buildWlanCommand(const std::string &word,
                                                       const std::string &a, const std::string &b)
{
    std::string command = "wlan";
    if (!word.empty())
        command += ' ' + word;
    if (!a.empty())
        command += ' ' + escapeArgument(a);
    if (!b.empty())
        command += ' ' + escapeArgument(b);
    return command + " -e";
}

std::string FileSystemNetworkManager::normalizePath(const std::string &path)
{
    std::string normalized = path;
    for (char &c : normalized)
        if (c == '\\')
            c = '/';
    if (!normalized.empty() && normalized.front() != '/' &&
        normalized.find(':') == std::string::npos)
        normalized.insert(normalized.begin(), '/');
    return normalized;
}

void FileSystemNetworkManager::track(int operation, int timeoutMs)
{
    m_currentOperation = operation;
    beginOperation(operation, timeoutMs);
}

void FileSystemNetworkManager::beginOperation(int operation, int timeoutMs)
{
    // Written in this order so that the I/O thread never sees the flag before the rest.
    m_pendingType = operation;
    m_pendingTimeoutMs = timeoutMs;
    m_pendingStart = m_clock->nowMs();
    m_pending = true;
}

int FileSystemNetworkManager::clearPendingOperation()
{
    m_pending = false;
    return m_pendingType.exchange(OP_NONE);
}

bool FileSystemNetworkManager::isOperationPending()
{
    if (!m_pending.load())
        return false;
    if (m_clock->nowMs() - m_pendingStart.load() <= m_pendingTimeoutMs.load())
        return true;
    const int type = m_pendingType.load();
    m_pending = false;
    m_pendingType = OP_NONE;
    onOperationTimeout(type);
    return false;
}

void FileSystemNetworkManager::clearBusyFlag(int operation)
{
    switch (operation) {
    case OP_LIST:
        m_listingInProgress = false;
        break;
    case OP_WIFI_SCAN:
        m_scanning = false;
        break;
    case OP_WIFI_CONNECT:
        m_connecting = false;
        break;
    case OP_WIFI_DISCONNECT:
        m_disconnecting = false;
        break;
    default:
        break;
    }
}

void FileSystemNetworkManager::finishWifiConfig(int operation, bool success)
{
    clearBusyFlag(operation);
    emit wifiConfigResult(operation == OP_WIFI_CONNECT ? 1 : 2, success, fsnmText(m_replyBuffer));
}

void FileSystemNetworkManager::onOperationTimeout(int operation)
{
    clearBusyFlag(operation);
    logWarning("Load operation " + std::to_string(operation) +
               " timed out, resuming status polling");
}

void FileSystemNetworkManager::refuse(bool isError, const char *message)
{
    if (isError)
        logError(message);
    else
        logWarning(message);
}

void FileSystemNetworkManager::listDirectory(const std::string &path, bool longFormat)
{
    if (m_listingInProgress)
        logError(kErrListingBusy);
    const std::string used = path.empty() ? m_currentDirectory : path;
    const std::string command = buildListCommand(used, longFormat);
    m_replyBuffer.clear();
    m_listingInProgress = true;
    track(OP_LIST, kFileOperationTimeoutMs);
    executeCommand(command);
    logInfo("Listing directory: " + used);
}

void FileSystemNetworkManager::createDirectory(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrDirectoryEmpty);
    track(OP_MKDIR, kFileOperationTimeoutMs);
    executeCommand(buildCommand("mkdir", path));
    logInfo("Creating directory: " + path);
    emit fileOperationCompleted(QStringLiteral("create_directory"), true);
}

void FileSystemNetworkManager::deleteDirectory(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrPathEmpty);
    track(OP_DELETE, kFileOperationTimeoutMs);
    executeCommand(buildCommand("rm", path) + " -r");
    logInfo("Deleting directory: " + path);
    emit fileOperationCompleted(QStringLiteral("delete_directory"), true);
}

void FileSystemNetworkManager::deleteFile(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrPathEmpty);
    track(OP_DELETE, kFileOperationTimeoutMs);
    executeCommand(buildCommand("rm", path));
    logInfo("Deleting file: " + path);
    emit fileOperationCompleted(QStringLiteral("delete"), true);
}

void FileSystemNetworkManager::moveFile(const std::string &source, const std::string &destination)
{
    if (source.empty() || destination.empty())
        return refuse(true, kErrMoveEmpty);
    track(OP_RENAME, kFileOperationTimeoutMs);
    executeCommand("mv " + escapeArgument(source) + ' ' + escapeArgument(destination) + " -e");
    logInfo("Moving file: " + source + " -> " + destination);
    emit fileOperationCompleted(QStringLiteral("move"), true);
}

void FileSystemNetworkManager::playFile(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrFilenameEmpty);
    executeCommand("play " + escapeArgument(path));
    logInfo("Playing file: " + path);
}

void FileSystemNetworkManager::viewFile(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrFilenameEmpty);
    executeCommand(buildCommand("cat", path));
    logInfo("Viewing file: " + path);
}

void FileSystemNetworkManager::calculateMd5(const std::string &path)
{
    if (path.empty())
        return refuse(true, kErrFilenameEmpty);
    executeCommand(buildCommand("md5sum", path));
    logInfo("Calculating MD5 for: " + path);
}

void FileSystemNetworkManager::downloadFile(const std::string &remotePath,
                                            const std::string &localPath)
{
    if (remotePath.empty())
        return refuse(true, kErrRemoteEmpty);
    if (m_transferInProgress)
        return refuse(true, kErrTransferBusy);
    beginTransfer("download", remotePath);
    executeCommand("download " + escapeArgument(remotePath));
    logInfo("Starting download: " + remotePath + " -> " + localPath);
}

void FileSystemNetworkManager::uploadFile(const std::string &localPath,
                                          const std::string &remotePath)
{
    if (localPath.empty() || remotePath.empty())
        return refuse(true, kErrUploadEmpty);
    if (m_transferInProgress)
        return refuse(true, kErrTransferBusy);
    beginTransfer("upload", remotePath);
    executeCommand("upload " + escapeArgument(remotePath));
    logInfo("Starting upload: " + localPath + " -> " + remotePath);
}

void FileSystemNetworkManager::cancelTransfer()
{
    if (!m_transferInProgress)
        return;
    executeCommand(std::string(1, '\x18'));
    finishTransfer(false);
    logInfo("Transfer cancelled");
}

void FileSystemNetworkManager::suspendTransfer()
{
    executeCommand("suspend");
    logInfo("Suspending transfer");
}

void FileSystemNetworkManager::resumeTransfer()
{
    executeCommand("resume");
    logInfo("Resuming transfer");
}

void FileSystemNetworkManager::abortOperation()
{
    executeCommand("abort");
    logInfo("Operation aborted");
}

void FileSystemNetworkManager::echoTest()
{
    executeCommand("echo");
    logInfo("Performing echo test");
}

void FileSystemNetworkManager::querySystemTime()
{
    executeCommand("time");
    logInfo("Querying system time");
}

void FileSystemNetworkManager::syncSystemTime()
{
    executeCommand("time sync");
    logInfo("Synchronizing system time");
}

void FileSystemNetworkManager::queryVersion()
{
    executeCommand("version");
    logInfo("Querying system version");
}

void FileSystemNetworkManager::queryModel()
{
    executeCommand("model");
    logInfo("Querying device model");
}

void FileSystemNetworkManager::queryFilesystemType()
{
    executeCommand("ftype");
    logInfo("Querying filesystem type");
}

void FileSystemNetworkManager::resetMachine()
{
    m_currentOperation = OP_RESET;
    executeCommand("reset");
    ::logInfo("# reset command!");
}

void FileSystemNetworkManager::queryNetworkStatus()
{
    executeCommand(buildWlanCommand("status"));
    logInfo("Querying network status");
}

void FileSystemNetworkManager::disconnectWifi()
{
    if (m_disconnecting)
        return refuse(false, kWarnDisconnectBusy);
    track(OP_WIFI_DISCONNECT, kWifiOperationTimeoutMs);
    m_disconnecting = true;
    m_replyBuffer.clear();
    executeCommand("wlan -d disconnect");
    logInfo("Disconnecting from WiFi");
    emit wifiConnectionChanged(false, QString());
}

void FileSystemNetworkManager::loadAllConfigurations()
{
    if (m_configLoading)
        return refuse(true, kErrConfigBusy);
    m_configLoading = true;
    executeCommand(buildConfigCommand("get-all"));
    logInfo("Loading all configurations");
}

void FileSystemNetworkManager::setConfiguration(const std::string &key, const std::string &value)
{
    if (key.empty())
        return refuse(true, kErrConfigKeyEmpty);
    executeCommand(buildConfigCommand("set", key, value));
    logInfo("Setting configuration: " + key + " = " + value);
    emit configUpdated(fsnmText(key), fsnmText(value));
}

void FileSystemNetworkManager::restoreDefaultConfiguration()
{
    executeCommand(buildConfigCommand("default"));
    logInfo("Restoring default configuration");
}

void FileSystemNetworkManager::factoryReset()
{
    executeCommand(buildConfigCommand("restore"));
    logInfo("Performing factory reset");
}

void FileSystemNetworkManager::backupConfigurations()
{
    executeCommand(buildConfigCommand("backup"));
    logInfo("Backing up configurations");
}

void FileSystemNetworkManager::restoreConfigurationsFromBackup()
{
    executeCommand(buildConfigCommand("restore-backup"));
    logInfo("Restoring configurations from backup");
}

void FileSystemNetworkManager::markUploadOperation()
{
    m_currentOperation = OP_UPLOAD;
}

void FileSystemNetworkManager::clearCurrentOperation()
{
    m_currentOperation = OP_NONE;
}

void FileSystemNetworkManager::beginTransfer(const std::string &operation,
                                             const std::string &fileName)
{
    m_transferInProgress = true;
    m_transferProgress = 0;
    m_transferOperation = operation;
    m_transferFileName = fileName;
    emit transferStarted(fsnmText(operation), fsnmText(fileName));
}

void FileSystemNetworkManager::setTransferProgress(int percent)
{
    m_transferProgress = percent;
    emit transferProgress(fsnmText(m_transferOperation), percent);
}

void FileSystemNetworkManager::finishTransfer(bool success)
{
    m_transferInProgress = false;
    m_transferProgress = success ? 100 : 0;
    emit transferCompleted(fsnmText(m_transferOperation), success);
    m_transferOperation.clear();
    m_transferFileName.clear();
}

void FileSystemNetworkManager::resetFileSystemState()
{
    m_currentDirectory = "/";
    m_listingInProgress = false;
    m_transferInProgress = false;
    m_transferProgress = 0;
    m_transferOperation.clear();
    m_transferFileName.clear();
}

void FileSystemNetworkManager::clearConfiguration()
{
    m_configuration.clear();
    m_configLoading = false;
}

QString FileSystemNetworkManager::currentSsid() const
{
    return fsnmText(m_currentNetwork.ssid);
}

bool FileSystemNetworkManager::isWifiConnected() const
{
    return m_currentNetwork.connected;
}

void FileSystemNetworkManager::onLoadInfo(const QByteArray &data)
{
    m_replyBuffer += fsnmBytes(data);
    if (!m_replyBuffer.empty() && m_replyBuffer.back() != '\n')
        m_replyBuffer += '\n';
}

void FileSystemNetworkManager::onLoadFinish(const QByteArray &data)
{
    logInfo(kLogLoadFinish + fsnmLoggable(data));
    clearPendingOperation();
    const std::string payload = fsnmBytes(data);
    switch (m_currentOperation) {
    case OP_LIST:
        emit sigResponseGCodes(m_replyBuffer);
        m_replyBuffer.clear();
        m_listingInProgress = false;
        logInfo("Directory listing finished.");
        break;
    case OP_MKDIR:
        emit sigResponseGCodesMkdir(true, payload);
        logInfo("Create New Dir finished");
        break;
    case OP_RENAME:
        logInfo("Rename Operation finished");
        emit sigResponseGCodesReNameInfo(true, payload);
        break;
    case OP_DELETE:
        emit sigResponseGCodesDeleteFile(true, payload);
        logInfo("Delete the file finished! " + payload);
        break;
    case OP_WIFI_SCAN:
        emit wifiNetworksScanned(parseWifiCsvList(m_replyBuffer));
        m_scanning = false;
        break;
    case OP_WIFI_CONNECT:
    case OP_WIFI_DISCONNECT:
        finishWifiConfig(m_currentOperation, true);
        break;
    default:
        break;
    }
    m_replyBuffer.clear();
}

void FileSystemNetworkManager::onLoadError(const QByteArray &data)
{
    logError(kLogLoadError + fsnmLoggable(data));
    clearPendingOperation();
    const std::string payload = fsnmBytes(data);
    switch (m_currentOperation) {
    case OP_LIST:
        logError("Directory listing failed (Device reported error).");
        m_listingInProgress = false;
        break;
    case OP_MKDIR:
        logError("OP_MKDIR  failed : " + payload);
        emit sigResponseGCodesMkdir(false, payload);
        break;
    case OP_RENAME:
        logError("OP_RENAME failed : " + payload);
        emit sigResponseGCodesReNameInfo(false, payload);
        break;
    case OP_DELETE:
        logError("OP_DELETE failed : " + payload);
        emit sigResponseGCodesDeleteFile(false, payload);
        break;
    case OP_WIFI_SCAN:
        m_scanning = false;
        break;
    case OP_WIFI_CONNECT:
    case OP_WIFI_DISCONNECT:
        finishWifiConfig(m_currentOperation, false);
        break;
    default:
        break;
    }
    m_replyBuffer.clear();
}

void FileSystemNetworkManager::onNormalInfoReceived(const QByteArray &data)
{
    switch (m_currentOperation) {
    case OP_MKDIR:
        ::logInfo("onNormalInfoReceived : OP_MKDIR");
        break;
    case OP_RENAME:
        ::logInfo("onNormalInfoReceived : OP_RENAME");
        break;
    case OP_DELETE:
        ::logInfo("onNormalInfoReceived : OP_DELETE");
        break;
    case OP_UPLOAD:
        ::logInfo("onNormalInfoReceived : OP_UPLOAD");
        emit sigResponseGCodesUpLoadFileInfo(fsnmBytes(data));
        break;
    case OP_RESET:
        ::logInfo("onNormalInfoReceived : OP_RESET");
        ::logInfo("# reset command info: " + fsnmLoggable(data));
        break;
    default:
        break;
    }
}
