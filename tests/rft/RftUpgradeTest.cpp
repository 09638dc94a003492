/*
 * Takes firmware upgrades through a session and a fake reader: upload in packets, verification, a
 * separate apply step, a restart and the operator's confirmation. The session's upgrade state
 * decides which calls are accepted; a failed upload or check leads to recoveryRequired, and a
 * cancel leads back to idle. Tests steer the reader by overriding its answers to data packets,
 * move time on with expire(), and then read the state, the progress lines and the recorded
 * requests. Progress lines have the form text|percent.
 */
#include "RftSessionHarness.h"

namespace {

using fenrik::test::firmwareImage;
using fenrik::test::RftSessionTest;
using fenrik::test::rftReply;
using fenrik::test::u;
using fenrik::test::waitUntil;

constexpr quint8 kUpgrade = quint8(RftCommand::FirmwareUpgrade);

// The first body byte names the operation. The body must not be empty, so callers check for the
// upgrade command first.
quint8 opOf(const RftMessage &request) { return quint8(request.body[0]); }

class RftUpgradeTest : public RftSessionTest
{
protected:
    bool waitState(const char *state)
    {
        // The state alone is not enough: a request may still be pending, and the next command
        // would then be refused.
        return waitUntil([&] { return session.UpgradeState() == QLatin1String(state) && !session.IsBusy(); });
    }
    int countOps(RftUpgradeOperation op) const
    {
        int n = 0;
        // The && is evaluated before +=, so a match adds 1 and opOf() runs for upgrade requests
        // only.
        for (const RftMessage &request : device.requests)
            n += request.command == kUpgrade && opOf(request) == quint8(op);
        return n;
    }
};

TEST_F(RftUpgradeTest, UploadsVerifiesAppliesAndWaitsForTheOperatorToConfirm)
{
    connectDevice();
    const QByteArray image = firmwareImage(20000, "2.0.0");
    session.StartFirmwareUpgrade(image);
    ASSERT_TRUE(waitState("ready")) << dump();
    EXPECT_EQ(device.received, image);
    // The image goes out in packets of 8192 bytes and percentages are rounded down: 8192 of 20000
    // is 40.96, shown as 40, and 16384 is 81.92, shown as 81. The last packet carries the
    // remaining 3616 bytes.
    EXPECT_TRUE(progress.contains(u("已写入 8192/20000 字节|40")));
    EXPECT_TRUE(progress.contains(u("已写入 16384/20000 字节|81")));
    EXPECT_TRUE(progress.contains(u("已写入 20000/20000 字节|100")));
    EXPECT_TRUE(progress.contains(u("固件校验通过，需单独执行应用升级|100")));
    // The log never carries the image bytes.
    EXPECT_TRUE(logged(u("发送 指令=固件升级（0x0d），消息=请求，请求编号=3，升级操作=上传固件数据（0x02），"
                         "固件数据包序号=1，固件数据长度=8192 字节，数据=固件数据内容已省略")))
        << dump();
    EXPECT_FALSE(session.IsBusy());

    // Ordinary commands wait for the upgrade to end.
    session.SendCommand(quint8(RftCommand::Inventory), {});
    EXPECT_EQ(log.last(), u("请先结束或核实当前升级会话"));

    session.ApplyFirmware();
    EXPECT_EQ(session.UpgradeState(), QStringLiteral("applying"));
    // The connection may drop only after the reader has applied the image and its answer is in;
    // otherwise this would test a lost request, not a restart.
    ASSERT_TRUE(waitUntil([&] { return device.applied && !session.IsBusy(); }));
    // The reader restarts: the result stays unconfirmed over the reconnection.
    device.firmwareVersion = QStringLiteral("2.0.0");
    device.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return !session.IsConnected(); }));
    EXPECT_EQ(session.UpgradeState(), QStringLiteral("applicationUnknown"));
    // No device information has been read since the restart, so there is nothing to confirm
    // against yet.
    session.ConfirmUpgradeResult();
    EXPECT_EQ(log.last(), u("请先重新连接并查询设备信息，再完成升级核实"));

    connectDevice();
    const QString id = session.Identity();
    EXPECT_TRUE(logged(u("预期版本：2.0.0，设备：%1；当前查询结果：fw=2.0.0,sn=null，设备：%1。"
                         "请先核对设备身份及启动、回滚情况，再确认升级结果。")
                           .arg(id)))
        << dump();
    // Matching versions do not end the upgrade by themselves; the state returns to idle only
    // through this call.
    session.ConfirmUpgradeResult();
    EXPECT_EQ(session.UpgradeState(), QStringLiteral("idle"));
}

