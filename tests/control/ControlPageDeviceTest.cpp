// The machine itself on the page: its name, its alarms, its firmware and its camera.
#include "ControlPageMachineFixture.h"

#include <machine/TransState.h>

#include <QDialog>
#include <QProgressDialog>
#include <QCheckBox>
#include <QLineEdit>

#include <utility>
#include <vector>

namespace controlpagetest {

TEST_F(ControlPageMachineTest, RenamingSendsTheNameAndRefusesWhatItCannotSend)
{
    ASSERT_TRUE(connectWifi(QStringLiteral("Bench mill")));
    // A line break would end the console line and start a command of its own.
    EXPECT_FALSE(page->renameMachine(QStringLiteral("mill\nreset")));
    EXPECT_FALSE(page->renameMachine(QString()));
    EXPECT_TRUE(page->renameMachine(QStringLiteral("Shop mill 2")));
    EXPECT_TRUE(waitUntil([&] { return sawLine("config-set sd wifi.machine_name Shop mill 2"); }));
    EXPECT_FALSE(sawLine("reset"));
    EXPECT_EQ(shown, QStringList({"Invalid characters", "The name is not empty!",
                                  "Rename success. Restart device and FenrikStudio required."}));
    shown.clear();

    // The dialog starts from the whole name, never from the header's shortened one, and takes
    // at most 23 characters.
    QString offered;
    int maxLength = 0;
    QTimer::singleShot(0, page.get(), [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("RenameWidget"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        ASSERT_TRUE(edit);
        offered = edit->text();
        maxLength = edit->maxLength();
        dialog->reject();
    });
    page->findChild<QPushButton *>(QStringLiteral("btnImgDevRename"))->click();
    EXPECT_EQ(offered, QStringLiteral("Bench mill"));
    EXPECT_EQ(maxLength, 23);

    page->resetToNoDevice(true);
    // Nothing can be sent without a link: no success is claimed.
    EXPECT_FALSE(page->renameMachine(QStringLiteral("Other")));
    EXPECT_EQ(shown, QStringList({"The new name was not sent: the machine is not connected."}));
}

// An alarm is prompted once while it lasts, with the reason the machine gives and the way out
// it allows; the prompt goes when the alarm does.
TEST_F(ControlPageMachineTest, AnAlarmIsPromptedOnceWithItsReasonAndWayOut)
{
    boxes.stop();
    struct Case
    {
        int code;
        const char *text;
        const char *confirm;
        QByteArray sent;
    };
    const Case cases[] = {
        {1, "Machine Halted!\nReason: Halt Manually", "Unlock", "$X"},
        {21, "Machine Halted!\nReason: Hard Limit Triggered, reset needed", "Reset", "reset"},
        {99, "Machine Halted!\nReason: Unknown Error (99)", "Reset", "reset"},
    };
    ASSERT_TRUE(connectWifi());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        machine.setStatusReport("<Alarm|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|H:"
                                + QByteArray::number(c.code) + "|FS:0,0>");
        MyMessageBox *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return prompt && prompt->isVisible();
        }));
        EXPECT_EQ(prompt->text().toStdString(), c.text);
        // Later records of the same alarm leave the prompt as it is.
        QSignalSpy status(page->machineController(), &MachineController::sigStatusDataReceived);
        ASSERT_TRUE(waitUntil([&] { return status.count() >= 2; }));
        EXPECT_EQ(page->findChildren<MyMessageBox *>(QStringLiteral("machinePrompt")).size(), 1);
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : prompt->buttons())
            if (button->text() == QLatin1String(c.confirm))
                confirm = button;
        ASSERT_TRUE(confirm);
        confirm->click();
        EXPECT_TRUE(waitUntil([&] { return sawLine(c.sent); }));
        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        EXPECT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitUntil([&] {
            MyMessageBox *left = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return !left || !left->isVisible();
        }));
    }
}

TEST_F(ControlPageMachineTest, FirmwareGoesToTheFirmwarePathAnnouncedOnce)
{
    machine.setConsoleReplies("ftype", {"ftype = lz"});
    ASSERT_TRUE(connectWifi());
    QSignalSpy offered(page.get(), &ControlWidget::sigControlFirmwareUpdate);
    page->sltControlFirmwareUpdate(true);
    EXPECT_EQ(offered.count(), 1);
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("label_Update_Icon"))->styleSheet().isEmpty());

    // Large enough to be packed if it were a program: firmware never is.
    const QByteArray image(20000, '\x5a');
    const QString path = writeProgram(QStringLiteral("update.bin"), image);
    QSignalSpy finished(page->machineController(), &MachineController::sigTransferFinished);
    ASSERT_TRUE(page->sltUpdateFirmware(path));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(finished.at(0).at(0).value<TransState>(), UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/firmware.bin")), image);

    const QByteArray second(3000, '\x33');
    ASSERT_TRUE(page->sltUpdateFirmwareByteArray(second));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 20000));
    EXPECT_EQ(finished.at(1).at(0).value<TransState>(), UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file(QStringLiteral("/sd/firmware.bin")), second);
    int announced = 0;
    for (const FakeMachine::Frame &frame : machine.receivedFrames())
        announced += frame.command == 0xB0 && frame.payload == "upload /sd/firmware.bin";
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

