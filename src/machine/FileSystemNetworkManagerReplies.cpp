// Console answer texts: file contents, configuration dumps, transfer progress and
// system information, and the keyword classifier that picks among them.
#include "FileSystemNetworkManager.h"

#include "internal/ReplyText.h"

#include <QString>

#include <string>

namespace {

bool replyContains(const std::string &text, const char *keyword)
{
    return text.find(keyword) != std::string::npos;
}

bool replyStartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool readsAsFloat(const std::string &text)
{
    try {
        std::size_t used = 0;
        (void)std::stof(text, &used);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool readsAsInt(const std::string &text)
{
    try {
        std::size_t used = 0;
        (void)std::stoi(text, &used);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString replyText(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

void FileSystemNetworkManager::parseFileContent(const std::string &text)
{
    std::string fileName;
    std::string content;
    bool seen = false;
    for (const std::string &line : Machine::Internal::replyLines(text)) {
        if (line.size() >= 3) {
            const std::size_t at = line.find("cat");
            if (at != std::string::npos) {
                fileName = Machine::Internal::trimBlanks(line.substr(at + 3));
                continue;
            }
        }
        if (line.empty())
            continue;
        content += line + '\n';
        seen = true;
    }
    if (!seen || fileName.empty())
        return;
    emit fileContentReceived(replyText(fileName), replyText(content));
    notifyResponse(0, "File content received: " + fileName + " (" + std::to_string(content.size()) +
                          " bytes)");
}

void FileSystemNetworkManager::parseConfiguration(const std::string &text)
{
    std::size_t items = 0;
    for (const std::string &line : Machine::Internal::replyLines(text)) {
        if (line.empty() || !replyContains(line, "="))
            continue;
        ConfigItem item = parseConfigLine(line);
        if (item.key.empty())
            continue;
        ++items;
        m_configuration[item.key] = std::move(item);
    }
    m_configLoading = false;
    notifyResponse(0, "Configuration loaded: " + std::to_string(items) + " items");
}

ConfigItem FileSystemNetworkManager::parseConfigLine(const std::string &line)
{
    ConfigItem item;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return item;
    const std::size_t hash = line.find('#');
    item.key = Machine::Internal::trimBlanks(line.substr(0, equals));
    if (hash != std::string::npos && hash > equals) {
        item.value = Machine::Internal::trimBlanks(line.substr(equals + 1, hash - equals - 1));
        item.comment = Machine::Internal::trimBlanks(line.substr(hash + 1));
    } else {
        item.value = Machine::Internal::trimBlanks(line.substr(equals + 1));
    }
    const std::string &v = item.value;
    if (replyContains(v, "."))
        item.type = readsAsFloat(v) ? "float" : "string";
    else if (v == "true" || v == "false" || v == "True" || v == "False")
        item.type = "bool";
    else if (readsAsInt(v))
        item.type = "int";
    else
        item.type = "string";
    return item;
}

void FileSystemNetworkManager::parseTransferProgress(const std::string &text)
{
    if (replyContains(text, "complete") || replyContains(text, "finished") ||
        replyContains(text, "100%")) {
        finishTransfer(true);
        notifyResponse(0, "Transfer completed successfully");
        return;
    }
    if (replyContains(text, "error") || replyContains(text, "failed")) {
        finishTransfer(false);
        notifyResponse(1, "Transfer failed: " + text);
        return;
    }
    if (!replyContains(text, "%"))
        return;
    const std::string digits = Machine::Internal::digitsBeforePercent(text);
    if (digits.empty())
        return;
    // More digits than an int holds: the line carries no usable figure.
    if (!readsAsInt(digits))
        return;
    setTransferProgress(std::stoi(digits));
}

void FileSystemNetworkManager::handleSystemInfoResponse(const std::string &text)
{
    if (replyContains(text, "=")) {
        parseConfiguration(text);
    } else if (replyContains(text, "version")) {
        emit systemInfoReceived(QStringLiteral("version"), replyText(text));
        logInfo("System version: " + text);
    } else if (replyContains(text, "model")) {
        emit systemInfoReceived(QStringLiteral("model"), replyText(text));
        logInfo("Device model: " + text);
    } else if (replyContains(text, "ftype")) {
        emit systemInfoReceived(QStringLiteral("filesystem"), replyText(text));
        logInfo("Filesystem type: " + text);
    }
}

void FileSystemNetworkManager::handleFileSystemResponse(const std::string &text)
{
    // A listing reaches File Storage as the whole answer of its own command.
    if (replyStartsWith(text, "cat"))
        parseFileContent(text);
    else if (replyStartsWith(text, "upload") || replyStartsWith(text, "download"))
        parseTransferProgress(text);
    else
        logDebug("File system: " + text);
}

void FileSystemNetworkManager::processResponse(const std::string &text)
{
    if (text.empty())
        return;
    const auto any = [&text](std::initializer_list<const char *> keywords) {
        for (const char *keyword : keywords)
            if (replyContains(text, keyword))
                return true;
        return false;
    };
    if (any({"ls", "total", "cat", "upload", "download"}))
        handleFileSystemResponse(text);
    else if (any({"wlan", "SSID", "RSSI", "connected"}))
        handleWifiResponse(text);
    else if (any({"config", "version", "model", "ftype"}))
        handleSystemInfoResponse(text);
    else
        logDebug("Unrecognized response: " + text);
}
