#include "ProjectManager.h"

#include "DesignItem.h"
#include "Paths.h"

#include <platform/BackgroundDisposal.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

ProjectManager *ProjectManager::instance()
{
    static ProjectManager manager;
    return &manager;
}

namespace {

// The managers alive, so that a record freed as one of them goes away tells none.
std::vector<ProjectManager *> &liveManagers()
{
    static std::vector<ProjectManager *> managers;
    return managers;
}

} // namespace

ProjectManager::ProjectManager()
    : m_autoSaveTimer(new QTimer(this))
{
    // Made before this manager, the disposal is destroyed after it: the destructor waits on it.
    BackgroundDisposal::waitUntilIdle();
    liveManagers().push_back(this);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &ProjectManager::sltAutoSaveProject);
    m_autoSaveTimer->setInterval(kAutoSaveIntervalMs);
    m_autoSaveTimer->start();
}

ProjectManager::~ProjectManager()
{
    // A manager gone leaves none of its records still being freed: the exit counts on it.
    BackgroundDisposal::waitUntilIdle();
    std::vector<ProjectManager *> &live = liveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ProjectManager::forgetPath(const Paths *record)
{
    // Managers and their current records belong to the GUI thread; the copies that workers
    // free are never current. Records handed to the disposal were forgotten before, and it
    // may still free them while the application goes at exit.
    if (!record || BackgroundDisposal::onDisposalThread())
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    for (ProjectManager *manager : liveManagers())
        if (manager->m_currentPath == record)
            manager->m_currentPath = nullptr;
}

void ProjectManager::setProjectData(const ProjectData &data)
{
    m_projectData = data;
}

void ProjectManager::setProjectModified(const bool &modified)
{
    m_modified = modified;
    m_autoSavePending = modified;
}

void ProjectManager::suspendAutoSave()
{
    ++m_autoSaveSuspendCount;
}

void ProjectManager::resumeAutoSave()
{
    if (m_autoSaveSuspendCount > 0)
        --m_autoSaveSuspendCount;
}

void ProjectManager::restartAutoSaveTimer()
{
    m_autoSaveTimer->start();
}

DesignItem *ProjectManager::currentDesignItem()
{
    const auto it = m_projectData.designItems.find(m_projectData.emCurMachiningAngle);
    return it == m_projectData.designItems.end() ? nullptr : it->second.get();
}

Paths *ProjectManager::findPathById(const std::string &id)
{
    for (const auto &entry : m_projectData.designItems) {
        if (!entry.second)
            continue;
        const QList<Paths *> paths = entry.second->getPathList();
        for (Paths *path : paths) {
            if (path && path->getId() == id)
                return path;
        }
    }
    return nullptr;
}

bool ProjectManager::newProject()
{
    m_modified = false;
    m_autoSaveEnabled = true;
    m_projectOpen = true;
    resetPathConfigs();
    m_untitled = true;
    return true;
}

bool ProjectManager::clearProject()
{
    auto retired = std::make_shared<RetiredRecords>(takeRecords());
    m_projectData = ProjectData();
    if (retired->empty())
        return true;
    // Handed over once the current event is done: a close that an open follows lets the new
    // records be built first, as freeing beside them would contend for the allocator.
    QMetaObject::invokeMethod(
        this, [retired] { BackgroundDisposal::handOver(std::move(*retired)); },
        Qt::QueuedConnection);
    return true;
}
