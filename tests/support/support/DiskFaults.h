#pragma once

// Files and disks that fail on purpose, and small file and process helpers, for tests of
// code that writes files.

#include <support/Wait.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sys/mount.h>
#include <sys/resource.h>

namespace fenrik::test {

// A small tmpfs mounted for one test, to run out of disk space for real.
// Needs root; valid() is false where mounting is not allowed.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const QByteArray &size)
    {
        const QByteArray options = "size=" + size;
        m_mounted = m_dir.isValid()
                    && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                               options.constData())
                           == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool valid() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Lowers this process's file size limit while it lives, so that a write fails
// part-way as on a full disk, for root too: writing past the limit fails
// (EFBIG, with SIGXFSZ ignored meanwhile). valid() is false where the limit
// cannot be lowered.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_valid = true;
    }
    ~FileSizeLimit()
    {
        if (!m_valid)
            return;
        std::signal(SIGXFSZ, m_oldHandler);
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool valid() const { return m_valid; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_valid = false;
};

// /dev/full open for writing: every write fails with ENOSPC, a full disk
// without filling one. Null where the device does not exist.
inline std::unique_ptr<QFileDevice> openFullDevice()
{
    auto device = std::make_unique<QFile>(QStringLiteral("/dev/full"));
    if (!device->exists() || !device->open(QIODevice::WriteOnly))
        return nullptr;
    return device;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a command and returns its standard output; `ok` tells whether it exited with 0.
inline QString runCommand(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, args);
    const bool finished = process.waitForFinished(guardMs(30000));
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace fenrik::test
