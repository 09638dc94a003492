/*
 * Checks how the file page turns the machine's text listing into table rows, and what it refuses
 * to do. Most cases follow one path: parseListing() splits a reply into rows of fields, then
 * makeItem() joins a row to its folder and works out name, path, size, time and kind. The others
 * cover names going the opposite way, to the machine or into the preview cache, and a page that
 * has no machine.
 */
#include <maintenance/ControlFileStorage.h>
#include <maintenance/FileSystemModel.h>
#include <maintenance/ImagePreviewDlg.h>

#include <gtest/gtest.h>

TEST(ControlFileStorage, ListsOneRowFromTheMachineReply)
{
    // Of five lines only file.nc gives a row: the echoed command, the blank line, the .lz/ folder
    // and the line with two fields are all left out.
    const QString reply = QStringLiteral("ls -e -s /sd/gcodes\r\n\r\n.lz/ 0 20240102030405\r\n"
                                         "file.nc 1536 20240102030405\r\nbroken 12\r\n");
    const auto rows = ControlFileStorage::parseListing(reply);
    ASSERT_EQ(rows.size(), 1u);
    const FileItem item = ControlFileStorage::makeItem(QStringLiteral("/sd/gcodes/"), rows.front());
    EXPECT_EQ(item.name.toStdString(), "file.nc");
    EXPECT_EQ(item.path.toStdString(), "/sd/gcodes/file.nc");
    // 1536 / 1024 = 1.5, shown with two decimals.
    EXPECT_EQ(item.sizeText.toStdString(), "1.50 KB");
    EXPECT_EQ(item.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(),
              "2024-01-02 03:04:05");
    EXPECT_EQ(item.type, GCode);
    EXPECT_EQ(ControlFileStorage::listingFolder(reply).toStdString(), "/sd/gcodes/");
    // Without the echoed command the reply does not tell its folder, so the result is empty.
    EXPECT_TRUE(ControlFileStorage::listingFolder(QStringLiteral("a.nc 1 2\r\n")).isEmpty());
}

TEST(ControlFileStorage, KeepsOnlyTheTwoCompanionFoldersOut)
{
    // Only a folder named exactly .md5/ is dropped here. A file ending in .lz and a folder ending
    // in .md5 stay, which puts sub/ at index 2.
    const auto rows = ControlFileStorage::parseListing(
        QStringLiteral("x.lz 10 20240102030405\r\nbackup.md5/ 0 x\r\n.md5/ 0 x\r\nsub/ 0 x\r\n"));
    ASSERT_EQ(rows.size(), 3u);
    const FileItem folder = ControlFileStorage::makeItem(QStringLiteral("/sd/gcodes/"), rows.at(2));
    EXPECT_EQ(folder.type, Directory);
    EXPECT_EQ(folder.name.toStdString(), "sub");
    EXPECT_EQ(folder.path.toStdString(), "/sd/gcodes/sub/");
}

// The machine sends blanks and "?*!~" in its byte form: the user reads the plain name, while
// the path keeps the form the machine's commands take.
TEST(ControlFileStorage, ShowsNamesTheMachineSendsInByteForm)
{
    // \x01 stands for a blank and \x02 to \x05 for ?, *, ! and ~ in that order. The UTF-8 letters
    // must come through unchanged, and a folder loses its closing slash in the name but not in the
    // path.
    const std::pair<const char *, const char *> cases[] = {
        {"my\x01part.nc", "my part.nc"},
        {"v1.2\x01[rough]\x01(2).nc", "v1.2 [rough] (2).nc"},
        {"what\x02\x03\x04\x05.nc", "what?*!~.nc"},
        {"Fr\xc3\xa4se\x01\xe8\xaf\x95.nc", "Fr\xc3\xa4se \xe8\xaf\x95.nc"},
        {"old\x01jobs/", "old jobs"}};
    for (const auto &c : cases) {
        const auto rows = ControlFileStorage::parseListing(
            QStringLiteral("ls -e -s /sd/gcodes\r\n") + QString::fromUtf8(c.first)
            + QStringLiteral(" 12 20240102030405\r\n"));
        ASSERT_EQ(rows.size(), 1u) << c.second;
        const FileItem item = ControlFileStorage::makeItem(QStringLiteral("/sd/gcodes/"), rows.front());
        EXPECT_EQ(item.name, QString::fromUtf8(c.second));
        EXPECT_EQ(item.path, QStringLiteral("/sd/gcodes/") + QString::fromUtf8(c.first));
    }
}

