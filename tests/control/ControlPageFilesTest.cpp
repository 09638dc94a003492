// Files from the machine's card: downloads, the file it runs, and the names it takes.
#include "ControlPageMachineFixture.h"

#include <machine/FileSystemNetworkManager.h>

#include <QTest>

namespace controlpagetest {

// Any download but the machine settings the connection reads.
bool sentDownload(const FakeMachine &machine)
{
    const QList<FakeMachine::Frame> frames = machine.receivedFrames();
    return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
        // The check goes by the end of the path alone: a config.txt from any folder is left out,
        // so a test that relies on this must ask for a file of another name.
        return frame.payload.startsWith("download ") && !frame.payload.endsWith("/config.txt");
    });
}

// Byte 1 stands for a blank in names on the card. The request keeps the machine's form, while the
// mirror path and the job path carry a real blank. The 0 in the request means open after the
// download; the save tests pass 1.
TEST_F(ControlPageMachineTest, SelectDownloadsAnEscapedNameIntoTheMirrorAndOpensIt)
{
    const QByteArray content = program(40);
    machine.addFile(QStringLiteral("/sd/gcodes/sub/my\x01part.nc"), content);
    ASSERT_TRUE(connectWifi());
    page->sltHandleDownloadRequest(0, "/sd/gcodes/sub/my\x01part.nc");
    ASSERT_TRUE(waitUntil([&] { return shown.contains(QStringLiteral("Select file has been loaded!")); },
                          20000))
        << shown.join('|').toStdString();
    const QString local = appData.appDataDir() + QStringLiteral("/GCodes/sub/my part.nc");
    EXPECT_EQ(page->downloadTarget(), local);
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/sub/my part.nc"));
}

TEST_F(ControlPageMachineTest, SavedVideoGoesToTheChosenFileUserOnlyAndLeavesNoMirrorCopy)
{
    const QByteArray content(20000, 'v');
    machine.addFile(QStringLiteral("/sd/videos/clip.mp4"), content);
    ASSERT_TRUE(connectWifi());
    const QString chosen = work.filePath(QStringLiteral("saved.mp4"));
    QString suggested;
    // Takes the place of asking the user: what it returns is the target, and an empty string means
    // cancelled, as the next test uses it.
    page->setSaveFileChooser([&](const QString &offer) {
        suggested = offer;
        return chosen;
    });
    page->sltHandleDownloadRequest(1, "/sd/videos/clip.mp4");
    ASSERT_TRUE(waitUntil([&] {
        return shown.contains(QStringLiteral("The file has been successfully downloaded!"));
    }, 20000)) << shown.join('|').toStdString();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/clip.mp4")));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // With the save done, no second copy may stay in the mirror; a save that fails keeps it, as a
    // later test checks.
    EXPECT_FALSE(QFile::exists(appData.appDataDir() + QStringLiteral("/Videos/clip.mp4")));
}

TEST_F(ControlPageMachineTest, CancelledOrUnsafeDownloadsSendNothing)
{
    machine.addFile(QStringLiteral("/sd/gcodes/a.nc"), program(5));
    ASSERT_TRUE(connectWifi());
    page->setSaveFileChooser([](const QString &) { return QString(); });
    page->sltHandleDownloadRequest(1, "/sd/gcodes/a.nc");
    // Checked without a wait: the chooser is asked within the call, so the outcome is known when
    // it returns.
    EXPECT_TRUE(shown.contains(QStringLiteral("Cancel the DownLoad Option!")));
    // Names from the machine never lead out of the mirror folders.
    for (const char *path : {"/sd/gcodes/../../../.bashrc", "/sd/gcodes/sub/../../x.nc", "/etc/passwd",
                             "/sd/gcodes/", "/sd/gcodes/a\\..\\b.nc"}) {
        // Cleared for each path, or the message of the one before would pass for this one. The
        // list covers steps up from the root and from a subfolder, a path outside the card, a
        // folder without a file name, and backslashes as separators.
        shown.clear();
        page->sltHandleDownloadRequest(0, path);
        EXPECT_TRUE(shown.contains(QStringLiteral("Download Failed"))) << path;
    }
    // Lets events already queued run, so that a download started late would show in the frames.
    QTest::qWait(0);
    EXPECT_FALSE(sentDownload(machine));
    EXPECT_FALSE(QFile::exists(appData.root() + QStringLiteral("/.bashrc")));
}

