#pragma once

#include <QString>

// The per-user folder for the single-instance lock and socket. It must not be
// the shared temporary folder: there one user's lock or socket would block or
// impersonate another user's program.
namespace RuntimeFolder {

// "<XDG_RUNTIME_DIR>/FenrikStudio", made owner-only (0700), when the session's runtime folder
// can be trusted: a real folder owned by the user that nobody else may write to, unless its
// sticky bit keeps others from replacing what is in it. The runtime folder itself is never
// changed. Otherwise "<cache>/FenrikStudio/runtime", made owner-only. Empty when neither can
// be made safe.
QString path();

// Creates `folder` (with parents) when missing and makes it owner-only (0700).
// false when it is not a real folder (a symbolic link is refused) owned by this
// user, or its mode cannot be set. Only for the program's own folders: it narrows
// the mode of a folder it finds.
bool ensureOwnerOnly(const QString &folder);

} // namespace RuntimeFolder
