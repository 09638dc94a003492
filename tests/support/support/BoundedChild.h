#pragma once

#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A hostile but valid input is run in a death test's child under a memory limit: what it
// spent is read back in the child, and the child's exit code says whether it stayed within
// what a user can wait for.
namespace fenrik::test {

// What a child may spend on one case: memory as the limit it runs under, processor time
// summed over its threads.
struct ChildBounds
{
    long memoryMb = 1024;
    double cpuSeconds = 10.0;
};

// Bounds this (child) process's data to the memory bound, and its processor time to a few
// times the CPU bound, so a case that would run for minutes ends as a failure instead.
inline void boundChild(const ChildBounds &bounds)
{
    const rlim_t data = rlim_t(bounds.memoryMb) * 1024 * 1024;
    const rlimit dataLimit{data, data};
    setrlimit(RLIMIT_DATA, &dataLimit);
    const rlim_t cpu = rlim_t(bounds.cpuSeconds * 3.0) + 5;
    const rlimit cpuLimit{cpu, cpu + 5};
    setrlimit(RLIMIT_CPU, &cpuLimit);
}

struct ChildSpent
{
    double cpuSeconds = 0.0;
    long peakMb = 0;
};

inline ChildSpent childSpent()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    ChildSpent spent;
    spent.cpuSeconds = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
    spent.peakMb = used.ru_maxrss / 1024;
    // ru_maxrss keeps the parent's resident size from before the child's exec, so a test
    // process grown by earlier tests would count against the case; the high-water mark of
    // this process's own memory does not.
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(status);
        if (kb >= 0)
            spent.peakMb = kb / 1024;
    }
    return spent;
}

// Prints the case's figures and ends the child: 0 when outcomeOk and it stayed within bounds.
[[noreturn]] inline void endChild(const char *name, bool outcomeOk, const std::string &outcome,
                                  const ChildBounds &bounds)
{
    const ChildSpent spent = childSpent();
    std::fprintf(stderr, "%s: %s, %.1f s of processor time, peak %ld MB\n", name,
                 outcome.c_str(), spent.cpuSeconds, spent.peakMb);
    const bool ok = outcomeOk && spent.cpuSeconds <= bounds.cpuSeconds &&
                    spent.peakMb <= bounds.memoryMb;
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// A death test's child ends with exit or _Exit, so the temporary folders its fixture and body
// make are never removed. While this lives, temporary folders are made inside one of its own,
// which goes with all it holds; the child inherits the place.
class ChildTempFolder
{
public:
    ChildTempFolder() { m_environment.set("TMPDIR", QFile::encodeName(m_dir.path())); }
    ChildTempFolder(const ChildTempFolder &) = delete;
    ChildTempFolder &operator=(const ChildTempFolder &) = delete;

private:
    QTemporaryDir m_dir;
    // Restored before the folder goes.
    ScopedEnvironment m_environment;
};

} // namespace fenrik::test
