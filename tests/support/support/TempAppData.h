#pragma once

#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fenrik::test {

// Points the program's per-user folders (XDG data, config and cache homes) at
// a fresh temporary folder for the lifetime of the object and restores the
// previous environment afterwards. AppDataPaths::appDataDir() then lies inside.
class TempAppData
{
public:
    TempAppData();
    TempAppData(const TempAppData &) = delete;
    TempAppData &operator=(const TempAppData &) = delete;

    // The temporary root that stands in for the user's home.
    QString root() const { return m_dir.path(); }
    // "<root>/data/FenrikStudio": the program's application data folder.
    QString appDataDir() const;
    // Creates a file below appDataDir() (folders included) with the given content.
    QString writeFile(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    // Restored before the folder goes.
    ScopedEnvironment m_environment;
};

} // namespace fenrik::test
