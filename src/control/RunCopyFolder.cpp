#include "internal/RunCopyFolder.h"

#include "internal/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr char kLockName[] = "lock";
constexpr char kCopiesName[] = "copy";

QString lockPath(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kLockName);
}

} // namespace

RunCopyFolder::RunCopyFolder(const QString &cache)
    : m_folder(cache + QStringLiteral("/run-XXXXXX"))
    , m_lock(lockPath(m_folder.path()))
{
    // Stale only when its process is gone, never by age: an upload may last long.
    m_lock.setStaleLockTime(0);
}

std::unique_ptr<RunCopyFolder> RunCopyFolder::create(const QString &cache)
{
    std::unique_ptr<RunCopyFolder> run(new RunCopyFolder(cache));
    if (!run->m_folder.isValid() || !run->m_lock.tryLock(0))
        return nullptr;
    const QString copies = run->m_folder.filePath(QLatin1String(kCopiesName));
    if (!QDir().mkdir(copies)
        || !QFile::setPermissions(copies, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner))
        return nullptr;
    run->m_copies = copies;
    return run;
}

RunCopyFolder::~RunCopyFolder()
{
    // The copy goes while the lock still marks the folder as used; the folder itself after.
    if (!m_copies.isEmpty())
        QDir(m_copies).removeRecursively();
    m_lock.unlock();
}

QString RunCopyFolder::filePath(const QString &name) const
{
    return m_copies + QLatin1Char('/') + name;
}

void RunCopyFolder::removeLeftovers(const QString &cache, qint64 minAgeSeconds)
{
    // Exactly the names QTemporaryDir makes from our pattern.
    static const QRegularExpression runName(QStringLiteral("^run-[A-Za-z0-9]{6}$"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries =
        QDir(cache).entryInfoList({QStringLiteral("run-*")},
                                  QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!runName.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isDir())
            continue;
        if (entry.lastModified().toUTC().secsTo(now) < minAgeSeconds)
            continue;
        QLockFile lock(lockPath(entry.filePath()));
        lock.setStaleLockTime(0);
        // Taken only when no live start holds it, or its holder is gone.
        if (!lock.tryLock(0))
            continue;
        qCInfo(lcControl).noquote() << "Removing a run copy left behind:" << entry.filePath();
        QDir(entry.filePath()).removeRecursively();
    }
}
