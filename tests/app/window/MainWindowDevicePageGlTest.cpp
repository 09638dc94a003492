// A new user's Device page against the fake machine program, on the X screen with an empty
// HOME: the device popup, the address dialog, the connection, an exported program opened,
// uploaded, started, paused, resumed, run to its end and stopped, all through clicks; a program
// uploaded from File Storage, selected there and run; a stored program read back before its
// run; a packer that cannot start, told in the
// window. Pictures in English and Chinese go to the screens folder. The test program runs from
// FenrikStudio's folder and sets no helper path: uploads pack with the lzpack the program finds
// beside itself.
#include "FakeMachineWindowTest.h"
#include "MachineTestSupport.h"

#include <control/ControlWidget.h>
#include <control/devices/AddDeviceDlg.h>
#include <control/devices/DevicesConnectDlg.h>
#include <maintenance/ControlFileStorage.h>
#include <maintenance/FileSystemModel.h>
#include <i18n/Translator.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileTransferManager.h>
#include <machine/session/MachineController.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <widgets/BlockingConfirmDialog.h>

#include <support/FreePort.h>
#include <support/ScopedEnvironment.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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
        // Runs, pauses and refusals are seen in the machine's reports: the session asks for
        // them often, as a user may set it to.
        ASSERT_TRUE(loadQuickLinkConfig(settings.path(), "status_poll_interval=100\n"));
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
        // The later tests of the program poll at the built-in pace again.
        EXPECT_TRUE(loadDefaultLinkConfig(settings.path()));
    }

    void shoot(QWidget *widget, const QString &name) const
    {
        QCoreApplication::processEvents();
        saveScreenshot(widget->grab(), name + (GetParam() == 0 ? QString() : QStringLiteral("_zh_CN")));
    }

    template <typename T>
    T *shown(QWidget *parent, const char *name)
    {
        return shownChild<T>(parent, name);
    }

    static void click(QWidget *widget) { clickEnabled(widget); }

    QString label(QWidget *parent, const char *name) const { return labelText(parent, name); }

    // The fake machine, its card in a folder of the test's. On the port the system gives, which
    // the address typed then names; or started as a person starts it, on the port the Device
    // page dials for a bare address, where that port is free (the test is skipped otherwise).
    void startMachine(bool defaultPort = false)
    {
        // 1300 lines in under three seconds: still many reports of a run between its start,
        // pause and stop clicks.
        QStringList arguments{QStringLiteral("--line-ms"), QStringLiteral("2"), QStringLiteral("--sd"),
                              card.filePath(QStringLiteral("sd"))};
        if (!defaultPort)
            arguments << QStringLiteral("--port") << QStringLiteral("0");
        if (!fake.start(arguments)) {
            if (defaultPort && fake.errorText().contains(QLatin1String("cannot listen on 127.0.0.1:2222")))
                GTEST_SKIP() << "port 2222, the one a bare address is dialled on, is held by another "
                                "program here";
            FAIL() << fake.errorText().toStdString();
        }
        if (defaultPort)
            ASSERT_EQ(fake.tcpAddress().toStdString(), "127.0.0.1:2222");
        address = defaultPort ? QStringLiteral("127.0.0.1") : fake.tcpAddress();
        ASSERT_TRUE(address.startsWith(QLatin1String("127.0.0.1"))) << address.toStdString();
    }

    // Boxes are the test's to answer while it lives: a file dialog gets `pick`, the tool
    // question its confirmation, any other box is noted in `boxes` and closed.
    void watchModals()
    {
        QObject::connect(&watch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                chooseFile(dialog, pick);
            } else if (auto *confirm = qobject_cast<BlockingConfirmDialog *>(modal)) {
                confirm->confirmButton()->click();
            } else if (auto *box = qobject_cast<MyMessageBox *>(modal); box && box->isVisible()) {
                if (!shotPrefix.isEmpty())
                    shoot(box, shotPrefix);
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        watch.start(10);
    }

    // The control page, connected to the fake machine through the device popup and the
    // address dialog, as a new user connects.
    void connectByClicks() { connectAddressByClicks(window, address, boxes); }

    ControlWidget *control() const { return window->findChild<ControlWidget *>(); }

    // The program the G-code export wrote, as a user keeps it.
    QString exportedProgram()
    {
        const QString program = files.filePath(QStringLiteral("milling.nc"));
        if (!QFile::exists(program))
            EXPECT_TRUE(QFile::copy(testDataPath(QStringLiteral("gcode/golden/milling.nc")), program));
        return program;
    }

    QTemporaryDir home;
    QTemporaryDir settings;
    ScopedEnvironment environment;
    Translator translator{QCoreApplication::applicationDirPath()};
    QTemporaryDir card;
    FakeMachineProcess fake{builtFile(FENRIK_FAKE_MACHINE)};
    QTimer watch;
    // What the address dialog is given for the machine startMachine() started.
    QString address;
    QString pick;
    QString shotPrefix;
    QStringList boxes;
};

