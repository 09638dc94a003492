/*
 * Defines the library's logging category and writes database errors to it.
 */
#include "internal/Log.h"

#include <QSqlError>

Q_LOGGING_CATEGORY(lcLibrary, "fenrik.library")

void logDatabaseError(const char *text, const QSqlError &error)
{
    qCDebug(lcLibrary).noquote().nospace() << text << error.text();
}
