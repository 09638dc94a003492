// The test programs that reach the work area run on its one controller, made on the shared
// project before the first test as the main window makes it on its project at start. With
// FENRIK_TEST_OWN_CONTROLLER set none is made: a test makes it on a project of its own.

#include <project/ProjectManager.h>
#include <workarea/DesignAreaController.h>

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

class SharedProjectController : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("FENRIK_TEST_OWN_CONTROLLER"))
            DesignAreaController::instance(*ProjectManager::instance());
    }
};

const ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new SharedProjectController);

} // namespace
