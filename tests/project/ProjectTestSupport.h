#pragma once

#include <project/ProjectManager.h>
#include <project/SceneStore.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStringList>

namespace fenrik::test {

// A project manager of its own for each test instead of the process-wide one.
class FreshProjectManager : public ProjectManager
{
public:
    FreshProjectManager() = default;
};

// Stands in for the 3D work area: writes a fixed scene file and a thumbnail,
// and records what it was asked to load.
class FakeSceneStore : public SceneStore
{
public:
    explicit FakeSceneStore(QByteArray scene = defaultScene()) : sceneBytes(std::move(scene)) {}

    static QByteArray defaultScene()
    {
        QByteArray bytes("\x08\x00\x00\x00scene_v3", 12);
        bytes.append(QByteArray(52, '\x01'));
        return bytes;
    }

    void saveScene(const QString &path) override
    {
        if (!writeScene)
            return;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(sceneBytes);
    }
    bool loadScene(const QString &path) override
    {
        loaded.append(path);
        QFile file(path);
        loadedBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return file.isOpen() && acceptScene;
    }
    void renderThumbnail(const QString &path) override
    {
        if (!withThumbnail)
            return;
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
    }

    QByteArray sceneBytes;
    bool writeScene = true;
    // What loadScene answers for a file it could open.
    bool acceptScene = true;
    bool withThumbnail = true;
    QStringList loaded;
    QByteArray loadedBytes;
};

} // namespace fenrik::test

#include <QDir>
#include <QProcess>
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
    const bool finished = process.waitForFinished(30000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace fenrik::test

#include <project/LibraryLists.h>

namespace fenrik::test {

// Restores the process-wide library lists when a test that changed them ends.
class LibraryListsGuard
{
public:
    LibraryListsGuard()
        : m_machines(LibraryLists::instance().machineTypes),
          m_categories(LibraryLists::instance().materialCategories),
          m_materials(LibraryLists::instance().materials),
          m_specs(LibraryLists::instance().materialSpecs)
    {
    }
    ~LibraryListsGuard()
    {
        LibraryLists &lists = LibraryLists::instance();
        lists.machineTypes = m_machines;
        lists.materialCategories = m_categories;
        lists.materials = m_materials;
        lists.materialSpecs = m_specs;
    }
    LibraryListsGuard(const LibraryListsGuard &) = delete;
    LibraryListsGuard &operator=(const LibraryListsGuard &) = delete;

private:
    QList<MachineInfo> m_machines;
    QList<MaterialInfo> m_categories;
    QList<MaterialObject> m_materials;
    QList<MaterialSpec> m_specs;
};

} // namespace fenrik::test
