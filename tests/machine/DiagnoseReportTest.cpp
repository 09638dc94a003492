#include "StatusModelFixture.h"

#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <support/QtPrinters.h>

#include <QObject>

#include <array>
#include <functional>
#include <limits>
#include <vector>

using fenrik::test::StatusModelTest;
using fenrik::test::StatusSignalLog;

namespace {

struct DiagnoseCase
{
    const char *name;
    // Fed first, to give the fields a value the report may keep or change.
    std::vector<QByteArray> before;
    QByteArray report;
    std::function<void(const CNCStatus &)> check;
};

void PrintTo(const DiagnoseCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<DiagnoseCase> &diagnoseCases()
{
    static const std::vector<DiagnoseCase> cases = {
        {"SpindleLaserAndSignalStrength",
         {"{L:1,33}"},
         "{S:1,1200|L:0|RSSI:-61}",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.spindle.diagFlag);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 1200.0);
             EXPECT_FALSE(s.laser.flag0);
             EXPECT_DOUBLE_EQ(s.laser.value3, 33.0);
             EXPECT_EQ(s.wifiRssi, -61);
         }},
        {"EverySingleFlagKey",
         {},
         "{V:9,77|F:1,-5|T:1|R:1|C:1|P:1,0|A:0,1|I:1}",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.diagV1, 77);
             EXPECT_TRUE(s.diagF0);
             EXPECT_EQ(s.diagF1, -5);
             EXPECT_TRUE(s.diagT0);
             EXPECT_TRUE(s.diagR0);
             EXPECT_TRUE(s.diagC0);
             EXPECT_TRUE(s.diagP0);
             EXPECT_FALSE(s.diagP1);
             EXPECT_FALSE(s.diagA0);
             EXPECT_TRUE(s.diagA1);
             EXPECT_TRUE(s.diagFlags[CNCStatus::interruptFlag]);
         }},
        {"GFieldSkipsItemOne",
         {},
         "{G:1,1,0,1,42}",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.diagG0);
             EXPECT_FALSE(s.diagG2);
             EXPECT_TRUE(s.extOutAuto);
             EXPECT_EQ(s.diagG4, 42);
         }},
        {"GFieldWithFourItemsChangesNothing",
         {"{G:1,0,1,1,9}"},
         "{G:0,0,0,0}",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.diagG0);
             EXPECT_TRUE(s.diagG2);
             EXPECT_TRUE(s.extOutAuto);
             EXPECT_EQ(s.diagG4, 9);
         }},
        {"EFieldMapsItemsToFlagSlots",
         {},
         "{E:1,0,1,0,1,0,1,1}",
         [](const CNCStatus &s) {
             const std::array<bool, 12> expected = {true,  false, true, false, false, true,
                                                    false, true,  false, true, false, false};
             EXPECT_EQ(s.diagFlags, expected);
         }},
        {"EFieldWithSixItemsKeepsFlagsSevenAndNine",
         {"{E:1,1,1,1,1,1,1,1}"},
         "{E:0,0,0,0,0,0}",
         [](const CNCStatus &s) {
             for (int i : {0, 1, 2, 3, 5, 10})
                 EXPECT_FALSE(s.diagFlags[std::size_t(i)]) << i;
             EXPECT_TRUE(s.diagFlags[7]);
             EXPECT_TRUE(s.diagFlags[9]);
         }},
        {"FieldsWithTooFewItemsChangeNothing",
         {"{S:1,10|V:0,3|F:1,4|P:1,1|A:1,1|E:1,1,1,1,1,1}"},
         "{S:0|V:5|F:0|P:0|A:0|E:0,0,0,0,0|L:}",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.spindle.diagFlag);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 10.0);
             EXPECT_EQ(s.diagV1, 3);
             EXPECT_TRUE(s.diagF0);
             EXPECT_TRUE(s.diagP1);
             EXPECT_TRUE(s.diagA1);
             EXPECT_TRUE(s.diagFlags[0]);
             EXPECT_FALSE(s.laser.flag0);
         }},
        {"KeysAreCaseSensitive",
         {},
         "{rssi:5|s:1,2|Rssi:7}",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.wifiRssi, 0);
             EXPECT_FALSE(s.spindle.diagFlag);
         }},
        {"BadItemsAreSkippedNotCounted",
         {},
         "{S:x,1,,300|RSSI: -40 dBm}",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.spindle.diagFlag);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 300.0);
             EXPECT_EQ(s.wifiRssi, -40);
         }},
        {"ItemsBeyond32BitsAreRefused",
         {"{RSSI:-3|V:0,8}"},
         "{RSSI:2147483648|V:0,99999999999999999999999999}",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.wifiRssi, -3);
             EXPECT_EQ(s.diagV1, 8);
         }},
        {"32BitLimitsAreAccepted",
         {},
         "{RSSI:-2147483648|V:0,+2147483647}",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.wifiRssi, std::numeric_limits<qint32>::min());
             EXPECT_EQ(s.diagV1, std::numeric_limits<qint32>::max());
         }},
        {"LaterFieldOfSameKeyWins",
         {},
         "{RSSI:1|RSSI:2}",
         [](const CNCStatus &s) { EXPECT_EQ(s.wifiRssi, 2); }},
        {"BlanksAndUnclosedBraceAreTolerated",
         {},
         "{RSSI:-20|S:1,5 \r\n",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.wifiRssi, -20);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 5.0);
         }},
        {"StatusFieldsAreLeftAlone",
         {"<Run|MPos:1,2,3|WPos:4,5,6|S:100,200>"},
         "{S:1,7}",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.state, CNCState::Run);
             EXPECT_DOUBLE_EQ(s.workPos.y, 5.0);
             EXPECT_DOUBLE_EQ(s.spindle.speed, 100.0);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 7.0);
         }},
    };
    return cases;
}

