#include <app/internal/StartupHandOverChannel.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Only ends a test whose local socket never answers; a loaded machine may take a while.
constexpr int kSocketLimitMs = 30000;

using fenrik::test::waitUntil;

class HandOverChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_name = m_dir.path() + QStringLiteral("/com.fenrik.test");
        ASSERT_TRUE(m_receiver.listen(m_name));
    }

    // The receiver's end of its connection number `index`, once it has taken it (and connected
    // its own slots); null when it does not come.
    QLocalSocket *takenConnection(int index = 0)
    {
        waitUntil([&] { return m_receiver.findChildren<QLocalSocket *>().size() > index; });
        return m_receiver.findChildren<QLocalSocket *>().value(index);
    }

    // Whether the receiver let go of a connection's end: it deletes the end once it has
    // dispatched or dropped what came through it.
    static bool released(const QPointer<QLocalSocket> &end)
    {
        return waitUntil([&end] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return end.isNull();
        });
    }

    QTemporaryDir m_dir;
    QString m_name;
    HandOverReceiver m_receiver;
    QSignalSpy m_messages{&m_receiver, &HandOverReceiver::messageReceived};
};

TEST_F(HandOverChannelTest, SentTextArrivesWholeAsUtf8)
{
    const QString text = QStringLiteral("/home/ü/Projekte/Träger ✓.fks");
    EXPECT_TRUE(sendHandOverMessage(m_name, text, kSocketLimitMs));
    ASSERT_TRUE(waitUntil([this]() { return m_messages.count() == 1; }));
    EXPECT_EQ(m_messages.at(0).at(0).toString(), text);
}

TEST_F(HandOverChannelTest, MessageSplitOverSeveralReadsIsDispatchedOnceWhenTheSenderCloses)
{
    const QByteArray first = "fenrik-studio://bridge/start?protocolVersion=2";
    const QByteArray second = "&requestId=r1&token=t";
    QLocalSocket client;
    client.connectToServer(m_name);
    ASSERT_TRUE(client.waitForConnected(fenrik::test::guardMs(kSocketLimitMs)));
    const QPointer<QLocalSocket> end = takenConnection();
    ASSERT_TRUE(end);
    // Connected after the receiver's own slot, so it has read what this one sees.
    QSignalSpy reads(end.data(), &QIODevice::readyRead);
    client.write(first);
    ASSERT_TRUE(client.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs)));
    ASSERT_TRUE(waitUntil([&reads]() { return reads.count() > 0; }));
    EXPECT_EQ(m_messages.count(), 0) << "half a message was dispatched";
    client.write(second);
    ASSERT_TRUE(client.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs)));
    client.disconnectFromServer();

    ASSERT_TRUE(released(end));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.at(0).at(0).toString(), QString::fromUtf8(first + second));
}

TEST_F(HandOverChannelTest, InterleavedConnectionsStayApart)
{
    QLocalSocket a;
    QLocalSocket b;
    a.connectToServer(m_name);
    b.connectToServer(m_name);
    ASSERT_TRUE(a.waitForConnected(fenrik::test::guardMs(kSocketLimitMs)));
    ASSERT_TRUE(b.waitForConnected(fenrik::test::guardMs(kSocketLimitMs)));
    ASSERT_TRUE(takenConnection(1));
    QSignalSpy readsFirst(takenConnection(0), &QIODevice::readyRead);
    QSignalSpy readsSecond(takenConnection(1), &QIODevice::readyRead);
    a.write("AAA");
    b.write("BBB");
    a.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs));
    b.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs));
    // Both first parts read before the second parts are sent.
    ASSERT_TRUE(waitUntil([&]() { return readsFirst.count() > 0 && readsSecond.count() > 0; }));
    a.write("aaa");
    b.write("bbb");
    a.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs));
    b.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs));
    b.disconnectFromServer();
    a.disconnectFromServer();
    ASSERT_TRUE(waitUntil([this]() { return m_messages.count() == 2; }));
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
        ASSERT_TRUE(client.waitForConnected(fenrik::test::guardMs(kSocketLimitMs)));
        const QPointer<QLocalSocket> end = takenConnection();
        ASSERT_TRUE(end);
        client.write(c.bytes);
        client.waitForBytesWritten(fenrik::test::guardMs(kSocketLimitMs));
        if (c.close)
            client.disconnectFromServer();
        // The receiver hangs up on a stalled sender.
        EXPECT_TRUE(waitUntil([&client]() {
            client.waitForReadyRead(10);
            return client.state() == QLocalSocket::UnconnectedState;
        }));
        // And lets go of the connection without a message.
        EXPECT_TRUE(released(end));
        EXPECT_EQ(m_messages.count(), 0);
    }
    // The receiver still works afterwards.
    EXPECT_TRUE(sendHandOverMessage(m_name, QStringLiteral("short"), kSocketLimitMs));
    ASSERT_TRUE(waitUntil([this]() { return m_messages.count() == 1; }));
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
    EXPECT_TRUE(sendHandOverMessage(name, QStringLiteral("after restart"), kSocketLimitMs));
    ASSERT_TRUE(waitUntil([&messages]() { return messages.count() == 1; }));
}

} // namespace
