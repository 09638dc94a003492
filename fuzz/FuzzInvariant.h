#pragma once

// The check of a fuzz target: a broken invariant aborts, so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

struct FuzzInvariant
{
    const char *subject;

    void operator()(bool condition, const char *what) const
    {
        if (condition)
            return;
        std::fprintf(stderr, "%s invariant broken: %s\n", subject, what);
        std::abort();
    }
};
