#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace fenrik::test {

// The texts of `group` in the matches of `pattern` in `log`, each once, in the order met.
inline QStringList distinctMatches(const QRegularExpression &pattern, const QString &log, int group)
{
    QStringList names;
    for (auto it = pattern.globalMatch(log); it.hasNext();) {
        const QString name = it.next().captured(group);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// The compiled-in pictures named in `log` as not found, each once, in the order met: Qt's SVG
// reader says "Cannot open file ':/…'", a style sheet "Could not create pixmap from :/…".
inline QStringList missingResources(const QString &log)
{
    static const QRegularExpression miss(
        QStringLiteral("(?:Cannot open file '|Could not create pixmap from )(qrc:|:)([^'\\s,]+)"));
    return distinctMatches(miss, log, 2);
}

// The files beside the program named in `log` as not found, each once, in the order met: the
// machine pages' descriptions say "Cannot open interface_config.json" and "Failed to open
// config.json".
inline QStringList missingProgramFiles(const QString &log)
{
    static const QRegularExpression miss(
        QStringLiteral("(?:Cannot open|Failed to open) ([\\w./-]+\\.json)"));
    return distinctMatches(miss, log, 1);
}

} // namespace fenrik::test
