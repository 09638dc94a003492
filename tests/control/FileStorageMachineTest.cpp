// The File Storage page on the control page against the fake machine over loopback TCP:
// browse, drop a stale listing, delete, download, upload and make a folder.

#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"

#include <control/ControlWidget.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/MachineFrame.h>
#include <machine/session/MachineController.h>
#include <maintenance/ControlFileStorage.h>
#include <maintenance/ControlParameterSettings.h>
#include <maintenance/ImagePreviewDlg.h>
#include <camera/TimelapsePreviewDlg.h>
#include <widgets/AbstractSettingItem.h>
#include <maintenance/FileSystemModel.h>
#include <widgets/MyMessageBox.h>

#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using fenrik::test::waitUntil;

// Connects a control page to a fake machine over loopback and drives it as a user would, with each
// test playing the machine's side of the conversation. A test triggers an action on the page,
// waits until the resulting command has reached the machine, and only then sends the matching
// reply, so requests and answers stay in step. Folder listings and the delete result are scripted
// by the tests, while file contents come from files registered with the machine. Dialogs are
// replaced by callbacks that record their texts and return values the test has set beforehand.
class FileStorageMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settingsDir.path()));
        // The state manager is a process-wide singleton, so it is reset here and again in TearDown
        // to keep one test's machine state out of the next.
        CNCStateManager::instance().resetStatus();
        machine.setStatusReport(
            "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
        page = std::make_unique<ControlWidget>();
        page->resize(1100, 700);
        page->machineController()->connectionManager()->setAutoReconnect(false, 0);
        storage = page->fileStoragePage();
        // Every question is answered yes, so a delete goes ahead without a user; the text is kept
        // for the test to check.
        ControlFileStorage::Modals modals;
        modals.question = [this](QWidget *, const QString &, const QString &text) {
            questions << text;
            return true;
        };
        modals.inform = [this](QWidget *, const QString &, const QString &text) { shown << text; };
        // folderName is read at the moment of the call, so a test sets it before clicking. Rename
        // and new folder both take their text from here.
        modals.askText = [this](QWidget *, const QString &, const QString &, QString &text) {
            text = folderName;
            return true;
        };
        modals.openFile = [this](QWidget *, const QString &, const QString &) { return uploadPick; };
        storage->setModals(modals);
        // A modal message box runs its own event loop and would block the test. The timer keeps
        // firing inside that loop and closes the box from there.
        boxes.setInterval(10);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is recorded before the box is closed. A box without an Ok button is
            // rejected instead, so it cannot stay open and hang the test.
            shown << box->text();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        boxes.start();
        const quint16 port = machine.listenTcp();
        ASSERT_NE(port, 0);
        // The spy exists before the connect call, so a signal emitted early is still counted.
        QSignalSpy finished(page->machineController(), &MachineController::initSequenceFinished);
        ASSERT_TRUE(page->sltConnectDev(QStringLiteral("127.0.0.1:%1").arg(port),
                                        ConnectionType::Wifi, QStringLiteral("Bench")));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
        ASSERT_TRUE(finished.at(0).at(0).toBool());
    }

    void TearDown() override
    {
        // The page is destroyed while the fake machine still exists and before the state reset, so
        // anything it changes in the shared state while closing is wiped too.
        boxes.stop();
        page.reset();
        CNCStateManager::instance().resetStatus();
    }

    // Counts command frames by prefix over everything received so far. "ls -e -s /sd/gcodes"
    // therefore also counts requests for "/sd/gcodes/sub".
    int linesStartingWith(const QByteArray &start) const
    {
        int n = 0;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND)
                && frame.payload.startsWith(start))
                ++n;
        }
        return n;
    }

    // count is a running total, not a number of new lines. To wait for a repeated command, pass
    // the earlier total plus one; the default is met at once by a line that arrived long ago.
    bool waitForLine(const QByteArray &start, int count = 1)
    {
        return waitUntil([&] { return linesStartingWith(start) >= count; }, 10000);
    }

    // Plays a complete listing reply: the first line repeats the command with its folder, the rows
    // follow, and a separate frame ends it. Each row is name, size and a 14-digit stamp ending in
    // CRLF, and a folder's name ends in "/". Empty rows stand for an empty folder.
    void answerListing(const QByteArray &folder, const QByteArray &rows)
    {
        machine.sendFrame(MachinePacketType::LOAD_INFO, "ls -e -s " + folder + "\r\n" + rows);
        machine.sendFrame(MachinePacketType::LOAD_FINISHED, "");
    }

    // Names come in model row order, so comparing the whole list also checks the order.
    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < storage->model()->rowCount(); ++row)
            out << storage->model()->itemAt(storage->model()->index(row, 0)).name;
        return out;
    }

    // Uses the model's row number directly in the view, which holds while both show the same
    // order. A name that is not listed leaves the selection as it was.
    void selectRow(const QString &name)
    {
        for (int row = 0; row < storage->model()->rowCount(); ++row) {
            if (storage->model()->itemAt(storage->model()->index(row, 0)).name == name)
                storage->tableView()->selectRow(row);
        }
    }

    // Searches all descendants by object name and gives null when no button has it.
    QPushButton *button(const char *name) const
    {
        return storage->findChild<QPushButton *>(QLatin1String(name));
    }

    // Members are destroyed in reverse order, so the application data, the temporary folders and
    // the machine all outlive the page declared below them.
    fenrik::test::TempAppData appData;
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    FakeMachine machine;
    std::unique_ptr<ControlWidget> page;
    ControlFileStorage *storage = nullptr;
    QTimer boxes;
    QStringList shown;
    QStringList questions;
    QString folderName;
    QString uploadPick;
};

