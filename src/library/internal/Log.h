#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)

class QSqlError;

// Log texts of the library database layer. They are matched by log readers and
// tests, so keep them verbatim (double blanks and trailing blanks included).
namespace LibraryLogText {

inline constexpr char kFailedToConnect[] = "Error: Failed to connect database.";
inline constexpr char kConnected[] = "connect database.";
inline constexpr char kContainsTables[] = "contains tables.";
inline constexpr char kSelectOk[] = "Table select ok!";
inline constexpr char kFailToSelect[] = "Error: Fail to select  table. ";

} // namespace LibraryLogText

// Writes one debug line: the fixed text immediately followed by the database's error.
void logDatabaseError(const char *text, const QSqlError &error);
