// Entry point shared by the test programs: a Qt application object named like
// the program, so QStandardPaths resolves the same per-user folders.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <platform/ParallelWaits.h>

#ifdef FENRIK_TEST_SCREEN
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef FENRIK_TEST_GUI
#include <QApplication>
#include "support/QtOwnState.h"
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

#ifdef FENRIK_TEST_SCREEN
// Tests that grab the X screen get an X server of their own: on a display
// shared with other test programs, their windows could cover what is grabbed.
// Returns the server's process (0 when there is none) and sets DISPLAY.
pid_t startPrivateXServer()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                 "-screen", "0", "1280x1024x24", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return 0;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}
#endif
} // namespace

int main(int argc, char **argv)
{
    // As the program does: idle OpenMP workers sleep rather than spin.
    preferSleepingParallelWaits();
#ifdef FENRIK_TEST_SCREEN
    pid_t server = 0;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && !listingOnly(argc, argv))
        server = startPrivateXServer();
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
    const fenrik::test::QtOwnState qtOwnState;
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetShardEnvironment);
    int result = 0;
    {
        TestApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
        result = RUN_ALL_TESTS();
    }
#ifdef FENRIK_TEST_SCREEN
    // After the application has closed its connection.
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
#endif
    return result;
}