class DiagnoseReport : public StatusModelTest,
                       public ::testing::WithParamInterface<DiagnoseCase>
{
protected:
    void feedAny(const QByteArray &text)
    {
        if (text.startsWith('<'))
            manager().onStatusPacket(text);
        else
            manager().onDiagnosePacket(text);
    }
};

TEST_P(DiagnoseReport, UpdatesRecordAndCommitsOnce)
{
    const DiagnoseCase &c = GetParam();
    for (const QByteArray &text : c.before)
        feedAny(text);
    const std::size_t history = manager().statusHistorySnapshot().size();
    const qint64 before = status().updateTime;

    StatusSignalLog log(manager());
    manager().onDiagnosePacket(c.report);

    const CNCStatus s = status();
    c.check(s);
    EXPECT_GT(s.updateTime, before);
    EXPECT_EQ(manager().statusHistorySnapshot().size(), history + 1);
    // The state never changes, so only the two signals of every commit.
    ASSERT_EQ(log.events.size(), 2);
    EXPECT_EQ(log.events[0], QStringLiteral("sigStatusUpdated"));
    EXPECT_TRUE(log.events[1].startsWith(QStringLiteral("positionChanged")));
    ASSERT_EQ(log.updates.size(), 1u);
    c.check(log.updates[0]);
}

INSTANTIATE_TEST_SUITE_P(DiagnoseKeys, DiagnoseReport, ::testing::ValuesIn(diagnoseCases()),
                         [](const ::testing::TestParamInfo<DiagnoseCase> &p) {
                             return std::string(p.param.name);
                         });

class DiagnoseModel : public StatusModelTest
{
};

TEST_F(DiagnoseModel, TextNotStartingWithBraceIsIgnored)
{
    manager().onDiagnosePacket("{S:1,50}");
    const std::size_t history = manager().statusHistorySnapshot().size();
    StatusSignalLog log(manager());

    for (const QByteArray &text : {QByteArray("S:0,1200|RSSI:-61}"), QByteArray(" {S:0,1}"),
                                   QByteArray(), QByteArray("<Idle>")}) {
        manager().onDiagnosePacket(text);
    }

    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(manager().statusHistorySnapshot().size(), history);
    EXPECT_TRUE(status().spindle.diagFlag);
    EXPECT_DOUBLE_EQ(status().spindle.speed2, 50.0);
}

TEST(DiagnoseFields, SplitsKeysAndSkipsMalformedParts)
{
    using Map = QMap<QByteArray, QVector<qint32>>;
    struct Case
    {
        QByteArray text;
        Map expected;
    };
    const std::vector<Case> cases = {
        {"{X:5,x,7}", {{"X", {5, 7}}}},
        {"  {A:1,2|B:|C|D:3}\n", {{"A", {1, 2}}, {"D", {3}}}},
        {"{||A:1||}", {{"A", {1}}}},
        {"{K:1:2,3}", {{"K", {1, 3}}}},
        {"{K: 12abc,-0,+4}", {{"K", {12, 0, 4}}}},
        {"{K:-,+,abc, }", {}},
        {"{K:4294967296,-2147483649,2147483647}", {{"K", {2147483647}}}},
        {"{K:1}}", {{"K", {1}}}},
        {"{{K:1}", {{"{K", {1}}}},
        {"{}", {}},
        {"{:3}", {{"", {3}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CNCStateManager::splitDiagnoseFields(c.text), c.expected) << c.text.constData();
}

// Diagnose and console-reply frames reach the model before their signals.
TEST_F(DiagnoseModel, ReceiverRoutesDiagnoseAndRepliesToTheModel)
{
    StateMachineManager receiver;
    std::vector<std::pair<qint32, QByteArray>> seen;
    QObject context;
    QObject::connect(&receiver, &StateMachineManager::diagnosePacketReceived, &context,
                     [&](const QByteArray &) {
                         seen.emplace_back(manager().machineStatus().wifiRssi, QByteArray());
                     });
    QObject::connect(&receiver, &StateMachineManager::normalInfoReceived, &context,
                     [&](const QByteArray &) {
                         seen.emplace_back(0, manager().machineInfo().firmwareVersion);
                     });

    receiver.feedData(MachineFrame::build(MachinePacketType::DIAGNOSE, "{RSSI:-55}")
                      + MachineFrame::build(MachinePacketType::NORMAL_INFO, "version = 3.1.4\n"));

    const std::vector<std::pair<qint32, QByteArray>> expected = {{-55, QByteArray()},
                                                                 {0, QByteArray("3.1.4")}};
    EXPECT_EQ(seen, expected);
}

} // namespace
