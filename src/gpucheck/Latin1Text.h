#pragma once

#include <QLatin1String>

#include <cstddef>

// A QLatin1String constant from a string literal. QLatin1String(const char *) measures its text
// with strlen, which not every compiler accepts in a constant expression; the literal's own size
// is known at compile time.
template <std::size_t N> constexpr QLatin1String latin1Text(const char (&text)[N])
{
    return QLatin1String(text, static_cast<int>(N - 1));
}
