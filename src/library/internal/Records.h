#pragma once

#include <QVariant>

class QSqlDatabase;
class QSqlRecord;

// Exact, case-sensitive: a table spelt differently counts as missing.
bool hasTable(const QSqlDatabase &db, const char *table);

// The named column of `row`; an absent column reads as an invalid QVariant.
QVariant namedValue(const QSqlRecord &row, const char *column);
