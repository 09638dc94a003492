/*
 * Drives RftBlufiWorker directly on the test's thread, with the fake tag as its peer. Outgoing
 * frames wait in the worker's queue until sendAll() ticks them out; incoming ones enter through
 * deliver(), which notifies and then runs the event loop. The worker's signals fill the logs,
 * states and lists that the tests compare. Tests that need a session start from connectTag(),
 * which stops after the host's part of the negotiation, or connectSecured(), which completes it.
 */
#include "FakeBlufiTag.h"

#include <bluetooth/BlufiFrame.h>
#include <rft/RftBlufiWorker.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Added to a frame's control byte, this makes the fake tag append two checksum bytes.
constexpr quint8 kDeviceChecksum = Blufi::Checksum;

class RftBlufiWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tag.install();
        worker = std::make_unique<RftBlufiWorker>();
        // Connected without a context object, the lambdas run inside the emit, so results can be
        // checked right after a call.
        QObject::connect(worker.get(), &RftBlufiWorker::LogMessage,
                         [this](const QString &line) { logs << line; });
        QObject::connect(worker.get(), &RftBlufiWorker::StateChanged,
                         [this](const QString &text, bool ready) { states.push_back({text, ready}); });
        QObject::connect(worker.get(), &RftBlufiWorker::WifiListReceived,
                         [this](const QStringList &networks) { lists.push_back(networks); });
    }
    void TearDown() override
    {
        // Must happen here: the lists are declared after the worker and would be destroyed before
        // it, so a signal sent while it closes would write into dead members.
        worker.reset();
        FakeBlufiTag::uninstall();
    }

    // Finds a timer by object name, so renaming it in the worker breaks the tests. Returns null
    // when there is no such timer.
    QTimer *timer(const char *name) const
    {
        return worker->findChild<QTimer *>(QString::fromLatin1(name));
    }
    QTimer *timeoutTimer() const { return timer("rftBlufiTimeoutTimer"); }

    // Queued callbacks of the link run on this thread's event loop.
    static void pump()
    {
        // Several rounds, so that callbacks posted by other callbacks also run.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Runs the send timer's ticks until the queue is empty, as the 30 ms pacing would.
    int sendAll()
    {
        int ticks = 0;
        QTimer *send = timer("rftBlufiSendTimer");
        // The limit of 1000 ticks keeps a timer that never stops from hanging the test.
        while (send && send->isActive() && ticks < 1000) {
            // Calls the slot at once by name instead of waiting for the timer.
            QMetaObject::invokeMethod(worker.get(), "SendNextFrame", Qt::DirectConnection);
            ++ticks;
        }
        // Counts the final tick too, the one that finds the queue empty and stops the timer: one
        // queued frame gives 2.
        return ticks;
    }
    void connectTag()
    {
        // The worker accepts only addresses from its own scan, so the scan has to come first.
        worker->Scan();
        worker->ConnectDevice(QString::fromLatin1(FakeBlufiTag::kAddress));
        // Puts the negotiation frames on the link; answerNegotiation() works from what was
        // written.
        sendAll();
    }
    void connectSecured()
    {
        connectTag();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(tag.answerNegotiation());
        pump();
        // Sends what the worker queued on completion, so a test that clears the writes afterwards
        // starts with an empty queue.
        sendAll();
        ASSERT_FALSE(states.empty());
        ASSERT_EQ(states.back().first, blufiText("安全协商已完成"));
    }
    void deliver(const QByteArray &frame)
    {
        tag.notify(frame);
        pump();
    }
    bool logged(const QString &line) const { return logs.contains(line); }

    FakeBlufiTag tag;
    std::unique_ptr<RftBlufiWorker> worker;
    QStringList logs;
    std::vector<std::pair<QString, bool>> states;
    std::vector<QStringList> lists;
};

