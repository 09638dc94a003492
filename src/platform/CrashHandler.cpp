#include "CrashHandler.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

// Everything the signal handler touches is prepared here in static storage:
// after a crash the heap, locale and time zone code may be in any state, so
// the handler sticks to async-signal-safe system calls and plain arithmetic.

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Folder texts past this length give no dump; dump names of this length or
// more give none either. Kept from the program's first platform, where they
// were the path limits; they also bound the buffers below.
constexpr size_t kMaxFolderLength = 256;
constexpr size_t kMaxDumpPathLength = 261;

constexpr size_t kFolderCapacity = 1024;
constexpr size_t kPathCapacity = 4096;
constexpr int kMaxDepth = 16;
constexpr size_t kDirBufferSize = 8192;
constexpr int kMaxFrames = 64;

char g_folder[kFolderCapacity + 1] = "./";
size_t g_folderLength = 2;
int g_limit = 500;
long g_utcOffset = 0; // seconds east of UTC, taken when the settings are made

struct sigaction g_previous[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];
bool g_installed = false;
volatile sig_atomic_t g_entered = 0;

alignas(16) char g_altStack[256 * 1024];
alignas(8) char g_dirBuffers[kMaxDepth][kDirBufferSize];
char g_walkPath[kPathCapacity];
char g_oldestPath[kPathCapacity];
char g_scratch[kPathCapacity];
void *g_frames[kMaxFrames];

// Small output helpers over write(2); printf is not safe in a signal handler.

void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

bool writeAllChecked(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// The handler's messages go to standard output, like the rest of the
// program's console diagnostics, not to the log file.
void printMessage(const char *prefix, const char *argument)
{
    writeText(STDOUT_FILENO, prefix);
    if (argument != nullptr)
        writeText(STDOUT_FILENO, argument);
    writeText(STDOUT_FILENO, "\n");
}

// Appends the decimal form of value, zero-padded to width; stops at the
// capacity instead of overrunning.
void appendNumber(char *buffer, size_t &pos, size_t capacity, unsigned long long value,
                  int width = 0)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 24);
    while (count < width && count < 24)
        digits[count++] = '0';
    while (count > 0 && pos + 1 < capacity)
        buffer[pos++] = digits[--count];
    buffer[pos] = '\0';
}

void appendHex(char *buffer, size_t &pos, size_t capacity, unsigned long long value)
{
    static const char kHex[] = "0123456789abcdef";
    if (pos + 2 < capacity) {
        buffer[pos++] = '0';
        buffer[pos++] = 'x';
    }
    for (int shift = 60; shift >= 0; shift -= 4) {
        if (pos + 1 < capacity)
            buffer[pos++] = kHex[(value >> shift) & 0xf];
    }
    buffer[pos] = '\0';
}

void appendText(char *buffer, size_t &pos, size_t capacity, const char *text)
{
    while (*text != '\0' && pos + 1 < capacity)
        buffer[pos++] = *text++;
    buffer[pos] = '\0';
}

struct CivilTime
{
    long long year;
    unsigned month, day, hour, minute, second;
};

