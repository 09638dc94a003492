/*
 * Runs FileSystemNetworkManager without a machine and checks both directions of its text protocol.
 * The fixture swaps the sender for a recorder, so a test calls a method, reads the command line
 * from sent, then plays the machine by feeding answers in by hand. Answers enter as load frames,
 * as plain responses or straight into a parser, and come out as signals, response texts and log
 * lines, which the fixture collects for comparison. Time moves only when a test advances the
 * manual clock, so time-outs are exact. The last test feeds frames to a StateMachineManager
 * instead, to check the masking of passwords in its log.
 */
#include "ManualLinkClock.h"

#include "MachineTestSupport.h"

#include <machine/FileSystemNetworkManager.h>
#include <machine/internal/StateMachineManager.h>

#include <support/LogCapture.h>

#include <support/CaseName.h>
#include <support/QtPrinters.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using fenrik::test::ManualLinkClock;
using FS = FileSystemNetworkManager;

// The module on a manual clock, with what it sends, logs, reports and signals recorded.
class ConsoleCommands : public ::testing::Test
{
protected:
    // All connections are made before a test runs. Sender and receiver live in one thread, so Qt
    // calls the lambdas directly and events is up to date as soon as the tested call returns.
    ConsoleCommands()
    {
        // The raw pointer is taken before the move, because own is empty afterwards. The manager
        // then owns the clock, so clock may be used only while fs is alive.
        auto own = std::make_unique<ManualLinkClock>();
        clock = own.get();
        fs = std::make_unique<FS>(std::move(own));
        fs->setCommandExecutor([this](const std::string &c) { sent.push_back(c); });
        fs->setLogCallback(
            [this](LogLevel level, const std::string &m) { logs.emplace_back(level, m); });
        // Code and text become one string, so a check reads like "0 Configuration loaded: 3 items"
        // or "1 Transfer failed: upload failed".
        fs->setResponseCallback([this](int code, const std::string &m) {
            responses.push_back(std::to_string(code) + " " + m);
        });
        QObject::connect(fs.get(), &FS::sigResponseGCodes, &context,
                         [this](const std::string &r) { events << "list " + q(r); });
        QObject::connect(fs.get(), &FS::sigResponseGCodesMkdir, &context,
                         [this](bool ok, const std::string &r) { answer("mkdir", ok, r); });
        QObject::connect(fs.get(), &FS::sigResponseGCodesReNameInfo, &context,
                         [this](bool ok, const std::string &r) { answer("rename", ok, r); });
        QObject::connect(fs.get(), &FS::sigResponseGCodesDeleteFile, &context,
                         [this](bool ok, const std::string &r) { answer("delete", ok, r); });
        QObject::connect(fs.get(), &FS::sigResponseGCodesUpLoadFileInfo, &context,
                         [this](const std::string &r) { events << "uploadInfo " + q(r); });
        QObject::connect(fs.get(), &FS::wifiConfigResult, &context,
                         [this](int type, bool ok, const QString &m) {
                             // The bool is written as 1 or 0: a refused join reads "wifi 1 0 bad
                             // password".
                             events << QStringLiteral("wifi %1 %2 %3").arg(type).arg(ok).arg(m);
                         });
        // Whole lists are stored, one for each signal, so a test can tell one scan with two
        // networks from two scans with one.
        QObject::connect(fs.get(), &FS::wifiNetworksScanned, &context,
                         [this](const QList<WiFiNetwork> &n) { scans.push_back(n); });
        QObject::connect(fs.get(), &FS::wifiConnectionChanged, &context,
                         [this](bool on, const QString &ssid) {
                             events << QStringLiteral("joined %1 %2").arg(on).arg(ssid);
                         });
        QObject::connect(fs.get(), &FS::transferProgress, &context,
                         [this](const QString &op, int p) {
                             events << QStringLiteral("progress %1 %2").arg(op).arg(p);
                         });
        QObject::connect(fs.get(), &FS::transferCompleted, &context,
                         [this](const QString &op, bool ok) {
                             events << QStringLiteral("completed %1 %2").arg(op).arg(ok);
                         });
        QObject::connect(fs.get(), &FS::fileContentReceived, &context,
                         [this](const QString &name, const QString &content) {
                             // Both texts go into a single arg call, which fills the places in one
                             // pass. With chained calls a "%2" inside the name would be taken for
                             // a place to fill.
                             events << QStringLiteral("content %1 [%2]").arg(name, content);
                         });
    }

