// The tool window title bar: fixed height, close signal, margins of the title row only, and
// its translated default title.

#include <widgets/MenuTitleWdg.h>

#include "WidgetsTestSupport.h"

#include <support/QtPrinters.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Each test builds its own title bar and reaches its parts by object name through the two lookups
// here, so a renamed child turns up as null. Titles and margins go in through the bar's setters
// and are read back from the bar, its labels and its title row. Tests that measure or click show
// the bar and process events first, because the layout has not run before that.
QPushButton *closeButton(const MenuTitleWdg &bar)
{
    return bar.findChild<QPushButton *>(QStringLiteral("btnImgCloseWindow"));
}

QLabel *labelNamed(const MenuTitleWdg &bar, const char *name)
{
    return bar.findChild<QLabel *>(QLatin1String(name));
}

TEST(MenuTitleWdgTest, FormCarriesTheNamesTheStyleSheetSelects)
{
    MenuTitleWdg bar;
    EXPECT_EQ(bar.objectName(), QStringLiteral("MenuTitleWdg"));
    EXPECT_EQ(bar.size(), QSize(333, 48));
    ASSERT_NE(labelNamed(bar, "lab_MenuTitle"), nullptr);
    ASSERT_NE(labelNamed(bar, "label_line"), nullptr);
    ASSERT_NE(closeButton(bar), nullptr);
    EXPECT_EQ(closeButton(bar)->maximumSize(), QSize(20, 20));
    EXPECT_TRUE(closeButton(bar)->text().isEmpty());
    EXPECT_EQ(labelNamed(bar, "label_line")->maximumHeight(), 1);
    EXPECT_TRUE(labelNamed(bar, "label_line")->text().isEmpty());
    EXPECT_EQ(bar.titleLayout()->objectName(), QStringLiteral("horizontalLayout"));
    // The title comes before the close button in the row. Hosts that insert at index 1 rely on
    // these positions.
    EXPECT_EQ(bar.titleLayout()->indexOf(labelNamed(bar, "lab_MenuTitle")), 0);
    EXPECT_EQ(bar.titleLayout()->indexOf(closeButton(bar)), 1);
}

TEST(MenuTitleWdgTest, DefaultTitleIsTranslatedInItsClassContext)
{
    {
        // This bar lives in a block of its own, so it is gone before the translator is installed
        // and shows the plain source text.
        MenuTitleWdg bar;
        EXPECT_EQ(bar.title(), QStringLiteral("Title"));
    }
    widgetstest::ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    MenuTitleWdg bar;
    // No events are processed after the removal, so the title looked up during construction is
    // still there to read.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(bar.title(), QStringLiteral("MenuTitleWdg|Title"));
    bar.setTitle(QStringLiteral("Mirror"));
    EXPECT_EQ(bar.title(), QStringLiteral("Mirror"));
}

TEST(MenuTitleWdgTest, StaysFortyEightHighWhateverTheTitle)
{
    // The stretch and the 400 high host leave plenty of spare height, which a bar without a fixed
    // height could take.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *bar = new MenuTitleWdg(&host);
    layout->addWidget(bar);
    layout->addStretch();
    host.resize(240, 400);
    // Runs from no title to one far wider than the 240 wide host; neither may change the height.
    for (const QString &title :
         {QString(), QStringLiteral("Array"),
          QStringLiteral("A very long title of a tool window that does not fit ").repeated(4)}) {
        bar->setTitle(title);
        host.show();
        QApplication::processEvents();
        EXPECT_EQ(bar->height(), 48) << title.size();
        EXPECT_EQ(bar->minimumHeight(), 48);
        EXPECT_EQ(bar->maximumHeight(), 48);
        // A wrapped title would need more lines than a height of 48 can hold.
        EXPECT_FALSE(labelNamed(*bar, "lab_MenuTitle")->wordWrap());
    }
}

TEST(MenuTitleWdgTest, CloseButtonEmitsOnlyWhileVisible)
{
    MenuTitleWdg bar;
    bar.resize(333, 48);
    bar.show();
    QApplication::processEvents();
    QSignalSpy spy(&bar, &MenuTitleWdg::sigCloseWindow);
    QPushButton *button = closeButton(bar);
    // Taken while the button is visible and used for all three clicks, so the second one hits the
    // same spot after the button is hidden. The bar is the window here, so its coordinates serve
    // as window positions.
    const QPoint where = button->geometry().center();
    // Clicks go through the window, which delivers them to whatever widget lies there.
    const auto clickThere = [&] {
        QTest::mouseClick(bar.windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
        QApplication::processEvents();
    };

    clickThere();
    EXPECT_EQ(spy.count(), 1);

    bar.setCloseButtonVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(button->isVisible());
    clickThere();
    EXPECT_EQ(spy.count(), 1) << "a hidden close button must not close the window";

    bar.setCloseButtonVisible(true);
    QApplication::processEvents();
    clickThere();
    EXPECT_EQ(spy.count(), 2);
}

TEST(MenuTitleWdgTest, ContentsMarginsMoveOnlyTheTitleRow)
{
    struct Case
    {
        QMargins margins;
    };
    const Case cases[] = {{QMargins(16, 12, 16, 0)}, {QMargins(16, 0, 16, 0)}};
    for (const Case &c : cases) {
        MenuTitleWdg bar;
        bar.resize(333, 48);
        // The call is made on the bar, but the margins have to arrive at the title row, leaving
        // the bar's own and the outer layout's at zero. Margins on the outer layout would also
        // shorten the separator line.
        bar.setContentsMargins(c.margins.left(), c.margins.top(), c.margins.right(),
                               c.margins.bottom());
        bar.show();
        QApplication::processEvents();
        EXPECT_EQ(bar.titleLayout()->contentsMargins(), c.margins);
        EXPECT_EQ(bar.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(bar.contentsMargins(), QMargins(0, 0, 0, 0));

        QLabel *line = labelNamed(bar, "label_line");
        EXPECT_EQ(line->x(), 0);
        EXPECT_EQ(line->width(), bar.width()) << "the separator spans the whole bar";
        EXPECT_EQ(labelNamed(bar, "lab_MenuTitle")->x(), c.margins.left());
        // geometry().right() is the last column inside the button, hence the extra 1: in a bar 333
        // wide with a right margin of 16 the button ends at column 316, and 333 - 316 - 1 = 16.
        EXPECT_EQ(bar.width() - closeButton(bar)->geometry().right() - 1, c.margins.right());
    }
}

TEST(MenuTitleWdgTest, HostsInsertIntoTheTitleRow)
{
    MenuTitleWdg bar;
    auto *extra = new QLabel(QStringLiteral("v2.3"), &bar);
    // Index 1 lies between the title at 0 and the close button, which moves on to 2.
    bar.titleLayout()->insertWidget(1, extra);
    bar.show();
    QApplication::processEvents();
    EXPECT_EQ(bar.titleLayout()->indexOf(extra), 1);
    EXPECT_LT(extra->x(), closeButton(bar)->x());
    EXPECT_EQ(bar.height(), 48);
}

} // namespace
