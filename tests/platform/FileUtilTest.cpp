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
    EXPECT_TRUE(collectFolderFiles(m_dir.path()).isEmpty());
}

TEST_F(CollectFolderFiles, MissingFolderGivesEmptyList)
{
    EXPECT_TRUE(collectFolderFiles(path("not-there")).isEmpty());
}

TEST_F(CollectFolderFiles, RelativeFolderGivesRelativePaths)
{
    touch("rel/sub/f.txt");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QStringList files = collectFolderFiles("rel");
    QDir::setCurrent(previous);
    EXPECT_EQ(files, QStringList{"rel/sub/f.txt"});
}

#ifdef Q_OS_UNIX
TEST_F(CollectFolderFiles, LinkBackToAnAncestorDoesNotRecurseForever)
{
    touch("top/f.txt");
    ASSERT_TRUE(QFile::link(path("top"), path("top/loop")));

    const QStringList files = collectFolderFiles(path("top"));
    EXPECT_EQ(files, QStringList{path("top/f.txt")});
}
#endif

} // namespace
