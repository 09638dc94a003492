// Wi-Fi commands and the Wi-Fi answers of the machine console.
#include "FileSystemNetworkManager.h"

#include <QString>

#include <regex>

namespace {

std::vector<std::string> wifiLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string trimSpacesAndTabs(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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
    for (const std::string &line : wifiLines(text)) {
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
    static const std::regex ssidPattern(R"(SSID[:=]\s*([^,]+))");
    static const std::regex rssiPattern(R"(RSSI[:=]\s*(-?\d+))");
    static const std::regex encryptedPattern(R"(Encrypted[:=]\s*(\w+))");
    static const std::regex bssidPattern(R"(BSSID[:=]\s*([^,]+))");

    WiFiNetwork network;
    std::smatch match;
    if (std::regex_search(line, match, ssidPattern))
        network.ssid = trimSpacesAndTabs(match[1].str());
    if (std::regex_search(line, match, rssiPattern)) {
        try {
            network.rssi = std::stoi(match[1].str());
        } catch (const std::exception &) {
            network.rssi = 0;
        }
    }
    if (std::regex_search(line, match, encryptedPattern)) {
        const std::string word = match[1].str();
        network.encrypted = word == "Yes" || word == "True" || word == "1";
    }
    if (std::regex_search(line, match, bssidPattern))
        network.bssid = match[1].str();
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
