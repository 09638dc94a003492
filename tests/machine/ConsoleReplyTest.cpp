/*
 * Checks how CNCStateManager turns free console text into signals and status fields. Each row of a
 * table may feed some replies first, then feeds the reply under test while ReplyLog writes down
 * the signals, and finally looks at the fields and at the unchanged status history. Separate tests
 * cover the splitting of model replies, the precedence of status packets, very large or broken
 * input, and the reset of the file type.
 */
#include "StatusModelFixture.h"

#include <support/QtPrinters.h>

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

using fenrik::test::StatusModelTest;

namespace {

// The signals a console reply may raise, in order, as short texts.
class ReplyLog : public QObject
{
public:
    // Because this is the receiver, the connections end with the log, and signals raised before it
    // was created are not recorded.
    explicit ReplyLog(CNCStateManager &m)
    {
        using M = CNCStateManager;
        connect(&m, &M::sigVisionCalibrationFinished, this, [this](bool ok, const QString &text) {
            events << QStringLiteral("calibration %1 %2").arg(int(ok)).arg(text);
        });
        connect(&m, &M::sigSpecialToolAction, this, [this](int tool, bool installing) {
            events << QStringLiteral("toolAction %1 %2").arg(tool).arg(int(installing));
        });
        connect(&m, &M::sigSpecialToolConfirmation, this,
                [this](int tool) { events << QStringLiteral("toolConfirmation %1").arg(tool); });
        connect(&m, &M::sendMachineType, this,
                [this](int code) { events << QStringLiteral("sendMachineType %1").arg(code); });
        connect(&m, &M::sigModelInfo, this, [this](const QStringList &list) {
            // Joining with a bar keeps blanks and line ends visible. The list is the reply cut at
            // its commas, so its first part still begins with "model = ".
            events << QStringLiteral("modelInfo ") + list.join(QLatin1Char('|'));
        });
        connect(&m, &M::sigGetFTypeFinished, this,
                [this] { events << QStringLiteral("ftypeFinished"); });
        connect(&m, &M::sigWpPairingSuccess, this,
                [this] { events << QStringLiteral("probePaired"); });
        // No row expects this text, so a reply that announces a status update by mistake makes the
        // comparison fail.
        connect(&m, &M::sigStatusUpdated, this,
                [this] { events << QStringLiteral("sigStatusUpdated"); });
    }

