#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class JobContext;
struct RunCopy;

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
    // least `minAgeSeconds` old. Links and other names are never touched or followed. A lock
    // left empty or unreadable (a start killed while making it) that old counts as free.
    static void removeLeftovers(const QString &cache, qint64 minAgeSeconds = kLeftoverAgeSeconds);

    // `source` copied into a new folder under `cache` (made when missing) after the leftovers
    // there are removed; the folder is null when the file cannot be read or copied. Stops with
    // JobCancelled, the copy gone, when the job is stopped. Any thread.
    static RunCopy copyOf(const QString &source, const QString &cache, JobContext &job);

private:
    explicit RunCopyFolder(const QString &cache);

    QTemporaryDir m_folder;
    QLockFile m_lock;
    QString m_copies;
};

// A run's private copy and the MD5 (hex) of the bytes it holds.
struct RunCopy
{
    std::unique_ptr<RunCopyFolder> folder;
    QString path;
    QString md5;
};