// The bare address a person types: the machine is dialled on port 2222.
TEST_P(MainWindowDevicePage, ConnectsToTheFakeMachineAndRunsAnExportedProgramThroughClicks)
{
    startMachine(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString program = exportedProgram();
    pick = program;
    ControlWidget *control = this->control();
    ASSERT_TRUE(control);
    MachineController *session = control->machineController();
    OwnModalHandling own;
    watchModals();
    ASSERT_NO_FATAL_FAILURE(connectByClicks());
    EXPECT_EQ(control->findChild<QLabel *>(QStringLiteral("lblDeviceName"))->text().toStdString(),
              "Fake Mill");

    shoot(window, QStringLiteral("device_page_connected"));

    // The machine is kept in the device list under the name its configuration gives.
    auto *devices = control->findChild<DevicesConnectDlg *>(QStringLiteral("DevicesConnectDlg"));
    ASSERT_TRUE(devices);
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

    // The program changed on disk after its check: Run says so and sends nothing.
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray checked = file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(checked + "G0 X500 Y500\n"), checked.size() + 13);
    file.close();
    shotPrefix = QStringLiteral("device_run_changed_refused");
    click(run);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    shotPrefix.clear();
    EXPECT_EQ(boxes.last().toStdString(),
              (QCoreApplication::translate("ControlWidget", "Program not started") + QLatin1Char('|')
               + QCoreApplication::translate("ControlWidget",
                                             "The program file is not the one checked before the run, so it "
                                             "was not started. Load it again to check it and start it."))
                  .toStdString());
    EXPECT_FALSE(QFile::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/milling.nc"))));
    EXPECT_FALSE(machineStatus().playing);
    boxes.clear();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(checked), checked.size());
    file.close();
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));

    // The first start uploads the program compressed; the machine unpacks it and plays it.
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString() << panel->lastMessage().toStdString();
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
    // The rest of the program plays in a few seconds: the run must end long before its last line.
    int furthest = 0;
    ASSERT_TRUE(waitUntil([&] {
        furthest = std::max(furthest, machineStatus().playLine);
        return machineStatus().state == CNCState::Idle && !machineStatus().playing;
    }));
    EXPECT_LT(furthest, lines.at(1).toInt() / 2) << "the run went on after its stop";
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
    // A port the system chooses, so nothing else listening on 2222 can answer for it.
    ASSERT_NO_FATAL_FAILURE(startMachine());
    ASSERT_NE(address, QLatin1String("127.0.0.1:2222"));

    auto *control = this->control();
    ASSERT_TRUE(control);
    MachineController *session = control->machineController();
    OwnModalHandling own;
    watchModals();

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
    const RefusingPort refusing;
    const quint16 closedPort = refusing.port();
    ASSERT_NE(closedPort, 0);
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

