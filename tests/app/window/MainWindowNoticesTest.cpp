#include "WindowTestSupport.h"

#include "fakes/BrowserCatcher.h"

#include <app/AboutWidget.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/ToastNotification.h>

#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace fenrik::test {
namespace {

class MainWindowNoticesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        AboutWidget::setSettingFolder(files.path());
    }
    void TearDown() override
    {
        AboutWidget::setSettingFolder(QString());
        WindowTest::TearDown();
    }

    void writeRunningVersion(const QString &version)
    {
        QSettings setting(files.filePath("setting.ini"), QSettings::IniFormat);
        setting.setValue("Version/version", version);
    }

    QList<ToastNotification *> toasts() const
    {
        return window->findChildren<ToastNotification *>();
    }

    // Whether a toast shows a link to `url`.
    static bool showsLink(ToastNotification *toast, const QString &url)
    {
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            if (label->text().contains(url))
                return true;
        }
        return false;
    }
};

TEST_F(MainWindowNoticesTest, UpdateNoticeOnlyForANewerVersionWithAnHttpsLink)
{
    struct Case
    {
        const char *version;
        const char *url;
        bool notice;
    };
    const Case cases[] = {
        {"1.10.0", "https://downloads.example.com/fenrik", true},
        {"1.9.3", "https://downloads.example.com/fenrik", true},
        // Newer, though it sorts before the running version as text.
        {"1.9.10", "https://downloads.example.com/fenrik", true},
        {"1.9.1", "https://downloads.example.com/fenrik", false},
        {"1.8.99", "https://downloads.example.com/fenrik", false},
        {"1.9.2", "https://downloads.example.com/fenrik", false},
        {"1.9.02", "https://downloads.example.com/fenrik", false},
        {"", "https://downloads.example.com/fenrik", false},
        {"2.0", "http://downloads.example.com/fenrik", false},
        {"2.0", "file:///tmp/setup.exe", false},
        {"2.0", "", false},
    };
    writeRunningVersion("1.9.2");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.url);
        qDeleteAll(toasts());
        window->onUpdateReply(QJsonObject{{"Version", c.version}, {"URL", c.url}});
        ASSERT_EQ(toasts().size(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_TRUE(showsLink(toasts().first(), QLatin1String(c.url)));
        }
    }
}

TEST_F(MainWindowNoticesTest, WithoutSettingIniAnyNewVersionIsOffered)
{
    window->onUpdateReply(
        QJsonObject{{"Version", "0.0.1"}, {"URL", "https://downloads.example.com/f"}});
    EXPECT_EQ(toasts().size(), 1);
    // An empty reply version offers nothing, even when the running one is unknown.
    qDeleteAll(toasts());
    window->onUpdateReply(QJsonObject{{"Version", ""}, {"URL", "https://downloads.example.com/f"}});
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(MainWindowNoticesTest, PendingUpdateNoticeWaitsForTheFirstShowAndKeepsTheLastLink)
{
    window->updateTipsNewVersionSoftWare("https://downloads.example.com/first");
    window->updateTipsNewVersionSoftWare("https://downloads.example.com/second");
    EXPECT_TRUE(toasts().isEmpty());
    window->show();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(showsLink(toasts().first(), "https://downloads.example.com/second"));
    window->hide();
    window->show();
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(MainWindowNoticesTest, PendingUpdateNoticeRefusesPlainHttp)
{
    window->show();
    window->updateTipsNewVersionSoftWare("http://downloads.example.com/setup");
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(MainWindowNoticesTest, FirmwareLinkOpensTheControlPage)
{
    window->__sltControlFirmwareUpdate();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(showsLink(toasts().first(), "firmware://update"));

    BrowserCatcher browser({"firmware", "https"});
    emit toasts().first()->linkClicked("firmware://update");
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(),
              "widgetControl");
    EXPECT_TRUE(child<QPushButton>("btnControl")->isChecked());
    EXPECT_TRUE(browser.urls.isEmpty());
}

TEST_F(MainWindowNoticesTest, OnlyHttpsLinksReachTheBrowser)
{
    BrowserCatcher browser({"https", "http", "ftp", "file"});
    for (const char *link : {"https://www.example.com/notes", "http://www.example.com/x",
                             "ftp://example.com/x", "file:///etc/passwd"})
        window->onNoticeLinkClicked(QLatin1String(link));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first(), QUrl("https://www.example.com/notes"));
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(),
              "widgetHome");
}