    static QString q(const std::string &s) { return QString::fromStdString(s); }
    void answer(const char *what, bool ok, const std::string &r)
    {
        // The machine's text is put in last, so a percent sign in it cannot be mistaken for a
        // place still to be filled.
        events << QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(ok).arg(q(r));
    }

    // Matches level and complete text, so a changed wording or level fails the test.
    bool logged(LogLevel level, const std::string &text) const
    {
        for (const auto &line : logs)
            if (line.first == level && line.second == text)
                return true;
        return false;
    }
    // Searches for a part of the text at any level. This suits checks that something must not
    // appear anywhere in the log.
    bool anyLogContains(const std::string &part) const
    {
        for (const auto &line : logs)
            if (line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Receiver for all connections. It is declared before fs and so destroyed after it, which
    // keeps the connections valid while the manager shuts down.
    QObject context;
    ManualLinkClock *clock = nullptr;
    std::vector<std::string> sent;
    std::vector<std::pair<LogLevel, std::string>> logs;
    std::vector<std::string> responses;
    std::vector<QList<WiFiNetwork>> scans;
    // One list for all signals, so comparing it checks their order and the absence of extra ones
    // too.
    QStringList events;
    // Last: its destructor still logs into the members above.
    std::unique_ptr<FS> fs;
};

TEST(ConsoleArgument, EscapesTheFiveSpecialCharactersAndBack)
{
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // "\x01f" would be the single character 0x1f. The dot after \x02 is no hex digit, so no split
    // is needed there.
    EXPECT_EQ(FS::escapeArgument("/sd/my file?.nc"), std::string("/sd/my\x01"
                                                                 "file\x02.nc"));
    // Shows the mapping in order: space becomes 1, question mark 2, asterisk 3, exclamation mark 4
    // and tilde 5.
    EXPECT_EQ(FS::escapeArgument(" ?*!~"), std::string("\x01\x02\x03\x04\x05"));
    EXPECT_EQ(FS::unescapeArgument(FS::escapeArgument("a b?c*d!e~f")), "a b?c*d!e~f");
    EXPECT_EQ(FS::escapeArgument("/sd/plain_name-1.nc"), "/sd/plain_name-1.nc");
}

// One row of the command table: a call on a fresh manager and the state it must leave behind.
struct CommandCase
{
    const char *name;
    std::function<void(FS &)> call;
    std::string sent; // empty: nothing is sent
    int operation;    // the pending operation afterwards, OP_NONE for none
};

class CommandTable : public ConsoleCommands, public ::testing::WithParamInterface<CommandCase>
{
};

// The same steps serve rows that send and rows that are refused; an empty expected line selects
// the check that nothing went out.
TEST_P(CommandTable, SendsTheLineAndTracksTheOperation)
{
    const CommandCase &c = GetParam();
    c.call(*fs);
    if (c.sent.empty()) {
        EXPECT_TRUE(sent.empty());
    } else {
        // Stops the test here if the count is wrong, since reading sent[0] from an empty vector
        // would be undefined.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.sent);
    }
    EXPECT_EQ(fs->isOperationPending(), c.operation != FS::OP_NONE);
    // The operation is compared only while one is pending. The manager may still remember an
    // earlier one after the wait is over, which late answers rely on.
    if (c.operation != FS::OP_NONE) {
        EXPECT_EQ(fs->currentOperation(), c.operation);
    }
}

// An empty listing path becomes "/". Most lines carry -e, but play, time sync and disconnect do
// not. An empty configuration value leaves no gap, while an empty password leaves two blanks:
// "wlan home  -e". Names and passwords are escaped before they are joined, so "my net" stays one
// argument. Rows with an empty path or SSID, and a cancel with no transfer, must send nothing and
// leave nothing pending.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTable,
    ::testing::Values(
        CommandCase{"ListCurrentDirectory", [](FS &f) { f.listDirectory(""); }, "ls -e -s /",
                    FS::OP_LIST},
        CommandCase{"ListLong", [](FS &f) { f.listDirectory("/sd/gcodes", true); },
                    "ls -l -e -s /sd/gcodes", FS::OP_LIST},
        CommandCase{"Mkdir", [](FS &f) { f.createDirectory("/sd/new dir"); },
                    "mkdir /sd/new\x01"
                    "dir -e",
                    FS::OP_MKDIR},
        CommandCase{"DeleteDirectory", [](FS &f) { f.deleteDirectory("/sd/old"); },
                    "rm /sd/old -e -r", FS::OP_DELETE},
        CommandCase{"DeleteFile", [](FS &f) { f.deleteFile("/sd/a.nc"); }, "rm /sd/a.nc -e",
                    FS::OP_DELETE},
        CommandCase{"Move", [](FS &f) { f.moveFile("/sd/a b.nc", "/sd/c.nc"); },
                    "mv /sd/a\x01"
                    "b.nc /sd/c.nc -e",
                    FS::OP_RENAME},
        CommandCase{"Play", [](FS &f) { f.playFile("/sd/x y.nc"); }, "play /sd/x\x01y.nc",
                    FS::OP_NONE},
        CommandCase{"Cat", [](FS &f) { f.viewFile("/sd/a.txt"); }, "cat /sd/a.txt -e", FS::OP_NONE},
        CommandCase{"Md5", [](FS &f) { f.calculateMd5("/sd/a"); }, "md5sum /sd/a -e", FS::OP_NONE},
        CommandCase{"ConfigGetAll", [](FS &f) { f.loadAllConfigurations(); }, "config-get-all -e",
                    FS::OP_NONE},
        CommandCase{"ConfigSetEmptyValue", [](FS &f) { f.setConfiguration("k", ""); },
                    "config-set k -e", FS::OP_NONE},
        CommandCase{"FactoryReset", [](FS &f) { f.factoryReset(); }, "config-restore -e",
                    FS::OP_NONE},
        CommandCase{"NetworkStatus", [](FS &f) { f.queryNetworkStatus(); }, "wlan status -e",
                    FS::OP_NONE},
        CommandCase{"TimeSync", [](FS &f) { f.syncSystemTime(); }, "time sync", FS::OP_NONE},
        CommandCase{"Scan", [](FS &f) { f.scanWifi(); }, "wlan -e", FS::OP_WIFI_SCAN},
        CommandCase{"JoinEscapesNameAndPassword", [](FS &f) { f.connectWifi("my net", "p w?*!~"); },
                    "wlan my\x01net p\x01w\x02\x03\x04\x05 -e", FS::OP_WIFI_CONNECT},
        CommandCase{"JoinWithoutPassword", [](FS &f) { f.connectWifi("home", ""); },
                    "wlan home  -e", FS::OP_WIFI_CONNECT},
        CommandCase{"Disconnect", [](FS &f) { f.disconnectWifi(); }, "wlan -d disconnect",
                    FS::OP_WIFI_DISCONNECT},
        CommandCase{"EmptyMkdirRefused", [](FS &f) { f.createDirectory(""); }, "", FS::OP_NONE},
        CommandCase{"EmptyMoveRefused", [](FS &f) { f.moveFile("/sd/a", ""); }, "", FS::OP_NONE},
        CommandCase{"EmptySsidRefused", [](FS &f) { f.connectWifi("", "pw"); }, "", FS::OP_NONE},
        CommandCase{"CancelWithoutTransfer", [](FS &f) { f.cancelTransfer(); }, "", FS::OP_NONE}),
    [](const ::testing::TestParamInfo<CommandCase> &param) {
        // GoogleTest appends this text to the test's name, so it must be unique within the table.
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(ConsoleCommands, FileAnswersAreRoutedToTheCurrentOperation)
{
    // Each command is answered before the next one is given, because an answer carries no name of
    // its own: "done" becomes a mkdir result only since mkdir was the last command.
    fs->createDirectory("/sd/n");
    fs->onLoadFinish("done");
    fs->moveFile("/sd/a", "/sd/b");
    fs->onLoadError("no such file");
    fs->deleteFile("/sd/c");
    // The answer to the delete arrives after its time-out: still routed to it.
    clock->advance(FS::kFileOperationTimeoutMs + 1);
    // The time-out ends the wait but does not forget which operation ran. That is why "removed"
    // below still comes out as "delete 1 removed".
    EXPECT_FALSE(fs->isOperationPending());
    EXPECT_TRUE(logged(LogLevel::Warning, "Load operation 3 timed out, resuming status polling"));
    fs->onLoadFinish("removed");
    EXPECT_EQ(events, (QStringList{"mkdir 1 done", "rename 0 no such file", "delete 1 removed"}));
    // A failed answer is also logged under the operation's name, in addition to the signal with ok
    // set to 0.
    EXPECT_TRUE(logged(LogLevel::Error, "OP_RENAME failed : no such file"));
}

TEST_F(ConsoleCommands, PendingOperationHoldsUntilItsTimeOutOrItsAnswer)
{
    fs->scanWifi();
    // The limit itself still counts as waiting. One more step of the clock, below, ends the
    // operation.
    clock->advance(FS::kWifiOperationTimeoutMs);
    EXPECT_TRUE(fs->isOperationPending());
    // A second scan is refused while the first waits.
    fs->scanWifi();
    // The count is still 1, so the refused scan sent nothing.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(logged(LogLevel::Warning, "Busy, cannot scan wifi."));
    clock->advance(1);
    EXPECT_FALSE(fs->isOperationPending());
    // The time-out must clear the scanning state as well, or the next scan would be turned down as
    // busy.
    EXPECT_FALSE(fs->isScanning());
    fs->scanWifi();
    EXPECT_EQ(sent.size(), 2u);

    // An empty answer is enough to end the pending scan.
    fs->onLoadFinish("");
    EXPECT_FALSE(fs->isOperationPending());
}

TEST_F(ConsoleCommands, ListingJoinsTheChunksIntoOneAnswer)
{
    fs->listDirectory("/sd", true);
    // The first two chunks have no line end and get one added; the third has its own and gets no
    // second. The echoed command stays part of the answer.
    fs->onLoadInfo("ls -e -s /sd");
    fs->onLoadInfo("total 2\n-rw-r--r-- 1 root root 120 Jan 1 12:00 a.nc");
    fs->onLoadInfo("drwxr-xr-x 1 root root 0 Jan 1 12:00 sub\n");
    fs->onLoadFinish("");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].toStdString(), "list ls -e -s /sd\ntotal 2\n-rw-r--r-- 1 root root 120 Jan 1 12:00 a.nc\n"
                                       "drwxr-xr-x 1 root root 0 Jan 1 12:00 sub\n");
    // Buffer and listing state are reset once the answer is out, so the next listing starts from
    // nothing.
    EXPECT_TRUE(fs->replyBuffer().empty());
    EXPECT_FALSE(fs->isListingInProgress());
}

TEST_F(ConsoleCommands, SecondListingIsSentAnywayWithAFreshBuffer)
{
    fs->listDirectory("/sd");
    fs->onLoadInfo("total 1\nold.nc");
    fs->listDirectory("/sd/gcodes");
    // Unlike a second scan, a second listing is only reported in the log and is sent all the same.
    EXPECT_TRUE(logged(LogLevel::Error, "Directory listing already in progress"));
    ASSERT_EQ(sent.size(), 2u);
    // Starting the second listing drops what the first had collected. Otherwise "old.nc" would
    // show up in the answer for the new directory.
    EXPECT_TRUE(fs->replyBuffer().empty());
    fs->onLoadInfo("total 1\nnew.nc");
    fs->onLoadFinish("");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].toStdString(), "list total 1\nnew.nc\n");
}