// The link carries MTU - 3 bytes per write. MTU 23 leaves 20: a 4-byte header, a 2-byte remaining
// count and 14 bytes of data. MTU 185 leaves 182, so 176 bytes of data.
TEST_F(RftBlufiWorkerTest, NegotiationPayloadIsCutToTheLinkMtu)
{
    struct Case
    {
        int mtu;
        QList<int> counts; // remaining-count prefixes of the fragments
        int lastPart;
    };
    QList<int> small;
    // Gives 264, 250, down to 26, which is 18 fragments. The remaining 12 bytes fit a final frame,
    // which can hold 16 because it has no count.
    for (int remaining = 264; remaining > 16; remaining -= 14)
        small << remaining;
    // For MTU 185 one fragment takes 176 of the 264 bytes and leaves 88.
    for (const Case &c : {Case{23, small, 12}, Case{185, {264}, 88}}) {
        SCOPED_TRACE(c.mtu);
        tag.shared().writes.clear();
        tag.shared().mtu = c.mtu;
        connectTag();
        const QList<QByteArray> writes = tag.writes();
        // The short first message, the fragments and the final frame: 20 writes at MTU 23, 3 at
        // MTU 185.
        ASSERT_EQ(writes.size(), 1 + c.counts.size() + 1);
        // Header first: type 01, control 00, sequence 00, length 03. Then the three content bytes.
        EXPECT_EQ(writes.at(0), QByteArray::fromHex("01000003") + QByteArray::fromHex("000107"));
        for (int i = 0; i < c.counts.size(); ++i) {
            const QByteArray &frame = writes.at(1 + i);
            EXPECT_EQ(quint8(frame.at(1)), 0x10); // fragment, plain, no checksum
            // Sequence 0 went to the short message, so fragments count from 1.
            EXPECT_EQ(quint8(frame.at(2)), 1 + i);
            // The length byte includes the 2-byte remaining count: 16 in a 20-byte frame.
            EXPECT_EQ(quint8(frame.at(3)), frame.size() - 4);
            // The count is little-endian and includes this fragment's own data, so the first
            // fragment says 264.
            EXPECT_EQ(quint8(frame.at(4)) | (quint8(frame.at(5)) << 8), c.counts.at(i));
        }
        const QByteArray &last = writes.last();
        // No fragment bit marks the end of the message.
        EXPECT_EQ(quint8(last.at(1)), 0x00);
        EXPECT_EQ(quint8(last.at(3)), c.lastPart);
        const QList<QByteArray> messages = tag.messagesOfType(Blufi::kNegotiationData);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.at(1).size(), 264);
        EXPECT_EQ(messages.at(1).left(3), QByteArray::fromHex("010080"));
        // Ends the session so that the next case can scan and connect again.
        worker->DisconnectDevice();
    }
}

TEST_F(RftBlufiWorkerTest, NegotiatesAndProvisionsWithEncryptedCredentials)
{
    connectSecured();
    EXPECT_TRUE(states.back().second);
    // Completing the negotiation must stop its timeout, or it would report a failure later.
    EXPECT_FALSE(timeoutTimer()->isActive());
    EXPECT_EQ(tag.messagesOfType(0x04), QList<QByteArray>{QByteArray(1, '\x03')});

    tag.shared().writes.clear();
    worker->Provision(blufiText("工坊网络"), QString());
    EXPECT_EQ(states.back(), std::make_pair(blufiText("正在配网，凭据已隐藏"), true));
    // Provisioning gets a longer limit than the 15 s negotiation or the 20 s Wi-Fi scan.
    EXPECT_EQ(timeoutTimer()->interval(), 40000);
    sendAll();
    const QList<QByteArray> writes = tag.writes();
    // Name, password, then two more frames of types 0x0C and 0x08, in that order.
    ASSERT_EQ(writes.size(), 4);
    EXPECT_EQ(quint8(writes.at(0).at(0)), 0x09);
    // Both the encryption and the checksum bit are set.
    EXPECT_EQ(quint8(writes.at(0).at(1)), 0x03);
    // The name must not be readable on the link, yet must come out intact once the tag decrypts
    // it.
    EXPECT_FALSE(writes.at(0).contains(blufiText("工坊网络").toUtf8()));
    EXPECT_EQ(tag.messagesOfType(0x09), QList<QByteArray>{blufiText("工坊网络").toUtf8()});
    // The empty password still goes out, as one empty encrypted frame.
    EXPECT_EQ(writes.at(1).left(2), QByteArray::fromHex("0d03"));
    EXPECT_EQ(quint8(writes.at(1).at(3)), 0);
    // 4 header bytes and 2 checksum bytes, with nothing between them.
    EXPECT_EQ(writes.at(1).size(), 6);
    EXPECT_EQ(quint8(writes.at(2).at(0)), 0x0C);
    EXPECT_EQ(writes.at(2).size(), 6);
    EXPECT_EQ(tag.messagesOfType(0x08), QList<QByteArray>{QByteArray(1, '\x01')});
    // Network names must not reach the log either.
    for (const QString &line : logs)
        EXPECT_FALSE(line.contains(blufiText("工坊网络")));
}

