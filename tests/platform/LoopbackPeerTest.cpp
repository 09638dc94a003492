/*
 * Finds which user owns the other end of a loopback TCP connection, first from fixed table text
 * and then with live sockets. A loopback connection has two rows, one for each end, so the address
 * pair must be matched in the right direction to get the client's uid and not the server's. The
 * live tests hand over the accepted socket and expect the owner of its peer. A lookup that finds
 * nothing gives -1, which must not pass as the own user.
 */
#include <platform/LoopbackPeer.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two client sockets of other users beside the one asked about, as the
// kernel prints them (addresses are network-order bytes in host-order words).
const QByteArray kTcpTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 11 1\n"
    "   1: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 12 1\n"
    "   2: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 13 1\n"
    "   3: 0100007F:C351 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  0        0 14 1\n";

const QByteArray kTcp6Table =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:C350 00000000000000000000000001000000:1F90 01 00000000:00000000 00:00000000 00000000  1002        0 21 1\n"
    "   1: 0000000000000000FFFF00000100007F:C352 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 00:00000000 00000000  1003        0 22 1\n";

// address and port are matched against the table's local column, remote and remotePort against the
// next one. A uid of -1 stands for no match, because 0 is a real answer: root.
struct TableCase
{
    const char *name;
    const QByteArray *table;
    const char *address;
    quint16 port;
    const char *remote;
    quint16 remotePort;
    qint64 uid;
};

class LoopbackPeerTable : public ::testing::TestWithParam<TableCase>
{};

TEST_P(LoopbackPeerTable, FindsTheOwnerOfTheConnectedSocket)
{
    const TableCase &c = GetParam();
    EXPECT_EQ(LoopbackPeer::ownerUidInTable(*c.table, QHostAddress(QString::fromLatin1(c.address)),
                                            c.port, QHostAddress(QString::fromLatin1(c.remote)),
                                            c.remotePort),
              c.uid);
}

// Port 50000 is C350, so the first case picks row 1 and uid 1001. Row 2 holds the same two ends
// swapped and gives 1000 when asked in reverse. The cases with a wrong remote port or address show
// that a matching local end alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Tables, LoopbackPeerTable,
    ::testing::Values(
        TableCase{"ClientOfAnotherUser", &kTcpTable, "127.0.0.1", 50000, "127.0.0.1", 8080, 1001},
        TableCase{"RootClient", &kTcpTable, "127.0.0.1", 50001, "127.0.0.1", 8080, 0},
        // Asked the other way round, the server's own end answers.
        TableCase{"OtherWayRoundIsTheServersEnd", &kTcpTable, "127.0.0.1", 8080, "127.0.0.1", 50000, 1000},
        TableCase{"NoSuchConnection", &kTcpTable, "127.0.0.1", 50009, "127.0.0.1", 8080, -1},
        TableCase{"WrongRemotePort", &kTcpTable, "127.0.0.1", 50000, "127.0.0.1", 8081, -1},
        TableCase{"Ipv6Loopback", &kTcp6Table, "::1", 50000, "::1", 8080, 1002},
        TableCase{"Ipv4MappedMatchesIpv4", &kTcp6Table, "127.0.0.1", 50002, "127.0.0.1", 8080, 1003},
        TableCase{"WrongRemoteAddress", &kTcpTable, "127.0.0.1", 50000, "127.0.0.2", 8080, -1}),
    [](const ::testing::TestParamInfo<TableCase> &param) { return std::string(param.param.name); });

// The first row has an address that is not hex, the second ends too early, and the third matches
// both ends but has no number as its uid. The search must go on past that match to the last row,
// where the eighth field gives 1004.
TEST(LoopbackPeer, GarbledLinesAreSkipped)
{
    const QByteArray table = "header\n"
                             "   0: zz:1F90 0100007F:1F90 01 0 0 0 1000\n"
                             "   1: 0100007F:C350\n"
                             "   2: 0100007F:C350 0100007F:1F90 01 0 0 0 notanumber\n"
                             "   3: 0100007F:C350 0100007F:1F90 01 0 0 0 1004\n";
    EXPECT_EQ(LoopbackPeer::ownerUidInTable(table, QHostAddress::LocalHost, 50000,
                                            QHostAddress::LocalHost, 8080),
              1004);
}

// Accepts one connection on a loopback server and returns the server's end.
QTcpSocket *acceptOne(QTcpServer &server)
{
    if (!server.waitForNewConnection(fenrik::test::guardMs(10000)))
        return nullptr;
    // The socket is a child of the server and goes with it, so callers do not delete it. They must
    // check for null, which a timed-out wait gives.
    return server.nextPendingConnection();
}

TEST(LoopbackPeer, OwnClientIsOwnUser)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket *accepted = acceptOne(server);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(LoopbackPeer::ownerUid(*accepted), qint64(::getuid()));
    EXPECT_TRUE(LoopbackPeer::isOwnUser(*accepted));
}

TEST(LoopbackPeer, ClientThatHasGoneIsAStranger)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket *accepted = acceptOne(server);
    ASSERT_NE(accepted, nullptr);
    // Closes the accepted end, which leaves ownerUid no connection to look up. Unknown must then
    // count as not the own user.
    accepted->abort();
    EXPECT_EQ(LoopbackPeer::ownerUid(*accepted), -1);
    EXPECT_FALSE(LoopbackPeer::isOwnUser(*accepted));
}

// A client of another uid needs the right to change uid: only as root.
TEST(LoopbackPeer, ClientOfAnotherUserIsAStranger)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    // The child blocks reading this pipe, and the parent lets it go by closing the write end. The
    // child has to close its own copy of that end first, or its read would not see the end of the
    // file.
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        ::close(release[1]);
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // Plain system calls instead of QTcpSocket, whose code may allocate or take locks that
        // were held at the fork.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
            ::_exit(3);
        char byte;
        // Holds the connection until the parent has looked.
        (void)::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ::close(release[0]);
    QTcpSocket *accepted = acceptOne(server);
    // A start value that differs from -1, so a lookup that did not run is not mistaken for one
    // that found nothing.
    qint64 uid = -2;
    if (accepted)
        uid = LoopbackPeer::ownerUid(*accepted);
    // Both lookups come before the pipe is closed, since the child then exits and its connection
    // goes with it.
    const bool own = accepted && LoopbackPeer::isOwnUser(*accepted);
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Asserted after the child has been released and reaped, because a failing ASSERT returns at
    // once and would leave the child behind.
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(uid, 65534);
    EXPECT_FALSE(own);
}

} // namespace
