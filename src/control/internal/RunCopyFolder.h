#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// An owner-only folder "run-XXXXXX" in the cache holding one start's private copy of a
// program. A lock inside it is held for as long as the object lives, so a later start can tell
// a folder that a crashed or killed start left behind from one still in use. The folder goes
// with the object.
class RunCopyFolder
{
public:
    // Folders younger than this are left alone even without a lock: one may be in the middle
    // of being made.
    static constexpr qint64 kLeftoverAgeSeconds = 5 * 60;

    // Made and locked under `cache` (which must exist); null when either fails.
    static std::unique_ptr<RunCopyFolder> create(const QString &cache);
    ~RunCopyFolder();
    RunCopyFolder(const RunCopyFolder &) = delete;
    RunCopyFolder &operator=(const RunCopyFolder &) = delete;

    // Where the copy named `name` goes: a folder of its own, so no program name meets the lock.
    QString filePath(const QString &name) const;

    // Removes the run folders directly under `cache` that no live start holds and that are at
    // least `minAgeSeconds` old. Links and other names are never touched or followed.
    static void removeLeftovers(const QString &cache, qint64 minAgeSeconds = kLeftoverAgeSeconds);

private:
    explicit RunCopyFolder(const QString &cache);

    QTemporaryDir m_folder;
    QLockFile m_lock;
    QString m_copies;
};
