#pragma once

#include <QString>

#include <cstdint>

// The preview worker's whole life: connect back to the program that started it, then serve
// one request after another until the program goes away. Exit codes: 2 no "--socket" name,
// 3 no connection (or one whose other end is not the parent process of this user), 5 a
// command failed and was reported, 0 the program closed the connection.
int runPreviewWorker(int argc, char **argv);

namespace preview_worker {

inline constexpr int kExitNoSocket = 2;
inline constexpr int kExitNoConnection = 3;
inline constexpr int kExitCommandFailed = 5;

// The largest body each command may announce; a longer one is read past, not kept, and
// refused. The map is the one large body: its own decoder holds it against its sides.
std::uint64_t requestBodyLimit(std::int32_t command);

// Initialize's settings path, accepted when empty (the default file) or an absolute path to
// "opencl_device.ini" in an existing folder of this user, the file itself (when present) a
// regular file of this user. Anything else could make the worker rewrite another file.
bool acceptableSettingsPath(const QString &path);

} // namespace preview_worker
