/*
 * Binds a socket to a loopback port the system picks, without listening on it.
 */
#include "support/FreePort.h"

#include <QHostAddress>

namespace fenrik::test {

RefusingPort::RefusingPort()
{
    m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

} // namespace fenrik::test
