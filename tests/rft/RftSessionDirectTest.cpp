// The session's rules driven through its transport's signals, without a
// network: requests are read off Write, replies fed through BytesReceived.

#include "FakeRftDevice.h"

#include <rft/RftSession.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using fenrik::test::rftReply;
using fenrik::test::u;

// Nothing here waits: a signal emitted by a test is handled before the next line runs. Requests
// the session writes are decoded into sent, and time moves only when a test changes now.
class RftSessionDirectTest : public ::testing::Test
{
protected:
    RftSessionDirectTest() : session(nullptr, [this] { return now; })
    {
        QObject::connect(&session, &RftSession::LogMessage, [this](const QString &line) { log << line; });
        QObject::connect(&session.transport, &RftTransport::Write, [this](const QByteArray &frame) {
            RftFrameReader reader;
            for (const RftMessage &message : reader.Feed(frame))
                sent << message;
        });
    }

    // The session sends a request as soon as the transport opens, using id 1. It has to be
    // answered before a test can send its own command.
    void open(bool usb)
    {
        emit session.transport.Opened(usb ? QStringLiteral("RFT_1 @ 1:2") : QStringLiteral("10.0.0.2:2222"), usb);
        answer(0, "fw=1,sn=null");
    }
    // Answers the last request sent with a response.
    void answer(quint16 status, const QByteArray &body)
    {
        // The reply copies the command and id of the request, because the session matches answers
        // by them. Type 2 marks a final response.
        const RftMessage &request = sent.last();
        emit session.transport.BytesReceived(rftReply(request.command, 2, request.requestId, status, body));
    }

    qint64 now = 0;
    RftSession session;
    QStringList log;
    QList<RftMessage> sent;
};

TEST_F(RftSessionDirectTest, RequestIdsWrapPastZeroAndSkipTheLightingSession)
{
    open(false);
    session.SendCommand(quint8(RftCommand::StartLighting), QByteArray::fromHex("AA"));
    ASSERT_EQ(sent.last().requestId, 2);
    answer(0, {});
    // Ids must be used up one by one, and each request is answered so that the session is free for
    // the next.
    while (sent.last().requestId != 65535) {
        session.SendCommand(quint8(RftCommand::GetDeviceInfo), {});
        answer(0, "fw=1,sn=null");
    }
    session.SendCommand(quint8(RftCommand::GetDeviceInfo), {});
    // After 65535 comes 1, since 0 is not a valid id.
    EXPECT_EQ(sent.last().requestId, 1);
    answer(0, "fw=1,sn=null");
    session.SendCommand(quint8(RftCommand::GetDeviceInfo), {});
    // Id 2 still belongs to the lighting that was started and not stopped, so the counter goes
    // from 1 straight to 3.
    EXPECT_EQ(sent.last().requestId, 3);
}

TEST_F(RftSessionDirectTest, ProvisionsOverTheWireWithoutLoggingTheCredentials)
{
    open(true);
    QSignalSpy ready(&session, &RftSession::WifiReady);
    session.SendCommand(quint8(RftCommand::ProvisionWifi),
                        RftCodec::EncodeWifiCredentials(QStringLiteral("Shop"), QStringLiteral("pass-word-9")));
    EXPECT_EQ(sent.last().command, quint8(RftCommand::ProvisionWifi));
    // Looks for the password both as text and as the hex bytes of its first four letters, since
    // frames can be logged as hex.
    for (const QString &line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("pass-word")) || line.contains(QStringLiteral("70 61 73 73")))
            << line.toStdString();
    EXPECT_TRUE(log.last().endsWith(u("数据=凭据已隐藏")));
    // The wired provisioning waits 40 s, not the usual 15 s.
    now += RftSession::kRequestTimeoutMs;
    // The usual deadline has passed, yet the session must still be waiting.
    session.OnTick();
    EXPECT_TRUE(session.IsBusy());
    // An IPv6 address ends the request but is refused as a result, so no WifiReady follows; the
    // single signal counted below belongs to the second attempt.
    answer(0, "::1");
    EXPECT_EQ(log.last(), u("配网响应中的设备地址无效"));
    session.SendCommand(quint8(RftCommand::ProvisionWifi),
                        RftCodec::EncodeWifiCredentials(QStringLiteral("Shop"), QString()));
    answer(0, "192.168.4.20");
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("192.168.4.20"));
}

TEST_F(RftSessionDirectTest, AnExpiredLightingStaysRecordedAsUnconfirmed)
{
    open(false);
    QSignalSpy led(&session, &RftSession::LedStateChanged);
    session.SendCommand(quint8(RftCommand::StartLighting), QByteArray::fromHex("0102"));
    now += RftSession::kRequestTimeoutMs;
    session.OnTick();
    // Exactly one signal means that sending alone announced nothing; the state is reported only
    // when the deadline passes.
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led.at(0).at(0).toString(), QStringLiteral("0102"));
    EXPECT_EQ(led.at(0).at(1).toString(), u("点灯启动结果未确认，请发送停止点灯命令恢复"));
    // The tag may be lit although no answer came, so the session goes on treating the lighting as
    // active and refuses an inventory.
    session.SendCommand(quint8(RftCommand::Inventory), {});
    EXPECT_EQ(log.last(), u("请先停止当前点灯会话"));
    // A disconnection does not claim the tag went dark.
    emit session.transport.Closed();
    EXPECT_EQ(led.last().at(1).toString(), u("连接已断开，点灯状态未确认（不代表已停止）"));
}

TEST_F(RftSessionDirectTest, OnlyAnInventoryMayBeAccepted)
{
    open(false);
    session.SendCommand(quint8(RftCommand::GetBand), {});
    const RftMessage request = sent.last();
    // Type 1 acknowledges a request without finishing it. For a band query it is logged and
    // ignored, and the request stays open for its real response.
    emit session.transport.BytesReceived(rftReply(request.command, 1, request.requestId, 1, {}));
    EXPECT_EQ(log.last(), u("已忽略无效的受理确认"));
    EXPECT_TRUE(session.IsBusy());

    answer(0, {});
    session.SendCommand(quint8(RftCommand::Inventory), {});
    const RftMessage inventory = sent.last();
    emit session.transport.BytesReceived(rftReply(inventory.command, 1, inventory.requestId, 1, {}));
    // Accepted, and the 60 s deadline still counts from the send.
    now += RftSession::kInventoryTimeoutMs - 1;
    // One millisecond before the limit the request is still open; at exactly the limit it expires.
    session.OnTick();
    EXPECT_TRUE(session.IsBusy());
    now += 1;
    session.OnTick();
    EXPECT_FALSE(session.IsBusy());
}

TEST_F(RftSessionDirectTest, AFailedCacheQueryReportsTheStatusAndNoInventory)
{
    open(false);
    QSignalSpy inventory(&session, &RftSession::InventoryReady);
    session.SendCommand(quint8(RftCommand::QueryTagCache), {});
    // A failure status with an empty body must not be passed on as an inventory without tags.
    answer(quint16(RftStatus::NoValidCache), {});
    EXPECT_EQ(log.last(), u("请求失败（查询标签缓存）：无有效缓存"));
    EXPECT_EQ(inventory.size(), 0);
    EXPECT_FALSE(session.IsBusy());
}

TEST_F(RftSessionDirectTest, BytesWhileDisconnectedAreDroppedSilently)
{
    // The transport never opened, so there is no request this reply could belong to, and not even
    // a log line is written.
    emit session.transport.BytesReceived(rftReply(10, 2, 1, 0, "x"));
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
