#pragma once

// Scope guard over the operation records made in one scheme-to-operations pass: it owns them
// until commit() hands them over, so a rollback never deletes a record someone else holds.
// Unless committed, leaving the scope removes each record's preview meshes, deletes the
// records and runs the clean-up callback. GUI thread.

#include <project/Paths.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GeneratedPathsGuard
{
public:
    using RemoveMeshesFn = std::function<void(const Paths *record)>;

    // `removeMeshes` (the work area's preview clean-up) and `cleanup` may be empty.
    GeneratedPathsGuard(RemoveMeshesFn removeMeshes, std::function<void()> cleanup);
    ~GeneratedPathsGuard();
    GeneratedPathsGuard(const GeneratedPathsGuard &) = delete;
    GeneratedPathsGuard &operator=(const GeneratedPathsGuard &) = delete;

    // Takes a new record over; returns it for filling in.
    Paths *add(std::unique_ptr<Paths> record);
    const std::vector<std::unique_ptr<Paths>> &records() const { return m_records; }

    void setFailure(int index, const QString &message);
    int failureIndex() const { return m_failureIndex; }
    QString failureMessage() const { return m_failureMessage; }

    // The pass succeeded: the records go to the caller and nothing is rolled back.
    std::vector<std::unique_ptr<Paths>> commit();

private:
    void rollback() noexcept;

    std::vector<std::unique_ptr<Paths>> m_records;
    RemoveMeshesFn m_removeMeshes;
    std::function<void()> m_cleanup;
    bool m_committed = false;
    int m_failureIndex = -1;
    QString m_failureMessage;
};
