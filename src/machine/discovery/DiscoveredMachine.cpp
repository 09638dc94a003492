#include "DiscoveredMachine.h"

#include <QHostAddress>
#include <QStringList>

namespace fenrik::machine::discovery {

bool parseMachineDatagram(const QByteArray &datagram, DiscoveredMachine &machine)
{
    if (datagram.size() > kMaxDatagramSize)
        return false;
    const QStringList fields = QString::fromUtf8(datagram).split(QLatin1Char(','));
    if (fields.size() < 4)
        return false;
    const QString &ipText = fields.at(1);
    QHostAddress address;
    if (ipText.isEmpty() || !address.setAddress(ipText))
        return false;
    bool portOk = false;
    const int port = fields.at(2).toInt(&portOk, 10);
    if (!portOk || port < 1 || port > 65535)
        return false;
    machine.name = fields.at(0).toStdString();
    machine.ipAddress = ipText.toStdString();
    machine.port = port;
    machine.machineId = machine.ipAddress + ":" + std::to_string(port);
    machine.isBusy = fields.at(3) == QLatin1String("1");
    machine.extra = fields.size() > 4 ? fields.at(4) : QString();
    machine.status = 1;
    return true;
}

} // namespace fenrik::machine::discovery
