/*
 * Checks the text form of a list of four-component points and the rules for writing it to disk.
 * Each file test works in its own temporary folder, which is removed when the test ends, and
 * compares raw bytes, so spacing and line ends count too. The locale test formats in memory and
 * changes process-wide state that it must put back.
 */
#include <toolpath/heightmap/internal/PointListFile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <filesystem>
#include <string>

namespace {

// A file that can't be opened gives a marker text, so it can't pass for an empty file in a
// comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(PointListFile, CountLineThenFixedRecordsForTheOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    ASSERT_TRUE(fbvh::writePointListFile(folder, "points.txt", {{1, 2, 3, 4}, {0.5f, 0, -1, 0}}));
    const QString path = dir.filePath("points.txt");
    EXPECT_EQ(fileBytes(path), QByteArray("2\n1.000000 2.000000 3.000000 4.000000\n"
                                          "0.500000 0.000000 -1.000000 0.000000\n"));
    const QFileDevice::Permissions mode = QFile::permissions(path);
    EXPECT_TRUE(mode & QFileDevice::ReadOwner);
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                         QFileDevice::WriteGroup | QFileDevice::WriteOther));

    // A second write replaces the first; no records give the count alone.
    ASSERT_TRUE(fbvh::writePointListFile(folder, "points.txt", {}));
    EXPECT_EQ(fileBytes(path), QByteArray("0\n"));
}

TEST(PointListFile, DecimalPointInEveryLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the buffer it returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string text = fbvh::pointListText({{1.5f, 0, 0, 0}});
    // Restored before the check, and in this order: setting the global C++ locale also resets the
    // C locale, so the saved one must come last.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, "1\n1.500000 0.000000 0.000000 0.000000\n");
}

// Only a plain name inside an existing folder is written; nothing is created otherwise.
TEST(PointListFile, RefusesNamesOutsideTheFolderAndMissingFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // Writing from one level down puts "../escape.txt" inside the temporary folder, where the test
    // can look for it.
    QDir(dir.path()).mkdir("inner");
    const std::filesystem::path inner = folder / "inner";
    for (const char *name : {"", ".", "..", "../escape.txt", "sub/x.txt", "/tmp/x.txt"})
        EXPECT_FALSE(fbvh::writePointListFile(inner, name, {{1, 2, 3, 4}})) << name;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.txt")));
    EXPECT_FALSE(fbvh::writePointListFile(folder / "no" / "such", "p.txt", {{1, 2, 3, 4}}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
    EXPECT_FALSE(fbvh::writePointListFile({}, "p.txt", {{1, 2, 3, 4}}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST(PointListFile, LeavesALinkAtTheNameAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("target.txt");
    {
        // The inner scope closes the file, so "keep" is on disk before the link is tried.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.txt")));
    EXPECT_FALSE(fbvh::writePointListFile(dir.path().toStdString(), "link.txt", {{1, 2, 3, 4}}));
    // Writing through the link would change these bytes; replacing the link would keep them but
    // fail the next check.
    EXPECT_EQ(fileBytes(target), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
}

} // namespace
