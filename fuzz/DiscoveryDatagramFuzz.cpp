// libFuzzer target for the status datagrams machines send on the network:
// any bytes must be parsed or refused without crashing, and an accepted
// datagram must name a literal address and a usable port, as a connection is
// opened to them.

#include "FuzzInvariant.h"

#include <machine/discovery/DiscoveredMachine.h>

#include <QHostAddress>

#include <cstdint>

namespace {

const FuzzInvariant require{"discovery datagram"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), static_cast<int>(size));
    DiscoveredMachine machine;
    if (!fenrik::machine::discovery::parseMachineDatagram(datagram, machine))
        return 0;
    require(size <= static_cast<size_t>(fenrik::machine::discovery::kMaxDatagramSize), "size");
    require(machine.port >= 1 && machine.port <= 65535, "port range");
    require(!QHostAddress(QString::fromStdString(machine.ipAddress)).isNull(), "address");
    require(machine.machineId == machine.ipAddress + ":" + std::to_string(machine.port), "key");
    return 0;
}
