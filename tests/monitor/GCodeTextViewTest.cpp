#include <monitor/DisplayGCodeMDIWdg.h>

#include <machine/ConnectionManager.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class GCodeTextViewTest : public ::testing::Test
{
protected:
    QString write(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("p%1.nc").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    static QByteArray lines(int count, const char *word = "G1 X")
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += word + QByteArray::number(i) + '\n';
        return text;
    }
    QString pageLabel() const
    {
        return view.findChild<QLabel *>(QStringLiteral("label_NumberPage"))->text();
    }
    QString shown() const
    {
        return view.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_GCode"))->toPlainText();
    }

    QTemporaryDir dir;
    int files = 0;
    DisplayGCodeMDIWdg view;
};

TEST_F(GCodeTextViewTest, PagesOfAThousandLinesWithTheRunningLineMarked)
{
    view.showTab(0);
    ASSERT_TRUE(view.loadFilePath(write(lines(1000))));
    EXPECT_EQ(view.pageCount(), 1);
    EXPECT_EQ(pageLabel(), QStringLiteral("1/1"));
    for (const char *name : {"pushButton_HomePage", "pushButton_PrePage", "pushButton_NextPage", "pushButton_EndPage"})
        EXPECT_FALSE(view.findChild<QPushButton *>(QLatin1String(name))->isEnabled()) << name;

    ASSERT_TRUE(view.loadFilePath(write(lines(3000))));
    view.setCurrentLine(1500);
    EXPECT_EQ(pageLabel(), QStringLiteral("2/3"));
    auto *edit = view.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_GCode"));
    ASSERT_EQ(edit->extraSelections().size(), 1);
    EXPECT_EQ(edit->extraSelections().at(0).cursor.block().text(), QStringLiteral("1500: G1 X1500"));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("1001: G1 X1001\n")));
    view.setCurrentLine(0);
    view.setCurrentLine(3001);
    EXPECT_EQ(pageLabel(), QStringLiteral("2/3"));
    view.on_pushButton_EndPage_clicked();
    EXPECT_TRUE(shown().startsWith(QStringLiteral("2001: G1 X2001\n")));
    EXPECT_TRUE(shown().endsWith(QStringLiteral("3000: G1 X3000\n")));
    EXPECT_TRUE(edit->extraSelections().isEmpty());

    ASSERT_TRUE(view.loadFilePath(write(lines(1001))));
    view.on_pushButton_NextPage_clicked();
    EXPECT_EQ(shown(), QStringLiteral("1001: G1 X1001\n"));
}

TEST_F(GCodeTextViewTest, ThumbnailBlockIsNeitherCountedNorShown)
{
    view.showTab(0);
    ASSERT_TRUE(view.loadFilePath(write(lines(249) + ";(thumbnail_image_begin)\n;abcd\n;(thumbnail_image_end)\n")));
    EXPECT_EQ(view.lineCount(), 249);
    view.setCurrentLine(250);
    EXPECT_FALSE(shown().contains(QStringLiteral("thumbnail")));
    ASSERT_TRUE(view.loadFilePath(write("")));
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(pageLabel(), QStringLiteral("0/0"));
    EXPECT_EQ(view.firstMotionLine(), 0);
    EXPECT_FALSE(view.loadFilePath(dir.filePath(QStringLiteral("missing.nc"))));
}

// Real programs begin with setup words; the first motion is the first G0..G3 word.
TEST_F(GCodeTextViewTest, FirstMotionLineSkipsSetupWordsAndComments)
{
    const std::pair<const char *, int> cases[] = {
        {"G21\nG90\nG0 X1\n", 3},
        {"G20 G17 G90\nG10 L2 P1 X0\nG28\nG01 X5\n", 4},
        {"(G1 in a comment)\n; G0 too\nN10 G1 X2\n", 3},
        {"  G1 X1\n", 1},
        {"M3 S100\nT1 M6\n", 0},
    };
    for (const auto &[text, line] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(view.loadFilePath(write(text)));
        EXPECT_EQ(view.firstMotionLine(), line);
    }
}