TEST_F(ControlPageMachineTest, RunningFileReplyLoadsAMatchingMirrorCopyWithoutDownloading)
{
    const QByteArray content = program(30);
    const QString local = appData.writeFile(QStringLiteral("GCodes/deep/my job.nc"), content);
    const QString md5 = FileTransferManager::fileMd5(local);
    ASSERT_TRUE(connectWifi());
    // The one shown; a prompt closed before may wait for its deletion.
    auto prompt = [&]() -> MyMessageBox * {
        for (MyMessageBox *box : page->findChildren<MyMessageBox *>(QStringLiteral("machinePrompt")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    auto confirm = [&] {
        MyMessageBox *box = prompt();
        QAbstractButton *button = nullptr;
        // Without a visible prompt the list is empty and the result null, so callers assert on it
        // before they click. The empty list is spelled out because both sides of the ?: need a
        // common type.
        for (QAbstractButton *candidate : box ? box->findChildren<QAbstractButton *>() : QList<QAbstractButton *>())
            if (candidate->text() == QLatin1String("Confirm"))
                button = candidate;
        return button;
    };
    // A usable reply is path|md5. No bar, nothing behind it, nothing before it, or nothing at all:
    // each is dropped without a prompt.
    for (const QString &reply : {QStringLiteral("/sd/gcodes/job.nc"), QStringLiteral("/sd/gcodes/job.nc|"),
                                 QStringLiteral("|") + md5, QString()}) {
        page->sltQueryInfoReceived(reply);
        EXPECT_FALSE(prompt()) << reply.toStdString();
    }
    // Names that map to no card file the mirror holds are refused by name, nothing fetched.
    for (const QString &name : {QStringLiteral("/sd/jobs/a.nc"), QStringLiteral("/sd/gcodes/../x.nc"),
                                QStringLiteral("/sd/gcodes/a\ab.nc"), QStringLiteral("/sd/gcodes/\uFFFD.nc")}) {
        shown.clear();
        // The hash is a valid one, so only the name can cause the refusal. The prompt still opens
        // for such a name; the refusal comes after the user confirms.
        page->sltQueryInfoReceived(name + QLatin1Char('|') + md5);
        ASSERT_TRUE(confirm()) << name.toStdString();
        confirm()->click();
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << name.toStdString();
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("The file the machine names ("))) << shown.last().toStdString();
        EXPECT_TRUE(page->loadedProgramPath().isEmpty());
    }
    // The machine's byte form of the blank: the mirror copy is the panel's program, run from the card.
    page->sltQueryInfoReceived(QStringLiteral("/sd/gcodes/deep/my\x01job.nc|") + md5);
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->text(), QStringLiteral("Do you want to download and open the remote file?"));
    ASSERT_TRUE(confirm());
    confirm()->click();
    // Read right after the click, with no wait: the copy's hash matches, so there is no transfer
    // to wait for.
    EXPECT_EQ(page->loadedProgramPath(), local);
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/deep/my job.nc"));
    QTest::qWait(0);
    EXPECT_FALSE(sentDownload(machine));
}

TEST_F(ControlPageMachineTest, RunningFileReplyDownloadsWhenTheLocalCopyDiffers)
{
    const QByteArray content = program(60);
    machine.addFile(QStringLiteral("/sd/gcodes/job.nc"), content);
    // Same name as on the card but other content. The reply carries the hash of the card's file,
    // so this copy does not match and has to be replaced.
    const QString local = appData.writeFile(QStringLiteral("GCodes/job.nc"), "G0 X1\n");
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    ASSERT_TRUE(connectWifi());
    page->sltQueryInfoReceived(QStringLiteral("/sd/gcodes/job.nc|") + md5);
    auto *box = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
    ASSERT_TRUE(box);
    QAbstractButton *confirm = nullptr;
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
        if (button->text() == QLatin1String("Confirm"))
            confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return shown.contains(QStringLiteral("Select file has been loaded!")); },
                          20000))
        << shown.join('|').toStdString();
    EXPECT_EQ(fileHash(local), QCryptographicHash::hash(content, QCryptographicHash::Md5));
    EXPECT_EQ(CNCStateManager::instance().jobFilePath(), QByteArray("/sd/gcodes/job.nc"));
}

