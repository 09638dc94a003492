#pragma once

#include <QTcpSocket>
#include <QtGlobal>

namespace fenrik::test {

// A loopback TCP port the system gave, bound but never listened on while this lives: a
// connection to it is refused, and no other program can take the port meanwhile. A server a
// test starts listens on port 0 instead and is asked which port it got.
class RefusingPort
{
public:
    RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

} // namespace fenrik::test
