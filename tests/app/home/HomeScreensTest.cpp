/*
 * Draws the home page signed out and signed in, checks the pictures and saves them as PNG files.
 * Each test prepares the recent projects, and the user where needed, before makePage(), then hands
 * the page to render(), which shows it, samples its pixels and writes the file.
 */
#include "home/HomeTestSupport.h"

#include <app/internal/HomeWidget.h>

#include <project/ProjectManager.h>
#include <archive/ZipUtil.h>

#include <gtest/gtest.h>

#include <support/TestData.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

using namespace fenrik::test;

namespace {

class HomeScreensTest : public HomeFixture
{
protected:
    // A project here is a zipped folder holding prjImg.png. Each temporary folder vanishes at the
    // end of its round, so the archive has to be written inside the loop.
    void addRecentProjects()
    {
        const QColor colours[] = {QColor("#5B8FF9"), QColor("#5AD8A6"), QColor("#F6BD16")};
        int n = 0;
        for (const QColor &colour : colours) {
            QTemporaryDir source;
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(source.path() + "/prjImg.png", "PNG"));
            const QString path = appData.root() + QStringLiteral("/projects/Sign plate %1.fks").arg(++n);
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(ZipUtil::tryCompressDirectory(source.path(), path));
            ProjectManager::instance()->addRecentFile(path);
        }
        // No file is ever written at this path, so the list also holds an entry whose project is
        // missing.
        ProjectManager::instance()->addRecentFile(appData.root() + "/projects/Moved away.fks");
    }

    // Renders the page and saves it; checks that something was really drawn.
    void render(HomeWidget &page, const QString &fileName)
    {
        page.resize(977, 608);
        page.show();
        page.refreshRecentFiles();
        QCoreApplication::processEvents();
        const QImage shot = page.grab().toImage();
        // grab() works in device pixels: at a ratio of 2 the picture is 1954 x 1216.
        ASSERT_EQ(shot.size(), QSize(977, 608) * shot.devicePixelRatio());

        // Every third pixel in both directions is enough to tell a drawn page from a blank one,
        // which would show few colours.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << "blank render of " << fileName.toStdString();

        // The style sheet is applied: the sign-in button is the blue one.
        const auto *login = page.findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"));
        const QPoint probe = login->mapTo(&page, QPoint(6, login->height() / 2));
        EXPECT_EQ(shot.pixelColor(probe), QColor("#1677FF"));

        // Beside the test program in the build tree.
        const QString dir = fenrik::test::builtFile("screens");
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + "/" + fileName;
        // Replaced whole: test processes running at once render the same pages to these files.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(shot.save(&file, "PNG"));
        // The picture gets its final name only at commit(), so reading it back has to come after
        // this.
        ASSERT_TRUE(file.commit());
        const QImage saved(path);
        EXPECT_EQ(saved.size(), shot.size());
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }

    // Lives as long as the fixture: there before a test body makes its page, and still there when
    // that page is destroyed.
    AppStyle style;
};

TEST_F(HomeScreensTest, RendersSignedOut)
{
    addRecentProjects();
    const auto page = makePage();
    ASSERT_EQ(page->findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"))->text(),
              kHomeSignedOut);
    render(*page, QStringLiteral("home-signed-out.png"));
}

TEST_F(HomeScreensTest, RendersSignedIn)
{
    addRecentProjects();
    // User and session have to be stored before makePage(), since the button is expected to show
    // the name straight after construction.
    storeUser(QStringLiteral("Alice Example"));
    signIn();
    const auto page = makePage();
    ASSERT_EQ(page->findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"))->text(),
              "Alice Example");
    render(*page, QStringLiteral("home-signed-in.png"));
}

} // namespace