TEST_F(RftBlufiWorkerTest, RefusesCredentialsTheDeviceCannotTake)
{
    connectSecured();
    tag.shared().writes.clear();
    // One value on the wrong side of each limit: a 33-byte name against a maximum of 32, and a
    // 7-byte password against a minimum of 8.
    for (const auto &[ssid, password] :
         {std::pair{QString(33, QLatin1Char('s')), QString()},
          std::pair{QStringLiteral("shop"), QStringLiteral("1234567")}}) {
        logs.clear();
        worker->Provision(ssid, password);
        EXPECT_EQ(logs, QStringList{blufiText("网络名称编码后须为 1～32 字节；密码须为空或 8～63 字节，不能包含空字符")});
    }
    // Zero ticks means the send timer was never started, so nothing was queued, not even the valid
    // half of the pair.
    EXPECT_EQ(sendAll(), 0);
    EXPECT_TRUE(tag.writes().isEmpty());
}

// Without a session the commands are refused by a log line alone. DisconnectWifi has its own text,
// and no state is reported.
TEST_F(RftBlufiWorkerTest, CommandsWaitForTheNegotiation)
{
    worker->Provision(QStringLiteral("shop"), QStringLiteral("password"));
    worker->ScanWifi();
    worker->QueryWifiState();
    worker->DisconnectWifi();
    EXPECT_EQ(logs, (QStringList{blufiText("请先完成安全协商"), blufiText("请先完成安全协商"), blufiText("请先完成安全协商"),
                                 blufiText("请先连接蓝牙并完成安全协商")}));
    EXPECT_TRUE(states.empty());
}

TEST_F(RftBlufiWorkerTest, QueueHoldsAtMostOneHundredTwentyEightFrames)
{
    connectSecured();
    tag.shared().writes.clear();
    logs.clear();
    // No events run between the calls, so the queue can't drain: 128 requests fit and only the
    // last is refused.
    for (int i = 0; i < 129; ++i)
        worker->QueryWifiState();
    EXPECT_EQ(logs, QStringList{blufiText("蓝牙发送队列已满")});
    EXPECT_EQ(sendAll(), 129); // 128 frames, then the tick that stops the timer
    const QList<QByteArray> writes = tag.writes();
    ASSERT_EQ(writes.size(), 128);
    // A control request with no payload: a 6-byte frame with a zero length byte.
    EXPECT_EQ(writes.first().size(), 6);
    EXPECT_EQ(quint8(writes.first().at(3)), 0);
}

