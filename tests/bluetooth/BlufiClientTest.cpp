/*
 * Drives a BlufiClient against a fake peer and checks what reaches the peer, what the client
 * reports and what ends up in logs. Each test first sets the peer's mode or replies through
 * peer.shared(), then connects, and then compares the recorded writes and stored credentials with
 * the client's signals and state. Work is queued on the Qt event loop, so a test must either wait
 * for a signal or pump events before it looks at a result that arrives by notification.
 */
#include "FakeBlufiPeer.h"

#include <bluetooth/BlufiClient.h>

#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Holds a space and punctuation, so the escaping of credentials is exercised as well as their
// secrecy.
const char kPassword[] = "s3cret pass!word";

} // namespace

class BlufiClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = std::make_unique<BlufiClient>(peer.link());
        // With an empty pause and no negotiation delay, the tests spend no real time sleeping.
        client->setPause([](int) {});
        client->setNegotiateDelay(0);
        QObject::connect(client.get(), &BlufiClient::logMessage,
                         [this](const QString &text) { logged << text; });
    }

    // Connects and lets the queued negotiation and notifications run.
    bool connectAndSecure()
    {
        // The spy must exist before the connect call, or a signal emitted during that call would
        // be missed. The count is tested first because wait() returns true only for a new emission
        // and would otherwise run to its timeout.
        QSignalSpy secured(client.get(), &BlufiClient::securityNegotiated);
        client->connectToDevice(QStringLiteral("AA:BB:CC:DD:EE:FF"));
        return secured.count() == 1 || secured.wait(fenrik::test::guardMs(2000));
    }

    // Used where the expected outcome is that nothing happens, so there is no signal to wait for.
    // Several passes are made because handling one event can queue another.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Declared before the client, so it is destroyed after it and the link's peer outlives its
    // user.
    FakeBlufiPeer peer;
    std::unique_ptr<BlufiClient> client;
    QStringList logged;
};

TEST_F(BlufiClientTest, ProvisionsOverAnEncryptedLinkAndNeverShowsThePassword)
{
    // Capture starts before the connection, so log output from the negotiation is covered too.
    fenrik::test::LogCapture capture({QStringLiteral("fenrik.*")});
    // Each entry is a length byte, a signal strength byte and the name. The length counts the
    // strength byte, so "home" gives 1 + 4 = 5.
    peer.shared().wifiList = QByteArray::fromHex("05c4") + "home" + QByteArray::fromHex("05b0") + "shop";
    ASSERT_TRUE(connectAndSecure());
    EXPECT_TRUE(peer.shared().secured);
    EXPECT_TRUE(client->isSecured());

    QSignalSpy lists(client.get(), &BlufiClient::wifiListReceived);
    client->requestWifiScan();
    ASSERT_TRUE(lists.count() == 1 || lists.wait(fenrik::test::guardMs(2000)));
    const auto items = lists.first().first().value<QList<BlufiWifiItem>>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).ssid.toStdString(), "shop");

    ASSERT_TRUE(client->postStaWifiInfo(QStringLiteral("home"), QString::fromLatin1(kPassword)));
    // No events are pumped in between: the credentials must have reached the peer by the time the
    // call returns.
    EXPECT_EQ(peer.shared().ssid, QByteArray("home"));
    EXPECT_EQ(peer.shared().password, Blufi::escapeWifiCredential(kPassword));
    // Neither the password nor its escaped form ever went over the air in clear.
    const QByteArray air = peer.allWritten();
    EXPECT_FALSE(air.contains(kPassword));
    EXPECT_FALSE(air.contains(Blufi::escapeWifiCredential(kPassword)));
    EXPECT_FALSE(air.contains("s3cret"));

    peer.shared().state = QByteArray::fromHex("010002");
    client->checkWifiStatus();
    settle();
    // The second and third bytes of the reply 01 00 02 supply these two values, 0 and 2.
    EXPECT_EQ(client->wifiState().value(QStringLiteral("staConn")).toInt(), 0);
    EXPECT_EQ(client->wifiState().value(QStringLiteral("softAPConn")).toInt(), 2);

    client->disconnectDevice();
    EXPECT_TRUE(peer.shared().closed);
    // Text sent through the logMessage signal and text in the captured log categories are separate
    // routes, so both are searched.
    EXPECT_FALSE(logged.join('\n').contains(QLatin1String("s3cret")));
    EXPECT_FALSE(capture.text().contains(QLatin1String("s3cret")));
}

