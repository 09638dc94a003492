#pragma once

// How the fields of a ";@FNK|" header record are cut apart and how the writer escapes values
// so that they come back whole.

#include "../GcodeHeader.h"

#include <string>
#include <string_view>

namespace HeaderFields {

// Splits the text after a record prefix ("NAME|key=value|...") into `record`. A "|" or a
// backslash escaped by a backslash belongs to its value, "\xHH" (two hex digits) is that byte;
// any other backslash stays as it is.
void splitRecord(std::string_view afterPrefix, GcodeHeaderRecord &record);

// A header value as it is written: every "|" and backslash escaped by a backslash, so a name
// holding "|key=value" cannot add a field to its record, and every byte that could end the
// comment line (controls, the UTF-8 C1 controls and line separators) as "\xHH". Other text,
// UTF-8 beyond ASCII and "=" among it, goes out as it is.
std::string escapeValue(std::string_view value);

} // namespace HeaderFields
