#pragma once

#include <QString>

// The per-user folder for the single-instance lock and socket. It must not be
// the shared temporary folder: there one user's lock or socket would block or
// impersonate another user's program.
namespace RuntimeFolder {

// The session's runtime folder (XDG_RUNTIME_DIR, when it is a folder owned by
// the user; made 0700); when there is none, "<cache>/FenrikStudio/runtime" restricted
// to its owner. Empty when neither can be made safe.
QString path();

// Creates `folder` (with parents) when missing and makes it owner-only (0700).
// false when it is not a real folder (a symbolic link is refused) owned by this
// user, or its mode cannot be set.
bool ensureOwnerOnly(const QString &folder);

} // namespace RuntimeFolder