TEST_F(ConsoleCommands, ConfigurationLinesAndTypes)
{
    // The key ends at the equal sign and the comment starts at the hash sign; blanks around key,
    // value and comment are removed.
    const auto item = FS::parseConfigLine("spindle.max = 24000 # rpm");
    EXPECT_EQ(item.key, "spindle.max");
    EXPECT_EQ(item.value, "24000");
    EXPECT_EQ(item.comment, "rpm");
    EXPECT_EQ(item.type, "int");
    EXPECT_EQ(FS::parseConfigLine("laser.scale=0.5").type, "float");
    // A number with a unit behind it still counts as float, judged by its leading digits and dot.
    EXPECT_EQ(FS::parseConfigLine("w = 1.5mm").type, "float");
    EXPECT_EQ(FS::parseConfigLine("enable = True").type, "bool");
    EXPECT_EQ(FS::parseConfigLine("name = abc").type, "string");
    EXPECT_EQ(FS::parseConfigLine("x=").type, "string");
    // 99999999999 is above 2147483647, the largest 32-bit int, so the type falls back to string.
    EXPECT_EQ(FS::parseConfigLine("n = 99999999999").type, "string");

    // "=5" has no key and "noise" no equal sign, so both are skipped. The remaining three lines
    // are counted, but the second "a" replaces the first, leaving two entries with a = 3.
    fs->parseConfiguration("a = 1\n=5\nb = 2\na = 3\nnoise\n");
    EXPECT_EQ(responses.back(), "0 Configuration loaded: 3 items");
    ASSERT_EQ(fs->configuration().size(), 2u);
    EXPECT_EQ(fs->configuration().at("a").value, "3");
}

