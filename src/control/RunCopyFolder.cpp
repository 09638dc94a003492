#include "internal/RunCopyFolder.h"

#include "internal/Log.h"

#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <QCryptographicHash>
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

// A lock that names no holder: a start killed between making the file and writing it. Only an
// old one, as one being made now is empty for a moment.
bool lockLeftUnwritten(const QString &path, const QDateTime &now, qint64 minAgeSeconds)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.lastModified().toUTC().secsTo(now) < minAgeSeconds)
        return false;
    qint64 pid = 0;
    QString host;
    QString program;
    return !QLockFile(path).getLockInfo(&pid, &host, &program);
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
        const QString lockFile = lockPath(entry.filePath());
        QLockFile lock(lockFile);
        lock.setStaleLockTime(0);
        // Taken only when no live start holds it, or its holder is gone.
        if (!lock.tryLock(0)
            && (lock.error() != QLockFile::LockFailedError
                || !lockLeftUnwritten(lockFile, now, minAgeSeconds) || !QFile::remove(lockFile)
                || !lock.tryLock(0)))
            continue;
        qCInfo(lcControl).noquote() << "Removing a run copy left behind:" << entry.filePath();
        // The lock goes last, released by its own holder, so nothing takes the folder meanwhile.
        QDir folder(entry.filePath());
        const QFileInfoList inside = folder.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &item : inside) {
            if (item.fileName() == QLatin1String(kLockName))
                continue;
            if (item.isDir() && !item.isSymLink())
                QDir(item.filePath()).removeRecursively();
            else
                QFile::remove(item.filePath());
        }
        lock.unlock();
        folder.removeRecursively();
    }
}

RunCopy RunCopyFolder::copyOf(const QString &source, const QString &cache, JobContext &job)
{
    constexpr qint64 kBlockBytes = 1 << 20;
    RunCopy made;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(cache))
        return made;
    // A start that crashed or was killed left its copy behind.
    removeLeftovers(cache);
    // Made owner-only; removed with the object, so a failure or a stop leaves nothing.
    std::unique_ptr<RunCopyFolder> folder = create(cache);
    if (!folder)
        return made;
    // The program's own name: the machine's file and the mirror copy are named after it.
    QFile copy(folder->filePath(QFileInfo(source).fileName()));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return made;
    QCryptographicHash md5(QCryptographicHash::Md5);
    const qint64 total = in.size();
    qint64 copied = 0;
    while (!in.atEnd()) {
        job.throwIfCancelled();
        // Tests hold the copy here, part of it made.
        if (copied > 0)
            probeStoppableCall("run copy block");
        const QByteArray block = in.read(kBlockBytes);
        if (block.isEmpty())
            break;
        md5.addData(block);
        if (copy.write(block) != block.size())
            return made;
        copied += block.size();
        if (total > 0)
            job.progress(double(copied) / double(total));
    }
    copy.close();
    job.throwIfCancelled();
    if (in.error() != QFileDevice::NoError || copy.error() != QFileDevice::NoError)
        return made;
    made.path = copy.fileName();
    made.md5 = QString::fromLatin1(md5.result().toHex());
    made.folder = std::move(folder);
    return made;
}