// Local calendar time from a UTC second count and the offset taken at
// start-up (days-from-civil inverse, valid for the proleptic Gregorian
// calendar). A change of daylight saving time during the run shifts the
// name by that hour, which is the price of not touching the time zone code.
CivilTime civilTime(long long utcSeconds)
{
    const long long local = utcSeconds + g_utcOffset;
    long long days = local / 86400;
    long long secs = local % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    CivilTime t{};
    t.year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    t.month = static_cast<unsigned>(month);
    t.day = static_cast<unsigned>(day);
    t.hour = static_cast<unsigned>(secs / 3600);
    t.minute = static_cast<unsigned>(secs / 60 % 60);
    t.second = static_cast<unsigned>(secs % 60);
    return t;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

bool hasDumpExtension(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot != nullptr && std::strcmp(dot + 1, "dmp") == 0;
}

struct DumpScan
{
    long count = 0;
    bool haveOldest = false;
    struct timespec oldest = {};
};

bool olderThan(const struct timespec &a, const char *pathA, const struct timespec &b,
               const char *pathB)
{
    if (a.tv_sec != b.tv_sec)
        return a.tv_sec < b.tv_sec;
    if (a.tv_nsec != b.tv_nsec)
        return a.tv_nsec < b.tv_nsec;
    // Same time stamp: the names carry the crash time, so name order decides.
    return std::strcmp(pathA, pathB) < 0;
}

// Counts the dump files below the open folder dirFd, whose path (ending in
// "/") is the first pathLength characters of g_walkPath, and remembers the
// oldest one by modification time. Symbolic links are not followed.
void scanFolder(int dirFd, size_t pathLength, int depth, DumpScan &scan)
{
    char *buffer = g_dirBuffers[depth];
    for (;;) {
        const ssize_t n = ::getdents64(dirFd, buffer, kDirBufferSize);
        if (n <= 0)
            return;
        for (ssize_t offset = 0; offset < n;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const size_t nameLength = std::strlen(name);
            if (pathLength + nameLength + 2 > kPathCapacity)
                continue;
            struct stat info;
            if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            std::memcpy(g_walkPath + pathLength, name, nameLength + 1);
            if (S_ISDIR(info.st_mode)) {
                if (depth + 1 >= kMaxDepth)
                    continue;
                const int child =
                    ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0)
                    continue;
                g_walkPath[pathLength + nameLength] = '/';
                g_walkPath[pathLength + nameLength + 1] = '\0';
                scanFolder(child, pathLength + nameLength + 1, depth + 1, scan);
                ::close(child);
                continue;
            }
            if (!hasDumpExtension(name))
                continue;
            ++scan.count;
            if (!scan.haveOldest
                || olderThan(info.st_mtim, g_walkPath, scan.oldest, g_oldestPath)) {
                scan.haveOldest = true;
                scan.oldest = info.st_mtim;
                std::memcpy(g_oldestPath, g_walkPath, pathLength + nameLength + 1);
            }
        }
    }
}

bool ensureFolder()
{
    if (g_folderLength > kMaxFolderLength) {
        printMessage("Failed to create directory ", g_folder);
        return false;
    }
    for (size_t i = 0; i < g_folderLength; ++i) {
        if (g_folder[i] != '/')
            continue;
        std::memcpy(g_scratch, g_folder, i + 1);
        g_scratch[i + 1] = '\0';
        if (::mkdir(g_scratch, 0700) != 0 && errno != EEXIST) {
            printMessage("Failed to create directory ", g_folder);
            return false;
        }
    }
    return true;
}

void removeOldestIfFull()
{
    std::memcpy(g_walkPath, g_folder, g_folderLength + 1);
    const int dirFd = ::open(g_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DumpScan scan;
    scanFolder(dirFd, g_folderLength, 0, scan);
    ::close(dirFd);
    // One file per crash: a folder left fuller by an earlier, higher limit
    // keeps its size rather than losing many dumps at once.
    if (scan.haveOldest && scan.count >= g_limit && ::unlink(g_oldestPath) != 0)
        printMessage("Failed to delete old file ", g_oldestPath);
}

void writeReport(int fd, int sig, const siginfo_t *info, const CivilTime &t)
{
    char line[256];
    size_t pos = 0;
    appendText(line, pos, sizeof line, "FenrikStudio crash report\nsignal: ");
    appendNumber(line, pos, sizeof line, static_cast<unsigned long long>(sig));
    appendText(line, pos, sizeof line, " (");
    appendText(line, pos, sizeof line, signalName(sig));
    appendText(line, pos, sizeof line, ")\ncode: ");
    appendNumber(line, pos, sizeof line,
                 static_cast<unsigned long long>(info != nullptr ? info->si_code : 0));
    appendText(line, pos, sizeof line, "\naddress: ");
    appendHex(line, pos, sizeof line,
              reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr));
    appendText(line, pos, sizeof line, "\npid: ");
    appendNumber(line, pos, sizeof line, static_cast<unsigned long long>(::getpid()));
    appendText(line, pos, sizeof line, "\ntime: ");
    appendNumber(line, pos, sizeof line, static_cast<unsigned long long>(t.year), 4);
    appendText(line, pos, sizeof line, "-");
    appendNumber(line, pos, sizeof line, t.month, 2);
    appendText(line, pos, sizeof line, "-");
    appendNumber(line, pos, sizeof line, t.day, 2);
    appendText(line, pos, sizeof line, " ");
    appendNumber(line, pos, sizeof line, t.hour, 2);
    appendText(line, pos, sizeof line, ":");
    appendNumber(line, pos, sizeof line, t.minute, 2);
    appendText(line, pos, sizeof line, ":");
    appendNumber(line, pos, sizeof line, t.second, 2);
    appendText(line, pos, sizeof line, "\n\nbacktrace:\n");
    if (!writeAllChecked(fd, line, pos)) {
        printMessage("MiniDumpWriteDump failed", nullptr);
        return;
    }

    // backtrace() was primed at install time, so it no longer loads anything.
    const int frames = ::backtrace(g_frames, kMaxFrames);
    ::backtrace_symbols_fd(g_frames, frames, fd);

    writeAll(fd, "\nmemory map:\n", 13);
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        for (;;) {
            const ssize_t n = ::read(maps, g_scratch, sizeof g_scratch);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            writeAll(fd, g_scratch, static_cast<size_t>(n));
        }
        ::close(maps);
    }
}