TEST_F(FileStorageMachineTest, BrowsesAndDropsTheListingOfAFolderLeft)
{
    // Switching to the page is enough to request the root listing; no click is needed.
    page->setCurrentPage(ControlWidget::PageFileStorage);
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes"));
    answerListing("/sd/gcodes", "file.nc 1536 20240102030405\r\nsub/ 0 20240101000000\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 2; }));
    EXPECT_TRUE(storage->tableShown());
    EXPECT_TRUE(names().contains(QStringLiteral("file.nc")));

    // Page paths leave out the "/sd" prefix that the commands carry: "/gcodes/sub" here is
    // requested as "/sd/gcodes/sub".
    storage->sltNavigateToPath(QStringLiteral("/gcodes/sub"));
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes/sub"));
    EXPECT_EQ(storage->pathBarPaths().join(',').toStdString(), "/gcodes,/gcodes/sub");
    // A late second answer for the root must not fill the sub folder with its rows.
    QSignalSpy replies(page->machineController(), &MachineController::sigResponseGCodes);
    answerListing("/sd/gcodes", "file.nc 1536 20240102030405\r\nother.nc 1 20240102030405\r\n");
    // Waiting for the reply signal proves the stale listing was processed. Without it, the next
    // check would pass simply because nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return replies.count() == 1; }));
    EXPECT_FALSE(names().contains(QStringLiteral("other.nc")));
    answerListing("/sd/gcodes/sub", "deep.nc 10 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList{QStringLiteral("deep.nc")}; }));
    EXPECT_EQ(storage->model()->itemAt(storage->model()->index(0, 0)).path.toStdString(),
              "/sd/gcodes/sub/deep.nc");
    EXPECT_TRUE(storage->fileExists(QStringLiteral("/sd/gcodes/sub"), QStringLiteral("deep.nc")));
    // file.nc was listed for this folder earlier, yet the answer is now false: only the folder on
    // display is known.
    EXPECT_FALSE(storage->fileExists(QStringLiteral("/sd/gcodes"), QStringLiteral("file.nc")));
}

TEST_F(FileStorageMachineTest, DeletesDownloadsUploadsAndMakesFolders)
{
    // 4 bytes for the first line and 11 for the second give the 15 that the listing reports for
    // keep.nc.
    const QByteArray content = "G21\nG1 X1 F100\n";
    machine.addFile(QStringLiteral("/sd/gcodes/keep.nc"), content);
    page->setCurrentPage(ControlWidget::PageFileStorage);
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes"));
    answerListing("/sd/gcodes", "keep.nc 15 20240102030405\r\nold.nc 3 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 2; }));

    selectRow(QStringLiteral("old.nc"));
    button("btnBrdrDelete")->click();
    // The question is asked inside the click, so it can be checked without waiting.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("old.nc")));
    ASSERT_TRUE(waitForLine("rm /sd/gcodes/old.nc"));
    machine.sendFrame(MachinePacketType::LOAD_FINISHED, "");
    ASSERT_TRUE(waitUntil([&] { return shown.contains(QStringLiteral("Successfully deleted!")); }))
        << shown.join('|').toStdString();
    // The first request came from opening the page; the second is the refresh after the delete.
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes", 2));
    answerListing("/sd/gcodes", "keep.nc 15 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 1; }));

    const QString chosen = work.filePath(QStringLiteral("keep-copy.nc"));
    // Replaces the save dialog. The lambda holds chosen by reference, so it is valid only within
    // this test body.
    page->setSaveFileChooser([&](const QString &) { return chosen; });
    selectRow(QStringLiteral("keep.nc"));
    // The page is never shown in this test, so isVisible would be false. isVisibleTo asks whether
    // the button would appear if the storage page were shown.
    ASSERT_TRUE(button("btnBrdrDownload")->isVisibleTo(storage));
    button("btnBrdrDownload")->click();
    ASSERT_TRUE(waitUntil([&] {
        return shown.contains(QStringLiteral("The file has been successfully downloaded!"));
    }, 20000)) << shown.join('|').toStdString();
    QFile copy(chosen);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);

    uploadPick = work.filePath(QStringLiteral("up.nc"));
    {
        // The inner block closes the file and flushes its 10 bytes before the upload reads it.
        QFile up(uploadPick);
        ASSERT_TRUE(up.open(QIODevice::WriteOnly));
        up.write("G21\nG0 X0\n");
    }
    // Taken before the click, so the refresh after the upload can be told from earlier listings.
    const int listings = linesStartingWith("ls -e -s /sd/gcodes");
    button("pushButton_Upload")->click();
    ASSERT_TRUE(waitUntil([&] { return machine.hasFile(QStringLiteral("/sd/gcodes/up.nc")); }, 20000))
        << shown.join('|').toStdString();
    // The page is done with the upload once it asks for the folder again.
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes", listings + 1));
    answerListing("/sd/gcodes", "keep.nc 15 20240102030405\r\nup.nc 10 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 2; }));

    // A rename stays in the folder: a name with "/" sends nothing, a plain one an mv.
    selectRow(QStringLiteral("keep.nc"));
    folderName = QStringLiteral("../../etc/keep.nc");
    button("btnBrdrRename")->click();
    EXPECT_EQ(linesStartingWith("mv"), 0);
    folderName = QStringLiteral("kept part.nc");
    button("btnBrdrRename")->click();
    // Only the source path is matched; the new name with its space lies beyond the prefix.
    EXPECT_TRUE(waitForLine("mv /sd/gcodes/keep.nc"));

    // A name that climbs out of the folder is refused before anything is sent.
    folderName = QStringLiteral("../escape");
    button("btnBrdrNewFolder")->click();
    EXPECT_EQ(linesStartingWith("mkdir"), 0);
    folderName = QStringLiteral("jobs");
    button("btnBrdrNewFolder")->click();
    EXPECT_TRUE(waitForLine("mkdir /sd/gcodes/jobs"));
}

// The page with a listing in English and Chinese, written to $FENRIK_SHOTS_DIR when set.
TEST_F(FileStorageMachineTest, ScreensInBothLanguages)
{
    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "FENRIK_SHOTS_DIR is not set";
    // Unlike the other file storage tests, this one shows the page, so that it is laid out for the
    // pictures.
    page->show();
    page->setCurrentPage(ControlWidget::PageFileStorage);
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes"));
    storage->sltNavigateToPath(QStringLiteral("/gcodes/jobs"));
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes/jobs"));
    // Closes the root request that was still open when the page moved on; its rows do not matter
    // any more.
    answerListing("/sd/gcodes", "");
    answerListing("/sd/gcodes/jobs", "bracket.nc 184320 20240102030405\r\nlid.nc 1536 20240301121500\r\n"
                                     "old/ 0 20231224080000\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 3; }));
    selectRow(QStringLiteral("lid.nc"));
    QApplication::processEvents();
    EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/file_storage_en.png")));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    // Installing a translator posts language change events; they must be delivered before the
    // grab, or the picture would still be in English.
    QApplication::processEvents();
    EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/file_storage_zh_CN.png")));
    // Later tests compare English texts, so the translator must not stay installed.
    QCoreApplication::removeTranslator(&translator);
}

// Parameter Settings on the same connected page: Apply sends key-ordered, escaped commands and
// sends nothing for values the rows cannot hold.
TEST_F(FileStorageMachineTest, ParameterApplySendsOnlyWhatTheRowsCanHold)
{
    const QString path = work.filePath(QStringLiteral("config.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([
        {"type": "numeric", "title": "Backlash", "section": "Basic", "key": "motion.backlash", "default": 0.5},
        {"type": "numeric", "title": "Feed", "section": "Basic", "key": "motion.feed", "default": 100},
        {"type": "string", "title": "Name", "section": "Basic", "key": "wifi.machine_name", "default": ""},
        {"type": "options", "title": "Probe", "section": "Advanced", "key": "probe.mode", "default": "Slow",
         "options": ["Slow", "Fast"]}
    ])");
    // Closing flushes the JSON, so the settings page built next reads the whole file.
    file.close();
    ControlParameterSettings settings(nullptr, path);
    settings.setMachineController(page->machineController());
    settings.setCommandGap(0);
    QStringList told;
    settings.setInform([&](const QString &, const QString &text) { told << text; });
    QSignalSpy finished(&settings, &ControlParameterSettings::applyFinished);
    // The signals are emitted directly in place of user edits. This bypasses the row's own input
    // handling, so values it might never produce still reach Apply.
    emit settings.row(QStringLiteral("wifi.machine_name"))
        ->valueChanged(QStringLiteral("wifi.machine_name"), QStringLiteral("Bench mill"));
    // Not a number, so this numeric row's value must be refused.
    emit settings.row(QStringLiteral("motion.feed"))
        ->valueChanged(QStringLiteral("motion.feed"), QStringLiteral("fast"));
    emit settings.row(QStringLiteral("motion.backlash"))
        ->valueChanged(QStringLiteral("motion.backlash"), QStringLiteral("0.25"));
    // Neither "Slow" nor "Fast", so it must be refused; the text after the semicolon must not
    // reach the machine.
    emit settings.row(QStringLiteral("probe.mode"))
        ->valueChanged(QStringLiteral("probe.mode"), QStringLiteral("Turbo; reset"));
    auto *apply = settings.findChild<QPushButton *>(QStringLiteral("btnTxtMainApply"));
    ASSERT_TRUE(apply && apply->isEnabled());
    apply->click();
    // Apply may finish during the click. The count is checked first because wait would otherwise
    // sit out its time for a second signal.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(fenrik::test::guardMs(5000)));
    // Of four edits, two are sent: the backlash and the machine name.
    EXPECT_EQ(finished.first().at(0).toInt(), 2);
    // This key sorts last, so once it has arrived the commands sent before it have too.
    ASSERT_TRUE(waitForLine("config-set sd wifi.machine_name"));
    QList<QByteArray> sets;
    for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
        if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND)
            && frame.payload.startsWith("config-set"))
            sets << frame.payload;
    }
    ASSERT_EQ(sets.size(), 2);
    // The backlash was edited after the name but goes first, because commands follow key order.
    EXPECT_EQ(sets.at(0).toStdString(), "config-set sd motion.backlash 0.25");
    // The space in "Bench mill" travels as byte 1. The hex escape ends before "m", which is not a
    // hex digit.
    EXPECT_EQ(sets.at(1).toStdString(), "config-set sd wifi.machine_name Bench\x01mill");
    // Both refused keys are named in a single message.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("motion.feed")));
    EXPECT_TRUE(told.first().contains(QStringLiteral("probe.mode")));

    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    // The checks above have already run, so the test returns here rather than being marked as
    // skipped.
    if (shots.isEmpty())
        return;
    settings.resize(900, 420);
    settings.show();
    QApplication::processEvents();
    EXPECT_TRUE(settings.grab().save(shots + QStringLiteral("/parameters_en.png")));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    QApplication::processEvents();
    EXPECT_TRUE(settings.grab().save(shots + QStringLiteral("/parameters_zh_CN.png")));
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(FileStorageMachineTest, PreviewShowsAMachinePictureAndLeavesNoCopy)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    machine.addFile(QStringLiteral("/sd/gcodes/shot.jpg"), jpeg);
    page->setCurrentPage(ControlWidget::PageFileStorage);
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes"));
    // The size comes from the encoded data, since it depends on the JPEG encoder.
    answerListing("/sd/gcodes", "shot.jpg " + QByteArray::number(jpeg.size()) + " 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 1; }));
    selectRow(QStringLiteral("shot.jpg"));
    ASSERT_TRUE(button("btnBrdrPreview")->isVisibleTo(storage));
    button("btnBrdrPreview")->click();
    ASSERT_TRUE(storage->imagePreview());
    // The dialog opens at once, but its picture arrives only after the download. The pointer is
    // tested again on each pass in case the dialog has gone.
    ASSERT_TRUE(waitUntil([&] { return storage->imagePreview() && !storage->imagePreview()->image().isNull(); },
                          20000));
    // Scaled to 60 % of the screen, keeping its shape.
    const QSize limit = QGuiApplication::primaryScreen()->availableGeometry().size() * 0.6;
    // With 1920x1080 available the limit is 1152x648; the height is the tighter bound at a factor
    // of 1.35, which gives 864x648.
    EXPECT_EQ(storage->imagePreview()->image().size(), QSize(640, 480).scaled(limit, Qt::KeepAspectRatio));
    // The download passes through a cache folder, and no file may remain there once the picture is
    // loaded.
    EXPECT_FALSE(QFile::exists(ImagePreviewDlg::cacheRoot() + QStringLiteral("/shot.jpg")));
}

// A time-lapse video opens in the player, which fetches it from the open connection's host.
TEST_F(FileStorageMachineTest, PreviewPlaysATimelapseVideoFromTheConnectedMachine)
{
    page->setCurrentPage(ControlWidget::PageFileStorage);
    ASSERT_TRUE(waitForLine("ls -e -s /sd/gcodes"));
    // The clip exists only in the listing. The test covers the player's window and host, not
    // playback.
    answerListing("/sd/gcodes", "clip.avi 2048 20240102030405\r\n");
    ASSERT_TRUE(waitUntil([&] { return storage->model()->rowCount() == 1; }));
    selectRow(QStringLiteral("clip.avi"));
    ASSERT_TRUE(button("btnBrdrPreview")->isVisibleTo(storage));
    button("btnBrdrPreview")->click();
    TimelapsePreviewDlg *player = storage->timelapsePreview();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->windowTitle(), QStringLiteral("clip.avi"));
    EXPECT_TRUE(player->isVisible());
    // The host is filled in after the player opens, hence the wait; it must equal the address
    // given at connect.
    ASSERT_TRUE(waitUntil([&] { return player->host() == QStringLiteral("127.0.0.1"); }));
    // A second preview reuses the open player.
    button("btnBrdrPreview")->click();
    EXPECT_EQ(storage->timelapsePreview(), player);
    // Closing hides the player but deletes it only later, so the pointer is still valid for the
    // next check.
    player->close();
    EXPECT_FALSE(player->isVisible());
    // Deleted on close, as the page's next preview expects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deferred deletes are not run by plain test code, so they were flushed explicitly. From here
    // player dangles, and the page must report no player.
    EXPECT_EQ(storage->timelapsePreview(), nullptr);
}
