#include "internal/FirmwareRelease.h"

#include "internal/FirmwareLog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFirmware, "fenrik.maintenance.firmware")

namespace FirmwareRelease {

namespace {

const char kFirstPowerOnUnknown[] = "1900/01/01 00:00:00";
constexpr quint16 kDefaultProxyPort = 8080;

QString text(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

InstallationSettings readInstallationSettings(const QString &settingIniPath)
{
    const QSettings settings(settingIniPath, QSettings::IniFormat);
    InstallationSettings read;
    for (const char *key : {"ServerUrl/url", "ServerUrl/url2", "ServerUrl/url3", "ServerUrl/url4"})
        read.serverUrls << settings.value(QLatin1String(key)).toString();
    read.version = settings.value(QStringLiteral("Version/version")).toString();
    read.website = settings.value(QStringLiteral("ServerUrl/website")).toString();
    return read;
}

bool isAllowedUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https")
           && !parsed.host().isEmpty();
}

QByteArray swapLetterCase(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

QJsonObject requestRecord(const RequestFields &f)
{
    QJsonObject record;
    record.insert(QStringLiteral("Device_Type"), f.deviceType);
    record.insert(QStringLiteral("Controller_Ver"), f.controllerVersion);
    record.insert(QStringLiteral("Firmware_Ver"), f.firmwareVersion);
    record.insert(QStringLiteral("Device_Configuration"), f.deviceConfiguration);
    record.insert(QStringLiteral("Probe_Address"), f.probeAddress);
    record.insert(QStringLiteral("OS_Version"), f.osVersion);
    record.insert(QStringLiteral("Connection_Type"),
                  f.usbConnected ? QStringLiteral("USB") : QStringLiteral("WiFi"));
    record.insert(QStringLiteral("Machine_SN"), f.machineSerial);
    record.insert(QStringLiteral("FIRST_POWER_ON"), f.firstPowerOn);
    record.insert(QStringLiteral("TOTAL_POWER_ON"), f.totalPowerOn);
    record.insert(QStringLiteral("TOTAL_RUNNING"), f.totalRunning);
    return record;
}

QString encodeRecord(const QJsonObject &record)
{
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(swapLetterCase(json.toBase64()));
}

QJsonObject decodeReply(const QByteArray &body)
{
    const QByteArray json = QByteArray::fromBase64(swapLetterCase(body.trimmed()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcFirmware).noquote() << "JSON parse error:" << error.errorString();
        return {};
    }
    return document.isObject() ? document.object() : QJsonObject();
}

bool offeredRelease(const QJsonObject &reply, const QString &deviceType, Release &release)
{
    const QJsonArray releases = reply.value(deviceType).toArray();
    if (deviceType.isEmpty() || releases.isEmpty())
        return false;
    const QJsonObject first = releases.first().toObject();
    release.publishDatetime = text(first, "Publish_Datetime");
    release.releaseNote = text(first, "ReleaseNote");
    release.type = text(first, "Type");
    release.url = text(first, "URL");
    release.version = text(first, "Version");
    release.md5 = text(first, "MD5");
    return true;
}

QStringList releaseListParagraphs(const QJsonObject &reply, const QString &member)
{
    QStringList paragraphs;
    const QJsonValue value = reply.value(member);
    if (!value.isArray())
        return paragraphs;
    for (const QJsonValue &each : value.toArray()) {
        const QJsonObject entry = each.toObject();
        paragraphs << text(entry, "Type") + QStringLiteral(": [") + text(entry, "Version")
                          + QStringLiteral("] [") + text(entry, "Publish_Datetime")
                          + QStringLiteral("]")
                   << text(entry, "ReleaseNote") << QStringLiteral("\n");
    }
    return paragraphs;
}

void fillMachineRecord(int modelCode, const QString &serial, const QStringList &powerOn,
                       RequestFields &fields)
{
    const bool reports = modelCode == 2 || modelCode == 3;
    fields.machineSerial = reports && !serial.isEmpty() ? serial : QStringLiteral("null");
    fields.firstPowerOn = reports && !powerOn.isEmpty()
                              ? powerOn.at(0) + QStringLiteral(":00")
                              : QString::fromLatin1(kFirstPowerOnUnknown);
    fields.totalPowerOn = reports && powerOn.size() >= 2 ? powerOn.at(1) : QStringLiteral("0");
    fields.totalRunning = reports && powerOn.size() >= 3 ? powerOn.at(2) : QStringLiteral("0");
}

QNetworkProxy proxyFromEnvironment()
{
    for (const char *name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        // Parsed as a URL, so a user part is not taken for the host.
        const QUrl url = QUrl::fromUserInput(value.contains(QLatin1String("://"))
                                                 ? value
                                                 : QStringLiteral("http://") + value);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        const int port = url.port();
        const quint16 chosen =
            port > 0 && port <= 0xFFFF ? quint16(port) : kDefaultProxyPort;
        qCInfo(lcFirmware).noquote() << "Using proxy:" << url.host() << chosen;
        return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), chosen);
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

bool md5Matches(const QByteArray &data, const QString &expectedHex)
{
    const QByteArray expected = QByteArray::fromHex(expectedHex.trimmed().toLatin1());
    return expected.size() == 16
           && expected == QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

} // namespace FirmwareRelease
