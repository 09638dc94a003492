// A new user's Device page against the fake machine program, on the X screen with an empty
// HOME: the device popup, the address dialog, the connection, an exported program opened,
// uploaded, started, paused, resumed, run to its end and stopped, all through clicks; pictures
// of the connected page and the running job in English and Chinese go to the screens folder.
#include "WindowTestSupport.h"

#include "fake/FakeMachineProcess.h"

#include <control/ControlWidget.h>
#include <control/devices/AddDeviceDlg.h>
#include <control/devices/DevicesConnectDlg.h>
#include <i18n/Translator.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileTransferManager.h>
#include <machine/session/MachineController.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <widgets/BlockingConfirmDialog.h>

#include <support/ScopedEnvironment.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace fenrik::test {

namespace {

QByteArray md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

CNCStatus machineStatus()
{
    return CNCStateManager::instance().machineStatus();
}

} // namespace

// Run once per language (0 English, 1 Simplified Chinese), chosen before the window is built,
// as the program does at start-up.
class MainWindowDevicePage : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        // A new user: nothing in the home folder either.
        environment.set("HOME", QFile::encodeName(home.path()));
        CNCStateManager::instance().resetStatus();
        translator.setLanguage(GetParam());
        WindowTest::SetUp();
        window->resize(1280, 800);
        window->show();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        translator.setLanguage(0);
        CNCStateManager::instance().resetStatus();
    }

    void shoot(QWidget *widget, const QString &name) const
    {
        QCoreApplication::processEvents();
        saveScreenshot(widget->grab(), name + (GetParam() == 0 ? QString() : QStringLiteral("_zh_CN")));
    }

    template <typename T>
    T *shown(QWidget *parent, const char *name)
    {
        T *found = nullptr;
        waitUntil([&] {
            found = parent->findChild<T *>(QLatin1String(name));
            return found && found->isVisible();
        });
        return found;
    }

    static void click(QWidget *widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }

    QString label(QWidget *parent, const char *name) const
    {
        const auto *widget = parent->findChild<QLabel *>(QLatin1String(name));
        return widget ? widget->text() : QString();
    }

    QTemporaryDir home;
    ScopedEnvironment environment;
    Translator translator{QCoreApplication::applicationDirPath()};
};