TEST_F(ConsoleCommands, TransferProgressLines)
{
    fs->beginTransfer("upload", "/sd/a.nc");
    // Only the first of the next two lines gives a progress event, as 99999999999 does not fit an
    // int. "complete" then ends the transfer as done, even with "errors" behind it.
    fs->parseTransferProgress("upload 45%");
    fs->parseTransferProgress("upload 99999999999%");
    fs->parseTransferProgress("upload complete with errors");
    // The transfer above has ended, so a new one is begun for the failure line to belong to.
    fs->beginTransfer("upload", "/sd/a.nc");
    fs->parseTransferProgress("upload failed");
    EXPECT_EQ(events,
              (QStringList{"progress upload 45", "completed upload 1", "completed upload 0"}));
    EXPECT_EQ(responses.back(), "1 Transfer failed: upload failed");
}

TEST_F(ConsoleCommands, ClassifierRoutesByKeyword)
{
    // The first line supplies the file name and the rest is the content: two lines of 6 bytes
    // each, line ends included, make the 12 bytes reported.
    fs->processResponse("cat /sd/a.txt\nG0 X1\nG1 Y2\n");
    EXPECT_EQ(events.back(), "content /sd/a.txt [G0 X1\nG1 Y2\n]");
    EXPECT_EQ(responses.back(), "0 File content received: /sd/a.txt (12 bytes)");
    fs->processResponse("enable = false");
    EXPECT_TRUE(fs->configuration().empty()); // "false" holds "ls"
    // With the word "config" in it, the same kind of line does reach the configuration.
    fs->processResponse("config x = 1");
    EXPECT_EQ(fs->configuration().size(), 1u);
}

