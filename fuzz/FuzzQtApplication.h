#pragma once

// The application object Qt's objects and timers need in a fuzz target, with the
// project's log lines off: per-input lines would only slow the search down.

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>

inline void startQuietQtApplication(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
}
