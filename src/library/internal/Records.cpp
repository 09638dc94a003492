/*
 * Looks up tables and columns by name, tolerating missing ones.
 */
#include "internal/Records.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

bool hasTable(const QSqlDatabase &db, const char *table)
{
    // Lists ordinary tables only; a view is not found.
    return db.tables(QSql::Tables).contains(QLatin1String(table));
}

QVariant namedValue(const QSqlRecord &row, const char *column)
{
    const int index = row.indexOf(QLatin1String(column));
    return index < 0 ? QVariant() : row.value(index);
}