TEST_F(RftUpgradeTest, ARefusedImageSendsNothing)
{
    connectDevice();
    const int sent = device.requests.size();
    QByteArray image = firmwareImage(4096);
    // The seven bytes at offset 80 lie in the project name that the session compares with the
    // connected reader's. The replacement has the same length, so the image keeps its size.
    image.replace(80, 7, "OTHER-1");
    session.StartFirmwareUpgrade(image);
    EXPECT_EQ(log.last(), u("固件项目名称与当前设备不匹配"));
    EXPECT_EQ(session.UpgradeState(), QStringLiteral("idle"));
    // Gives a request sent by mistake time to reach the device. Without the pause the counts could
    // agree just because it was still on its way.
    fenrik::test::settle(50);
    EXPECT_EQ(device.requests.size(), sent);
}

TEST_F(RftUpgradeTest, AChecksumThatDiffersFromOursForbidsApplying)
{
    connectDevice();
    device.corruptCrc = true;
    session.StartFirmwareUpgrade(firmwareImage(5000));
    // All bytes arrived, but the reader reports another checksum than the one computed from the
    // image, so the state never becomes ready and ApplyFirmware() is refused.
    ASSERT_TRUE(waitState("recoveryRequired")) << dump();
    EXPECT_TRUE(progress.contains(u("固件校验值与本地不一致（结果未确认）|100")));
    session.ApplyFirmware();
    EXPECT_EQ(log.last(), u("必须先在当前连接中完成固件校验"));
    EXPECT_EQ(countOps(RftUpgradeOperation::Apply), 0);

    // Cancelling is the way out.
    session.CancelUpgrade();
    ASSERT_TRUE(waitState("idle")) << dump();
    EXPECT_TRUE(progress.contains(u("已确认取消升级|0")));
}

TEST_F(RftUpgradeTest, APacketSizeFromTheReaderIsHonoured)
{
    connectDevice();
    device.packetSize = 4096;
    session.StartFirmwareUpgrade(firmwareImage(10000));
    ASSERT_TRUE(waitState("ready")) << dump();
    // 10000 bytes in packets of 4096 make 4096 + 4096 + 1808, so three.
    EXPECT_EQ(countOps(RftUpgradeOperation::Data), 3);
    for (const RftMessage &request : device.requests) {
        if (request.command == kUpgrade && opOf(request) == quint8(RftUpgradeOperation::Data)) {
            // Five bytes stand before the data: the operation and a four-byte sequence number.
            EXPECT_LE(request.body.size() - 5, 4096);
        }
    }
}

TEST_F(RftUpgradeTest, AReaderThatStopsAnsweringCostsThreeResendsThenRecovery)
{
    connectDevice();
    device.override = [](const RftMessage &request) {
        // True without a reply swallows the data packet; the other requests still get their normal
        // answers, so the upload can begin.
        return request.command == kUpgrade && opOf(request) == quint8(RftUpgradeOperation::Data);
    };
    session.StartFirmwareUpgrade(firmwareImage(9000));
    ASSERT_TRUE(waitUntil([&] { return countOps(RftUpgradeOperation::Data) == 1; })) << dump();
    // Each expiry ends the wait for one answer. Attempts 1 to 3 bring the packets sent to 2, 3 and
    // 4; the fourth expiry finds no retry left and gives up.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        expire();
        EXPECT_TRUE(progress.contains(u("重试 %1/3 次|0").arg(attempt))) << dump();
        ASSERT_TRUE(waitUntil([&] { return countOps(RftUpgradeOperation::Data) == attempt + 1; })) << dump();
    }
    expire();
    EXPECT_EQ(session.UpgradeState(), QStringLiteral("recoveryRequired"));
    EXPECT_EQ(progress.last(), u("升级操作超时，请取消升级或重新连接（结果未确认）|0"));
    EXPECT_FALSE(session.IsBusy());

    // Every resend repeats packet 1 under a new request id.
    QList<quint16> ids;
    for (const RftMessage &request : device.requests)
        if (request.command == kUpgrade && opOf(request) == quint8(RftUpgradeOperation::Data)) {
            EXPECT_EQ(RftCodec::ReadU32(request.body, 1), 1u);
            // A fresh id keeps a late answer to an earlier copy from matching the current request.
            EXPECT_FALSE(ids.contains(request.requestId));
            ids << request.requestId;
        }
}

