/*
 * Runs a reader session against a scripted device on the local machine and checks what it sends,
 * logs and signals. Tests that need a reader connect through the fixture, issue commands on the
 * session and wait for a signal or a log line, because replies come in through the event loop.
 * Refusals are in the log when the call returns, so they are checked without a wait. The fake
 * device records requests, and a test can mute it, override its replies or drop its connection.
 * One request is pending at a time, so each reply has to arrive before the next command.
 */
#include "RftSessionHarness.h"

#include <support/FreePort.h>
#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QSignalSpy>
#include <QUdpSocket>

namespace {

using fenrik::test::RftSessionTest;
using fenrik::test::rftReply;
using fenrik::test::u;
using fenrik::test::waitUntil;

// The session takes commands as raw bytes and the device records them that way, so the same cast
// serves for sending and for comparing.
constexpr quint8 cmd(RftCommand c) { return quint8(c); }

TEST_F(RftSessionTest, EveryConnectionStartsWithADeviceInformationQuery)
{
    connectDevice();
    ASSERT_FALSE(device.requests.isEmpty());
    EXPECT_EQ(device.requests.first().command, cmd(RftCommand::GetDeviceInfo));
    // Read with no wait, so connectDevice() has to return only after the first reply has been
    // handled.
    EXPECT_EQ(infos.last(), QStringLiteral("fw=1.0.0,sn=null"));
    EXPECT_TRUE(logged(u("已连接：127.0.0.1:") + QString::number(device.port())));
    EXPECT_TRUE(session.Identity().startsWith(QStringLiteral("127.0.0.1:")));
}

TEST_F(RftSessionTest, ReadsTagsLightsOneAndStopsOnTheKeyPress)
{
    connectDevice();
    QSignalSpy inventory(&session, &RftSession::InventoryReady);
    session.SendCommand(cmd(RftCommand::Inventory), {});
    ASSERT_TRUE(inventory.wait(fenrik::test::guardMs(10000))) << dump();
    EXPECT_EQ(inventory.at(0).at(0).toStringList(),
              (QStringList{QStringLiteral("E2801160600002"), QStringLiteral("E2801160600003")}));
    // The second argument tells a live inventory, false here, from the reader's cached list, true
    // for QueryTagCache at the end of this test.
    EXPECT_FALSE(inventory.at(0).at(1).toBool());
    EXPECT_FALSE(session.IsBusy());

    session.SendCommand(cmd(RftCommand::StartLighting), QByteArray::fromHex("E2801160600003"));
    ASSERT_TRUE(waitUntil([&] { return !leds.isEmpty(); })) << dump();
    EXPECT_EQ(leds.last(), QStringLiteral("E2801160600003|") + u("点灯会话已启动（尚未确认标签实际发光）"));
    // Key-press events carry the id of the lighting request, so it is kept for the two events sent
    // below.
    const quint16 lightingId = device.requests.last().requestId;

    session.SendCommand(cmd(RftCommand::Inventory), {});
    EXPECT_EQ(log.last(), u("请先停止当前点灯会话"));

    // A key-press event naming another tag changes nothing; the right one ends the lighting.
    device.send(rftReply(9, 3, lightingId, 0, QByteArray::fromHex("07E2801160600002")));
    // Waiting here proves that the wrong event has been handled before the right one goes out. The
    // second entry in leds can then only come from the right event.
    ASSERT_TRUE(waitLogged(u("已忽略不匹配或无效的事件")));
    // The body is 07, matching the seven tag bytes that follow, and then the tag itself. Request
    // id and status equal those of the ignored event, so the tag alone decides.
    device.send(rftReply(9, 3, lightingId, 0, QByteArray::fromHex("07E2801160600003")));
    ASSERT_TRUE(waitUntil([&] { return leds.size() == 2; }));
    EXPECT_EQ(leds.last(), QStringLiteral("E2801160600003|") + u("已通过设备按键停止点灯"));

    QSignalSpy cache(&session, &RftSession::InventoryReady);
    session.SendCommand(cmd(RftCommand::QueryTagCache), {});
    ASSERT_TRUE(cache.wait(fenrik::test::guardMs(10000))) << dump();
    EXPECT_TRUE(cache.at(0).at(1).toBool());
}

TEST_F(RftSessionTest, SetsPowerAndBandAndRefusesValuesOutOfRange)
{
    connectDevice();
    QSignalSpy power(&session, &RftSession::PowerChanged);
    QSignalSpy region(&session, &RftSession::RegionChanged);
    // 34 is one above the top of the allowed range; 33, the highest valid value, is accepted
    // further down.
    session.SendCommand(cmd(RftCommand::SetRfPower), QByteArray(1, char(34)));
    EXPECT_EQ(log.last(), u("功率必须为 0～33 分贝毫瓦"));
    session.SendCommand(cmd(RftCommand::SetBand), QByteArray(1, char(4)));
    EXPECT_EQ(log.last(), u("请选择美国、欧洲或中国频段"));
    // The refusal is about the link, not the credentials: the command is for wired connections and
    // this one is TCP.
    session.SendCommand(cmd(RftCommand::ProvisionWifi),
                        RftCodec::EncodeWifiCredentials(QStringLiteral("Shop"), QStringLiteral("12345678")));
    EXPECT_EQ(log.last(), u("此配网命令仅支持有线连接"));

    session.SendCommand(cmd(RftCommand::SetRfPower), QByteArray(1, char(33)));
    // The band command would be refused while the power request is pending, so its reply is
    // awaited first.
    ASSERT_TRUE(power.wait(fenrik::test::guardMs(10000)));
    EXPECT_EQ(power.at(0).at(0).toInt(), 33);
    session.SendCommand(cmd(RftCommand::SetBand), QByteArray(1, char(1)));
    ASSERT_TRUE(region.wait(fenrik::test::guardMs(10000)));
    EXPECT_EQ(region.at(0).at(0).toInt(), 1);

    // The reply decides, not the request: a reader answering 34 dBm is refused.
    device.override = [this](const RftMessage &request) {
        // Command, request id and status all fit the request, which leaves the value 34 as the one
        // thing to refuse. Returning true keeps the fake reader from adding its normal reply.
        device.send(rftReply(request.command, 2, request.requestId, 0, QByteArray(1, char(34))));
        return true;
    };
    session.SendCommand(cmd(RftCommand::GetRfPower), {});
    ASSERT_TRUE(waitLogged(u("功率响应格式无效")));
    EXPECT_EQ(power.size(), 1);
}

TEST_F(RftSessionTest, WritesTheSerialOnceAndReadsItBack)
{
    connectDevice();
    QSignalSpy confirm(&session, &RftSession::SnConfirmationRequested);
    // Writing takes two steps: this call checks the reader and asks for confirmation, and
    // ConfirmSerialWrite() sends the write. The signal carries the identity of the checked reader,
    // so the operator confirms one serial for one device.
    session.BeginSerialWrite(QStringLiteral("A-1"));
    ASSERT_TRUE(confirm.wait(fenrik::test::guardMs(10000))) << dump();
    EXPECT_EQ(confirm.at(0).at(0).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(confirm.at(0).at(1).toString(), session.Identity());

    session.ConfirmSerialWrite();
    ASSERT_TRUE(waitLogged(u("序列号写入已受理，正在查询实际存储值"))) << dump();
    // A single arg() fills both %1 places, since target and current device must be the same. The
    // line appears only after the session has queried the stored serial again.
    const QString readBack = u("序列号回查一致：待写值 A-1，目标设备 %1；回查值 fw=1.0.0,sn=A-1，当前设备 %1")
                                 .arg(session.Identity());
    ASSERT_TRUE(waitLogged(readBack)) << dump();
    EXPECT_EQ(device.serial, QStringLiteral("A-1"));

    // The pre-check refuses a reader that already holds a serial.
    session.BeginSerialWrite(QStringLiteral("B-2"));
    ASSERT_TRUE(waitLogged(u("序列号已写入，或设备信息格式无效"))) << dump();
    // The refused pre-check leaves nothing to confirm, so the call is turned down.
    session.ConfirmSerialWrite();
    EXPECT_EQ(log.last(), u("序列号预检查已失效，请重新查询"));
    session.BeginSerialWrite(QStringLiteral("has space"));
    EXPECT_EQ(log.last(), u("序列号须为 1～32 个英文字母、数字、下划线或连字符"));
}

TEST_F(RftSessionTest, SurvivesAReaderThatStopsAnswering)
{
    connectDevice();
    device.mute = true;
    session.SendCommand(cmd(RftCommand::GetBand), {});
    ASSERT_TRUE(waitUntil([&] { return device.requests.last().command == cmd(RftCommand::GetBand); }));
    const quint16 staleId = device.requests.last().requestId;
    session.SendCommand(cmd(RftCommand::GetRfPower), {});
    EXPECT_EQ(log.last(), u("请先连接设备，并等待当前请求完成"));

    // Stepping to one millisecond short of the limit and then one more pins the boundary: still
    // busy at kRequestTimeoutMs - 1, over at kRequestTimeoutMs.
    expire(RftSession::kRequestTimeoutMs - 1);
    EXPECT_TRUE(session.IsBusy());
    expire(1);
    EXPECT_FALSE(session.IsBusy());
    EXPECT_TRUE(logged(u("请求 %1（查询频段）超时，结果未确认，不会自动重发").arg(staleId)));
    const int sent = device.requests.size();

    // The late reply is not taken for the next request, and nothing was resent.
    device.send(rftReply(7, 2, staleId, 0, "\x03"));
    ASSERT_TRUE(waitLogged(u("已忽略迟到或不匹配的响应")));
    EXPECT_EQ(device.requests.size(), sent);

    device.mute = false;
    QSignalSpy power(&session, &RftSession::PowerChanged);
    session.SendCommand(cmd(RftCommand::GetRfPower), {});
    ASSERT_TRUE(power.wait(fenrik::test::guardMs(10000))) << dump();
}

TEST_F(RftSessionTest, ALostConnectionEndsThePendingRequestAndNothingIsResent)
{
    connectDevice();
    device.mute = true;
    session.SendCommand(cmd(RftCommand::GetBand), {});
    // The device must hold the request before the drop, so that the connection is lost with a
    // reply outstanding.
    ASSERT_TRUE(waitUntil([&] { return device.requests.last().command == cmd(RftCommand::GetBand); }));
    device.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return !session.IsConnected(); })) << dump();
    EXPECT_TRUE(logged(u("连接已断开，未完成请求的结果未确认")));
    EXPECT_TRUE(logged(u("连接已断开，重新连接不会恢复旧请求")));
    EXPECT_FALSE(session.IsBusy());

    device.mute = false;
    // Cleared so that the count covers the new connection alone. Exactly one request, the
    // information query, then shows that GetBand was not repeated.
    device.requests.clear();
    connectDevice();
    ASSERT_EQ(device.requests.size(), 1);
    EXPECT_EQ(device.requests.first().command, cmd(RftCommand::GetDeviceInfo));
}

