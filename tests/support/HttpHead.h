#pragma once

// The head of an HTTP request or answer, as the fake server and the raw client read it.

#include <QByteArray>
#include <QList>
#include <QMap>

namespace fenrik::test {

// Ends the head; the body follows.
inline const QByteArray kHttpHeadEnd = QByteArrayLiteral("\r\n\r\n");

// The header fields of a head split at '\n', whose first line (request or status) is skipped;
// names in lower case, names and values trimmed. A line without a name is ignored.
inline QMap<QByteArray, QByteArray> httpHeaderFields(const QList<QByteArray> &headLines)
{
    QMap<QByteArray, QByteArray> fields;
    for (int i = 1; i < headLines.size(); ++i) {
        const int colon = headLines.at(i).indexOf(':');
        if (colon > 0)
            fields.insert(headLines.at(i).left(colon).trimmed().toLower(),
                          headLines.at(i).mid(colon + 1).trimmed());
    }
    return fields;
}

} // namespace fenrik::test
