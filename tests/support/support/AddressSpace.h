#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

// A sanitizer's allocator does not fail under an address-space limit: tests that count on an
// allocation failing skip there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FENRIK_SANITIZER_ALLOCATES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FENRIK_SANITIZER_ALLOCATES 1
#endif
#endif

#ifdef FENRIK_SANITIZER_ALLOCATES
#define FENRIK_SKIP_WHERE_A_SANITIZER_ALLOCATES()                                                 \
    GTEST_SKIP() << "a sanitizer's allocator does not fail under an address-space limit"
#else
#define FENRIK_SKIP_WHERE_A_SANITIZER_ALLOCATES() static_cast<void>(0)
#endif

// Bounds this process's address space to what it maps now plus `extraBytes`, so that a larger
// allocation, or a thread's stack, fails. For a child process of a death test; false when the
// size now mapped cannot be read or the bound not set.
inline bool boundAddressSpaceAbove(std::size_t extraBytes)
{
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        return false;
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(extraBytes);
    const rlimit bounded{room, room};
    return setrlimit(RLIMIT_AS, &bounded) == 0;
}