TEST_F(ControlPageMachineTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheMirrorCopy)
{
    const QByteArray content = program(20);
    machine.addFile(QStringLiteral("/sd/gcodes/part.nc"), content);
    ASSERT_TRUE(connectWifi());
    // A folder that is a file: nothing can be written below it.
    const QString blocker = writeProgram(QStringLiteral("blocker"), "x");
    // The path leads below a regular file, so opening it fails whatever rights the test runs with.
    page->setSaveFileChooser([&](const QString &) { return blocker + QStringLiteral("/part.nc"); });
    page->sltHandleDownloadRequest(1, "/sd/gcodes/part.nc");
    ASSERT_TRUE(waitUntil([&] {
        return shown.contains(QStringLiteral("The downloaded file could not be saved there."));
    }, 20000)) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("The file has been successfully downloaded!")));
    EXPECT_EQ(fileHash(appData.appDataDir() + QStringLiteral("/GCodes/part.nc")),
              QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

TEST(ControlPageRemotePath, UnescapesTheMachineForm)
{
    // The literal is split because a hex escape takes in every hex digit that follows: \x01b would
    // be one character of value 0x1b. Bytes 1 to 5 become blank, ?, *, ! and ~ in that order.
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument("/sd/gcodes/a\x01" "b\x02\x03\x04\x05.nc"),
              "/sd/gcodes/a b?*!~.nc");
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument("/sd/\x06plain"), "/sd/\x06plain");
    EXPECT_EQ(FileSystemNetworkManager::unescapeArgument(""), "");
}

TEST(ControlPageRemotePath, FollowsTheMachineRules)
{
    QTemporaryDir dir;
    // The same name is written several times with different sizes; WriteOnly empties the file
    // first, so its length is exactly `size`. The file is closed as the lambda returns, before its
    // size is asked for.
    auto make = [&](const QString &name, int size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    };
    struct Case
    {
        const char *name;
        int size;
        const char *ftype;
        const char *folder;
        const char *remote;
    };
    // A file of 4096 bytes goes as it is, one of 4097 is packed and gains .lz, and an empty ftype
    // rules packing out. update.bin goes to the firmware path unpacked, even at 9000 bytes and for
    // another folder, but update.BIN is an ordinary file. A folder without a closing slash gets
    // one. Blank and ! become bytes 1 and 4, the reverse of the test above.
    const Case cases[] = {
        {"part.nc", 4096, "lz", "/sd/gcodes/", "/sd/gcodes/part.nc"},
        {"part.nc", 4097, "lz", "/sd/gcodes/", "/sd/gcodes/part.nc.lz"},
        {"part.nc", 9000, "", "/sd/gcodes", "/sd/gcodes/part.nc"},
        {"update.bin", 9000, "lz", "/sd/gcodes/sub", "/sd/firmware.bin"},
        {"update.BIN", 100, "lz", "/sd/gcodes/", "/sd/gcodes/update.BIN"},
        {"my part!.nc", 10, "lz", "/sd/gcodes/", "/sd/gcodes/my\x01part\x04.nc"},
    };
    for (const Case &c : cases) {
        const QString path = make(QString::fromUtf8(c.name), c.size);
        const bool packed = ControlWidget::uploadsCompressed(path, QString::fromLatin1(c.ftype));
        EXPECT_EQ(ControlWidget::remoteUploadPath(path, QString::fromLatin1(c.folder), packed)
                      .toStdString(),
                  c.remote)
            << c.name << " " << c.size;
    }
}

TEST(ControlPageFileName, ChecksTheMachineNameRules)
{
    struct Case
    {
        QString name;
        int maxBytes;
        bool refuseHan;
        const char *error;
    };
    // A lone dot counts as no name. With a limit of 48, 49 letters are too long; 59 letters and a
    // closing dot break two rules, and the reasons are joined with "; " in this order. The last
    // two rows hold the same name, which is accepted once refuseHan is off.
    const Case cases[] = {
        {QStringLiteral("."), 48, true, "Enter a file name."},
        {QString(), 48, true, "Enter a file name."},
        {QStringLiteral("part.nc"), 48, true, ""},
        {QStringLiteral("part .nc "), 48, true, "Invalid characters"},
        {QStringLiteral("a|b.nc"), 48, true, "Invalid characters"},
        {QStringLiteral("a\tb.nc"), 48, true, "Invalid characters"},
        {QString(49, QLatin1Char('a')), 48, true, "Name too long"},
        {QString(59, QLatin1Char('a')) + QLatin1Char('.'), 48, true,
         "Invalid characters; Name too long"},
        {QStringLiteral("零件.nc"), 48, true, "Chinese characters not allowed"},
        {QStringLiteral("零件.nc"), 230, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ControlWidget::validateMachineFileName(c.name, c.maxBytes, c.refuseHan).toStdString(),
                  c.error)
            << c.name.toStdString();
}

} // namespace controlpagetest