TEST_F(MainWindowNoticesTest, DrawerEndsAtTheButtonOrTheScreensRightEdge)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window->resize(700, 400);
    window->show();
    auto *drawer = window->findChild<MessageDrawerBox *>();
    ASSERT_TRUE(drawer);
    QPushButton *message = child<QPushButton>("btnMessage");

    struct Case
    {
        int windowX;
        bool pushedLeft;
    };
    // The message button sits near the window's right edge; a window hanging past the screen's
    // right edge takes it beyond the available area.
    const Case cases[] = {{available.left() + 20, false}, {available.right() - 300, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowX);
        window->move(c.windowX, available.top() + 10);
        QCoreApplication::processEvents();
        drawer->hide();
        message->click();
        ASSERT_TRUE(drawer->isVisible());
        const QPoint buttonBottomLeft = message->mapToGlobal(QPoint(0, message->height()));
        const int buttonRight = buttonBottomLeft.x() + message->width();
        if (c.pushedLeft)
            EXPECT_EQ(drawer->x(), available.right() - drawer->width());
        else
            EXPECT_EQ(drawer->x(), buttonRight - drawer->width());
        EXPECT_EQ(drawer->y(), std::min(available.bottom() - drawer->height(),
                                        std::max(available.top(), buttonBottomLeft.y())));
    }
}

TEST_F(MainWindowNoticesTest, NoticesAlsoGoToTheDrawer)
{
    auto *drawer = window->findChild<MessageDrawerBox *>();
    ASSERT_TRUE(drawer);
    const int before = drawer->height();
    window->__sltControlFirmwareUpdate();
    window->__sltControlFirmwareUpdate();
    // One entry per notice: the box grows with its entries.
    EXPECT_GT(drawer->height(), before);
}

TEST_F(MainWindowNoticesTest, CustomerSyncWithoutAUserDoesNothing)
{
    ModalDriver driver;
    window->sltSyncCustomerDataBase();
    EXPECT_TRUE(driver.seen.isEmpty());
}

class AboutWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { AboutWidget::setSettingFolder(dir.path()); }
    void TearDown() override { AboutWidget::setSettingFolder(QString()); }
    QTemporaryDir dir;
};

TEST_F(AboutWidgetTest, VersionLineFromSettingIni)
{
    struct Case
    {
        const char *version;
        const char *remark;
        const char *line;
    };
    const Case cases[] = {
        {"2.1.0", "beta", "Version:  2.1.0 (beta)"},
        {"2.1.0", nullptr, "Version:  2.1.0 ()"},
        {nullptr, nullptr, "Version:   ()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove(dir.filePath("setting.ini"));
        if (c.version) {
            QSettings setting(dir.filePath("setting.ini"), QSettings::IniFormat);
            setting.setValue("Version/version", c.version);
            if (c.remark)
                setting.setValue("Remark/remark", c.remark);
        }
        AboutWidget about;
        auto *line = about.findChild<QLabel *>("lblVersionInfo");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), QLatin1String(c.line));
        EXPECT_EQ(MainWindow::readSoftwareVersion(), QLatin1String(c.version));
    }
}

TEST_F(AboutWidgetTest, FormIsFixedInSizeWithItsLines)
{
    AboutWidget about;
    EXPECT_EQ(about.objectName(), "AboutWidget");
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.maximumSize(), QSize(300, 273));
    about.resize(800, 800);
    EXPECT_LE(about.width(), 300);
    EXPECT_LE(about.height(), 273);
    EXPECT_EQ(about.findChild<QLabel *>("lblCompany")->text(), "Fenrik Studio");
    EXPECT_EQ(about.findChild<QLabel *>("lblUserID")->text(), "UserID");
    EXPECT_EQ(about.findChild<QLabel *>("lblLogo")->size(), QSize(64, 64));
    EXPECT_TRUE(about.findChild<QLabel *>("lblLogo")->graphicsEffect());
}

} // namespace
} // namespace fenrik::test
