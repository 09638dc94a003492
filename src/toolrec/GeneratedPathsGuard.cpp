/*
 * Owns generated records until commit hands them to the caller; a guard destroyed before that
 * rolls back, removing the meshes, deleting the records and running the cleanup.
 */
#include "internal/GeneratedPathsGuard.h"

#include "internal/Log.h"

#include <exception>

GeneratedPathsGuard::GeneratedPathsGuard(RemoveMeshesFn removeMeshes, std::function<void()> cleanup)
    : m_removeMeshes(std::move(removeMeshes)), m_cleanup(std::move(cleanup))
{
}

GeneratedPathsGuard::~GeneratedPathsGuard()
{
    if (!m_committed)
        rollback();
}

Paths *GeneratedPathsGuard::add(std::unique_ptr<Paths> record)
{
    m_records.push_back(std::move(record));
    // The pointer survives later additions, as the vector moves only the owners, but not a
    // rollback.
    return m_records.back().get();
}

void GeneratedPathsGuard::setFailure(int index, const QString &message)
{
    m_failureIndex = index;
    m_failureMessage = message;
}

std::vector<std::unique_ptr<Paths>> GeneratedPathsGuard::commit()
{
    m_committed = true;
    return std::move(m_records);
}

void GeneratedPathsGuard::rollback() noexcept
{
    try {
        // Meshes go first, while the records passed to the callback still exist.
        if (m_removeMeshes)
            for (const auto &record : m_records)
                m_removeMeshes(record.get());
        m_records.clear();
        if (m_cleanup)
            m_cleanup();
    } catch (const std::exception &e) {
        qCWarning(lcToolrec) << "Rolling back generated operations failed:" << e.what();
    } catch (...) {
        qCWarning(lcToolrec) << "Rolling back generated operations failed";
    }
}
