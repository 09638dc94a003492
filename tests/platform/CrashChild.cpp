// Child process of the crash handler tests: installs the handler with the
// given folder and limit, then dies the way it is told.
// Usage: fenrik_crash_child <folder> <limit> <segv|abort|fpe|bus|ill>

#include <platform/CrashHandler.h>

#include <QByteArray>

#include <csignal>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    setCrashDumpFolder(QByteArray(argv[1]));
    setCrashDumpLimit(std::atoi(argv[2]));
    installCrashFilter(true);

    const char *how = argv[3];
    if (std::strcmp(how, "segv") == 0) {
        volatile int *nowhere = nullptr;
        *nowhere = 1; // a real fault, not a raised signal
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "fpe") == 0) {
        std::raise(SIGFPE);
    } else if (std::strcmp(how, "bus") == 0) {
        std::raise(SIGBUS);
    } else if (std::strcmp(how, "ill") == 0) {
        std::raise(SIGILL);
    }
    return 3;
}
