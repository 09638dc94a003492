#pragma once

#include <string>

// UTF-8 and wide text (one wchar_t per Unicode scalar value) converted strictly: invalid UTF-8,
// a surrogate or a value beyond U+10FFFF throws std::range_error ("bad conversion"), so a path
// never reaches a library half converted. Any thread.
std::wstring utf8ToWide(const std::string &text);
std::string wideToUtf8(const std::wstring &text);