    QStringList events;
};

// One row of the table: earlier replies, the reply itself, the exact signals in order and a look
// at the result.
struct ReplyCase
{
    const char *name;
    // Replies fed first.
    std::vector<QByteArray> before;
    QByteArray reply;
    QStringList events;
    // Gets the manager as well as the status, since values such as the serial number and the MAC
    // address are read from the manager.
    std::function<void(const CNCStatus &, const CNCStateManager &)> check;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

// For rows where the signals say enough. The test calls check without asking whether it is set,
// and an empty std::function would throw.
void noCheck(const CNCStatus &, const CNCStateManager &) {}

const std::vector<ReplyCase> &replyCases()
{
    // The tool rows show the limits of the match: case does not matter and the sentence may follow
    // another line, but "xT5" fails because T must start a word, and T99999999999 is ignored
    // because the number does not fit an int. A clamp or release raises the action first and the
    // confirmation second.
    static const std::vector<ReplyCase> cases = {
        {"CalibrationFailedIgnoresCaseAndStops",
         {},
         "  vcal FAILED version = 9.9.9\r\n",
         {"calibration 0 vcal FAILED version = 9.9.9"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // The reply also holds a version, yet none is stored: a calibration result ends the
             // handling of that reply.
             EXPECT_TRUE(s.info.firmwareVersion.isEmpty());
         }},
        {"CalibrationSucceeded",
         {},
         "VCAL Succeeded\n",
         {"calibration 1 VCAL Succeeded"},
         noCheck},
        {"SpecialToolReleased",
         {},
         "T12 has been successfully released",
         {"toolAction 12 0", "toolConfirmation 12"},
         noCheck},
        {"SpecialToolClampedAnyCase",
         {},
         "ok\nt3 HAS successfully Clamped\r\n",
         {"toolAction 3 1", "toolConfirmation 3"},
         noCheck},
        {"SpecialToolNumberTooLargeIsIgnored",
         {},
         "T99999999999 has successfully clamped",
         {},
         noCheck},
        {"SpecialToolNeedsWordBoundary",
         {},
         "xT5 has successfully clamped",
         {},
         noCheck},
        {"ModelQ7ProKeepsItemFour",
         {"model = Old, 2, 0, kept"},
         "model = Q7Pro, 4, 0",
         {"sendMachineType 3", "modelInfo model = Q7Pro| 4| 0"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // The second item selects the code: type 4 gives code 3, and both geometry values
             // follow from it.
             EXPECT_EQ(s.info.modelCode, 3);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 200.0);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 7.5);
             EXPECT_EQ(s.info.modelOptions, 0);
             EXPECT_EQ(s.info.modelName, QByteArray("Q7Pro"));
             // Items 3 and 4 are kept as they came, leading blank included. This reply has only
             // three parts, so item 4 stays as the earlier reply left it.
             EXPECT_EQ(s.info.modelItem3, QStringLiteral(" 0"));
             EXPECT_EQ(s.info.modelItem4, QStringLiteral(" kept"));
         }},
        {"ModelQ5OptionBits",
         {},
         "model = Q5, 1, 9",
         {"sendMachineType 4", "modelInfo model = Q5| 1| 9"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // Type 1 does not settle the code alone: options 9 give code 4, while options 4 in
             // the next row give code 0.
             EXPECT_EQ(s.info.modelOptions, 9);
             EXPECT_EQ(s.info.modelCode, 4);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 330.0);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 18.5);
             // 9 is 1001 in binary, so the bit worth 4 is not set.
             EXPECT_FALSE(s.info.optionBit2);
         }},
        {"ModelQ5OptionBitTwo",
         {"model = Q7, 3, 0"},
         "model = Q5 ,1 , 4 \r\n",
         {"sendMachineType 0", "modelInfo model = Q5 |1 | 4 \r\n"},
         [](const CNCStatus &s, const CNCStateManager &) {
             EXPECT_EQ(s.info.modelCode, 0);
             // Options 4 set just that bit. The blanks and the line end around the number do not
             // matter.
             EXPECT_TRUE(s.info.optionBit2);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 330.0);
             // Value A is 330 for both option sets, but value B differs: 7.0 here and 18.5 for
             // options 9.
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 7.0);
             EXPECT_EQ(s.info.modelName, QByteArray("Q5"));
         }},
        {"ModelTypeTwo",
         {},
         "model = QV5, 2, 0",
         {"sendMachineType 1", "modelInfo model = QV5| 2| 0"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // Type 2 gives code 1. The values are set here from the type, as no model reply came
             // before.
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 300.0);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 56.5);
         }},
        {"ModelTypeThree",
         {},
         "model = Q7, 3, 0",
         {"sendMachineType 2", "modelInfo model = Q7| 3| 0"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // Type 3 has its own code, 2, but shares both geometry values with type 4.
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 200.0);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 7.5);
         }},
        {"ModelTypeFive",
         {},
         "model = V3KATC, 5, 0",
         {"sendMachineType 5", "modelInfo model = V3KATC| 5| 0"},
         [](const CNCStatus &s, const CNCStateManager &) {
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 300.0);
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 56.5);
         }},
        {"ModelTypeSixThroughDel",
         {},
         "del = V3K, 6, 0",
         {"sendMachineType 6", "modelInfo del = V3K| 6| 0"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // The shorter key "del" is enough for a model reply.
             EXPECT_EQ(s.info.modelName, QByteArray("V3K"));
             EXPECT_DOUBLE_EQ(s.geometry.modelValueB, 56.5);
         }},
        {"ModelWithoutTypeIsUnrecognisedAndKeepsValues",
         {"model = Q7, 3, 5"},
         "model = Mystery",
         {"sendMachineType 7", "modelInfo model = Mystery"},
         [](const CNCStatus &s, const CNCStateManager &) {
             EXPECT_EQ(s.info.modelCode, 7);
             // Without a third item the options keep the 5 from the earlier reply. The geometry is
             // kept too, since code 7 stands for a type that was not recognised and brings no
             // values.
             EXPECT_EQ(s.info.modelOptions, 5);
             EXPECT_EQ(s.info.modelName, QByteArray("Mystery"));
             EXPECT_DOUBLE_EQ(s.geometry.modelValueA, 200.0);
         }},
        {"ModelNumbersThatAreNoIntegersCountAsZero",
         {},
         "model = Z, 99999999999, 1.5",
         {"sendMachineType 7", "modelInfo model = Z| 99999999999| 1.5"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // 99999999999 is beyond the range of an int and counts as 0, which is no known type,
             // hence code 7. "1.5" is no integer and becomes 0 as well.
             EXPECT_EQ(s.info.modelCode, 7);
             EXPECT_EQ(s.info.modelOptions, 0);
         }},
        {"ModelWithEmptyNameChangesNothing",
         {},
         "model = ,, \r\n",
         {},
         [](const CNCStatus &s, const CNCStateManager &) {
             // -1 is the value before any model is known. A reply with an empty name leaves it and
             // raises no signal.
             EXPECT_EQ(s.info.modelCode, -1);
         }},
        {"VersionAndFirmwareTypeInOneReply",
         {},
         "version = 1.2.3 ftype = ABC",
         {"ftypeFinished"},
         [](const CNCStatus &s, const CNCStateManager &m) {
             // Both keys are read from the same reply. The version ends at the blank, and only the
             // file type raises a signal here.
             EXPECT_EQ(s.info.firmwareVersion, QByteArray("1.2.3"));
             EXPECT_EQ(m.ftype(), QStringLiteral("ABC"));
         }},
        {"VersionNeedsADot",
         {"version = 2.0"},
         "version = 12",
         {},
         [](const CNCStatus &s, const CNCStateManager &) {
             // "12" has no dot and is passed over, so the version from the earlier reply stays.
             EXPECT_EQ(s.info.firmwareVersion, QByteArray("2.0"));
         }},
        {"SerialNumberBetweenEqualSigns",
         {},
         "sn = FX2231-0042 \r\n",
         {},
         [](const CNCStatus &, const CNCStateManager &m) {
             EXPECT_EQ(m.machineSerialNumber(), QStringLiteral("FX2231-0042"));
         }},
        {"SystemTimeListKeepsEmptyParts",
         {},
         "sys-time-data = 2024,1,,5",
         {},
         [](const CNCStatus &, const CNCStateManager &m) {
             // Empty parts are kept here so that later ones hold their position; "5" remains the
             // fourth.
             EXPECT_EQ(m.sysTimeList(), (QStringList{"2024", "1", "", "5"}));
         }},
        {"StationMacText",
         {},
         "STA param[4]: A4CF12ABCDEF \n",
         {},
         [](const CNCStatus &, const CNCStateManager &m) {
             EXPECT_EQ(m.macAddress(), QStringLiteral("A4CF12ABCDEF"));
         }},
        {"ProbePairing",
         {},
         "WP PAIR SUCCESS",
         {"probePaired"},
         noCheck},
        {"FourteenBytesCannotReportPairing",
         {},
         "WP PAIR SUCCES",
         {},
         noCheck},
        {"SeveralResultsInOneReply",
         {},
         "T2 has successfully clamped; version = 4.5.6; WP PAIR SUCCESS",
         {"toolAction 2 1", "toolConfirmation 2", "probePaired"},
         [](const CNCStatus &s, const CNCStateManager &) {
             // Unlike a calibration result, a tool message does not end the handling: version and
             // pairing in the same reply are read too. The version stops at the semicolon.
             EXPECT_EQ(s.info.firmwareVersion, QByteArray("4.5.6"));
         }},
        {"TimeAndPlainRepliesChangeNothing",
         {},
         "time = 12345\nok",
         {},
         [](const CNCStatus &s, const CNCStateManager &) {
             // The "time" key is not taken for the system time list, the version or a model.
             EXPECT_EQ(s.info.modelCode, -1);
             EXPECT_TRUE(s.info.firmwareVersion.isEmpty());
         }},
    };
    return cases;
}

