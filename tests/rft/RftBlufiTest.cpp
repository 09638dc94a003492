/*
 * Runs the RftBlufi facade with its real worker on the Bluetooth thread, against the fake tag. The
 * facade's log and state signals land in one list in order of arrival, so tests can check sequence
 * as well as content. Work done by the worker is awaited with waitUntil; checks without a wait
 * rely on the facade answering at once.
 */
#include "FakeBlufiTag.h"

#include <rft/RftBlufi.h>

#include <support/Wait.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Facade on this thread, worker on the Bluetooth thread, the tag behind the seams.
class RftBlufiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tag.install();
        blufi = std::make_unique<RftBlufi>();
        // With `probe` as context, the lambdas run on the test's thread, so the lists need no
        // lock.
        QObject::connect(blufi.get(), &RftBlufi::LogMessage, &probe,
                         [this](const QString &line) { events << QStringLiteral("log:") + line; });
        QObject::connect(blufi.get(), &RftBlufi::StateChanged, &probe,
                         [this](const QString &text, bool) { events << QStringLiteral("state:") + text; });
        QObject::connect(blufi.get(), &RftBlufi::DeviceFound, &probe,
                         [this](const QString &address) { found << address; });
    }
    void TearDown() override
    {
        // The facade goes first, so that closing its link still reaches the fake tag.
        blufi.reset();
        FakeBlufiTag::uninstall();
    }
    bool has(const QString &event) const { return events.contains(event); }

    FakeBlufiTag tag;
    QObject probe;
    std::unique_ptr<RftBlufi> blufi;
    QStringList events;
    QStringList found;
};

TEST_F(RftBlufiTest, CommandsBeforeAWorkerAreDroppedExceptDisconnectWifi)
{
    emit blufi->Provision(QStringLiteral("shop"), QStringLiteral("password"));
    emit blufi->ScanWifi();
    emit blufi->QueryWifiState();
    emit blufi->DisconnectDevice();
    EXPECT_TRUE(events.isEmpty());
    emit blufi->DisconnectWifi();
    EXPECT_EQ(events, QStringList{QStringLiteral("log:") + blufiText("请先连接蓝牙并完成安全协商")});
}

TEST_F(RftBlufiTest, ConnectWithoutAScanReachesTheWorker)
{
    // This refusal is the worker's own text, so seeing it shows that connecting creates a worker
    // even without a scan.
    emit blufi->ConnectDevice(QStringLiteral("00:00:00:00:00:98"));
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return has(QStringLiteral("log:") + blufiText("请选择本次扫描发现的 RFT 设备")); }));
}

TEST_F(RftBlufiTest, ConnectsInOrderAndClosesTheLinkOnDestruction)
{
    emit blufi->Scan();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(found.first(), QString::fromLatin1(FakeBlufiTag::kAddress));
    emit blufi->Scan(); // the same worker and thread serve again
    emit blufi->ConnectDevice(found.first());
    // The tag can answer only once both negotiation messages are written: a short first one, then
    // the key data.
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return tag.messagesOfType(0x01).size() == 2; }));
    ASSERT_TRUE(tag.answerNegotiation());
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return has(QStringLiteral("state:") + blufiText("安全协商已完成")); }));

    const int negotiating = events.indexOf(QStringLiteral("state:") + blufiText("蓝牙通知已启用，正在进行安全协商"));
    int firstSend = 0;
    // Finds the first logged send, which must come after the state that announces the negotiation.
    while (firstSend < events.size()
           && !events.at(firstSend).startsWith(QStringLiteral("log:") + blufiText("蓝牙发送")))
        ++firstSend;
    ASSERT_GE(negotiating, 0) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(negotiating, firstSend) << events.join(QLatin1Char('\n')).toStdString();

    // The checks that follow don't wait, so the destructor must have sent the closing frame and
    // released the link before it returns.
    blufi.reset();
    EXPECT_EQ(tag.writes().last().left(2), QByteArray::fromHex("2000"));
    EXPECT_EQ(tag.shared().unsubscribes, 1);
    EXPECT_EQ(tag.shared().disconnects, 1);
    const QStringList before = events;
    // Would deliver signals still queued for `probe`; none may arrive after destruction.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, before);
}

} // namespace
