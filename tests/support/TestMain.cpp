// Entry point shared by the test programs: a Qt application object named like
// the program, so QStandardPaths resolves the same per-user folders.

#include <QCoreApplication>

#include <gtest/gtest.h>

#ifdef FENRIK_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
using TestApplication = QCoreApplication;
#endif

namespace {
// CTest runs each program as shards through the environment. Once the shard's
// cases are chosen, the variables go, so a test that starts this program (or
// another test program) as a child runs the cases it names, not a shard of them.
class ForgetShardEnvironment : public ::testing::EmptyTestEventListener
{
    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
        qunsetenv("GTEST_OUTPUT");
    }
};
} // namespace

int main(int argc, char **argv)
{
#ifdef FENRIK_TEST_SCREEN
    // Tests that look at the X screen itself take the X platform whenever a
    // display is there; without one they run offscreen and skip.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
#ifdef FENRIK_TEST_GUI
    // Widget tests never need a display; the build also runs them to list
    // their tests, where no platform may be set.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetShardEnvironment);
    TestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    return RUN_ALL_TESTS();
}
