/*
 * Runs the folder listing, the guarded replace and the staged write against real files in
 * temporary folders. The listing tests compare whole lists, so order and path form are checked
 * along with membership. The replace and staging tests share contentOf and writeText, and keep a
 * file named outside that a link points to. Its unchanged text shows that nothing was written
 * through the link.
 */
#include <platform/FileUtil.h>

#include <support/QtPrinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CollectFolderFiles : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return m_dir.path() + "/" + relative; }

    // Creates the missing parent folders and a one-byte file. It returns void because the ASSERT
    // macros need that; a failure here leaves this helper but not the calling test.
    void touch(const QString &relative) const
    {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QTemporaryDir m_dir;
};

// Files and folders are sorted together at each level, and a folder's content takes the folder's
// place. B2 comes after b.txt because '.' sorts before '2', so B2/y.txt and B2/z/deep.txt stand
// between b.txt and c.txt. A case-sensitive sort would move D.txt ahead of a.txt.
TEST_F(CollectFolderFiles, SortsNamesIgnoringCaseAndExpandsFoldersInPlace)
{
    touch("b.txt");
    touch("A/x.bin");
    touch("c.txt");
    touch("a.txt");
    touch("B2/z/deep.txt");
    touch("B2/y.txt");
    touch("D.txt");

    const QString root = m_dir.path();
    EXPECT_EQ(collectFolderFiles(root),
              (QStringList{root + "/A/x.bin", root + "/a.txt", root + "/b.txt", root + "/B2/y.txt",
                           root + "/B2/z/deep.txt", root + "/c.txt", root + "/D.txt"}));
}

TEST_F(CollectFolderFiles, LeavesOutHiddenFilesAndFolders)
{
    touch(".hidden");
    // The file's own name is not hidden; it is left out because the folder above it is.
    touch(".cache/inside.txt");
    touch("sub/.also-hidden");
    touch("sub/shown.txt");

    EXPECT_EQ(collectFolderFiles(m_dir.path()), QStringList{path("sub/shown.txt")});
}

TEST_F(CollectFolderFiles, EmptyFoldersGiveNothing)
{
    EXPECT_TRUE(collectFolderFiles(m_dir.path()).isEmpty());
    ASSERT_TRUE(QDir().mkpath(path("one/two")));
    ASSERT_TRUE(QDir().mkpath(path("three")));
    // Folders are not entries of their own, so a tree of empty folders gives the same empty list
    // as an empty root.
    EXPECT_TRUE(collectFolderFiles(m_dir.path()).isEmpty());
}

TEST_F(CollectFolderFiles, MissingFolderGivesEmptyList)
{
    // The returned list does not tell a missing folder from an empty one.
    EXPECT_TRUE(collectFolderFiles(path("not-there")).isEmpty());
}

TEST_F(CollectFolderFiles, RelativeFolderGivesRelativePaths)
{
    touch("rel/sub/f.txt");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QStringList files = collectFolderFiles("rel");
    // Goes back before the check and before m_dir is removed. The result keeps the prefix as it
    // was passed in, rel/, and is not made absolute.
    QDir::setCurrent(previous);
    EXPECT_EQ(files, QStringList{"rel/sub/f.txt"});
}

#ifdef Q_OS_UNIX
TEST_F(CollectFolderFiles, LinkBackToAnAncestorDoesNotRecurseForever)
{
    touch("top/f.txt");
    // The link top/loop leads back to top. Following it would list f.txt again as loop/f.txt,
    // loop/loop/f.txt and so on; the expected list holds it once.
    ASSERT_TRUE(QFile::link(path("top"), path("top/loop")));

    const QStringList files = collectFolderFiles(path("top"));
    EXPECT_EQ(files, QStringList{path("top/f.txt")});
}
#endif

// One kind of entry at the target and the outcome it must give. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct ReplaceCase
{
    const char *name;
    // Puts something at `target`; `outside` is a regular file elsewhere.
    bool (*plant)(const QString &target, const QString &outside);
    bool replaced;
};

// Opens through links, so for a link it gives the text of the file linked to. The marker keeps a
// file that cannot be opened apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

class ReplaceRegularFile : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceRegularFile, ReplacesOnlyARegularFileOrNothing)
{
    const ReplaceCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    const QString outside = dir.filePath("outside");
    const QString source = dir.filePath("source");
    ASSERT_TRUE(writeText(outside, "outside"));
    ASSERT_TRUE(writeText(source, "new"));
    ASSERT_TRUE(c.plant(target, outside));
    // Taken after planting, so a refused replace can be shown to have left the same kind of entry:
    // a link is still a link, a folder still a folder.
    const FileEntry before = fileEntryAt(target);

