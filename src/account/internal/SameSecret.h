#pragma once

#include <QString>

// True when `a` and `b` are equal, compared in a time that does not tell where they first
// differ: for the login state, which a local process may try to guess.
bool sameSecret(const QString &a, const QString &b);
