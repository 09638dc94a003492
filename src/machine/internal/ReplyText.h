#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Machine::Internal {

// The lines of a console answer, split at '\n' (a last line without one counts).
std::vector<std::string> replyLines(const std::string &text);

// The text without leading and trailing spaces and tabs.
std::string trimBlanks(const std::string &text);

// The value after the first "<key>:" or "<key>=" in the line that has one:
// blanks after the separator skipped, then as many characters as `measure`
// takes there (at least one); empty when there is none. Scanned by hand:
// answers come from the machine, and a regular expression over a long line
// recurses once per character.
std::string keyedValue(const std::string &line, const char *key,
                       std::size_t (*measure)(const std::string &line, std::size_t at));

// The digits written right before the first '%' that follows a digit; empty
// when there are none.
std::string digitsBeforePercent(const std::string &text);

} // namespace Machine::Internal
