#!/usr/bin/env python3
"""Prints the whole gigabytes of memory this process may still take: what the machine has
available, or less where the process's control group sets a limit (a container or a CI
slot, where /proc/meminfo shows the host's memory)."""
import os


def read_int(path):
    try:
        with open(path) as f:
            text = f.read().strip()
    except OSError:
        return None
    return None if text in ("", "max") else int(text)


def reclaimable(folder, v1):
    """Page cache the group can drop at once: the kernel counts it as used."""
    key = "total_inactive_file" if v1 else "inactive_file"
    try:
        with open(os.path.join(folder, "memory.stat")) as f:
            for line in f:
                name, _, value = line.partition(" ")
                if name == key:
                    return int(value)
    except (OSError, ValueError):
        pass
    return 0


def machine_available():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return 0


def group_headroom():
    """The least headroom of this process's memory group and the groups above it."""
    best = None
    try:
        with open("/proc/self/cgroup") as f:
            entries = [line.rstrip("\n").split(":", 2) for line in f]
    except OSError:
        return None
    for _, controllers, path in entries:
        if controllers == "":
            base, limit_name, usage_name = "/sys/fs/cgroup", "memory.max", "memory.current"
            if not os.path.exists(os.path.join(base, "cgroup.controllers")):
                continue
        elif "memory" in controllers.split(","):
            base, limit_name, usage_name = ("/sys/fs/cgroup/memory", "memory.limit_in_bytes",
                                            "memory.usage_in_bytes")
        else:
            continue
        path = path.strip("/")
        while True:
            folder = os.path.join(base, path)
            limit = read_int(os.path.join(folder, limit_name))
            usage = read_int(os.path.join(folder, usage_name))
            # v1 reports "no limit" as a huge page-rounded number.
            if limit is not None and usage is not None and limit < (1 << 60):
                usage -= reclaimable(folder, base.endswith("memory"))
                headroom = max(0, limit - usage)
                best = headroom if best is None else min(best, headroom)
            if not path:
                break
            path = os.path.dirname(path)
    return best


free = machine_available()
headroom = group_headroom()
if headroom is not None:
    free = min(free, headroom)
print(free // (1 << 30))
