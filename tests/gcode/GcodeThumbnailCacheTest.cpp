/*
 * Checks the normalisation of thumbnail blocks in G-code files: a path goes in, and the path to
 * load comes back, either the user's own file or a corrected copy in the cache folder. Each test
 * sets up its own TempAppData, writes a program below its root, calls normalizeThumbnailBlock and
 * compares the bytes of the source and, where one is made, of the copy. The table-driven cases
 * cover the text rules, and the single tests cover damaged blocks, permissions, reuse of a copy
 * and failures.
 */
#include <gcode/reader/internal/GcodeThumbnailCache.h>

#include "support/FileModes.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempAppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

using fenrik::test::LogCapture;
using fenrik::test::TempAppData;

// A file that cannot be opened reads as empty, so a comparison with non-empty content fails
// instead of passing unnoticed.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the local QFile goes out of scope, so the bytes are flushed before the
// caller hands the path on.
QString writeProgram(const TempAppData &home, const QString &name, const QByteArray &content)
{
    const QString path = home.root() + QStringLiteral("/user/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Has to stay above kBlocks: block() reads it while that table is being initialised, and objects
// in one source file are initialised in order of definition.
const QByteArray kBareProgram = "G90 G21\nG1 X1 Y1\nM02\n";

struct BlockCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold no blanks or
    // punctuation.
    const char *name;
    QByteArray content;
    // Empty: the user's file is loaded as it is.
    QByteArray normalised;
};

class ThumbnailBlock : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(ThumbnailBlock, IsLoadedInNormalForm)
{
    const BlockCase &c = GetParam();
    TempAppData home;
    const QString path = writeProgram(home, QStringLiteral("part.nc"), c.content);
    QString loadPath;
    ASSERT_TRUE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &loadPath));
    // The user's file is never written.
    EXPECT_EQ(readAll(path), c.content);
    // With nothing to correct, the source path itself comes back and not even the cache folder is
    // made.
    if (c.normalised.isEmpty()) {
        EXPECT_EQ(loadPath, path);
        EXPECT_FALSE(QDir(GcodeThumbnailCache::copyFolder()).exists());
    } else {
        EXPECT_NE(loadPath, path);
        EXPECT_TRUE(loadPath.startsWith(GcodeThumbnailCache::copyFolder()));
        EXPECT_TRUE(loadPath.endsWith(QStringLiteral(".nc")));
        EXPECT_EQ(readAll(loadPath), c.normalised);
    }
}

// The lines must bring their own line ends, since eol is added after the two markers only.
QByteArray block(const QByteArray &lines, const QByteArray &eol = "\n")
{
    return kBareProgram + ";(thumbnail_image_begin)" + eol + lines + ";(thumbnail_image_end)" + eol;
}

// The limit of 100 does not count the leading semicolon: 250 characters become lines of 100, 100
// and 50, and 101 become 100 and 1. Empty lines after the end marker leave a block valid, while
// code after it means the text is left alone, even a line without a semicolon.
const BlockCase kBlocks[] = {
    {"NoBlock", kBareProgram, {}},
    {"EndMarkerFollowedByCode",
     kBareProgram + ";(thumbnail_image_begin)\nabc\n;(thumbnail_image_end)\nG0 X0\n",
     {}},
    {"NormalBlockWithTrailingEmptyLines",
     block(";" + QByteArray(100, 'a') + "\n") + "\n\r\n\n",
     {}},
    {"LineWithoutSemicolonGetsOne", block("abc\n"), block(";abc\n")},
    {"EmptyLineBecomesASemicolon", block(";a\n\n;b\n"), block(";a\n;\n;b\n")},
    {"LongLineIsCutIntoHundreds", block(";" + QByteArray(250, 'x') + "\n"),
     block(";" + QByteArray(100, 'x') + "\n;" + QByteArray(100, 'x') + "\n;" + QByteArray(50, 'x') +
           "\n")},
    {"CarriageReturnLineEndsAreKept", block(QByteArray(150, 'y') + "\r\n", "\r\n"),
     block(";" + QByteArray(100, 'y') + "\r\n;" + QByteArray(50, 'y') + "\r\n", "\r\n")},
    {"HundredCharactersStay", block(";" + QByteArray(100, 'z') + "\n"), {}},
    {"HundredAndOneAreSplit", block(";" + QByteArray(101, 'z') + "\n"),
     block(";" + QByteArray(100, 'z') + "\n;z\n")},
};

