#pragma once

#include <platform/Job.h>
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

// Stops a read once it has reported `at` or more of its progress.
class StopReadAt : public JobContext
{
public:
    explicit StopReadAt(double fraction) : at(fraction) {}
    bool cancelled() const override { return stop; }
    void progress(double fraction, const QString & = QString()) override
    {
        stop = stop || fraction >= at;
    }

    double at;
    bool stop = false;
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

    bool saveScene(const QString &path, QString &error) override
    {
        error = saveError;
        if (writeScene) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(sceneBytes);
        }
        return saveError.isEmpty();
    }
    bool loadScene(const QString &path, QString &error) override
    {
        loaded.append(path);
        QFile file(path);
        loadedBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const bool accepted = file.isOpen() && acceptScene;
        error = accepted ? QString() : loadError;
        return accepted;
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
    // False: saveScene writes no file, yet reports no failure.
    bool writeScene = true;
    // Not empty: saveScene reports this failure (after writing, when writeScene).
    QString saveError;
    // What loadScene answers for a file it could open.
    bool acceptScene = true;
    // The reason loadScene gives when it refuses a file.
    QString loadError;
    bool withThumbnail = true;
    QStringList loaded;
    QByteArray loadedBytes;
};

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
          m_stockSizes(LibraryLists::instance().materialSpecs)
    {
    }
    ~LibraryListsGuard()
    {
        LibraryLists &lists = LibraryLists::instance();
        lists.machineTypes = m_machines;
        lists.materialCategories = m_categories;
        lists.materials = m_materials;
        lists.materialSpecs = m_stockSizes;
    }
    LibraryListsGuard(const LibraryListsGuard &) = delete;
    LibraryListsGuard &operator=(const LibraryListsGuard &) = delete;

private:
    QList<MachineInfo> m_machines;
    QList<MaterialInfo> m_categories;
    QList<MaterialObject> m_materials;
    QList<MaterialStockSize> m_stockSizes;
};

} // namespace fenrik::test
