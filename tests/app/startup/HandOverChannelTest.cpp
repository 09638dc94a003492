#include <app/StartupHandOverChannel.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

// Runs the event loop until `done` holds or a generous limit passes.
bool waitFor(const std::function<bool()> &done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class HandOverChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_name = m_dir.path() + QStringLiteral("/com.fenrik.test");
        ASSERT_TRUE(m_receiver.listen(m_name));
    }

    QTemporaryDir m_dir;
    QString m_name;
    HandOverReceiver m_receiver;
    QSignalSpy m_messages{&m_receiver, &HandOverReceiver::messageReceived};
};

TEST_F(HandOverChannelTest, SentTextArrivesWholeAsUtf8)
{
    const QString text = QStringLiteral("/home/ü/Projekte/Träger ✓.fks");
    EXPECT_TRUE(sendHandOverMessage(m_name, text, 1000));
    ASSERT_TRUE(waitFor([this]() { return m_messages.count() == 1; }));
    EXPECT_EQ(m_messages.at(0).at(0).toString(), text);
}

TEST_F(HandOverChannelTest, MessageSplitOverSeveralReadsIsDispatchedOnceWhenTheSenderCloses)
{
    const QByteArray first = "fenrik-studio://bridge/start?protocolVersion=2";
    const QByteArray second = "&requestId=r1&token=t";
    QLocalSocket client;
    client.connectToServer(m_name);
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(first);
    ASSERT_TRUE(client.waitForBytesWritten(1000));
    // Long enough for the receiver to read the first part on its own.
    pump(200);
    EXPECT_EQ(m_messages.count(), 0) << "half a message was dispatched";
    client.write(second);
    ASSERT_TRUE(client.waitForBytesWritten(1000));
    client.disconnectFromServer();

    ASSERT_TRUE(waitFor([this]() { return m_messages.count() >= 1; }));
    pump(100);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.at(0).at(0).toString(), QString::fromUtf8(first + second));
}

TEST_F(HandOverChannelTest, InterleavedConnectionsStayApart)
{
    QLocalSocket a;
    QLocalSocket b;
    a.connectToServer(m_name);
    b.connectToServer(m_name);
    ASSERT_TRUE(a.waitForConnected(1000));
    ASSERT_TRUE(b.waitForConnected(1000));
    a.write("AAA");
    b.write("BBB");
    a.waitForBytesWritten(1000);
    b.waitForBytesWritten(1000);
    pump(100);
    a.write("aaa");
    b.write("bbb");
    a.waitForBytesWritten(1000);
    b.waitForBytesWritten(1000);
    b.disconnectFromServer();
    a.disconnectFromServer();
    ASSERT_TRUE(waitFor([this]() { return m_messages.count() == 2; }));
    QStringList got{m_messages.at(0).at(0).toString(), m_messages.at(1).at(0).toString()};
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("AAAaaa"), QStringLiteral("BBBbbb")}));
}

TEST_F(HandOverChannelTest, OversizedOrStalledConnectionsAreCutOffAndDropped)
{
    m_receiver.setLimits(64, 300);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool close;
    };
    const Case cases[] = {
        {"too long", QByteArray(65, 'x'), true},
        {"never closed", QByteArray("fenrik-studio://open?url="), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        client.connectToServer(m_name);
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(c.bytes);
        client.waitForBytesWritten(1000);
        if (c.close)
            client.disconnectFromServer();
        // The receiver hangs up on a stalled sender.
        EXPECT_TRUE(waitFor([&client]() {
            QCoreApplication::processEvents();
            client.waitForReadyRead(10);
            return client.state() == QLocalSocket::UnconnectedState;
        }));
        pump(100);
        EXPECT_EQ(m_messages.count(), 0);
    }
    // The receiver still works afterwards.
    EXPECT_TRUE(sendHandOverMessage(m_name, QStringLiteral("short"), 1000));
    ASSERT_TRUE(waitFor([this]() { return m_messages.count() == 1; }));
    EXPECT_EQ(m_messages.at(0).at(0).toString(), QStringLiteral("short"));
}

TEST(HandOverChannel, LeftoverSocketFileIsReplacedAndSendingToNobodyFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.path() + QStringLiteral("/stale");
    EXPECT_FALSE(sendHandOverMessage(name, QStringLiteral("x"), 200));

    QFile leftover(name);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    HandOverReceiver receiver;
    ASSERT_TRUE(receiver.listen(name));
    QSignalSpy messages(&receiver, &HandOverReceiver::messageReceived);
    EXPECT_TRUE(sendHandOverMessage(name, QStringLiteral("after restart"), 1000));
    ASSERT_TRUE(waitFor([&messages]() { return messages.count() == 1; }));
}

} // namespace