TEST_F(ConsoleCommands, TextScanAnswerGivesTheNamedNetworks)
{
    // Five lines give two networks. The heading, the line of digits and the line with a signal
    // strength but no SSID add none.
    fs->processResponse("Available networks found nearby\nSSID: home, RSSI: -61, Encrypted: Yes\n"
                        "SSID: cafe, RSSI: -80, Encrypted: No\n12345678901234\nRSSI: -3\n");
    ASSERT_EQ(scans.size(), 1u);
    ASSERT_EQ(scans[0].size(), 2);
    EXPECT_EQ(scans[0][0].ssid, "home");
    EXPECT_EQ(scans[0][0].rssi, -61);
    EXPECT_TRUE(scans[0][0].encrypted);
    EXPECT_EQ(scans[0][1].ssid, "cafe");
    EXPECT_FALSE(scans[0][1].encrypted);
    EXPECT_EQ(responses.back(), "0 WiFi scan completed: 2 networks found");

    // "Yes" and "1" mean encrypted, but lower-case "yes" does not. Both a colon and an equal sign
    // may separate name and value.
    EXPECT_FALSE(FS::parseWifiNetworkLine("SSID: a, Encrypted: yes").encrypted);
    EXPECT_TRUE(FS::parseWifiNetworkLine("SSID: a, Encrypted=1").encrypted);
    // A strength that does not fit an int is read as 0.
    EXPECT_EQ(FS::parseWifiNetworkLine("SSID: a, RSSI: -99999999999").rssi, 0);
    // The search for the name also matches inside "BSSID" and takes the first value that is not
    // empty. With nothing after "BSSID:", the next line shows it moving on to "x".
    EXPECT_EQ(FS::parseWifiNetworkLine("BSSID: aa:bb, SSID: x").ssid, "aa:bb");
    EXPECT_EQ(FS::parseWifiNetworkLine("BSSID:, SSID: x").ssid, "x");
    // "--5" is no number, so the search goes on to the next RSSI field.
    EXPECT_EQ(FS::parseWifiNetworkLine("SSID: a, RSSI: --5, RSSI=-7").rssi, -7);
    // The value runs up to the comma, and the blank before it is kept.
    EXPECT_EQ(FS::parseWifiNetworkLine("SSID: a, BSSID: 01:02 ,x").bssid, "01:02 ");
}

// Answers come from the machine: a line far longer than any real one must not
// take the program down (a regular expression recursed once per character).
TEST_F(ConsoleCommands, VeryLongAnswerLinesAreReadWithoutRecursion)
{
    // 200000 characters would need as many nested calls in a matcher that recurses for each one.
    const std::string name(200000, 'n');
    const WiFiNetwork network = FS::parseWifiNetworkLine("SSID: " + name + ", RSSI: -42");
    EXPECT_EQ(network.ssid, name);
    EXPECT_EQ(network.rssi, -42);

    fs->beginTransfer("upload", "/sd/a.nc");
    // The long run of digits has no percent sign behind it, so it is passed over and 12 is the
    // value reported.
    fs->parseTransferProgress("upload " + std::string(200000, '7') + " then 12%");
    EXPECT_EQ(events, (QStringList{"progress upload 12"}));
}

