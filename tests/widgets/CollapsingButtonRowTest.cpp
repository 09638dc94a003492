// A row of icon buttons that hides its texts rather than cut them, and a window that keeps
// its frame on the screen.

#include <widgets/CollapsingButtonRow.h>
#include <widgets/ScreenFit.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

QIcon square()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

struct Row
{
    CollapsingButtonRow row;
    QList<QPushButton *> buttons;

    Row()
    {
        for (const char *text : {"Duplicate", "Paste", "Delete"}) {
            auto *button = new QPushButton(square(), QString());
            row.addButton(button);
            row.setButtonText(button, QString::fromLatin1(text));
            buttons << button;
        }
        row.addStretch();
        // Resizes reach a widget once it is shown.
        row.show();
    }
    QStringList shown() const
    {
        QStringList texts;
        for (const QPushButton *button : buttons)
            texts << button->text();
        return texts;
    }
};

TEST(CollapsingButtonRow, ShowsTextsOnlyWhileTheyFit)
{
    Row r;
    const QStringList full = {"Duplicate", "Paste", "Delete"};
    r.row.resize(2000, 40);
    EXPECT_EQ(r.shown(), full);
    EXPECT_FALSE(r.row.isCollapsed());

    // Narrower than the texts but as wide as the icons: icons only, nothing cut.
    r.row.resize(r.row.minimumSizeHint().width(), 40);
    EXPECT_TRUE(r.row.isCollapsed());
    EXPECT_EQ(r.shown(), QStringList({"", "", ""}));

    r.row.resize(2000, 40);
    EXPECT_EQ(r.shown(), full);

    // A longer translation collapses a row its old texts fitted.
    r.row.resize(r.row.sizeHint().width(), 40);
    ASSERT_FALSE(r.row.isCollapsed());
    r.row.setButtonText(r.buttons[1], QStringLiteral("Paste the copied tool here"));
    EXPECT_TRUE(r.row.isCollapsed());
}

TEST(CollapsingButtonRow, LeastWidthIsThatOfTheIcons)
{
    Row r;
    r.row.resize(2000, 40);
    int withTexts = 0;
    for (const QPushButton *button : r.buttons)
        withTexts += button->sizeHint().width();
    EXPECT_LT(r.row.minimumSizeHint().width(), withTexts);
    EXPECT_GE(r.row.minimumSizeHint().width(), 3 * 16);
}

// A window larger than the screen shrinks, frame included, and moves onto the screen.
TEST(ScreenFit, WindowWithItsFrameFitsTheFreeArea)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(available.width() + 300, available.height() + 200);
    window.move(available.right() - 50, available.bottom() - 50);
    fitToAvailableScreen(&window);
    const QRect estimate(window.pos(), window.size() + QSize(0, window.fontMetrics().height()));
    EXPECT_TRUE(available.contains(estimate)) << window.width() << "x" << window.height();
    EXPECT_LT(window.height(), available.height());

    window.show();
    fitToAvailableScreen(&window);
    EXPECT_TRUE(available.contains(window.frameGeometry()));

    // A window that fits stays where and as large as it is.
    QWidget small;
    small.resize(200, 100);
    small.move(available.topLeft() + QPoint(40, 60));
    fitToAvailableScreen(&small);
    EXPECT_EQ(small.size(), QSize(200, 100));
    EXPECT_EQ(small.pos(), available.topLeft() + QPoint(40, 60));
}

} // namespace
