#include <monitor/DisplayGCodeMDIWdg.h>

#include <machine/ConnectionManager.h>

#include <QFile>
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

} // namespace