TEST_F(ConsoleCommands, ScanAndJoinAnswersByLoadFrames)
{
    fs->scanWifi();
    // Fields are name, encryption, strength and an optional connected flag. Blanks around a field
    // are ignored. ",1,2" has no name and "bad,1" no strength, so both are dropped.
    fs->onLoadInfo("home,1,-40,1\ncafe, 0 ,-70\n,1,2\nbad,1\n");
    fs->onLoadFinish("");
    ASSERT_EQ(scans.size(), 1u);
    ASSERT_EQ(scans[0].size(), 2);
    EXPECT_TRUE(scans[0][0].connected);
    EXPECT_FALSE(scans[0][1].encrypted);
    EXPECT_EQ(scans[0][1].rssi, -70);

    fs->connectWifi("home", "secret");
    fs->connectWifi("home", "secret");
    EXPECT_TRUE(logged(LogLevel::Error, "WiFi connection already in progress"));
    // The reason arrives in an information frame and the error frame is empty, so the message
    // comes from the collected text, with the line end that was added to it.
    fs->onLoadInfo("bad password");
    fs->onLoadError("");
    EXPECT_EQ(events.back(), "wifi 1 0 bad password\n");
    fs->connectWifi("home", "secret");
    // This answer holds no network name, so "home" in the signal comes from the join command.
    fs->handleWifiResponse("wlan connected");
    EXPECT_EQ(events.back(), "joined 1 home");
    EXPECT_TRUE(fs->isWifiConnected());
}

TEST_F(ConsoleCommands, PasswordNeverReachesTheLogNotEvenInTheMachinesEcho)
{
    fs->connectWifi("home", "s3cret!");
    EXPECT_TRUE(logged(LogLevel::Info, "Connecting to WiFi: home"));
    // The machine echoes the command line in its answer.
    fs->onLoadFinish(QByteArray("wlan home s3cret\x04 -e\nok"));
    fs->connectWifi("home", "s3cret!");
    fs->onLoadError(QByteArray("wlan home s3cret\x04 -e\nrefused"));
    EXPECT_FALSE(anyLogContains("s3cret"));
    // Proves that the echo was logged at all; without it, the check above would also pass on an
    // empty log.
    EXPECT_TRUE(anyLogContains("wlan home *** -e"));
}

TEST_F(ConsoleCommands, UploadInformationLinesOnlyDuringAnUpload)
{
    // Arrives before the upload is marked and must raise no signal.
    fs->onNormalInfoReceived("decompress 10%");
    fs->markUploadOperation();
    fs->onNormalInfoReceived("decompress 20%");
    // During an upload a finish frame gives none of the file signals and leaves the current
    // operation as it is.
    fs->onLoadFinish("x");
    EXPECT_EQ(events, (QStringList{"uploadInfo decompress 20%"}));
    EXPECT_EQ(fs->currentOperation(), FS::OP_UPLOAD);
}

TEST_F(ConsoleCommands, WithoutExecutorTheCommandThrows)
{
    fs->setCommandExecutor({});
    // Calling an empty std::function throws std::bad_function_call, which is no
    // std::runtime_error. The manager therefore has to test for a missing executor itself.
    EXPECT_THROW(fs->queryVersion(), std::runtime_error);
}

TEST(ConsoleEcho, FrameLogsShowAJoinsPasswordMasked)
{
    // The capture must exist before the frames are fed, or their log lines would be missed.
    fenrik::test::LogCapture log(fenrik::test::kMachineCategories);
    StateMachineManager receiver;
    for (const MachinePacketType type :
         {MachinePacketType::LOAD_FINISHED, MachinePacketType::LOAD_ERROR,
          MachinePacketType::NORMAL_INFO})
        receiver.feedData(fenrik::test::frame(type, "wlan home s3cret -e"));
    EXPECT_FALSE(log.text().contains("s3cret")) << log.text().toStdString();
    // One masked line for each of the three frame types, which also shows that each frame was
    // logged.
    EXPECT_EQ(log.text().count("wlan home *** -e"), 3);
}

} // namespace
