// What start-up sets up for the windows before the first one is built.

#include <app/internal/Startup.h>
#include <bridge/LocalModelController.h>
#include <platform/AppDataPaths.h>
#include <widgets/CustomFileDragWidget.h>

#include <support/FileModes.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QMovie>
#include <QSet>
#include <QStandardPaths>

// Q_INIT_RESOURCE declares a function, which must not land in an anonymous namespace.
static void initStartupResources()
{
    Q_INIT_RESOURCE(startup);
}

namespace {

TEST(StartupServices, BridgeStoresTheMeshKindsTheProgramImports)
{
    const StartupServices services;
    EXPECT_EQ(LocalModelController::instance()->acceptedSuffixes(),
              CustomFileDragWidget::acceptedSuffixes(2));
    EXPECT_TRUE(LocalModelController::instance()->acceptedSuffixes().contains(
        QStringLiteral("stl")));
}

// The splash shows both pictures at 600 x 513. A smaller movie scaled up
// showed hard colour bands.
TEST(StartupSplash, PicturesAreDrawnAtTheSizeTheyAreShown)
{
    initStartupResources();
    const QImage still(QStringLiteral(":/images/splash.png"));
    EXPECT_EQ(still.size(), QSize(600, 513));
    QMovie movie(QStringLiteral(":/images/splash.gif"));
    ASSERT_TRUE(movie.isValid());
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(movie.currentImage().size(), QSize(600, 513));
    EXPECT_GT(movie.frameCount(), 1);
    // Not a blank placeholder: the picture has a background, a mark and a name.
    QSet<QRgb> colours;
    for (int y = 0; y < still.height(); y += 3)
        for (int x = 0; x < still.width(); x += 3)
            colours.insert(still.pixel(x, y));
    EXPECT_GE(colours.size(), 3);
}

// Started through a link named "fenrik-studio", Qt names the program after the link.
TEST(StartupName, FoldersDoNotFollowTheNameTheProgramWasStartedBy)
{
    const fenrik::test::TempAppData appData;
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("fenrik-studio"));
    nameApplication();
    const QString name = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    const QString data = AppDataPaths::appDataDir();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QCoreApplication::setApplicationName(before);

    EXPECT_EQ(name, QStringLiteral("FenrikStudio"));
    EXPECT_TRUE(organisation.isEmpty());
    // Where the folders have always been.
    EXPECT_EQ(data, appData.appDataDir());
    EXPECT_EQ(config, appData.root() + QStringLiteral("/config/FenrikStudio"));
}

using fenrik::test::OpenUmask;

TEST(StartupFolders, DataAndCacheFoldersBecomeOwnerOnlyWhetherNewOrLeftOpen)
{
    for (const bool leftOpen : {false, true}) {
        SCOPED_TRACE(leftOpen ? "left open by an earlier start" : "new");
        const fenrik::test::TempAppData appData;
        const OpenUmask umask;
        const QString data = AppDataPaths::appDataDir();
        const QString cache = AppDataPaths::cacheDir();
        const QString config = AppDataPaths::configDir();
        ASSERT_EQ(data, appData.appDataDir());
        ASSERT_EQ(cache, appData.root() + QStringLiteral("/cache/FenrikStudio"));
        ASSERT_EQ(config, appData.root() + QStringLiteral("/config/FenrikStudio"));
        if (leftOpen) {
            ASSERT_TRUE(QDir().mkpath(data));
            ASSERT_TRUE(QDir().mkpath(cache));
            ASSERT_TRUE(QDir().mkpath(config));
            ASSERT_EQ(fenrik::test::modeOf(data), mode_t(0755));
        }
        EXPECT_TRUE(keepOwnFoldersPrivate());
        EXPECT_EQ(fenrik::test::modeOf(data), mode_t(0700));
        EXPECT_EQ(fenrik::test::modeOf(cache), mode_t(0700));
        EXPECT_EQ(fenrik::test::modeOf(config), mode_t(0700));
    }
}

// A link in place of the data folder is not followed: the folder it names keeps its mode, the
// start goes on with a warning, and the cache folder is still made private.
TEST(StartupFolders, ALinkInPlaceOfTheDataFolderIsLeftAndWarnedAbout)
{
    const fenrik::test::TempAppData appData;
    const OpenUmask umask;
    const QString elsewhere = appData.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(appData.root() + QStringLiteral("/data")));
    ASSERT_TRUE(QFile::link(elsewhere, AppDataPaths::appDataDir()));

    const fenrik::test::LogCapture log;
    EXPECT_FALSE(keepOwnFoldersPrivate());
    EXPECT_EQ(fenrik::test::modeOf(elsewhere), mode_t(0755));
    EXPECT_EQ(fenrik::test::modeOf(AppDataPaths::cacheDir()), mode_t(0700));
    EXPECT_TRUE(log.messagesIn(QStringLiteral("fenrik.app.startup"))
                    .join(QLatin1Char('\n'))
                    .contains(AppDataPaths::appDataDir()))
        << log.text().toStdString();
}

} // namespace
