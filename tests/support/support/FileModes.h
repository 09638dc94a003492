#pragma once

#include <QString>

#include <sys/types.h>

namespace fenrik::test {

// Permission bits (07777) of the file or folder at `path` itself, not of what a link there
// points to; 0 when it cannot be read.
mode_t modeOf(const QString &path);

} // namespace fenrik::test
