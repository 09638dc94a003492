// Where file dialogs open: never the working folder, the remembered folder while it exists,
// and the folder last used for a kind.

#include <platform/DialogFolders.h>

#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a throwaway tree under root with home/Documents on one side and work/parts/bracket.stl on
// the other. HOME points at the first and the current folder is work, so an answer wrongly taken
// from the working folder shows up as a path under work.
class DialogFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Without a user-dirs file in the test's config folder, documents are ~/Documents.
        environment.set("HOME", QFile::encodeName(home()));
        QDir().mkpath(home());
        QDir().mkpath(documents());
        QDir().mkpath(root.filePath("work/parts"));
        QFile file(root.filePath("work/parts/bracket.stl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The working folder is what a dialog given no start would show.
        previousWorkingFolder = QDir::currentPath();
        // From here the relative path parts/bracket.stl names a file that exists, so the relative
        // path case below proves that such a path is refused for being relative and not for being
        // missing.
        QDir::setCurrent(root.filePath("work"));
    }
    // Runs before root is destroyed, so the process does not stay in a folder that is about to be
    // removed.
    void TearDown() override { QDir::setCurrent(previousWorkingFolder); }

    QString home() const { return root.filePath("home"); }
    QString documents() const { return root.filePath("home/Documents"); }

    QTemporaryDir root;
    fenrik::test::TempAppData appData;
    fenrik::test::ScopedEnvironment environment;
    QString previousWorkingFolder;
};

TEST_F(DialogFoldersTest, StartFolderNeverTheWorkingFolder)
{
    // Checks that the HOME set in SetUp took effect. If the platform reported another documents
    // folder, the comparisons with documents() would fail for the wrong reason.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents());
    struct Case
    {
        const char *name;
        QString remembered;
        QString expected;
    };
    // The last case climbs: x.nc, deeper and gone do not exist, so the search goes up to
    // work/parts, the nearest folder still there. A file that exists comes back whole, not cut to
    // its folder.
    const Case cases[] = {
        {"nothing remembered", QString(), documents()},
        {"relative path", QStringLiteral("parts/bracket.stl"), documents()},
        {"remembered file", root.filePath("work/parts/bracket.stl"),
         root.filePath("work/parts/bracket.stl")},
        {"remembered folder", root.filePath("work/parts"), root.filePath("work/parts")},
        {"folder removed since", root.filePath("work/parts/gone/deeper/x.nc"),
         root.filePath("work/parts")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialogFolders::startPath(c.remembered), c.expected) << c.name;

    // With Documents gone too, the fallback moves on to the home folder.
    QDir(documents()).removeRecursively();
    EXPECT_EQ(DialogFolders::startPath(QString()), QDir::homePath()) << "no documents folder";
}

TEST_F(DialogFoldersTest, SaveProposalLiesInTheStartFolder)
{
    EXPECT_EQ(DialogFolders::startFile(QString(), QStringLiteral("part.nc")),
              documents() + QStringLiteral("/part.nc"));
    EXPECT_EQ(DialogFolders::startFile(root.filePath("work/parts"), QStringLiteral("part.nc")),
              root.filePath("work/parts/part.nc"));
    // An absolute proposal keeps its own folder and is not joined to the start folder.
    EXPECT_EQ(DialogFolders::startFile(QString(), root.filePath("work/part.nc")),
              root.filePath("work/part.nc"));
    EXPECT_EQ(DialogFolders::startFile(QString(), root.filePath("gone/part.nc")),
              root.filePath("part.nc"))
        << "a folder removed since: the nearest one still there";
    // When a file was remembered, the proposal lands beside it: bracket.stl gives way to part.nc
    // in work/parts.
    EXPECT_EQ(DialogFolders::startFile(root.filePath("work/parts/bracket.stl"),
                                       QStringLiteral("part.nc")),
              root.filePath("work/parts/part.nc"));
    // Without a proposed name the result is the bare folder, with no trailing slash.
    EXPECT_EQ(DialogFolders::startFile(QString(), QString()), documents());
}

TEST_F(DialogFoldersTest, RemembersTheFolderOfEachKind)
{
    EXPECT_EQ(DialogFolders::startFolderFor(QStringLiteral("toolLibrary")), documents());
    DialogFolders::remember(QStringLiteral("toolLibrary"), root.filePath("work/parts/bracket.stl"));
    // Neither an empty nor a relative path may be stored, so this kind still answers with
    // documents() below.
    DialogFolders::remember(QStringLiteral("program"), QString());
    DialogFolders::remember(QStringLiteral("program"), QStringLiteral("relative.nc"));
    EXPECT_EQ(DialogFolders::startFolderFor(QStringLiteral("toolLibrary")),
              root.filePath("work/parts"))
        << "the folder of the chosen file";
    EXPECT_EQ(DialogFolders::startFolderFor(QStringLiteral("program")), documents())
        << "a cancelled dialog changes nothing";
}

} // namespace