TEST_F(GCodeTextViewTest, ConsoleKeepsTheLastThousandLinesEachEndedOnce)
{
    view.setTimeText([] { return QStringLiteral("09:15:02"); });
    for (int i = 0; i < 1001; ++i)
        view.appendConsoleLine(QStringLiteral("ok %1").arg(i), MdiLogType::Information);
    view.appendConsoleLine(QStringLiteral("error: x\n"), MdiLogType::Error);
    ASSERT_EQ(view.consoleLines().size(), 1000u);
    EXPECT_EQ(view.consoleLines().front().text, QStringLiteral("[09:15:02] ok 2\n"));
    EXPECT_EQ(view.consoleLines().back().text, QStringLiteral("[09:15:02] error: x\n"));
    EXPECT_EQ(view.consoleLines().back().kind, 2);
}

// Text held in memory is shown as a file would be, from a temporary file of the view's own
// that only the user may read and that goes with the view; never a fixed shared name.
TEST_F(GCodeTextViewTest, TextIsShownFromAPrivateTemporaryFile)
{
    view.showTab(0);
    QString written;
    {
        DisplayGCodeMDIWdg own;
        own.showTab(0);
        ASSERT_TRUE(own.loadGCodeText(QString::fromLatin1(lines(1500))));
        written = own.filePath();
        EXPECT_EQ(own.lineCount(), 1500);
        EXPECT_EQ(own.pageCount(), 2);
        EXPECT_NE(QFileInfo(written).fileName(), QStringLiteral("temp_gcode.gcode"));
        EXPECT_EQ(QFile::permissions(written) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                 | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        // A second text replaces the first and its file.
        ASSERT_TRUE(own.loadGCodeText(QStringLiteral("G0 X1\nG1 X2\n")));
        EXPECT_FALSE(QFile::exists(written));
        written = own.filePath();
        EXPECT_EQ(own.lineCount(), 2);
        EXPECT_EQ(own.firstMotionLine(), 1);
    }
    EXPECT_FALSE(QFile::exists(written)) << "removed with the view";
}

// Appending counts again and keeps page and mark; a new path keeps the count and the next page
// show reads the new file with it, without the old file's page starts.
TEST_F(GCodeTextViewTest, AppendAndNewPathKeepThePageAndTheMark)
{
    view.showTab(0);
    const QString path = write(lines(1200));
    ASSERT_TRUE(view.loadFilePath(path));
    view.setCurrentLine(1100);
    ASSERT_EQ(pageLabel(), QStringLiteral("2/2"));
    ASSERT_TRUE(view.appendGCodeText(QString::fromLatin1(lines(900, "G1 Y"))));
    EXPECT_EQ(view.lineCount(), 2100);
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(pageLabel(), QStringLiteral("2/3"));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("1001: G1 X1001\n")));
    EXPECT_TRUE(shown().endsWith(QStringLiteral("2000: G1 Y800\n")));

    // Same count, other text: the page shown is the new file's.
    view.setFilePath(write(lines(2100, "G0 Z")));
    view.findChild<QPushButton *>(QStringLiteral("pushButton_EndPage"))->click();
    EXPECT_EQ(pageLabel(), QStringLiteral("3/3"));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("2001: G0 Z2001\n")));

    view.clearGCode();
    EXPECT_FALSE(view.appendGCodeText(QStringLiteral("G1 X1\n"))) << "no file to append to";
}

// Plain text stands in for the console records until the next redraw; a device that cannot
// be read shows nothing new.
TEST_F(GCodeTextViewTest, ConsoleShowsPlainTextUntilItsNextRedraw)
{
    view.showTab(1);
    view.appendConsoleLine(QStringLiteral("ok"), MdiLogType::Information);
    auto *console = view.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_MDI"));
    QFile saved(write("first line\nsecond line"));
    ASSERT_TRUE(view.loadConsoleText(saved));
    EXPECT_EQ(console->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(pageLabel(), QStringLiteral("All"));
    EXPECT_EQ(view.consoleLines().size(), 1u);
    QFile missing(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(view.loadConsoleText(missing));
    EXPECT_EQ(console->toPlainText(), QStringLiteral("first line\nsecond line"));
    view.showTab(0);
    view.showTab(1);
    EXPECT_TRUE(console->toPlainText().endsWith(QStringLiteral("] ok")));
}

} // namespace
