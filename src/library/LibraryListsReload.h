#pragma once

#include <QString>

// Refills the four lists of LibraryLists::instance() from the library database
// through the connection `connectionName` (added on first use, reused after).
// A list whose table is missing, whose statement fails or whose database cannot
// be opened keeps what it held; the other lists are still reloaded. GUI thread.
void reloadLibraryLists(const QString &connectionName);
