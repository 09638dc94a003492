// Behaviour of the title bar base: its form (names, size, margins, texts) and the close button
// that does nothing on its own.

#include <widgets/internal/BaseMenuWdg.h>

#include "StyleTestSupport.h"

#include <support/Gui.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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

// The bar keeps its 45 pixels shown on its own (where the style's margins are a window's) and
// inside a page, with its title and close button inside them and the title not cut off.
TEST(BaseMenuWdg, StaysFortyFivePixelsHighWithItsTitleInside)
{
    styletest::AppStyleSheet applied(styletest::loadWhiteStyle());
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "inside a page" : "on its own");
        QWidget page;
        std::unique_ptr<BaseMenuWdg> alone;
        BaseMenuWdg *bar = nullptr;
        if (embedded) {
            auto *layout = new QVBoxLayout(&page);
            bar = new BaseMenuWdg(&page);
            layout->addWidget(bar);
            layout->addStretch();
            page.resize(400, 200);
            page.show();
        } else {
            alone = std::make_unique<BaseMenuWdg>();
            bar = alone.get();
            bar->show();
        }
        bar->setTitle(QStringLiteral("Array"));
        QApplication::processEvents();

        EXPECT_EQ(bar->height(), 45);
        auto *title = bar->findChild<QLabel *>(QStringLiteral("label_title"));
        auto *close = bar->findChild<QPushButton *>(QStringLiteral("btn_close"));
        EXPECT_GE(title->contentsRect().height(), title->fontMetrics().height())
            << "the title is not cut off";
        EXPECT_TRUE(bar->rect().contains(title->geometry()));
        EXPECT_TRUE(bar->rect().contains(close->geometry()));
        // On its own the window's larger bottom margin takes two pixels off the button.
        if (embedded) {
            EXPECT_EQ(close->size(), QSize(20, 20));
        }
    }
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