// The File Storage road: Upload sends the program packed to the machine, which unpacks it; it
// is listed, selected (fetched back and loaded into the monitor panel) and run to its end.
TEST_P(MainWindowDevicePage, UploadsFromFileStorageAndRunsTheUploadedProgram)
{
    ASSERT_NO_FATAL_FAILURE(startMachine());
    const QString program = exportedProgram();
    pick = program;
    ControlWidget *control = this->control();
    ASSERT_TRUE(control);
    OwnModalHandling own;
    watchModals();
    ASSERT_NO_FATAL_FAILURE(connectByClicks());

    click(control->findChild<QWidget *>(QStringLiteral("widget_FileStorage")));
    ControlFileStorage *storage = control->fileStoragePage();
    ASSERT_TRUE(waitUntil([&] { return storage->isVisible() && storage->tableShown(); }, 20000))
        << storage->statusText().toStdString();
    click(storage->findChild<QPushButton *>(QStringLiteral("pushButton_Upload")));
    const QString onCard = QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/milling.nc"));
    ASSERT_TRUE(waitUntil([&] { return md5Of(onCard) == md5Of(program); }, 30000))
        << boxes.join('\n').toStdString();
    // Listed again once the machine has unpacked it.
    auto row = [&] {
        for (int i = 0; i < storage->model()->rowCount(); ++i)
            if (storage->model()->itemAt(storage->model()->index(i, 0)).name == QLatin1String("milling.nc"))
                return i;
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return row() >= 0; }, 20000)) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    shoot(window, QStringLiteral("file_storage_uploaded"));
    // The machine keeps the program it unpacked, not the container: the list shows one file.
    EXPECT_FALSE(QFile::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/milling.nc.lz"))));
    for (int i = 0; i < storage->model()->rowCount(); ++i)
        EXPECT_NE(storage->model()->itemAt(storage->model()->index(i, 0)).name.toStdString(),
                  "milling.nc.lz");
    const QDateTime storedAt = QFileInfo(onCard).lastModified();

    QTableView *table = storage->tableView();
    const QRect cell = table->visualRect(storage->model()->index(row(), 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto *select = storage->findChild<QPushButton *>(QStringLiteral("btnBrdrSelected"));
    ASSERT_TRUE(waitUntil([&] { return select->isVisible() && select->isEnabled(); }));
    click(select);
    // Fetched back (the same file: nothing to send) and loaded: the one box of the road.
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().endsWith(
        QCoreApplication::translate("ControlWidget", "Select file has been loaded!")))
        << boxes.first().toStdString();
    EXPECT_EQ(CNCStateManager::instance().jobFilePath().toStdString(), "/sd/gcodes/milling.nc");
    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    if (!panel->isVisible())
        click(control->findChild<QWidget *>(QStringLiteral("widget_DeviceControl")));
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));

    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return label(panel, "lblProgressValue") == QLatin1String("100%"); }, 60000))
        << label(panel, "lblProgressValue").toStdString();
    ASSERT_TRUE(waitUntil([&] { return machineStatus().state == CNCState::Idle && !machineStatus().playing; }));
    EXPECT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    // The run played what the machine held: nothing was sent again.
    EXPECT_EQ(QFileInfo(onCard).lastModified(), storedAt);
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// Files put on the card under names a card allows (blanks, dots, brackets, letters beyond
// ASCII) are each listed on File Storage under their own name; one with a blank downloads
// byte for byte, and selected, it loads and runs.
TEST_P(MainWindowDevicePage, StorageListsCardNamesWithBlanksAndRunsOne)
{
    ASSERT_NO_FATAL_FAILURE(startMachine());
    QFile golden(testDataPath(QStringLiteral("gcode/golden/milling.nc")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray program = golden.readAll();
    const QStringList names{QStringLiteral("my part.nc"), QStringLiteral("v1.2 [rough] (2).nc"),
                            QStringLiteral("Fräse 试切.nc"), QStringLiteral("试切.nc"),
                            QStringLiteral("plain.nc")};
    const QDir card(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes")));
    ASSERT_TRUE(QDir().mkpath(card.path()));
    for (const QString &name : names) {
        QFile file(card.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(program) == program.size());
    }
    ControlWidget *control = this->control();
    ASSERT_TRUE(control);
    OwnModalHandling own;
    watchModals();
    ASSERT_NO_FATAL_FAILURE(connectByClicks());

    click(control->findChild<QWidget *>(QStringLiteral("widget_FileStorage")));
    ControlFileStorage *storage = control->fileStoragePage();
    const auto listed = [&] {
        QStringList out;
        for (int i = 0; i < storage->model()->rowCount(); ++i)
            out << storage->model()->itemAt(storage->model()->index(i, 0)).name;
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return storage->isVisible() && listed().contains(names.last()); }, 20000))
        << storage->statusText().toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(listed().contains(name)) << name.toStdString() << " not in "
                                             << listed().join('|').toStdString();
    QTableView *table = storage->tableView();
    const auto pick = [&](const QString &name) {
        const int row = int(listed().indexOf(name));
        ASSERT_GE(row, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(storage->model()->index(row, 1)).center());
    };

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString saved = work.filePath(QStringLiteral("copy.nc"));
    control->setSaveFileChooser([&](const QString &) { return saved; });
    ASSERT_NO_FATAL_FAILURE(pick(names.first()));
    auto *download = storage->findChild<QPushButton *>(QStringLiteral("btnBrdrDownload"));
    ASSERT_TRUE(download);
    ASSERT_TRUE(waitUntil([&] { return download->isVisible() && download->isEnabled(); }));
    click(download);
    ASSERT_TRUE(waitUntil([&] {
        return !boxes.isEmpty() && boxes.last().endsWith(QCoreApplication::translate(
                                       "ControlWidget", "The file has been successfully downloaded!"));
    }, 30000)) << boxes.join('\n').toStdString();
    EXPECT_EQ(md5Of(saved), md5Of(card.filePath(names.first())));
    boxes.clear();

    ASSERT_NO_FATAL_FAILURE(pick(names.first()));
    auto *select = storage->findChild<QPushButton *>(QStringLiteral("btnBrdrSelected"));
    ASSERT_TRUE(waitUntil([&] { return select->isVisible() && select->isEnabled(); }));
    click(select);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    ASSERT_TRUE(boxes.last().endsWith(QCoreApplication::translate("ControlWidget", "Select file has been loaded!")))
        << boxes.join('\n').toStdString();
    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    if (!panel->isVisible())
        click(control->findChild<QWidget *>(QStringLiteral("widget_DeviceControl")));
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && !panel->isLoading() && !panel->gCodeFilePath().isEmpty(); }));
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btnImgProgressStop"));
    ASSERT_TRUE(run && stop);
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString() << panel->lastMessage().toStdString();
    click(stop);
    ASSERT_TRUE(waitUntil([&] { return !machineStatus().playing; }, 30000));
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A program put on the machine's card by other means, selected on File Storage and run. Run
// reads the card's file back first: one within the limits starts; a card that lost the file
// or holds another program than the one checked starts nothing, and the changed one, loaded
// again, is refused by the check with its line named.
TEST_P(MainWindowDevicePage, RunReadsAStoredProgramBackAndStartsOnlyTheCheckedOne)
{
    ASSERT_NO_FATAL_FAILURE(startMachine());
    QFile golden(testDataPath(QStringLiteral("gcode/golden/milling.nc")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray within = golden.readAll();
    const QByteArray move("\nG0 X3 Y-4.5\n");
    const int at = within.indexOf(move);
    ASSERT_GE(at, 0);
    QByteArray past = within;
    past.replace(at, move.size(), QByteArrayLiteral("\nG1 X3 Y-4.5 F150000\n"));
    const int pastLine = within.left(at + 1).count('\n') + 1;
    const QString onCard = QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/stored.nc"));
    const auto putOnCard = [&](const QByteArray &bytes) {
        QFile file(onCard);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(onCard).absolutePath()));
    ASSERT_TRUE(putOnCard(within));
    ControlWidget *control = this->control();
    ASSERT_TRUE(control);
    OwnModalHandling own;
    watchModals();
    ASSERT_NO_FATAL_FAILURE(connectByClicks());

    click(control->findChild<QWidget *>(QStringLiteral("widget_FileStorage")));
    ControlFileStorage *storage = control->fileStoragePage();
    auto row = [&] {
        for (int i = 0; i < storage->model()->rowCount(); ++i)
            if (storage->model()->itemAt(storage->model()->index(i, 0)).name == QLatin1String("stored.nc"))
                return i;
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return storage->isVisible() && row() >= 0; }, 20000))
        << storage->statusText().toStdString() << " " << storage->model()->rowCount() << " "
        << storage->currentPath().toStdString();
    QTableView *table = storage->tableView();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(storage->model()->index(row(), 1)).center());
    auto *select = storage->findChild<QPushButton *>(QStringLiteral("btnBrdrSelected"));
    ASSERT_TRUE(waitUntil([&] { return select->isVisible() && select->isEnabled(); }));
    click(select);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    ASSERT_TRUE(boxes.last().endsWith(QCoreApplication::translate("ControlWidget", "Select file has been loaded!")))
        << boxes.join('\n').toStdString();
    boxes.clear();
    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    if (!panel->isVisible())
        click(control->findChild<QWidget *>(QStringLiteral("widget_DeviceControl")));
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && !panel->isLoading() && !panel->gCodeFilePath().isEmpty(); }));
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btnImgProgressStop"));
    ASSERT_TRUE(run && stop);
    const QString refusedTitle = QCoreApplication::translate("ControlWidget", "Program not started");
    const auto nothingStarts = [&] {
        QSignalSpy reports(&CNCStateManager::instance(), &CNCStateManager::sigStatusUpdated);
        EXPECT_TRUE(waitUntil([&] { return reports.count() >= 3; }));
        EXPECT_FALSE(machineStatus().playing) << "the program started";
    };

    // The card holds what was checked: it starts.
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().playing && machineStatus().playLine > 0; }, 30000))
        << boxes.join('\n').toStdString() << panel->lastMessage().toStdString();
    click(stop);
    ASSERT_TRUE(waitUntil([&] { return machineStatus().state == CNCState::Idle && !machineStatus().playing; }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // The file is gone from the card: it cannot be read back, and nothing is played.
    ASSERT_TRUE(QFile::remove(onCard));
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    EXPECT_EQ(boxes.last().toStdString(),
              (refusedTitle + QLatin1Char('|')
               + QCoreApplication::translate("ControlWidget",
                                             "The program could not be read back from the machine's card to be "
                                             "checked, so it was not started."))
                  .toStdString());
    nothingStarts();

    // Another program in its place, past the machine's feed: not played, but loaded again ...
    boxes.clear();
    ASSERT_TRUE(putOnCard(past));
    const QString pastMd5 = QString::fromLatin1(QCryptographicHash::hash(past, QCryptographicHash::Md5).toHex());
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    EXPECT_EQ(boxes.last().toStdString(),
              (refusedTitle + QLatin1Char('|')
               + QCoreApplication::translate(
                   "ControlWidget",
                   "The program on the machine's card is not the one checked before the run, so it was not "
                   "started. It has been loaded again: press Run once more to check it and start it."))
                  .toStdString());
    nothingStarts();
    ASSERT_TRUE(waitUntil([&] { return !panel->isLoading() && panel->gCodeFileMd5() == pastMd5; }, 20000));
    EXPECT_EQ(CNCStateManager::instance().jobFilePath().toStdString(), "/sd/gcodes/stored.nc");

    // ... where the check refuses it, naming its line.
    boxes.clear();
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    const QString named = QCoreApplication::translate("ControlWidgetDisplayPanel", "Line %1 of the program: %2")
                              .arg(pastLine)
                              .arg(QString());
    EXPECT_TRUE(panel->lastMessage().startsWith(named)) << panel->lastMessage().toStdString();
    shoot(panel, QStringLiteral("device_run_stored_refused"));
    nothingStarts();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A packer that cannot start: an upload from File Storage and a start of an opened program
// both say so in the window, in the window's language (the packer's own words are an English
// log line), and the program stays unsent.
TEST_P(MainWindowDevicePage, APackerThatCannotStartIsToldInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(startMachine());
    const QString program = exportedProgram();
    pick = program;
    ControlWidget *control = this->control();
    ASSERT_TRUE(control);
    // As though lzpack were missing beside the program.
    control->machineController()->connectionManager()->fileTransferManager()->setLzpackProgram(
        home.filePath(QStringLiteral("lzpack")));
    OwnModalHandling own;
    watchModals();
    ASSERT_NO_FATAL_FAILURE(connectByClicks());

    click(control->findChild<QWidget *>(QStringLiteral("widget_FileStorage")));
    ControlFileStorage *storage = control->fileStoragePage();
    ASSERT_TRUE(waitUntil([&] { return storage->isVisible() && storage->tableShown(); }, 20000))
        << storage->statusText().toStdString();
    shotPrefix = QStringLiteral("file_storage_upload_failed");
    click(storage->findChild<QPushButton *>(QStringLiteral("pushButton_Upload")));
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    shotPrefix.clear();
    const QString failed = QCoreApplication::translate("ControlWidget", "Upload Failed");
    const QString told =
        QCoreApplication::translate("ControlWidget", "The upload failed: %1 Your local file is unchanged.")
            .arg(QCoreApplication::translate(
                "ControlWidget",
                "The lzpack program that compresses files for the machine could not be started. "
                "Reinstall FenrikStudio to restore it."));
    EXPECT_EQ(boxes.last().toStdString(), (failed + QLatin1Char('|') + told).toStdString());
    EXPECT_FALSE(QFile::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/milling.nc"))));

    // Open + Run: the same reason, not a lost link.
    boxes.clear();
    click(control->findChild<QWidget *>(QStringLiteral("widget_DeviceControl")));
    ControlWidgetDisplayPanel *panel = control->monitorPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    click(panel->findChild<QPushButton *>(QStringLiteral("btnOpenGCode")));
    ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == program; }, 20000))
        << panel->lastMessage().toStdString();
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    EXPECT_EQ(boxes.last().toStdString(), (failed + QLatin1Char('|') + told).toStdString());
    const QString notice = label(control, "controlNotice");
    EXPECT_EQ(notice.toStdString(), told.toStdString());
    EXPECT_FALSE(notice.contains(QCoreApplication::translate("ControlWidget", "The machine was disconnected.")))
        << notice.toStdString();
    EXPECT_TRUE(control->machineController()->isConnected());
    EXPECT_FALSE(machineStatus().playing);
    EXPECT_TRUE(CNCStateManager::instance().jobFilePath().isEmpty());
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowDevicePage, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &language) {
                             return language.param == 0 ? std::string("English")
                                                    : std::string("SimplifiedChinese");
                         });

} // namespace fenrik::test
