#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace fenrik::test {

// The compiled-in pictures named in `log` as not found, each once, in the order met: Qt's SVG
// reader says "Cannot open file ':/…'", a style sheet "Could not create pixmap from :/…".
inline QStringList missingResources(const QString &log)
{
    static const QRegularExpression miss(
        QStringLiteral("(?:Cannot open file '|Could not create pixmap from )(qrc:|:)([^'\\s,]+)"));
    QStringList names;
    for (auto it = miss.globalMatch(log); it.hasNext();) {
        const QString name = it.next().captured(2);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// The files beside the program named in `log` as not found, each once, in the order met: the
// machine pages' descriptions say "Cannot open interface_config.json" and "Failed to open
// config.json".
inline QStringList missingProgramFiles(const QString &log)
{
    static const QRegularExpression miss(
        QStringLiteral("(?:Cannot open|Failed to open) ([\\w./-]+\\.json)"));
    QStringList names;
    for (auto it = miss.globalMatch(log); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace fenrik::test
