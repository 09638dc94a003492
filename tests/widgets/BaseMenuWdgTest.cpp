// Behaviour of the title bar base: its form (names, size, margins, texts) and the close button
// that does nothing on its own.

#include <widgets/BaseMenuWdg.h>

#include <support/Gui.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

using fenrik::test::click;

namespace {

TEST(BaseMenuWdg, BuildsTheTitleBarForm)
{
    BaseMenuWdg bar;
    EXPECT_EQ(bar.objectName(), QStringLiteral("BaseMenuWdg"));
    EXPECT_EQ(bar.size(), QSize(302, 45));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Form"));

    auto *layout = qobject_cast<QHBoxLayout *>(bar.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), QStringLiteral("horizontalLayout"));
    const int styleBottom = bar.style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &bar);
    EXPECT_EQ(layout->contentsMargins(), QMargins(16, 16, 16, styleBottom));

    auto *title = bar.findChild<QLabel *>(QStringLiteral("label_title"));
    auto *close = bar.findChild<QPushButton *>(QStringLiteral("btn_close"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Title"));
    EXPECT_EQ(close->text(), QString(QChar(0x00D7)));
    EXPECT_EQ(close->maximumSize(), QSize(20, 20));
    // Label first, button second.
    EXPECT_EQ(layout->indexOf(title), 0);
    EXPECT_EQ(layout->indexOf(close), 1);
}

TEST(BaseMenuWdg, SetTitleShowsTheText)
{
    BaseMenuWdg bar;
    bar.setTitle(QStringLiteral("Array"));
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("label_title"))->text(),
              QStringLiteral("Array"));
}

TEST(BaseMenuWdg, CloseButtonDoesNothingUntilConnected)
{
    QWidget host;
    auto *bar = new BaseMenuWdg(&host);
    host.show();
    QApplication::processEvents();
    auto *close = bar->findChild<QPushButton *>(QStringLiteral("btn_close"));
    ASSERT_NE(close, nullptr);

    click(close);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());

    // An owner wires it up itself.
    int clicks = 0;
    QObject::connect(close, &QPushButton::clicked, &host, [&clicks] { ++clicks; });
    click(close);
    EXPECT_EQ(clicks, 1);
}

} // namespace
