/*
 * Drives a LocalServer over real loopback connections and checks that it hands out exactly one
 * authorization code per login. The fixture starts the server on a free port with a pending state,
 * tests send raw request bytes through RawHttpClient, and signal spies record the codes and stops
 * that follow. A matching callback yields the success page, one signal and a closed listener; a
 * refused one must leave the server listening so the real callback can still arrive. The server
 * accepts on the test's own thread, so waits must run the event loop.
 */
#include <account/internal/LocalServer.h>
#include <support/RawHttpClient.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests also pin the sizes of both pages, 96 and 50 bytes, because those numbers are literals
// in the expected Content-Length headers.
const QByteArray kSuccessPage = QByteArrayLiteral(
    "<html><body><h1>Authorization Successful</h1><p>You can now close this window.</p>"
    "</body></html>");
const QByteArray kBadRequestPage =
    QByteArrayLiteral("<html><body><h1>400 Bad Request</h1></body></html>");

using fenrik::test::guardMs;
using fenrik::test::RawHttpClient;
// Runs the event loop until done() holds; the limit only guards a hang.
using fenrik::test::waitUntil;

// Puts the query into the request line as it stands, so callers must percent-encode values
// themselves. The closing blank line completes the request.
QByteArray callbackRequest(const QByteArray &query)
{
    return "GET /callback?" + query + " HTTP/1.1\r\nHost: localhost:3000\r\n"
           "User-Agent: test\r\nAccept: text/html\r\n\r\n";
}

class LocalServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server.setExpectedState(QStringLiteral("s"));
        // Port 0 lets the system pick a free port, so parallel runs don't collide. A failure here
        // is fatal and keeps the test body from running.
        ASSERT_TRUE(m_server.startServer(0));
        m_port = m_server.port();
    }

    LocalServer m_server;
    // Kept apart from the server because port() falls back to 0 once it stops, while a test may
    // still need the old number.
    quint16 m_port = 0;
    // The spies take the server's address, so they must be declared after it: members are built in
    // this order and destroyed in reverse.
    QSignalSpy m_codes{&m_server, &LocalServer::authorizationCodeReceived};
    QSignalSpy m_stopped{&m_server, &LocalServer::serverStopped};
};

TEST_F(LocalServerTest, CallbackDeliversCodeAndStateOnceThenStopsListening)
{
    m_server.setExpectedState(QStringLiteral("s7a8t9e"));
    RawHttpClient client(m_port);
    ASSERT_TRUE(client.connected());
    // The code holds the unreserved URL characters _ - . ~, which must come through unchanged.
    client.send(callbackRequest("code=Xy7_-.~abc&state=s7a8t9e"));
    const QByteArray answer = client.answerUntilClose();

    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("Content-Length: 96\r\n"));
    EXPECT_TRUE(answer.contains("Connection: close\r\n"));
    EXPECT_TRUE(answer.endsWith("\r\n\r\n" + kSuccessPage));
    EXPECT_EQ(kSuccessPage.size(), 96);

    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("Xy7_-.~abc"));
    EXPECT_EQ(m_codes.at(0).at(1).toString(), QStringLiteral("s7a8t9e"));
    EXPECT_FALSE(m_server.isListening());
    EXPECT_EQ(m_server.port(), 0);
    EXPECT_EQ(m_stopped.count(), 1);

    RawHttpClient late(m_port);
    EXPECT_FALSE(late.connected());
    EXPECT_EQ(m_codes.count(), 1);
}

