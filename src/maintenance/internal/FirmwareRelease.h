#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QString>
#include <QStringList>

// The client side of the firmware release service: its addresses, the request that also
// reports the machine, the reply and the proxy. No network access here; the page sends.
namespace FirmwareRelease {

// Fields of the release request, in the order the service reads them.
struct RequestFields
{
    QString deviceType;
    QString controllerVersion;
    QString firmwareVersion;
    QString deviceConfiguration;
    QString probeAddress;
    QString osVersion;
    bool usbConnected = false;
    QString machineSerial;
    QString firstPowerOn;
    QString totalPowerOn;
    QString totalRunning;
};

struct Release
{
    QString publishDatetime;
    QString releaseNote;
    QString type;
    QString url;
    QString version;
    QString md5;
};

// What the installation's setting.ini says of the release service and of this program.
struct InstallationSettings
{
    // The four service addresses, empty ones kept in place.
    QStringList serverUrls;
    // This program's version; empty when the file has none.
    QString version;
    // The maker's web site, for its software download page.
    QString website;
};
InstallationSettings readInstallationSettings(const QString &settingIniPath);
// Only https addresses with a host may be asked or downloaded from.
bool isAllowedUrl(const QString &url);
// Swaps the case of ASCII letters; everything else stays.
QByteArray swapLetterCase(const QByteArray &bytes);
QJsonObject requestRecord(const RequestFields &fields);
// The record as the service wants it in the "AccessLog" query item.
QString encodeRecord(const QJsonObject &record);
// The reply body decoded; an empty object when it is no JSON object.
QJsonObject decodeReply(const QByteArray &body);
// The first release for the machine type; false when the reply has none.
bool offeredRelease(const QJsonObject &reply, const QString &deviceType, Release &release);
// The three-paragraph entries of a release list ("Controller", "Firmware").
QStringList releaseListParagraphs(const QJsonObject &reply, const QString &member);
// The machine's power-on record as the request sends it; only models 2 and 3 report it.
void fillMachineRecord(int modelCode, const QString &serial, const QStringList &powerOn,
                       RequestFields &fields);
// An HTTP proxy from HTTPS_PROXY, https_proxy, HTTP_PROXY or http_proxy, in that order.
QNetworkProxy proxyFromEnvironment();
// Whether the digest (hex, either case) is the MD5 of the bytes.
bool md5Matches(const QByteArray &data, const QString &expectedHex);

} // namespace FirmwareRelease