INSTANTIATE_TEST_SUITE_P(Blocks, ThumbnailBlock, ::testing::ValuesIn(kBlocks),
                         [](const auto &param) { return std::string(param.param.name); });

// Unlike a program with no markers, which loads as it is, a lone end marker makes the call fail.
TEST(ThumbnailCache, EndMarkerWithoutBeginIsDamaged)
{
    TempAppData home;
    const QByteArray content = kBareProgram + ";abc\n;(thumbnail_image_end)\n";
    const QString path = writeProgram(home, QStringLiteral("part.nc"), content);
    QString loadPath;
    EXPECT_FALSE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &loadPath));
    EXPECT_EQ(readAll(path), content);
}

TEST(ThumbnailCache, ReadOnlyFileStaysUntouchedAndTheCopyIsOwnerOnly)
{
    TempAppData home;
    const QByteArray content = block("abc\n");
    const QString path = writeProgram(home, QStringLiteral("readonly.gcode"), content);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    // Taken after the change to read-only, so the later comparison shows that the call did not
    // loosen the mode to do its work.
    const mode_t before = fenrik::test::modeOf(path);
    QString loadPath;
    ASSERT_TRUE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &loadPath));
    EXPECT_EQ(fenrik::test::modeOf(path), before);
    EXPECT_EQ(readAll(path), content);
    EXPECT_TRUE(loadPath.endsWith(QStringLiteral(".gcode")));
    EXPECT_EQ(readAll(loadPath), block(";abc\n"));
    // The copy does not inherit the source's 0444: its owner can write it, and others cannot read
    // it.
    EXPECT_EQ(fenrik::test::modeOf(loadPath), mode_t(0600));
    EXPECT_EQ(fenrik::test::modeOf(GcodeThumbnailCache::copyFolder()), mode_t(0700));
}

TEST(ThumbnailCache, UnchangedFileIsNotReadAgainAChangedOneIs)
{
    TempAppData home;
    const QString path = writeProgram(home, QStringLiteral("part.nc"), block("abc\n"));
    QString first;
    ASSERT_TRUE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &first));
    // A mark in the copy survives the next call: the block was not looked at again.
    {
        QFile copy(first);
        ASSERT_TRUE(copy.open(QIODevice::Append));
        copy.write("; seen\n");
    }
    QString second;
    ASSERT_TRUE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &second));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(readAll(second).endsWith("; seen\n"));

    // A new version of the file is checked again and its copy rewritten.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte longer than before, so the size differs even if both writes get the same
        // timestamp.
        file.write(block("abcd\n"));
    }
    QString third;
    ASSERT_TRUE(GcodeThumbnailCache::normalizeThumbnailBlock(path, &third));
    // The path stays the same for a changed source, so the copy is replaced in place; the exact
    // comparison below also shows that the mark is gone.
    EXPECT_EQ(third, first);
    EXPECT_EQ(readAll(third), block(";abcd\n"));
}

TEST(ThumbnailCache, MissingFileIsReportedAndRefused)
{
    TempAppData home;
    LogCapture log;
    const QString path = home.root() + QStringLiteral("/missing.nc");
    EXPECT_FALSE(GcodeThumbnailCache::normalizeThumbnailBlock(path));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot read thumbnail source:")));
}

TEST(ThumbnailCache, CopyThatCannotBeWrittenIsReportedAndTheFileKept)
{
    TempAppData home;
    // The line lacks its semicolon, so a copy is needed; a block already in normal form would
    // never reach the cache folder.
    const QByteArray content = block("abc\n");
    const QString path = writeProgram(home, QStringLiteral("part.nc"), content);
    // The cache folder cannot be made: a file stands where its parent would be.
    const QString blocker = home.root() + QStringLiteral("/blocked-cache");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    fenrik::test::ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", QFile::encodeName(blocker));
    LogCapture log;
    EXPECT_FALSE(GcodeThumbnailCache::normalizeThumbnailBlock(path));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot normalize thumbnail source:")));
    EXPECT_EQ(readAll(path), content);
}

} // namespace