    QString error;
    EXPECT_EQ(replaceRegularFile(source, target, &error), c.replaced) << error.toStdString();
    // Checked for both outcomes, since writing through a link would change this file whatever the
    // function returned.
    EXPECT_EQ(contentOf(outside), QByteArray("outside"));
    if (c.replaced) {
        EXPECT_EQ(fileEntryAt(target), FileEntry::RegularFile);
        EXPECT_EQ(contentOf(target), QByteArray("new"));
        // Success consumes the source, while a refusal below leaves it whole, so the caller still
        // holds the new content.
        EXPECT_EQ(fileEntryAt(source), FileEntry::Missing);
    } else {
        EXPECT_EQ(fileEntryAt(target), before);
        EXPECT_EQ(contentOf(source), QByteArray("new"));
        EXPECT_FALSE(error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReplaceRegularFile,
    ::testing::Values(
        ReplaceCase{"Nothing", [](const QString &, const QString &) { return true; }, true},
        ReplaceCase{"RegularFile",
                    [](const QString &target, const QString &) { return writeText(target, "old"); },
                    true},
        ReplaceCase{"LinkToAFile",
                    [](const QString &target, const QString &outside) {
                        return QFile::link(outside, target);
                    },
                    false},
        ReplaceCase{"LinkToNowhere",
                    [](const QString &target, const QString &outside) {
                        // A dangling link. A check that followed it would find nothing there and
                        // take the target for free, yet the entry must count as a link and be
                        // refused.
                        return QFile::link(outside + ".gone", target);
                    },
                    false},
        ReplaceCase{"Folder",
                    [](const QString &target, const QString &) { return QDir().mkdir(target); },
                    false}),
    [](const ::testing::TestParamInfo<ReplaceCase> &param) { return param.param.name; });

} // namespace

namespace {

// A staged file touches nothing at its destination until placed, is private to its owner, and
// is gone again when dropped, placed over a link, or never written.
TEST(StagedFile, ReplacesTheFileOnlyWhenPlaced)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("program.nc");
    ASSERT_TRUE(writeText(target, "old"));
    {
        // The inner scope ends without place(), so the destructor has to remove the staged file.
        StagedFile staged;
        QString error;
        ASSERT_TRUE(staged.write(target, "new program", 11, &error)) << error.toStdString();
        EXPECT_EQ(contentOf(target), QByteArray("old"));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        // The staged file lies in the target's own folder under a name the test does not know,
        // hence the count of two and the loop that skips program.nc.
        ASSERT_EQ(files.size(), 2);
        for (const QString &name : files)
            if (name != QLatin1String("program.nc"))
                EXPECT_EQ(QFileInfo(dir.filePath(name)).permissions() &
                              (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
                          QFileDevice::Permissions{});
    }
    EXPECT_EQ(contentOf(target), QByteArray("old")) << "dropped unplaced";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"program.nc"});

    StagedFile staged;
    ASSERT_TRUE(staged.write(target, "new program", 11));
    QString error;
    ASSERT_TRUE(staged.place(&error)) << error.toStdString();
    EXPECT_EQ(contentOf(target), QByteArray("new program"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"program.nc"});
    // A successful place() uses up the staged content, so a second call has nothing to move and
    // fails.
    EXPECT_FALSE(staged.place(&error)) << "placed twice";

    const QString outside = dir.filePath("outside");
    const QString linked = dir.filePath("linked.nc");
    ASSERT_TRUE(writeText(outside, "outside"));
    ASSERT_TRUE(QFile::link(outside, linked));
    StagedFile overLink;
    // Staging beside a link works; the refusal comes from place().
    ASSERT_TRUE(overLink.write(linked, "new", 3));
    EXPECT_FALSE(overLink.place(&error));
    EXPECT_EQ(contentOf(outside), QByteArray("outside"));
    // overLink is still in scope here, so it was the failed place() and not the destructor that
    // removed the staged file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System),
              QStringList({"linked.nc", "outside", "program.nc"}));

    StagedFile nowhere;
    // The missing parent folder is not created; write() fails and fills in the error.
    EXPECT_FALSE(nowhere.write(dir.filePath("missing/program.nc"), "x", 1, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