// Each frame is the first one on a new, not yet negotiated connection. It must log its own reason,
// disconnect exactly once and leave the disconnected state.
TEST_F(RftBlufiWorkerTest, ReceivedFramesThatEndTheSession)
{
    struct Case
    {
        const char *name;
        QByteArray frame;
        const char *text;
    };
    // A valid status body, so the damaged frames below fail for their framing and not for their
    // content.
    const QByteArray status = QByteArray::fromHex("010000");
    QByteArray noChecksumBytes = tag.frameWithSequence(0x3D, kDeviceChecksum, 0, status);
    // The control byte still promises a checksum, so the length no longer adds up.
    noChecksumBytes.chop(2);
    QByteArray badChecksum = tag.frameWithSequence(0x3D, kDeviceChecksum, 0, status);
    // XOR with a nonzero value always changes the byte.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x5A);
    QByteArray hostDirection = tag.frameWithSequence(0x3D, 0, 0, status);
    // Byte 1 is the control byte; zero removes the direction bit that marks frames from the tag.
    hostDirection[1] = 0;
    // Remaining counts are little-endian: 01 10 is 4097, over the bound, and 02 00 is 2, no more
    // than the two bytes that follow, though the frame says more are coming. In the list case the
    // first record is sound (length 2 covers c8 and 41), and the zero length after it spoils the
    // whole message.
    const std::vector<Case> cases = {
        {"short header", QByteArray::fromHex("3d04"), "蓝牙配网帧头不完整"},
        {"checksum bit without its bytes", noChecksumBytes, "蓝牙配网帧长度或方向无效"},
        {"host direction", hostDirection, "蓝牙配网帧长度或方向无效"},
        {"bad checksum", badChecksum, "蓝牙配网数据校验失败"},
        {"encrypted before negotiation", tag.frameWithSequence(0x3D, Blufi::Encrypted, 0, status),
         "安全协商完成前收到加密数据"},
        {"fragment prefix above the bound",
         tag.frameWithSequence(0x45, Blufi::MoreFragments, 0, QByteArray::fromHex("0110aaaa")),
         "分片剩余长度无效"},
        {"fragment prefix not above its own bytes",
         tag.frameWithSequence(0x45, Blufi::MoreFragments, 0, QByteArray::fromHex("0200aaaa")),
         "分片剩余长度无效"},
        {"fragment without bytes after its prefix",
         tag.frameWithSequence(0x45, Blufi::MoreFragments, 0, QByteArray::fromHex("0500")),
         "分片长度前缀无效"},
        {"acknowledgement of two bytes", tag.frameWithSequence(0x00, 0, 0, QByteArray(2, '\0')),
         "蓝牙配网确认帧格式无效"},
        {"soft-AP status", tag.frameWithSequence(0x3D, 0, 0, QByteArray::fromHex("020000")),
         "配网状态格式无效"},
        {"status with a stray byte", tag.frameWithSequence(0x3D, 0, 0, QByteArray::fromHex("01000007")),
         "配网状态的扩展字段无效"},
        {"list record of length 0", tag.frameWithSequence(0x45, 0, 0, QByteArray::fromHex("02c84100")),
         "无线网络列表记录格式无效"},
        {"error report of two bytes", tag.frameWithSequence(0x49, 0, 0, QByteArray(2, '\0')),
         "蓝牙配网错误报告格式无效"},
        {"scan error report", tag.frameWithSequence(0x49, 0, 0, QByteArray(1, '\x0b')),
         "设备蓝牙配网错误：无线网络扫描失败（0x0b）"},
        {"unknown error report", tag.frameWithSequence(0x49, 0, 0, QByteArray(1, '\x20')),
         "设备蓝牙配网错误：未知配网错误（0x20）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        states.clear();
        lists.clear();
        // The fake tag is shared by all cases, so its counter has to restart for the check below.
        tag.shared().disconnects = 0;
        connectTag();
        deliver(c.frame);
        EXPECT_TRUE(logged(blufiText("蓝牙配网：") + blufiText(c.text))) << logs.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
        EXPECT_EQ(tag.shared().disconnects, 1);
        // Not even the good record before a broken one may be passed on.
        EXPECT_TRUE(lists.empty());
    }
}

TEST_F(RftBlufiWorkerTest, SequenceNumbersWrapAndBreaksEndTheSession)
{
    connectTag();
    // The first frame may carry any number and sets the starting point; 255 is then followed by 0.
    deliver(tag.frameWithSequence(0x00, 0, 255, QByteArray(1, '\0')));
    deliver(tag.frameWithSequence(0x00, 0, 0, QByteArray(1, '\0')));
    EXPECT_EQ(states.back().first, blufiText("蓝牙通知已启用，正在进行安全协商"));
    // After 0 the worker expects 1, so 2 means a lost frame and ends the session.
    deliver(tag.frameWithSequence(0x00, 0, 2, QByteArray(1, '\0')));
    EXPECT_TRUE(logged(blufiText("蓝牙配网：蓝牙配网帧序号不连续，请重新连接")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
    // Nothing more is taken from the old link.
    logs.clear();
    deliver(tag.frameWithSequence(0x00, 0, 3, QByteArray(1, '\0')));
    EXPECT_TRUE(logs.isEmpty());
}

// The message is split 3 + 2 + 3 bytes. It must be reported once, when the last part arrives, with
// the acknowledgement queued before the list is handed on.
TEST_F(RftBlufiWorkerTest, FragmentedListIsReassembledAndAcknowledgedFirst)
{
    connectSecured();
    tag.shared().writes.clear();
    worker->ScanWifi();
    sendAll();
    EXPECT_EQ(timeoutTimer()->interval(), 20000);
    // Two records, each with a length byte that covers the signal byte and the name: 5 for c8 and
    // ABCD, 1 for b0 alone, which gives an empty name.
    const QByteArray list = QByteArray::fromHex("05c8") + "ABCD" + QByteArray::fromHex("01b0");
    // Two fragments with the remaining counts 8 and 5, then the last 3 bytes.
    deliver(tag.frame(0x45, Blufi::MoreFragments | Blufi::Encrypted | kDeviceChecksum,
                      QByteArray::fromHex("0800") + list.left(3)));
    deliver(tag.frame(0x45, Blufi::MoreFragments | Blufi::Encrypted | kDeviceChecksum,
                      QByteArray::fromHex("0500") + list.mid(3, 2)));
    int writesWhenHandled = -1;
    // Sends the queue from inside the signal. If the acknowledgement were queued after the signal,
    // only the scan request would have been written by then.
    QObject::connect(worker.get(), &RftBlufiWorker::WifiListReceived, [&] {
        sendAll();
        writesWhenHandled = tag.writes().size();
    });
    // Read before frame() is called, since this is the number the acknowledgement has to carry.
    const quint8 lastSequence = tag.shared().sequence;
    deliver(tag.frame(0x45, Blufi::AckRequired | Blufi::Encrypted | kDeviceChecksum, list.mid(5)));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front(), (QStringList{QStringLiteral("ABCD"), QString()}));
    EXPECT_TRUE(logged(blufiText("已收到无线网络列表，共 2 个网络")));
    EXPECT_TRUE(logged(blufiText("蓝牙消息重组完成：无线网络列表报告，正文长度=8 字节")));
    EXPECT_FALSE(timeoutTimer()->isActive());
    // The scan request and the acknowledgement.
    EXPECT_EQ(writesWhenHandled, 2);
    EXPECT_EQ(tag.messagesOfType(0x00), QList<QByteArray>{QByteArray(1, char(lastSequence))});
}

// The second byte of the report selects the text: 2 is connecting, 0 connected, 1 not connected.
// What 0 means also depends on whether a Wi-Fi disconnect was requested before.
TEST_F(RftBlufiWorkerTest, WifiStateReportsFollowTheStationState)
{
    connectSecured();
    worker->Provision(QStringLiteral("shop"), QStringLiteral("password"));
    sendAll();
    deliver(tag.frame(0x3D, Blufi::Encrypted | kDeviceChecksum, QByteArray::fromHex("010200")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("正在连接无线网络"), true));
    // Connecting is only an interim report, so the provisioning timeout keeps running.
    EXPECT_TRUE(timeoutTimer()->isActive());
    EXPECT_TRUE(logged(blufiText("蓝牙配网结果：正在连接，状态码=2")));
    // After the three status bytes comes an extra field with type 01, length 02 and two bytes of
    // data, which is accepted because its length fits.
    deliver(tag.frame(0x3D, Blufi::Encrypted | kDeviceChecksum, QByteArray::fromHex("0100000102aabb")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("已收到配网成功报告，请发现并核对网络设备"), true));
    EXPECT_FALSE(timeoutTimer()->isActive());

    worker->DisconnectWifi();
    EXPECT_EQ(states.back(), std::make_pair(blufiText("已请求断开无线网络，结果待查询确认"), true));
    // The same connected status that meant success above now means that the disconnect hasn't
    // taken effect.
    deliver(tag.frame(0x3D, Blufi::Encrypted | kDeviceChecksum, QByteArray::fromHex("010000")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("设备仍报告无线网络已连接，断开结果未确认"), true));
    EXPECT_TRUE(logged(blufiText("断开无线网络后的状态查询：设备仍报告无线网络已连接，断开结果未确认，状态码=0")));
    // Only a not-connected report confirms the disconnect; the Bluetooth session stays open.
    deliver(tag.frame(0x3D, Blufi::Encrypted | kDeviceChecksum, QByteArray::fromHex("010100")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("设备报告无线网络未连接，蓝牙会话保留"), true));
    // Connected last: a drop of the link now reads as a normal end.
    deliver(tag.frame(0x3D, Blufi::Encrypted | kDeviceChecksum, QByteArray::fromHex("010000")));
    tag.drop();
    pump();
    EXPECT_EQ(states.back(), std::make_pair(blufiText("已收到配网成功报告，蓝牙正常断开"), false));
    // The dropped link also ends the secured session, so commands are refused again.
    worker->QueryWifiState();
    EXPECT_EQ(logs.last(), blufiText("请先完成安全协商"));
}

TEST_F(RftBlufiWorkerTest, TimeoutOnlyReportsAndALateAnswerStillCounts)
{
    connectTag();
    EXPECT_EQ(timeoutTimer()->interval(), 15000);
    // Fires the timeout by hand instead of waiting 15 seconds.
    QMetaObject::invokeMethod(worker.get(), "OnTimeout", Qt::DirectConnection);
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙操作超时，结果未确认"), false));
    EXPECT_EQ(logs.last(), blufiText("请继续接收或重新连接；超时不代表配网成功"));
    // The timeout left the link and the negotiation in place, so the tag's late answer still
    // completes it.
    ASSERT_TRUE(tag.answerNegotiation());
    pump();
    EXPECT_EQ(states.back(), std::make_pair(blufiText("安全协商已完成"), true));
    // A second reply is refused and ends the session.
    deliver(tag.frame(Blufi::kNegotiationData, 0, QByteArray(128, '\x05')));
    // Negotiation is accepted once per session.
    EXPECT_TRUE(logged(blufiText("蓝牙配网：安全协商失败")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
}

TEST_F(RftBlufiWorkerTest, ConnectNeedsAScannedTagWithTheProvisioningService)
{
    worker->ConnectDevice(QStringLiteral("00:00:00:00:00:99"));
    EXPECT_EQ(logs, QStringList{blufiText("请选择本次扫描发现的 RFT 设备")});
    EXPECT_TRUE(states.empty());

    logs.clear();
    // The same UUID in capitals isn't recognised: the worker compares with the lower-case form,
    // which the fake tag offers by default.
    tag.shared().services = QStringList{QStringLiteral("0000FFFF-0000-1000-8000-00805F9B34FB")};
    connectTag();
    EXPECT_TRUE(logged(blufiText("蓝牙配网：所选设备不支持蓝牙配网服务")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
    // The link was already open, so it is closed properly: one closing frame with sequence 0, then
    // unsubscribe and disconnect.
    EXPECT_EQ(tag.writes(), QList<QByteArray>{QByteArray::fromHex("20000000")});
    EXPECT_EQ(tag.shared().unsubscribes, 1);
    EXPECT_EQ(tag.shared().disconnects, 1);

    logs.clear();
    // The unsupported service is still set, but connecting fails first and decides the text.
    tag.shared().connectFails = true;
    connectTag();
    EXPECT_TRUE(logged(blufiText("蓝牙配网：蓝牙连接失败")));
}

// The closing frame fails as well. That is logged, and the link is still disconnected. The log
// shows a general text in place of the link's own error.
TEST_F(RftBlufiWorkerTest, FailedWriteEndsTheSessionWithAPlainText)
{
    tag.shared().writeFails = true;
    connectTag();
    EXPECT_TRUE(logged(blufiText("蓝牙配网：蓝牙操作失败，请检查设备、蓝牙适配器及连接状态")));
    EXPECT_TRUE(logged(blufiText("发送蓝牙关闭指令失败，继续尝试断开连接")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
}

// While the old link may still be open, both scanning and connecting are refused, each with its
// own text. Only a successful DisconnectDevice() releases the worker.
TEST_F(RftBlufiWorkerTest, UnconfirmedDisconnectBlocksScanUntilRetried)
{
    connectSecured();
    tag.shared().disconnectFails = true;
    worker->DisconnectDevice();
    EXPECT_TRUE(logged(blufiText("断开蓝牙连接失败，实际连接状态未确认")));
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙会话已停止，实际断开未确认"), false));
    logs.clear();
    worker->Scan();
    EXPECT_EQ(logs, QStringList{blufiText("请先断开蓝牙连接，再扫描设备")});
    worker->ConnectDevice(QString::fromLatin1(FakeBlufiTag::kAddress));
    EXPECT_EQ(logs.last(), blufiText("旧蓝牙连接断开失败，请重试断开后再连接设备"));
    tag.shared().disconnectFails = false;
    worker->DisconnectDevice();
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
    logs.clear();
    states.clear();
    // Idle: nothing to report, and stale callbacks of the old link are ignored.
    worker->DisconnectDevice();
    tag.drop();
    pump();
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_TRUE(states.empty());
}

TEST_F(RftBlufiWorkerTest, CommandsArrivingDuringALinkCallRunAfterIt)
{
    // connectTag() isn't used here because its sendAll() would write the frames before the hook is
    // set.
    worker->Scan();
    worker->ConnectDevice(QString::fromLatin1(FakeBlufiTag::kAddress));
    // Stays -1 if the hook never runs, so the check for 0 also proves that it did.
    int disconnectsInsideWrite = -1;
    tag.shared().duringWrite = [&] {
        // Removed first, so that later writes, such as the closing frame, don't run it again.
        tag.shared().duringWrite = nullptr;
        // Queued and then pumped, the command arrives while the worker is still inside the link's
        // write.
        QMetaObject::invokeMethod(worker.get(), "DisconnectDevice", Qt::QueuedConnection);
        pump();
        disconnectsInsideWrite = tag.shared().disconnects;
    };
    QMetaObject::invokeMethod(worker.get(), "SendNextFrame", Qt::DirectConnection);
    // The link must not be closed under a running write; the command is held back until the write
    // returns.
    EXPECT_EQ(disconnectsInsideWrite, 0);
    EXPECT_TRUE(logs.last().startsWith(blufiText("蓝牙发送")));
    // With the write finished, the postponed disconnect runs from the event loop.
    pump();
    EXPECT_EQ(tag.shared().disconnects, 1);
    EXPECT_EQ(states.back(), std::make_pair(blufiText("蓝牙已断开"), false));
}

TEST(RftBlufiFrameLog, ShowsTypeInLowerCaseHexAndHidesSecrets)
{
    EXPECT_EQ(RftBlufiWorker::FrameLogText(blufiText("接收"), 0x3D, 7, 3),
              blufiText("蓝牙接收 指令/消息=无线网络连接状态报告（0x3d），帧序号=7，正文长度=3 字节"));
    // For the key exchange, the network name and the password, the log line says that the content
    // is hidden.
    for (quint8 type : {quint8(0x01), quint8(0x09), quint8(0x0D)})
        EXPECT_TRUE(RftBlufiWorker::FrameLogText(blufiText("发送"), type, 0, 1)
                        .endsWith(blufiText("，网络凭据或密钥协商内容已隐藏")));
    EXPECT_FALSE(RftBlufiWorker::FrameLogText(blufiText("发送"), 0x24, 0, 0).contains(blufiText("已隐藏")));
    EXPECT_EQ(RftBlufiWorker::FrameTypeName(0x7F), blufiText("未知蓝牙配网消息"));
}

// A text that isn't Chinese, such as an exception's what(), is replaced by the general message, so
// raw library errors don't reach the user.
TEST(RftBlufiUserErrorText, KeepsChineseTextsAndReplacesOthers)
{
    EXPECT_EQ(RftBlufiWorker::UserErrorText("蓝牙连接失败"), blufiText("蓝牙连接失败"));
    EXPECT_EQ(RftBlufiWorker::UserErrorText("std::bad_alloc"),
              blufiText("蓝牙操作失败，请检查设备、蓝牙适配器及连接状态"));
}

} // namespace