void writeCrashDump(int sig, const siginfo_t *info)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime t = civilTime(now.tv_sec);

    if (!ensureFolder())
        return;
    removeOldestIfFull();

    char path[kFolderCapacity + 32];
    size_t pos = 0;
    appendText(path, pos, sizeof path, g_folder);
    appendNumber(path, pos, sizeof path, static_cast<unsigned long long>(t.year), 4);
    appendNumber(path, pos, sizeof path, t.month, 2);
    appendNumber(path, pos, sizeof path, t.day, 2);
    appendNumber(path, pos, sizeof path, t.hour, 2);
    appendNumber(path, pos, sizeof path, t.minute, 2);
    appendNumber(path, pos, sizeof path, t.second, 2);
    appendText(path, pos, sizeof path, ".dmp");
    if (pos >= kMaxDumpPathLength) {
        printMessage("File path was too long! ", path);
        return;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        printMessage("Failed to create dump file", nullptr);
        return;
    }
    writeReport(fd, sig, info, t);
    ::close(fd);
}

void crashHandler(int sig, siginfo_t *info, void * /*context*/)
{
    // A second fault inside the handler, or on another thread meanwhile,
    // finds the default action (SA_RESETHAND) or this guard.
    if (g_entered == 0) {
        g_entered = 1;
        const int savedErrno = errno;
        writeCrashDump(sig, info);
        errno = savedErrno;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    // The signal stays blocked until the handler returns, then takes its
    // default action: the process ends as crashed (core, status by signal).
    ::raise(sig);
}

void takeUtcOffset()
{
    const time_t now = ::time(nullptr);
    struct tm local = {};
    if (::localtime_r(&now, &local) != nullptr)
        g_utcOffset = local.tm_gmtoff;
}

} // namespace

void installCrashFilter(bool install)
{
    constexpr size_t count = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
    if (!install) {
        if (!g_installed)
            return;
        for (size_t i = 0; i < count; ++i)
            ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
        g_installed = false;
        return;
    }
    if (g_installed)
        return;
    takeUtcOffset();
    // The first call may load the unwinder library; do it now, not in the
    // handler.
    ::backtrace(g_frames, kMaxFrames);

    // A stack overflow leaves no stack to run the handler on.
    stack_t altStack = {};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = crashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < count; ++i)
        ::sigaction(kFatalSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void setCrashDumpFolder(const QByteArray &folder)
{
    QByteArray text = folder.isEmpty() ? QByteArrayLiteral("./") : folder;
    if (!text.endsWith('/'))
        text.append('/');
    // Longer texts are refused at crash time anyway; keep a cut copy so the
    // message still names the folder.
    const size_t length = std::min(static_cast<size_t>(text.size()), kFolderCapacity);
    std::memcpy(g_folder, text.constData(), length);
    g_folder[length] = '\0';
    g_folderLength = static_cast<size_t>(text.size()) > kFolderCapacity ? kFolderCapacity + 1
                                                                        : length;
    takeUtcOffset();
}

void setCrashDumpLimit(int limit)
{
    g_limit = limit;
}