TEST_F(RftSessionTest, ARefusedConnectionIsReported)
{
    const fenrik::test::LogCapture runLog({QStringLiteral("fenrik.rft")});
    QSignalSpy closed(&session.transport, &RftTransport::Closed);
    const fenrik::test::RefusingPort refusing;
    emit session.transport.ConnectTcp(QStringLiteral("127.0.0.1"), refusing.port());
    ASSERT_TRUE(closed.wait(fenrik::test::guardMs(10000))) << dump();
    EXPECT_TRUE(logged(u("通信错误：网络连接失败")));
    EXPECT_FALSE(session.IsConnected());
    // The run log has it too, whether or not a debug window shows the session's lines.
    const QStringList warnings = runLog.warnings();
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Reader transport error:")))
        << warnings.first().toStdString();
    // Equal counts mean that the category received warnings and nothing else.
    EXPECT_EQ(runLog.messagesIn(QStringLiteral("fenrik.rft")).size(), warnings.size());
}

TEST_F(RftSessionTest, WritesBeforeAnyOpenAreRefusedWithoutClosing)
{
    QSignalSpy error(&session.transport, &RftTransport::ErrorOccurred);
    QSignalSpy closed(&session.transport, &RftTransport::Closed);
    emit session.transport.Write(RftCodec::BuildRequest(3, 1, {}));
    ASSERT_TRUE(error.wait(fenrik::test::guardMs(10000)));
    EXPECT_EQ(error.at(0).at(0).toString(), u("通信连接已关闭"));
    EXPECT_EQ(closed.size(), 0);
}

TEST_F(RftSessionTest, ListsReadersAnnouncingThemselves)
{
    // Port 0 lets the system pick a free port, so the real number is asked for after the start.
    session.SetDiscoveryPort(0);
    QSignalSpy found(&session, &RftSession::DeviceDiscovered);
    session.StartDiscovery();
    const quint16 port = session.DiscoveryListeningPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(logged(u("正在监听 RFT 网络设备广播，端口 3333")));
    QUdpSocket sender;
    // This datagram has lower-case letters in the name and text after the last comma, and it must
    // not be reported. It is sent first, so if it were accepted, found.at(0) would show its name.
    sender.writeDatagram("RFT_0123456789ab,10.0.0.2,2222,0,x", QHostAddress::LocalHost, port);
    sender.writeDatagram("RFT_0123456789AB,10.0.0.2,2222,0,", QHostAddress::LocalHost, port);
    ASSERT_TRUE(found.wait(fenrik::test::guardMs(10000)));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("RFT_0123456789AB"));
    EXPECT_EQ(found.at(0).at(2).toInt(), 2222);
    EXPECT_FALSE(found.at(0).at(3).toBool());
}

} // namespace