TEST(ControlFileStorage, FormatsSizesTimesAndKinds)
{
    // Units change at 1024, so 1023 stays in bytes, and a negative size is printed as it is. The
    // qint64 is needed because 3 << 30 does not fit an int.
    const std::pair<qint64, const char *> sizes[] = {
        {1023, "1023 B"}, {1024, "1.00 KB"}, {1048576, "1.00 MB"}, {0, "0 B"},
        {-5, "-5 B"}, {qint64(3) << 30, "3.00 GB"}};
    for (const auto &size : sizes)
        EXPECT_EQ(ControlFileStorage::formatSize(size.first).toStdString(), size.second);
    EXPECT_EQ(ControlFileStorage::formatTime(QStringLiteral("20240102")).toStdString(), "20240102");
    // A size that is no number becomes 0 and a date without a time gives no valid time, yet the
    // row still makes an item.
    const FileItem dateOnly = ControlFileStorage::makeItem(
        QStringLiteral("/sd/gcodes/"), {QStringLiteral("a.NC"), QStringLiteral("zz"), QStringLiteral("20240102")});
    EXPECT_FALSE(dateOnly.modified.isValid());
    EXPECT_EQ(dateOnly.size, 0);
    EXPECT_EQ(dateOnly.type, GCode);
    const std::pair<const char *, int> kinds[] = {
        {"p.JPG", Image}, {"v.avi", Video}, {"n.txt", Other}, {"noext", Other}};
    for (const auto &kind : kinds) {
        const FileItem item = ControlFileStorage::makeItem(
            QStringLiteral("/sd/videos/"),
            {QString::fromLatin1(kind.first), QStringLiteral("1"), QStringLiteral("x")});
        EXPECT_EQ(item.type, kind.second) << kind.first;
    }
}

TEST(ControlFileStorage, RefusesFolderNamesThatLeaveTheFolder)
{
    // Just the exact names "." and ".." are refused for their dots, so "..hidden" passes.
    // Separators, control characters and blank names are refused too.
    for (const char *bad : {"", "  ", ".", "..", "a/b", "../x", "a\\b", "tab\there"})
        EXPECT_FALSE(ControlFileStorage::isAcceptableFolderName(QString::fromLatin1(bad))) << bad;
    for (const char *good : {"jobs", "my jobs", "v1.2", "..hidden"})
        EXPECT_TRUE(ControlFileStorage::isAcceptableFolderName(QString::fromLatin1(good))) << good;
    // The expected text is split into pieces because a hex escape takes every hex digit after it:
    // "\x01b" would be the single character 0x1B.
    EXPECT_EQ(ControlFileStorage::escapeMachineName(QStringLiteral("a b?c*d!e~")).toStdString(),
              "a\x01" "b\x02" "c\x03" "d\x04" "e\x05");
}

TEST(ControlFileStorage, WithoutAMachineShowsWhyAndAsksNothing)
{
    ControlFileStorage page;
    int asked = 0;
    QObject::connect(&page, &ControlFileStorage::requestCmdLsGCodes, [&](const std::string &) { ++asked; });
    page.showVideoFiles();
    // A listing that arrives with no machine connected must not fill the table.
    page.refreshListing("file.nc 1 20240102030405\r\n");
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(page.tableShown());
    EXPECT_EQ(page.statusText().toStdString(), "Connect a machine to view files.");
    EXPECT_EQ(page.model()->rowCount(), 0);
    EXPECT_EQ(page.pathBarPaths().join(',').toStdString(), "/gcodes");
    // A late batch step with no batch running deletes nothing.
    int deletes = 0;
    QObject::connect(&page, &ControlFileStorage::requestCmdDelGCodes,
                     [&](ControlFileStorage::ButtonType, const std::string &) { ++deletes; });
    page.deleteNextSelected();
    EXPECT_EQ(deletes, 0);
}

TEST(ImagePreviewDlg, CachesOnlyAPlainNameInsideItsFolder)
{
    const QString root = ImagePreviewDlg::cacheRoot();
    EXPECT_EQ(ImagePreviewDlg::cachePathFor(QStringLiteral("/sd/videos/shot.jpg")), root + "/shot.jpg");
    // Only the last component counts, so climbing names land inside the folder.
    EXPECT_EQ(ImagePreviewDlg::cachePathFor(QStringLiteral("/sd/videos/../../x.jpg")), root + "/x.jpg");
    EXPECT_EQ(ImagePreviewDlg::cachePathFor(QStringLiteral("/sd/videos/my\x01shot.jpg")),
              root + "/my shot.jpg");
    // The last component is "..", ".", empty or holds a backslash, which Windows reads as a
    // separator. An empty path means there is no place to cache the file.
    for (const char *bad : {"/sd/videos/..", "/sd/videos/.", "/sd/videos/", "/sd/videos/a\\..\\..\\x"})
        EXPECT_TRUE(ImagePreviewDlg::cachePathFor(QString::fromLatin1(bad)).isEmpty()) << bad;
}
