#!/usr/bin/env python3
"""Prints the compiler cache hit rate between two `ccache --print-stats` texts.

Usage: ccache-rate.py "<stats before>" "<stats after>"
"""
import sys


def parse(text):
    stats = {}
    for line in text.splitlines():
        fields = line.split("\t")
        if len(fields) == 2 and fields[1].strip().isdigit():
            stats[fields[0]] = int(fields[1])
    return stats


def main():
    before, after = parse(sys.argv[1]), parse(sys.argv[2])

    def delta(key):
        return after.get(key, 0) - before.get(key, 0)

    hits = delta("direct_cache_hit") + delta("preprocessed_cache_hit")
    misses = delta("cache_miss")
    uncacheable = delta("could_not_use_precompiled_header")
    total = hits + misses
    if total == 0:
        print("compiler cache: no compiles went through it")
        return 0
    print("compiler cache: %d hits, %d misses (%.0f %% hit rate)%s" % (
        hits, misses, 100.0 * hits / total,
        ", %d compiles could not use the cache with a precompiled header" % uncacheable
        if uncacheable else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