class ConsoleReply : public StatusModelTest, public ::testing::WithParamInterface<ReplyCase>
{
};

// Replies change the current record at once but never commit it.
TEST_P(ConsoleReply, RaisesSignalsAndUpdatesModelWithoutCommit)
{
    const ReplyCase &c = GetParam();
    // Fed before the log exists, so these replies prepare the state without adding to the expected
    // signals.
    for (const QByteArray &text : c.before)
        manager().onNormalInfo(text);
    // Counted after the preparing replies, so that the comparison at the end covers the tested
    // reply alone.
    const std::size_t history = manager().statusHistorySnapshot().size();

    ReplyLog log(manager());
    manager().onNormalInfo(c.reply);

    EXPECT_EQ(log.events, c.events);
    c.check(status(), manager());
    // A changed count would mean that the reply had stored a record in the history, which is left
    // to status reports.
    EXPECT_EQ(manager().statusHistorySnapshot().size(), history);
}

INSTANTIATE_TEST_SUITE_P(ReplyForms, ConsoleReply, ::testing::ValuesIn(replyCases()),
                         [](const ::testing::TestParamInfo<ReplyCase> &p) {
                             // GoogleTest needs a unique name of letters, digits and underscores,
                             // so row names must keep to these.
                             return std::string(p.param.name);
                         });

