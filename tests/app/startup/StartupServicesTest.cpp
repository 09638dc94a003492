// What start-up sets up for the windows before the first one is built.

#include <app/Startup.h>
#include <bridge/LocalModelController.h>
#include <widgets/CustomFileDragWidget.h>

#include <gtest/gtest.h>

namespace {

TEST(StartupServices, BridgeStoresTheMeshKindsTheProgramImports)
{
    const StartupServices services;
    EXPECT_EQ(LocalModelController::instance()->acceptedSuffixes(),
              CustomFileDragWidget::acceptedSuffixes(2));
    EXPECT_TRUE(LocalModelController::instance()->acceptedSuffixes().contains(
        QStringLiteral("stl")));
}

} // namespace
