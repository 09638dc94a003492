#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <string>

// "name (count), ..." in name order, each name put in pattern's %1: the
// kinds of things an import left out, for its notes.
template <class Count>
QString countedNames(const std::map<std::string, Count> &counts,
                     const QString &pattern = QStringLiteral("%1"))
{
    QStringList names;
    for (const auto &[name, count] : counts)
        names
            << QStringLiteral("%1 (%L2)").arg(pattern.arg(QString::fromStdString(name))).arg(count);
    return names.join(QStringLiteral(", "));
}