TEST_F(LocalServerTest, CodeIsCutAtTheNextItemOrTheEndOfTheTarget)
{
    m_server.setExpectedState(QStringLiteral("abc"));
    RawHttpClient client(m_port);
    // Here state comes first and scope follows the code, so item order must not matter and the
    // code has to end at the next ampersand: AbC123, not AbC123&scope=openid.
    client.send("GET /callback?state=abc&code=AbC123&scope=openid HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(client.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("AbC123"));
    EXPECT_EQ(m_codes.at(0).at(1).toString(), QStringLiteral("abc"));
}

TEST_F(LocalServerTest, PercentEncodedValuesAreDecoded)
{
    // The expected state is given in decoded form while the request carries x%3Dy, so the
    // comparison has to follow the decoding. In the code, %2F becomes a slash and %2B a plus sign.
    m_server.setExpectedState(QStringLiteral("x=y"));
    RawHttpClient client(m_port);
    client.send(callbackRequest("code=a%2Fb%2Bc&state=x%3Dy"));
    EXPECT_TRUE(client.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("a/b+c"));
    EXPECT_EQ(m_codes.at(0).at(1).toString(), QStringLiteral("x=y"));
}

TEST_F(LocalServerTest, RequestArrivingInPiecesIsJudgedWhole)
{
    const QByteArray request = callbackRequest("code=split123&state=s");
    RawHttpClient client(m_port);
    client.send(request.left(9)); // "GET /call"
    // Bytes 9 to 28 are "back?code=split123&s", so this cut falls inside the name of the state
    // item and no blank line has arrived yet.
    client.send(request.mid(9, 20));
    EXPECT_EQ(m_codes.count(), 0);
    client.send(request.mid(29));
    EXPECT_TRUE(client.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("split123"));
}

TEST_F(LocalServerTest, AnythingButTheCallbackIsRefusedAndChangesNothing)
{
    // Many of these carry a valid code and state, so that only the path, method, version or length
    // can be the reason for the refusal. In the noise case the length 10 is passed explicitly,
    // since the zero byte would otherwise end the array after four bytes.
    const struct
    {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"favicon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n"},
        {"other path with code", "GET /other?code=abc&state=s HTTP/1.1\r\n\r\n"},
        {"longer path", "GET /callbackx?code=abc&state=s HTTP/1.1\r\n\r\n"},
        {"sub path", "GET /callback/x?code=abc&state=s HTTP/1.1\r\n\r\n"},
        {"code only in a header", "GET /callback HTTP/1.1\r\nX-A: code=abc&state=s\r\n\r\n"},
        {"POST", "POST /callback?code=abc&state=s HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"HEAD", "HEAD /callback?code=abc&state=s HTTP/1.1\r\n\r\n"},
        {"lower-case method", "get /callback?code=abc&state=s HTTP/1.1\r\n\r\n"},
        {"no state", callbackRequest("code=abc")},
        {"empty code", callbackRequest("code=&state=s")},
        {"empty state", callbackRequest("code=abc&state=")},
        {"two codes", callbackRequest("code=abc&code=def&state=s")},
        {"no version", "GET /callback?code=abc&state=s\r\n\r\n"},
        {"not HTTP", "GET /callback?code=abc&state=s SMTP/1.0\r\n\r\n"},
        {"extra words", "GET /callback?code=abc&state=s HTTP/1.1 x\r\n\r\n"},
        {"binary noise", QByteArray("\x16\x03\x01\x02\x00\x01\r\n\r\n", 10)},
        {"head too long", "GET /callback?code=abc&state=s HTTP/1.1\r\nX: "
                              + QByteArray(9000, 'a') + "\r\n\r\n"},
    };
    for (const auto &c : cases) {
        RawHttpClient client(m_port);
        ASSERT_TRUE(client.connected()) << c.name;
        client.send(c.request);
        const QByteArray answer = client.answerUntilClose();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 OK\r\n")) << c.name << ": "
                                                               << answer.toStdString();
        EXPECT_TRUE(answer.contains("Content-Length: 50\r\n")) << c.name;
        EXPECT_TRUE(answer.endsWith("\r\n\r\n" + kBadRequestPage)) << c.name;
        EXPECT_EQ(m_codes.count(), 0) << c.name;
        EXPECT_TRUE(m_server.isListening()) << c.name;
    }
    EXPECT_EQ(kBadRequestPage.size(), 50);
    EXPECT_EQ(m_stopped.count(), 0);

    // The pending login still completes afterwards.
    RawHttpClient client(m_port);
    client.send(callbackRequest("code=good&state=s"));
    EXPECT_TRUE(client.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(m_codes.count(), 1);
}

struct ForgedState
{
    const char *name;
    QByteArray state;
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// ForgedState. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const ForgedState &c, std::ostream *os)
{
    *os << c.name;
}

class LocalServerForgedCallbackTest : public LocalServerTest,
                                      public ::testing::WithParamInterface<ForgedState>
{
};

// Any local process can reach the receiver: a callback without the pending login's state is
// answered 400 and leaves the receiver waiting for the real one.
TEST_P(LocalServerForgedCallbackTest, IsRefusedAndTheRealCallbackStillCompletes)
{
    // Replaces the fixture's one-letter state by one long enough to truncate, extend and change in
    // case.
    m_server.setExpectedState(QStringLiteral("s7a8t9e"));
    {
        RawHttpClient forger(m_port);
        ASSERT_TRUE(forger.connected());
        forger.send(callbackRequest("code=forged&state=" + GetParam().state));
        const QByteArray answer = forger.answerUntilClose();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 OK\r\n")) << answer.toStdString();
        EXPECT_TRUE(answer.endsWith("\r\n\r\n" + kBadRequestPage));
    }
    EXPECT_EQ(m_codes.count(), 0);
    EXPECT_TRUE(m_server.isListening());
    EXPECT_EQ(m_stopped.count(), 0);

    RawHttpClient browser(m_port);
    ASSERT_TRUE(browser.connected());
    browser.send(callbackRequest("code=real&state=s7a8t9e"));
    EXPECT_TRUE(browser.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("real"));
}

// Truncated lacks the last character of s7a8t9e and Extended has one more, so a prefix match in
// either direction would let one of them through; OtherCase would pass a comparison that ignores
// case.
INSTANTIATE_TEST_SUITE_P(
    States, LocalServerForgedCallbackTest,
    ::testing::Values(ForgedState{"Guessed", "guessed"}, ForgedState{"Truncated", "s7a8t9"},
                      ForgedState{"Extended", "s7a8t9ex"}, ForgedState{"OtherCase", "S7A8T9E"}),
    [](const ::testing::TestParamInfo<ForgedState> &param) {
        // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
        // underscores, and no duplicates.
        return std::string(param.param.name);
    });

TEST_F(LocalServerTest, WithoutAPendingStateEveryCallbackIsRefused)
{
    // Withdraws the state SetUp gave, so state=s, which the fixture would normally accept, now has
    // nothing to match.
    m_server.setExpectedState(QString());
    RawHttpClient client(m_port);
    client.send(callbackRequest("code=abc&state=s"));
    EXPECT_TRUE(client.answerUntilClose().startsWith("HTTP/1.1 400 OK"));
    EXPECT_EQ(m_codes.count(), 0);
    EXPECT_TRUE(m_server.isListening());
}

// Connects to 127.0.0.1:`port` as uid 65534 in a child process and sends `request`. The child's
// exit status: 0 when the server closed the connection without a byte of answer, 1 when it
// answered, other values when the child could not try. Needs root.
int exitOfForeignClient(quint16 port, const QByteArray &request)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // The group is changed first, as the right to do so is gone once setuid has given up root.
    // _exit skips the exit handlers and buffers inherited from the parent.
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
            ::_exit(3);
        (void)::write(fd, request.constData(), size_t(request.size()));
        // Only whether a byte arrives matters, so a small buffer is enough. A read that fails, as
        // on a reset connection, ends in exit status 0 just like an orderly close.
        char answer[64];
        ssize_t got = 0;
        do {
            got = ::read(fd, answer, sizeof answer);
        } while (got < 0 && errno == EINTR);
        ::_exit(got > 0 ? 1 : 0);
    }
    // With WNOHANG, waitpid returns 0 while the child runs, so the condition stays false and the
    // event loop goes on serving the child.
    int status = -1;
    // The server accepts on this thread's event loop.
    const bool ended = waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    // Kills and reaps a hanging child so that it neither outlives the test nor stays a zombie.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LocalServerTest, ClientOfAnotherUserIsClosedUnanswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    EXPECT_EQ(exitOfForeignClient(m_port, callbackRequest("code=stolen&state=s")), 0);
    EXPECT_EQ(m_codes.count(), 0);
    EXPECT_TRUE(m_server.isListening());

    RawHttpClient browser(m_port);
    browser.send(callbackRequest("code=own&state=s"));
    EXPECT_TRUE(browser.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("own"));
}

TEST_F(LocalServerTest, SecondCallbackOnAnOpenConnectionIsRefused)
{
    RawHttpClient first(m_port);
    RawHttpClient second(m_port);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    // Both connections must be accepted before the first callback, which stops the listener.
    // Accepted sockets show up as children of the server.
    ASSERT_TRUE(waitUntil([this] { return m_server.findChildren<QTcpSocket *>().size() == 2; }));
    first.send(callbackRequest("code=one&state=s"));
    EXPECT_TRUE(first.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    second.send(callbackRequest("code=two&state=s"));
    // Accepts either a refusal page or a close without an answer; only a second success is ruled
    // out.
    EXPECT_FALSE(second.answerUntilClose().contains("200 OK"));
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("one"));
}

TEST_F(LocalServerTest, IdleClientIsCutOffAndBlocksNoOne)
{
    // SetUp has already started the server, so it is restarted with a short client timeout. Port 0
    // may yield another number, hence m_port is read again.
    m_server.stopServer();
    m_server.setClientTimeout(guardMs(300));
    ASSERT_TRUE(m_server.startServer(0));
    m_port = m_server.port();

    RawHttpClient idle(m_port);
    RawHttpClient halfRequest(m_port);
    ASSERT_TRUE(idle.connected());
    halfRequest.send("GET /callback?code=abc&state=s HTTP/1.1\r\n");

    RawHttpClient browser(m_port);
    browser.send(callbackRequest("code=abc&state=s"));
    EXPECT_TRUE(browser.answerUntilClose().startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(m_codes.count(), 1);
    // Either the timeout or the stop after the browser's callback may close these two; the test
    // doesn't distinguish them.
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_TRUE(halfRequest.closedByServer());
}

TEST_F(LocalServerTest, UnansweredClientsAreDroppedAfterTheTimeOut)
{
    m_server.stopServer();
    m_server.setClientTimeout(guardMs(300));
    ASSERT_TRUE(m_server.startServer(0));
    m_port = m_server.port();
    RawHttpClient halfRequest(m_port);
    halfRequest.send("GET /callback?code=abc&state=s HTTP/1.1\r\nHost: x\r\n");
    // No callback succeeds here, so the timeout alone can close the connection, and the server
    // must stay up.
    EXPECT_TRUE(halfRequest.closedByServer());
    EXPECT_EQ(m_codes.count(), 0);
    EXPECT_TRUE(m_server.isListening());
}

TEST_F(LocalServerTest, RealHttpClientGetsThePages)
{
    QNetworkAccessManager manager;
    const auto fetch = [&](const QString &path) {
        // The caller owns the reply. The pair takes status and body out before the unique_ptr
        // deletes it; if the wait runs out, the missing status reads as 0 and the checks fail.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)))));
        waitUntil([&] { return reply->isFinished(); });
        return std::make_pair(
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->readAll());
    };
    const auto favicon = fetch(QStringLiteral("/favicon.ico"));
    EXPECT_EQ(favicon.first, 400);
    EXPECT_EQ(favicon.second, kBadRequestPage);
    EXPECT_EQ(m_codes.count(), 0);

    const auto callback = fetch(QStringLiteral("/callback?code=nam42&state=s"));
    EXPECT_EQ(callback.first, 200);
    EXPECT_EQ(callback.second, kSuccessPage);
    ASSERT_EQ(m_codes.count(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toString(), QStringLiteral("nam42"));
    EXPECT_FALSE(m_server.isListening());
}

TEST(LocalServerLifecycleTest, TakenPortMovesToTheNextAndSecondStartIsRefused)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = blocker.serverPort();
    // Leaves room for the four ports above the blocked one: 65530 still passes, 65531 is skipped.
    if (taken > 0xffff - 5)
        GTEST_SKIP() << "no room above the blocked port";

    LocalServer server;
    QSignalSpy started(&server, &LocalServer::serverStarted);
    QSignalSpy errors(&server, &LocalServer::errorOccurred);
    ASSERT_TRUE(server.startServer(taken));
    // For a blocked port 40000 the result must lie between 40001 and 40004.
    EXPECT_GT(server.port(), taken);
    EXPECT_LE(server.port(), taken + 4);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).value<quint16>(), server.port());

    const quint16 port = server.port();
    EXPECT_FALSE(server.startServer(taken));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Server is already running"));
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(server.isListening());
}

TEST(LocalServerLifecycleTest, StopAbortsClientsAndReportsOnlyARealStop)
{
    LocalServer server;
    QSignalSpy stopped(&server, &LocalServer::serverStopped);
    server.stopServer();
    EXPECT_EQ(stopped.count(), 0);

    ASSERT_TRUE(server.startServer(0));
    RawHttpClient client(server.port());
    ASSERT_TRUE(client.connected());
    // Taken by the server, so the stop has a client to abort.
    ASSERT_TRUE(waitUntil([&] { return server.findChildren<QTcpSocket *>().size() == 1; }));
    server.stopServer();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(server.port(), 0);
    EXPECT_TRUE(client.closedByServer());
    server.stopServer();
    EXPECT_EQ(stopped.count(), 1);
}

} // namespace
