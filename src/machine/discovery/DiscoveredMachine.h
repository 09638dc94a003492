#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <string>

// A machine heard on the network: what its status datagram
// "name,ip,port,busy[,extra]" said, and when it was last heard.
struct DiscoveredMachine
{
    // ipAddress + ":" + port.
    std::string machineId;
    std::string name;
    std::string ipAddress;
    int port = 0;
    bool isBusy = false;
    QString extra;
    int status = 1;
    // Whole seconds since 1970-01-01 UTC.
    qint64 lastSeen = 0;
};
Q_DECLARE_METATYPE(DiscoveredMachine)
// Machine and port keys travel in signals as std::string.
Q_DECLARE_METATYPE(std::string)

namespace fenrik::machine::discovery {

// Longest datagram taken from a machine; longer ones are dropped unread.
constexpr int kMaxDatagramSize = 1024;

// Reads a status datagram into machine (all fields but lastSeen). False for
// fewer than four fields, an oversized datagram, an address that is not a
// literal IPv4 or IPv6 address, or a port outside 1..65535: a datagram names
// the address a connection will be opened to, so it must name a real one.
bool parseMachineDatagram(const QByteArray &datagram, DiscoveredMachine &machine);

} // namespace fenrik::machine::discovery
