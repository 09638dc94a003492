// The developer tools of the main window's Settings menu on the X screen, reached through the
// menu as a user does: the RFT tag reader tools and the diagnostics workbench over the 3D view.
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <rft/RftDebugDialog.h>

#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QTest>

namespace fenrik::test {
namespace {

class MainWindowDeveloperTools : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        translator.setLanguage(GetParam());
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
        window->activateWindow();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        translator.setLanguage(0);
    }

    QString shotName(const char *name) const
    {
        return QLatin1String(name) + (GetParam() == 0 ? QString() : QStringLiteral("_zh_CN"));
    }

    static QMenu *shownMenu(const char *name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(top);
                menu && menu->isVisible() && menu->objectName() == QLatin1String(name))
                return menu;
        return nullptr;
    }

    // Settings > Developer Tools > the item named `action`, by mouse. The menu runs its own
    // loop, so the clicks are made from inside it; a picture of the open sub-menu is taken.
    bool chooseDeveloperTool(const char *action, const QString &shot)
    {
        bool chosen = false;
        QTimer steps;
        int stage = 0;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (stage == 0) {
                QMenu *settings = shownMenu("menuSetting");
                if (!settings)
                    return;
                QAction *developer = settings->findChild<QMenu *>("menuDeveloper")->menuAction();
                const QPoint at = settings->actionGeometry(developer).center();
                QTest::mouseMove(settings, at);
                QTest::mouseClick(settings, Qt::LeftButton, Qt::NoModifier, at);
                stage = 1;
            } else if (stage == 1) {
                QMenu *developer = shownMenu("menuDeveloper");
                if (!developer)
                    return;
                QAction *item = window->findChild<QAction *>(QLatin1String(action));
                if (!shot.isEmpty()) {
                    saveScreenshot(window->screen()->grabWindow(0), shot);
                }
                const QPoint at = developer->actionGeometry(item).center();
                QTest::mouseMove(developer, at);
                QTest::mouseClick(developer, Qt::LeftButton, Qt::NoModifier, at);
                chosen = true;
                steps.stop();
            }
        });
        steps.start(20);
        QPushButton *button = child<QPushButton>("btnSetting");
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        waitUntil([&] { return chosen; });
        steps.stop();
        return chosen;
    }

    Translator translator{QCoreApplication::applicationDirPath()};
};

TEST_P(MainWindowDeveloperTools, TheRftTagToolsOpenFromTheMenuOnce)
{
    ASSERT_TRUE(chooseDeveloperTool("actionRftTools", shotName("menu_developer_tools")));
    RftDebugDialog *tools = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tools = window->findChild<RftDebugDialog *>();
        return tools && tools->isVisible();
    }));
    EXPECT_EQ(tools->windowTitle(), GetParam() == 0 ? QStringLiteral("RFT protocol debugging")
                                                    : QStringLiteral("RFT 协议调试"));
    QCoreApplication::processEvents();
    saveScreenshot(tools->grab(), shotName("rft_tag_tools"));
    // Chosen again, the open window comes forward: still one.
    ASSERT_TRUE(chooseDeveloperTool("actionRftTools", QString()));
    EXPECT_EQ(window->findChildren<RftDebugDialog *>().size(), 1);
    QPointer<RftDebugDialog> closed(tools);
    tools->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowDeveloperTools, ::testing::Values(0, 1));

} // namespace
} // namespace fenrik::test