TEST_F(BlufiClientTest, ADeviceThatIgnoresTheNegotiationGetsNoCredentials)
{
    peer.shared().mode = FakeBlufiPeer::Mode::IgnoresNegotiation;
    QSignalSpy secured(client.get(), &BlufiClient::securityNegotiated);
    client->connectToDevice(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    settle();
    EXPECT_EQ(secured.count(), 0);
    // Connecting may itself write frames, so the check is that the count stays the same, not that
    // it is zero.
    const int before = peer.shared().writes.size();
    EXPECT_FALSE(client->postStaWifiInfo(QStringLiteral("home"), QString::fromLatin1(kPassword)));
    client->requestWifiScan();
    EXPECT_EQ(peer.shared().writes.size(), before);
    EXPECT_TRUE(peer.shared().password.isEmpty());
    EXPECT_FALSE(peer.allWritten().contains("s3cret"));
}

TEST_F(BlufiClientTest, GarbageOrAFloodFromThePeerIsRefused)
{
    for (const auto mode : {FakeBlufiPeer::Mode::Garbage, FakeBlufiPeer::Mode::Floods}) {
        peer.shared().mode = mode;
        QSignalSpy secured(client.get(), &BlufiClient::securityNegotiated);
        client->connectToDevice(QStringLiteral("AA:BB:CC:DD:EE:FF"));
        settle();
        EXPECT_EQ(secured.count(), 0);
        EXPECT_FALSE(client->isSecured());
        EXPECT_FALSE(client->postStaWifiInfo(QStringLiteral("home"), QString::fromLatin1(kPassword)));
        // The same client serves both modes, so the link is closed before the next round connects
        // again.
        client->disconnectDevice();
    }
}

TEST_F(BlufiClientTest, PlainFramesAfterSecuringAreDropped)
{
    peer.shared().mode = FakeBlufiPeer::Mode::PlainAfterSecuring;
    // The entry is well formed, so its contents give no reason to reject it; the missing
    // protection has to be the cause.
    peer.shared().wifiList = QByteArray::fromHex("05c4") + "evil";
    ASSERT_TRUE(connectAndSecure());
    QSignalSpy lists(client.get(), &BlufiClient::wifiListReceived);
    client->requestWifiScan();
    client->checkWifiStatus();
    settle();
    EXPECT_EQ(lists.count(), 0);
    EXPECT_TRUE(client->wifiState().isEmpty());
}

TEST_F(BlufiClientTest, AFailedConnectionOrAStaleNotificationEndsQuietly)
{
    peer.shared().connectFails = true;
    QSignalSpy down(client.get(), &BlufiClient::disconnected);
    client->connectToDevice(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    // Checked without running the event loop, so the signal has to be emitted inside
    // connectToDevice().
    EXPECT_EQ(down.count(), 1);
    EXPECT_TRUE(peer.shared().writes.isEmpty());

    peer.shared().connectFails = false;
    ASSERT_TRUE(connectAndSecure());
    // The first frame of every connection carries sequence 0.
    EXPECT_EQ(quint8(peer.shared().writes.first().at(2)), 0);
    // A copy of the handler is kept so that a frame can still be delivered through it after
    // abortPending(), as a late notification would be.
    BleLink::NotifyHandler old = peer.shared().notify;
    client->abortPending();
    peer.shared().state = QByteArray::fromHex("010000");
    QByteArray frame;
    // Built with the session's own crypto state, so the frame is not simply a plain one arriving
    // on a secured link.
    BlufiFrameWriter::buildFrame(Blufi::frameType(Blufi::Data, 15), 0, 9,
                                 QByteArray::fromHex("010000"), peer.shared().crypto, frame);
    old(frame);
    settle();
    EXPECT_TRUE(client->wifiState().isEmpty());
}

// A retry starts from no state: the last attempt's answer must not decide the new one.
TEST_F(BlufiClientTest, SendingCredentialsForgetsTheLastWifiState)
{
    ASSERT_TRUE(connectAndSecure());
    peer.shared().state = QByteArray::fromHex("010000");
    client->checkWifiStatus();
    settle();
    ASSERT_EQ(client->wifiState().value(QStringLiteral("staConn")).toInt(), 0);
    ASSERT_TRUE(client->postStaWifiInfo(QStringLiteral("shop"), QStringLiteral("other")));
    // Tests for the key itself, since a missing value would also convert to 0. With no events
    // pumped, the old state must be gone when postStaWifiInfo() returns.
    EXPECT_FALSE(client->wifiState().contains(QStringLiteral("staConn")));
}