TEST_F(RftUpgradeTest, ABusyReaderGetsThePacketAgainAfterAQuarterSecond)
{
    connectDevice();
    int busyLeft = 1;
    device.override = [&](const RftMessage &request) {
        if (request.command != kUpgrade || opOf(request) != quint8(RftUpgradeOperation::Data) || busyLeft == 0)
            return false;
        --busyLeft;
        device.send(rftReply(kUpgrade, 2, request.requestId, quint16(RftStatus::Busy), {}));
        return true;
    };
    session.StartFirmwareUpgrade(firmwareImage(3000));
    // busyLeft drops when the reader answers, not when the session has read the answer. The log
    // line shows that it has, so the retry delay is already running when expire() moves past it.
    ASSERT_TRUE(waitUntil([&] { return busyLeft == 0 && logged(u("接收 指令=固件升级（0x0d），消息=响应（2），请求编号=3，状态=设备忙碌（0x0002），正文长度=0 字节")); })) << dump();
    EXPECT_TRUE(session.IsBusy());
    expire(RftSession::kBusyRetryDelayMs);
    EXPECT_TRUE(progress.contains(u("重试 1/3 次|0")));
    ASSERT_TRUE(waitState("ready")) << dump();
}

TEST_F(RftUpgradeTest, ACancelDuringUploadReplacesTheNextPacket)
{
    connectDevice();
    bool held = false;
    RftMessage heldRequest;
    device.override = [&](const RftMessage &request) {
        if (!held && request.command == kUpgrade && opOf(request) == quint8(RftUpgradeOperation::Data)) {
            held = true;
            // Kept so that the test can answer later under the id the session is waiting for.
            heldRequest = request;
            return true;
        }
        return false;
    };
    session.StartFirmwareUpgrade(firmwareImage(20000));
    ASSERT_TRUE(waitUntil([&] { return held; }));
    // With a packet in flight the cancel is only noted. The Cancel request goes out once that
    // packet is acknowledged, in place of packet 2.
    session.CancelUpgrade();
    EXPECT_EQ(progress.last(), u("已请求取消升级，正在等待当前响应|0"));
    // An acknowledgement is the operation byte followed by the number of the next packet, so
    // packet 1 is answered with 2.
    QByteArray ack(1, char(2));
    RftCodec::AppendU32(ack, 2);
    device.send(rftReply(kUpgrade, 2, heldRequest.requestId, 0, ack));
    ASSERT_TRUE(waitState("idle")) << dump();
    EXPECT_EQ(countOps(RftUpgradeOperation::Data), 1);
    EXPECT_EQ(countOps(RftUpgradeOperation::Cancel), 1);
    EXPECT_EQ(progress.last(), u("已确认取消升级|0"));
}

TEST_F(RftUpgradeTest, AnAcknowledgementOfTheWrongSequenceStopsTheUpload)
{
    connectDevice();
    device.override = [this](const RftMessage &request) {
        if (request.command != kUpgrade || opOf(request) != quint8(RftUpgradeOperation::Data))
            return false;
        QByteArray ack(1, char(2));
        // Echoes the packet's own number, 1, where the next one, 2, is expected.
        RftCodec::AppendU32(ack, RftCodec::ReadU32(request.body, 1));
        device.send(rftReply(kUpgrade, 2, request.requestId, 0, ack));
        return true;
    };
    session.StartFirmwareUpgrade(firmwareImage(3000));
    ASSERT_TRUE(waitState("recoveryRequired")) << dump();
    EXPECT_EQ(progress.last(), u("固件数据包确认格式无效（结果未确认）|0"));
}

} // namespace