// The upgrade watch after a firmware reset follows the machine's OTA report to its end: a
// finished upgrade asks for the version again, a failed one says so and asks nothing.
TEST_F(ControlPageMachineTest, FirmwareUpgradeWatchFollowsTheMachineToItsResult)
{
    const QByteArray idle = "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0";
    const auto report = [&](int ota, int progress) {
        machine.setStatusReport(idle + "|OTA:" + QByteArray::number(ota) + ","
                                + QByteArray::number(progress) + ">");
        return waitUntil([&] {
            const CNCStatus status = CNCStateManager::instance().machineStatus();
            return status.otaStatus == ota && status.otaProgress == progress;
        });
    };
    const auto versionAsks = [&] {
        const QList<QByteArray> lines = consoleLines();
        return std::count(lines.begin(), lines.end(), QByteArray("version"));
    };
    machine.setConsoleReplies("model", {"model = Q7,3,0"});
    ASSERT_TRUE(connectWifi());
    // The test ticks the watch after each report; the timer's own ticks would race them.
    page->setOtaTickMs(3600 * 1000);

    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> reports;
        QStringList boxes;
        bool asksVersion;
    };
    const std::vector<Case> cases = {
        {"main then motion board, back to idle", {{1, 0}, {2, 37}, {0, 0}}, {}, true},
        {"main board, back to idle", {{1, 0}, {0, 0}}, {}, true},
        {"failed", {{1, 0}, {3, 0}}, {"Firmware upgrade failed. Please try again."}, false},
        {"succeeded",
         {{2, 90}, {4, 100}},
         {"Firmware upgrade success. Please power off and restart the machine."},
         true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(report(0, 0));
        shown.clear();
        const auto asked = versionAsks();
        page->sltResetFirmware();
        EXPECT_TRUE(waitUntil([&] { return sawLine("reset"); }));
        // The machine reports OTA: the watch ticks at once, in a dialog that cannot be closed.
        ASSERT_TRUE(page->otaWatchTicking());
        QProgressDialog *dialog = page->otaProgressDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(dialog->findChildren<QPushButton *>().isEmpty());
        page->sltResetFirmwareLoop();
        ASSERT_TRUE(page->otaWatchTicking());
        for (const auto &[ota, progress] : each.reports) {
            ASSERT_TRUE(report(ota, progress));
            ASSERT_TRUE(page->otaWatchTicking());
            if (ota == 2) {
                ASSERT_TRUE(page->otaProgressDialog());
                page->sltResetFirmwareLoop();
                if (page->otaProgressDialog()) {
                    EXPECT_EQ(page->otaProgressDialog()->labelText(),
                              QStringLiteral("Upgrading motion control board firmware..."));
                    EXPECT_EQ(page->otaProgressDialog()->maximum(), 100);
                    EXPECT_EQ(page->otaProgressDialog()->value(), progress);
                }
                continue;
            }
            page->sltResetFirmwareLoop();
        }
        EXPECT_FALSE(page->otaWatchTicking());
        EXPECT_FALSE(page->otaProgressDialog());
        EXPECT_EQ(shown, each.boxes);
        if (each.asksVersion)
            EXPECT_TRUE(waitUntil([&] { return versionAsks() == asked + 1; }));
        else
            EXPECT_EQ(versionAsks(), asked);
    }
}

// Without an OTA report a Q5 is watched at once and ends on the model reply it gave; other
// models first get the minute a restart takes.
TEST_F(ControlPageMachineTest, FirmwareWatchWithoutOtaWaitsAMinuteFirst)
{
    machine.setConsoleReplies("model", {"model = Q7,3,0"});
    ASSERT_TRUE(connectWifi());
    ASSERT_EQ(CNCStateManager::instance().machineStatus().otaStatus, -1);
    page->sltResetFirmware();
    EXPECT_FALSE(page->otaWatchTicking());
    ASSERT_TRUE(page->otaProgressDialog());
    EXPECT_TRUE(page->otaProgressDialog()->isVisible());
}

TEST_F(ControlPageMachineTest, FirmwareWatchOfAQ5WithoutOtaEndsOnItsModelReply)
{
    ASSERT_TRUE(connectModel(1, "model = Q5,1,0", MachineModel::Q5));
    const auto versionAsks = [&] {
        const QList<QByteArray> lines = consoleLines();
        return std::count(lines.begin(), lines.end(), QByteArray("version"));
    };
    const auto asked = versionAsks();
    page->sltResetFirmware();
    ASSERT_TRUE(page->otaWatchTicking());
    page->sltResetFirmwareLoop();
    EXPECT_FALSE(page->otaWatchTicking());
    EXPECT_FALSE(page->otaProgressDialog());
    EXPECT_TRUE(waitUntil([&] { return versionAsks() == asked + 1; }));
}

// The page offers the camera of a camera model on Wi-Fi, streaming from the connection's host.
TEST_F(ControlPageMachineTest, CameraIsOfferedForACameraModelOnWifi)
{
    ASSERT_TRUE(connectModel(3, "model = Q7,3,0", MachineModel::Q7));
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    auto *box = panel->findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(waitUntil([&] { return box->isEnabled(); }));
    EXPECT_EQ(panel->connectAddress(), QStringLiteral("127.0.0.1"));
    page->machineController()->close(true);
    EXPECT_TRUE(waitUntil([&] { return !box->isEnabled(); }));
}

TEST_F(ControlPageMachineTest, CameraIsNotOfferedForAModelWithoutOne)
{
    ASSERT_TRUE(connectModel(1, "model = Q5,1,0", MachineModel::Q5));
    QApplication::processEvents();
    auto *box = page->monitorPanel()->findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isEnabled());
}

} // namespace controlpagetest
