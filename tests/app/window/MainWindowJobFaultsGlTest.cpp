// The Device page's job read-outs when the fake machine program goes wrong under them, faults
// switched on as it runs: an alarm in the middle of a job, a machine that stops answering on a
// link that stays up, an alarm during the upload of the job and a link that drops and comes
// back. The page says what happened and offers nothing a machine in that state cannot do.
#include "FakeMachineWindowTest.h"
#include "MachineTestSupport.h"

#include <monitor/ControlWidgetDisplayPanel.h>

#include <QProgressBar>

namespace fenrik::test {

class MainWindowJobFaults : public FakeMachineWindowTest
{
protected:
    void SetUp() override
    {
        // Every fault is seen in the machine's reports and the link's supervision: the session
        // asks and watches often, as a user may set it to.
        ASSERT_TRUE(loadQuickLinkConfig(settings.path(), "status_poll_interval=100\n"));
        FakeMachineWindowTest::SetUp();
    }

    void TearDown() override
    {
        FakeMachineWindowTest::TearDown();
        // The later tests of the program keep the built-in timings.
        EXPECT_TRUE(loadDefaultLinkConfig(settings.path()));
    }

    ControlWidgetDisplayPanel *panel() const { return control()->monitorPanel(); }

    QPushButton *runButton() const { return panel()->findChild<QPushButton *>(QStringLiteral("btnMainRun")); }

    QString panelLabel(const char *name) const
    {
        const auto *widget = panel()->findChild<QLabel *>(QLatin1String(name));
        return widget ? widget->text() : QString();
    }

    // A program of `lines` lines inside the fake machine's travel at its home, for tool 1,
    // loaded into the page with tool 1 in the spindle so that Run may start it.
    void loadJob(int lines)
    {
        const QString path = files.filePath(QStringLiteral("long job.nc"));
        QFile program(path);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("M6 T1\nG21 G90\nG0 X0 Y0 Z5\nG1 Z-1 F300\n");
        for (int i = 4; i < lines; ++i)
            program.write(QByteArray("G1 X") + QByteArray::number(i % 100) + " Y" + QByteArray::number(i % 37) + " F600\n");
        program.close();
        control()->machineController()->sendCommand(QStringLiteral("M6 T1"), true);
        ASSERT_TRUE(waitUntil([&] { return status().tool.toolNumber == 1; }));
        control()->loadProgram(path);
        ASSERT_TRUE(waitUntil([&] { return panel()->gCodeFilePath() == path && !panel()->isLoading(); }, 20000));
        ASSERT_TRUE(waitUntil([&] { return runButton()->isEnabled(); }));
    }

