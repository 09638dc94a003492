#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Per-user data protection: seals small secrets (tokens) so they can be kept in
// ordinary settings files without being readable there. Values are encrypted
// and authenticated with AES-256-GCM under a random per-user key. The key
// lives in the desktop keyring where a secret service runs; where none runs it
// is kept in an owner-only file (0600, in a 0700 folder of the per-user data
// folder). A sealed value records which of the two holds its key.
namespace ProtectedData {

enum class Backend {
    Automatic, // keyring when a secret service answers, else the key file
    Keyring,
    File,
};

// Chooses where new keys live; tests force Backend::File. Process-wide.
void setBackend(Backend backend);
Backend backend();

// "<per-user data folder>/protected/token.key".
QString keyFilePath();

// Seals plain. purpose is bound into the authentication tag, so a sealed value
// cannot be moved to another use. Empty result when no key can be had.
QByteArray protect(const QByteArray &plain, const QByteArray &purpose);

// True when stored carries the sealed form's marker (whether or not it opens).
bool isProtected(const QByteArray &stored);

// Opens a value sealed by protect() with the same purpose; nullopt when it is
// damaged, altered, sealed for another purpose or its key is gone.
std::optional<QByteArray> unprotect(const QByteArray &stored, const QByteArray &purpose);

} // namespace ProtectedData