TEST(ModelReply, SplitsNameAndItems)
{
    struct Case
    {
        QString text;
        QString name;
        QStringList items;
    };
    // Empty items are dropped, so "1,,9" gives two items and 9 moves up to second place. The key
    // may end a longer word, as in "remodel", or stand on a later line. A missing key and an empty
    // name both give an empty result.
    const std::vector<Case> cases = {
        {"model = Q7Pro, 4, 0", "Q7Pro", {"4", "0"}},
        {"model=Q5 ,1,,9", "Q5", {"1", "9"}},
        {"remodel =  V3K", "V3K", {}},
        {"model = ", "", {}},
        {"model = ,,", "", {}},
        {"no model here", "", {}},
        {"first line\nmodel = Q7, 3, 0", "Q7", {"3", "0"}},
    };
    for (const Case &c : cases) {
        // The parser is static and works on the text alone, so no manager is needed.
        const std::pair<QString, QStringList> parsed = CNCStateManager::parseModelReply(c.text);
        EXPECT_EQ(parsed.first, c.name) << c.text.toStdString();
        EXPECT_EQ(parsed.second, c.items) << c.text.toStdString();
    }
}

// Carries no parameter, for tests that need a sequence of their own instead of a table row.
class ConsoleReplyModel : public StatusModelTest
{
};

// A later status report's identity field overrides what a reply set.
TEST_F(ConsoleReplyModel, StatusReportIdentityOverridesModelReply)
{
    manager().onNormalInfo("model = Q7Pro, 4, 0");
    EXPECT_EQ(status().info.modelCode, 3);
    // The first number after C: is mapped like the type in a model reply: 2 gives code 1. It
    // replaces the 3 set above, and the name goes with it.
    manager().onStatusPacket("<Idle|C:2,0,0,1>");
    EXPECT_EQ(status().info.modelCode, 1);
    EXPECT_NE(status().info.modelName, QByteArray("Q7Pro"));
}

// Bytes that are no UTF-8 and replies that are huge are handled like any text.
TEST_F(ConsoleReplyModel, GarbageAndLongRepliesAreHarmless)
{
    // The length is given because the text holds a zero byte; without it, the array would end
    // after the first two bytes. The 12 bytes are three odd ones, the 8 of "model = " and a
    // cut-off UTF-8 lead byte.
    manager().onNormalInfo(QByteArray("\xff\xfe\x00model = \xc3", 12));
    manager().onNormalInfo(QByteArray(200000, ','));
    // After the garbage a proper reply must still work in full: type 2 gives code 1, and the name
    // is stored without being shortened.
    manager().onNormalInfo("model = " + QByteArray(100000, 'x') + ", 2, 0");
    EXPECT_EQ(status().info.modelCode, 1);
    EXPECT_EQ(status().info.modelName.size(), 100000);
}

// The next machine must not inherit the last one's file type: a reset forgets it, so a
// machine that never says it unpacks gets its programs as they are.
TEST_F(ConsoleReplyModel, ResetForgetsTheFileType)
{
    manager().onNormalInfo("ftype = lz");
    // Makes sure there is a type to forget; otherwise the check after the reset would prove
    // nothing.
    ASSERT_EQ(manager().ftype(), QStringLiteral("lz"));
    manager().resetStatus();
    EXPECT_TRUE(manager().ftype().isEmpty());
}

} // namespace