    QTemporaryDir files;
    QTemporaryDir settings;
};

// An alarm at line 150 of 3010 lines: the read-outs stay at the line the machine stopped at and
// say the job ended in an alarm, also once the machine is reset, instead of a finished job.
TEST_F(MainWindowJobFaults, AnAlarmMidJobShowsWhereTheJobStopped)
{
    OwnModalHandling own;
    // The alarm's line is reached in under a second.
    ASSERT_NO_FATAL_FAILURE(connectByClicks({QStringLiteral("--fault"), QStringLiteral("alarm-at=150"),
                                             QStringLiteral("--line-ms"), QStringLiteral("5")}));
    ASSERT_NO_FATAL_FAILURE(loadJob(3010));
    click(runButton());
    ASSERT_TRUE(waitUntil([&] { return status().playing; }, 30000)) << boxes.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().state == CNCState::Alarm && !status().playing; }, 60000));
    ASSERT_TRUE(reports(2));
    const auto showsTheStop = [&] {
        EXPECT_EQ(panelLabel("lblGCodePlayLines").toStdString(), "150/3010");
        EXPECT_EQ(panelLabel("lblProgressValue").toStdString(), "5%");
        EXPECT_EQ(panel()->findChild<QProgressBar *>(QStringLiteral("progressBar_Process"))->format().toStdString(), "5%");
        EXPECT_EQ(panelLabel("label_RemainingTime").toStdString(), "-");
        const QString end = panelLabel("label_JobEnd");
        EXPECT_TRUE(end.contains(QLatin1String("line 150 of 3010")) && end.contains(QLatin1String("alarm"))
                    && end.contains(QLatin1String("Hard Limit")))
            << end.toStdString();
        const auto *endLabel = panel()->findChild<QLabel *>(QStringLiteral("label_JobEnd"));
        EXPECT_TRUE(endLabel && endLabel->isVisible());
    };
    showsTheStop();
    QCoreApplication::processEvents();
    saveScreenshot(panel()->grab(), QStringLiteral("device_job_alarm"));

    // The machine's prompt offers the reset its halt needs; after it the machine is idle and
    // the job still shows where it stopped.
    MyMessageBox *prompt = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        prompt = control()->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
        return prompt && prompt->isVisible();
    }));
    QPushButton *reset = nullptr;
    for (QPushButton *button : prompt->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Reset"))
            reset = button;
    ASSERT_TRUE(reset);
    click(reset);
    ASSERT_TRUE(waitUntil([&] { return status().state == CNCState::Idle; }, 20000));
    ASSERT_TRUE(reports(3));
    showsTheStop();
    EXPECT_TRUE(waitUntil([&] { return runButton()->isEnabled(); })) << "a reset machine may run again";
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A machine that goes quiet on a link that stays up: the page shows it as not answering and
// offers no Run until it answers again.
TEST_F(MainWindowJobFaults, AMachineThatStopsAnsweringIsShownSoAndCannotBeRun)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectByClicks());
    ASSERT_NO_FATAL_FAILURE(loadJob(20));
    ASSERT_TRUE(fake.inject(QStringLiteral("silent")));
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("No reply"); }, 30000))
        << label("lblDeviceState").toStdString();
    EXPECT_EQ(panelLabel("label_MachineState").toStdString(), "Not answering");
    EXPECT_TRUE(control()->machineController()->isConnected()) << "the link itself stays up";
    EXPECT_FALSE(runButton()->isEnabled());
    EXPECT_FALSE(panel()->isAnswering());
    QCoreApplication::processEvents();
    saveScreenshot(control()->grab(), QStringLiteral("device_not_answering"));

    ASSERT_TRUE(fake.inject(QStringLiteral("clear")));
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }, 30000))
        << label("lblDeviceState").toStdString();
    EXPECT_TRUE(waitUntil([&] { return runButton()->isEnabled(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// An alarm the machine raises during the upload of the job is told as that alarm, in the
// machine's words, not as a machine busy with another transfer; the job does not start.
TEST_F(MainWindowJobFaults, AnAlarmDuringTheUploadIsReportedAsTheAlarm)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectByClicks());
    ASSERT_NO_FATAL_FAILURE(loadJob(200));
    // After the connection's own downloads: the next transfer is the job's upload.
    ASSERT_TRUE(fake.inject(QStringLiteral("transfer=alarm:data:1")));
    click(runButton());
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 60000));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes.first().toStdString(), "Alarm|The machine raised an alarm, so the file transfer was stopped: ALARM:1");
    EXPECT_EQ(label("controlNotice").toStdString(),
              "The machine raised an alarm, so the file transfer was stopped: ALARM:1");
    ASSERT_TRUE(reports(3));
    EXPECT_FALSE(status().playing);
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// An alarm the machine raises while its configuration is read at the connection: no machine
// is connected, and the alarm is told in the machine's words instead of nothing at all.
TEST_F(MainWindowJobFaults, AnAlarmWhileConnectingIsToldAndLeavesNoMachine)
{
    OwnModalHandling own;
    ASSERT_TRUE(fake.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sd"),
                            card.filePath(QStringLiteral("sd")), QStringLiteral("--fault"),
                            QStringLiteral("transfer=alarm:md5")}))
        << fake.errorText().toStdString();
    QSignalSpy finished(control()->machineController(), &MachineController::initSequenceFinished);
    ASSERT_NO_FATAL_FAILURE(clickConnectTo(window, fake.tcpAddress()));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes.join('\n').toStdString(),
              "Alarm|The machine raised an alarm while its settings were read, so it was not connected: ALARM:1");
    EXPECT_FALSE(control()->machineController()->isConnected());
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A link that drops and comes back by itself: the page's notice of the lost link goes once the
// link is back.
TEST_F(MainWindowJobFaults, TheLostLinkNoticeGoesWhenTheLinkIsBack)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectByClicks());
    MachineController *session = control()->machineController();
    QSignalSpy back(session, &MachineController::connected);
    // The notice may last no longer than the reconnection takes: caught as it is given.
    QSignalSpy notices(control(), &ControlWidget::sigTransferNotice);
    ASSERT_TRUE(fake.inject(QStringLiteral("drop-after=1")));
    ASSERT_TRUE(waitUntil([&] { return back.count() > 0 && session->isConnected(); }, 60000));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().at(0).toString().toStdString(), "The connection to the machine was lost. Reconnecting...");
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return label("controlNotice").isEmpty(); })) << label("controlNotice").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

} // namespace fenrik::test
