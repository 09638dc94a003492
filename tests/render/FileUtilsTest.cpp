/*
 * Checks the file helpers against real files in temporary folders that vanish with each test, and
 * the UTF-8 conversion on text alone. Failures come in three kinds: an exception naming the path,
 * a file that isn't written, and a range error for malformed text.
 */
#include <render/core/internal/FileUtils.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(FileUtils, ReadTextFileReadsEmptyFilesAndNamesMissingOnes)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    // The temporary QFile creates the file and closes it at the end of this statement, before it
    // is read.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(readTextFile(empty.toStdWString()), std::string());
    const QString missing = dir.filePath(QStringLiteral("m\u00e4ssing.txt"));
    try {
        readTextFile(missing.toStdWString());
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "Could not open file: " + missing.toStdString());
    }
}

TEST(FileUtils, WriteFloatImageRawWritesExactlyTheFloats)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("grid.raw")).toStdString();
    const std::vector<float> data(12, 1.5f);
    writeFloatImageRaw(path, data, 2, 2, 3);
    // 2 x 2 x 3 = 12 floats of 4 bytes make 48, which leaves no room for a header.
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 48);
    const std::string other = dir.filePath(QStringLiteral("wrong.raw")).toStdString();
    // These dimensions ask for 4 floats but the data holds 12, so no file may appear.
    writeFloatImageRaw(other, data, 2, 2, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(other)));
}

TEST(FileUtils, FileExistsSeesFoldersAndFiles)
{
    QTemporaryDir dir;
    EXPECT_TRUE(fileExists(dir.path().toStdString()));
    EXPECT_FALSE(fileExists(dir.filePath(QStringLiteral("none")).toStdString()));
}

TEST(FileUtils, Utf8ConversionRoundTripsAndRefusesBrokenText)
{
    const std::string text = "Fr\xc3\xa4s \xe2\x82\xac \xf0\x9f\x94\xa7";
    EXPECT_EQ(wideToUtf8(utf8ToWide(text)), text);
    // In turn: a lone lead byte, a lead byte followed by a plain character, a cut-off three-byte
    // sequence, a byte UTF-8 never uses and an overlong slash.
    for (const char *broken : {"\xc3", "\xc3\x28", "\xe2\x82", "\xff", "\xc0\xaf"})
        EXPECT_THROW(utf8ToWide(broken), std::range_error) << broken;
    EXPECT_THROW(fileExists("\xff"), std::range_error);
}
