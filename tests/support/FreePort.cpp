#include "support/FreePort.h"

#include <QHostAddress>
#include <QTcpServer>

namespace fenrik::test {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace fenrik::test