TEST_P(MainWindowDevicePage, ConnectsToTheFakeMachineAndRunsAnExportedProgramThroughClicks)
{
    QTemporaryDir card;
    FakeMachineProcess fake(builtFile(FENRIK_FAKE_MACHINE));
    // The machine as a person starts it: on the port the Device page dials for an address.
    ASSERT_TRUE(fake.start({QStringLiteral("--line-ms"), QStringLiteral("8"), QStringLiteral("--sd"),
                            card.filePath(QStringLiteral("sd"))}))
        << fake.errorText().toStdString();
    ASSERT_EQ(fake.tcpAddress().toStdString(), "127.0.0.1:2222");

    // A program the G-code export wrote, as a user keeps it.
    const QString program = files.filePath(QStringLiteral("milling.nc"));
    ASSERT_TRUE(QFile::copy(testDataPath(QStringLiteral("gcode/golden/milling.nc")), program));

    auto *control = window->findChild<ControlWidget *>();
    ASSERT_TRUE(control);
    MachineController *session = control->machineController();
    session->connectionManager()->fileTransferManager()->setLzpackProgram(builtFile(FENRIK_LZPACK));

    // Boxes are the test's to answer: the file dialog gets the program, the tool question its
    // confirmation, any other box is noted and closed.
    OwnModalHandling own;
    QStringList boxes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(program);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *confirm = qobject_cast<BlockingConfirmDialog *>(modal)) {
            confirm->confirmButton()->click();
        } else if (auto *box = qobject_cast<MyMessageBox *>(modal); box && box->isVisible()) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        }
    });
    watch.start(10);

    click(child<QPushButton>("btnControl"));
    ASSERT_TRUE(waitUntil([&] { return control->isVisible(); }));
    click(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    auto *devices = shown<DevicesConnectDlg>(control, "DevicesConnectDlg");
    ASSERT_TRUE(devices);
    click(devices->findChild<QPushButton *>(QStringLiteral("btnBrdrAddDevice")));
    auto *add = shown<AddDeviceDlg>(control, "AddDeviceDlg");
    ASSERT_TRUE(add);
    click(add->findChild<QPushButton *>(QStringLiteral("btnIPConnect")));
    auto *form = shown<QDialog>(add, "dialogAddressForm");
    ASSERT_TRUE(form);
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("lineEdit")),
                     QStringLiteral("127.0.0.1"));
    QSignalSpy finished(session, &MachineController::initSequenceFinished);
    click(form->findChild<QPushButton *>(QStringLiteral("btnMainConnect")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000)) << boxes.join('\n').toStdString();
    ASSERT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return label(control, "lblDeviceState") == QLatin1String("Idle"); }));
    EXPECT_EQ(control->findChild<QLabel *>(QStringLiteral("lblDeviceName"))->text().toStdString(),
              "Fake Mill");

    shoot(window, QStringLiteral("device_page_connected"));

    // The machine is kept in the device list under the name its configuration gives.
    click(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    ASSERT_TRUE(waitUntil([&] { return devices->isVisible(); }));
    QCoreApplication::processEvents();
    shoot(devices, QStringLiteral("device_list_saved"));
    click(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    ASSERT_TRUE(waitUntil([&] { return !devices->isVisible(); }));

    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    click(panel->findChild<QPushButton *>(QStringLiteral("btnOpenGCode")));
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == program; }, 20000))
        << panel->lastMessage().toStdString();
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    auto *pause = panel->findChild<QPushButton *>(QStringLiteral("btnImgProgressPause"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btnImgProgressStop"));
    ASSERT_TRUE(run && pause && stop);
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));

    // The first start uploads the program compressed; the machine unpacks it and plays it.
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString();
    EXPECT_EQ(md5Of(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/milling.nc"))), md5Of(program));

    ASSERT_TRUE(waitUntil([&] { return pause->isEnabled(); }));
    click(pause);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().state == CNCState::Pause; }));
    const int pausedAt = machineStatus().playLine;
    QSignalSpy reports(&CNCStateManager::instance(), &CNCStateManager::sigStatusUpdated);
    ASSERT_TRUE(waitUntil([&] { return reports.count() >= 3; }));
    EXPECT_EQ(machineStatus().playLine, pausedAt) << "a paused machine stays on its line";
    EXPECT_EQ(label(control, "lblDeviceState").toStdString(), "Pause");

    // The pause button keeps its look for a moment after a click; then it offers the resume.
    ASSERT_TRUE(waitUntil([&] { return pause->objectName() == QLatin1String("btnImgProgressResume"); }));
    click(pause);
    ASSERT_TRUE(waitUntil([&] {
        return machineStatus().state == CNCState::Run && machineStatus().playLine > pausedAt;
    }));
    ASSERT_TRUE(waitUntil([&] { return label(panel, "lblProgressValue") != QLatin1String("0%"); }));
    shoot(window, QStringLiteral("device_job_running"));

    ASSERT_TRUE(waitUntil([&] { return label(panel, "lblProgressValue") == QLatin1String("100%"); }, 60000))
        << label(panel, "lblProgressValue").toStdString() << " "
        << label(panel, "lblGCodePlayLines").toStdString();
    const QStringList lines = label(panel, "lblGCodePlayLines").split(QLatin1Char('/'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), lines.at(1)) << "the last line is shown";
    ASSERT_TRUE(waitUntil([&] { return machineStatus().state == CNCState::Idle && !machineStatus().playing; }));
    shoot(window, QStringLiteral("device_job_finished"));

    // A second start plays what the machine holds; the stop button ends it at once.
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString();
    click(stop);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().state == CNCState::Idle && !machineStatus().playing; }));
    EXPECT_EQ(label(panel, "lblProgressValue").toStdString(), "0%");

    click(control->findChild<QPushButton *>(QStringLiteral("btnImgDisconnectDev")));
    EXPECT_TRUE(waitUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// An address with a port, typed as a user types it, reaches the machine on that port; once
// connected the address dialog, the add-device dialog and the device popup are all gone.
TEST_P(MainWindowDevicePage, TheAddressDialogTakesAPortAndClosesOnceConnected)
{
    QTemporaryDir card;
    FakeMachineProcess fake(builtFile(FENRIK_FAKE_MACHINE));
    // A port the system chooses, so nothing else listening on 2222 can answer for it.
    ASSERT_TRUE(fake.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sd"),
                            card.filePath(QStringLiteral("sd"))}))
        << fake.errorText().toStdString();
    const QString address = fake.tcpAddress();
    ASSERT_TRUE(address.startsWith(QLatin1String("127.0.0.1:"))) << address.toStdString();
    ASSERT_NE(address, QLatin1String("127.0.0.1:2222"));

    auto *control = window->findChild<ControlWidget *>();
    ASSERT_TRUE(control);
    MachineController *session = control->machineController();
    OwnModalHandling own;
    QStringList boxes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            box && box->isVisible()) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        }
    });
    watch.start(10);

    click(child<QPushButton>("btnControl"));
    ASSERT_TRUE(waitUntil([&] { return control->isVisible(); }));
    shoot(window, QStringLiteral("device_page_no_device"));
    click(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    auto *devices = shown<DevicesConnectDlg>(control, "DevicesConnectDlg");
    ASSERT_TRUE(devices);
    click(devices->findChild<QPushButton *>(QStringLiteral("btnBrdrAddDevice")));
    QPointer<AddDeviceDlg> add = shown<AddDeviceDlg>(control, "AddDeviceDlg");
    ASSERT_TRUE(add);
    click(add->findChild<QPushButton *>(QStringLiteral("btnIPConnect")));
    QPointer<QDialog> form = shown<QDialog>(add, "dialogAddressForm");
    ASSERT_TRUE(form);
    auto *field = form->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    auto *error = form->findChild<QLabel *>(QStringLiteral("lblAddressError"));
    ASSERT_TRUE(error);

    // First a port nobody listens on: the dialog stays with the address and says so.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    QTest::keyClicks(field, QStringLiteral("127.0.0.1:%1").arg(closedPort));
    click(form->findChild<QPushButton *>(QStringLiteral("btnMainConnect")));
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(form && form->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(QString::number(closedPort))) << error->text().toStdString();
    EXPECT_FALSE(session->isConnected());
    shoot(form, QStringLiteral("device_address_dialog_refused"));
    boxes.clear();

    field->clear();
    QTest::keyClicks(field, address);
    ASSERT_EQ(field->text().toStdString(), address.toStdString());
    EXPECT_FALSE(error->isVisible()) << "what it said was about the address before";
    shoot(form, QStringLiteral("device_address_dialog"));

    QSignalSpy finished(session, &MachineController::initSequenceFinished);
    click(form->findChild<QPushButton *>(QStringLiteral("btnMainConnect")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000))
        << boxes.join('\n').toStdString();
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(
        waitUntil([&] { return label(control, "lblDeviceState") == QLatin1String("Idle"); }));
    EXPECT_EQ(session->connectionManager()->currentAddress().toStdString(), address.toStdString());
    EXPECT_TRUE(waitUntil([&] {
        fenrik::test::flushDeletes();
        return !form || !form->isVisible();
    })) << "the address dialog stays open";
    EXPECT_FALSE(add && add->isVisible()) << "the add-device dialog came back";
    EXPECT_FALSE(devices->isVisible()) << "the device popup stays open";
    EXPECT_FALSE(QApplication::activeModalWidget());
    const QStringList unmade = missingSheetPictures({window});
    EXPECT_TRUE(unmade.isEmpty()) << unmade.join(QLatin1Char('\n')).toStdString();
    shoot(window, QStringLiteral("device_page_connected_by_port"));

    click(control->findChild<QPushButton *>(QStringLiteral("btnImgDisconnectDev")));
    EXPECT_TRUE(waitUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowDevicePage, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &language) {
                             return language.param == 0 ? std::string("English")
                                                    : std::string("SimplifiedChinese");
                         });

} // namespace fenrik::test
