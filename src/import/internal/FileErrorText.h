#pragma once

#include <QString>

#include <system_error>

// The user's text for a file the system would not let the loader read: what happened and
// what to do, in the interface's language. The system's own message, in English only, is
// kept as a detail for the errors without a text of their own.
QString fileErrorText(const std::error_code &ec);

// The user's text for a file past the size the import reads.
QString fileTooLargeText();
