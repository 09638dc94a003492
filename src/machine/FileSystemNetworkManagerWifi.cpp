// Wi-Fi commands and the Wi-Fi answers of the machine console.
#include "FileSystemNetworkManager.h"

#include "internal/ReplyText.h"

#include <QString>

#include <cctype>

namespace {

using Machine::Internal::keyedValue;

// Up to the next comma.
std::size_t wifiNameLength(const std::string &line, std::size_t at)
{
    const std::size_t comma = line.find(',', at);
    return (comma == std::string::npos ? line.size() : comma) - at;
}

// Letters, digits and underscores.
std::size_t wifiWordLength(const std::string &line, std::size_t at)
{
    std::size_t end = at;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
        ++end;
    return end - at;
}

// An optional minus and at least one digit.
std::size_t signedNumberLength(const std::string &line, std::size_t at)
{
    std::size_t end = at < line.size() && line[at] == '-' ? at + 1 : at;
    const std::size_t digits = end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return end > digits ? end - at : 0;
}

} // namespace

void FileSystemNetworkManager::scanWifi()
{
    if (m_scanning)
        return refuse(false, "Busy, cannot scan wifi.");
    track(OP_WIFI_SCAN, kWifiOperationTimeoutMs);
    m_replyBuffer.clear();
    m_scanning = true;
    executeCommand("wlan -e");
    logInfo("Scanning WiFi networks...");
}

void FileSystemNetworkManager::connectWifi(const std::string &ssid, const std::string &password)
{
    if (ssid.empty())
        return refuse(true, "SSID cannot be empty");
    if (m_connecting)
        return refuse(true, "WiFi connection already in progress");
    track(OP_WIFI_CONNECT, kWifiOperationTimeoutMs);
    m_connecting = true;
    m_replyBuffer.clear();
    m_requestedSsid = ssid;
    executeCommand("wlan " + escapeArgument(ssid) + ' ' + escapeArgument(password) + " -e");
    logInfo("Connecting to WiFi: " + ssid);
}

void FileSystemNetworkManager::handleWifiResponse(const std::string &text)
{
    const auto has = [&text](const char *keyword) {
        return text.find(keyword) != std::string::npos;
    };
    if (has("wlan")) {
        if (has("scan")) {
            parseWifiScanResult(text);
        } else if (has("connected")) {
            m_currentNetwork.connected = true;
            // The machine names no network here: it is the one the last join asked for.
            if (m_currentNetwork.ssid.empty())
                m_currentNetwork.ssid = m_requestedSsid;
            emit wifiConnectionChanged(true, currentSsid());
            logInfo("WiFi connected: " + m_currentNetwork.ssid);
        }
        return;
    }
    if (has("SSID") || has("RSSI"))
        parseWifiScanResult(text);
}

void FileSystemNetworkManager::parseWifiScanResult(const std::string &text)
{
    std::vector<WiFiNetwork> networks;
    for (const std::string &line : Machine::Internal::replyLines(text)) {
        const bool tagged =
            line.find("SSID:") != std::string::npos || line.find("RSSI:") != std::string::npos;
        const bool wordy = line.size() > 10 && !(line.front() >= '0' && line.front() <= '9');
        if (!tagged && !wordy)
            continue;
        WiFiNetwork network = parseWifiNetworkLine(line);
        if (!network.ssid.empty())
            networks.push_back(std::move(network));
    }
    m_scanList = networks;
    m_scanning = false;
    emit wifiNetworksScanned(QList<WiFiNetwork>(networks.begin(), networks.end()));
    notifyResponse(0,
                   "WiFi scan completed: " + std::to_string(networks.size()) + " networks found");
}

WiFiNetwork FileSystemNetworkManager::parseWifiNetworkLine(const std::string &line)
{
    WiFiNetwork network;
    network.ssid = Machine::Internal::trimBlanks(keyedValue(line, "SSID", wifiNameLength));
    const std::string rssi = keyedValue(line, "RSSI", signedNumberLength);
    if (!rssi.empty()) {
        try {
            network.rssi = std::stoi(rssi);
        } catch (const std::exception &) {
            network.rssi = 0;
        }
    }
    const std::string encrypted = keyedValue(line, "Encrypted", wifiWordLength);
    if (!encrypted.empty())
        network.encrypted = encrypted == "Yes" || encrypted == "True" || encrypted == "1";
    const std::string bssid = keyedValue(line, "BSSID", wifiNameLength);
    if (!bssid.empty())
        network.bssid = bssid;
    return network;
}

QList<WiFiNetwork> FileSystemNetworkManager::parseWifiCsvList(const std::string &text)
{
    QList<WiFiNetwork> networks;
    const QStringList parts = QString::fromUtf8(text.data(), int(text.size()))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty() || !part.contains(QLatin1Char(',')))
            continue;
        const QStringList fields = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() < 3)
            continue;
        WiFiNetwork network;
        network.ssid = fields.at(0).trimmed().toStdString();
        network.encrypted = fields.at(1).toInt(nullptr, 10) != 0;
        network.rssi = fields.at(2).toInt(nullptr, 10);
        network.connected = fields.size() > 3 && fields.at(3).toInt(nullptr, 10) == 1;
        if (!network.ssid.empty())
            networks.append(network);
    }
    return networks;
}
