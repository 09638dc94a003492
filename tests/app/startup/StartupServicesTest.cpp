// What start-up sets up for the windows before the first one is built.

#include <app/Startup.h>
#include <bridge/LocalModelController.h>
#include <project/AppDataPaths.h>
#include <widgets/CustomFileDragWidget.h>

#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

TEST(StartupServices, BridgeStoresTheMeshKindsTheProgramImports)
{
    const StartupServices services;
    EXPECT_EQ(LocalModelController::instance()->acceptedSuffixes(),
              CustomFileDragWidget::acceptedSuffixes(2));
    EXPECT_TRUE(LocalModelController::instance()->acceptedSuffixes().contains(
        QStringLiteral("stl")));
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

} // namespace
