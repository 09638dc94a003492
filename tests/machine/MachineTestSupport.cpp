/*
 * Lets the system pick a free loopback port, reading its number before close() gives it up.
 */
#include "MachineTestSupport.h"

#include <QHostAddress>
#include <QTcpServer>

namespace fenrik::test {

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace fenrik::test
